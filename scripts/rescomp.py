#!/usr/bin/env python3
"""Resource compiler: turns a module's resource folder into one C++ source file.

Usage: rescomp.py [--data-only] --out <file.cpp> <folder> [<folder> ...]

--data-only leaves out the registration: the module only carries the section, read from its file
(filter plug-ins, which know nothing of the platform layer).

The generated source is linked into the module that owns the resources (the program or a
shared library). It holds the whole resource directory as one self-contained block in the ELF
section ".brovista.rsrc" and registers that block with the platform layer at static-init time
(unregistering it when the module is unloaded). The block uses offsets only, never pointers, so
the same bytes can also be read straight from the file on disk (version queries, data-file loads).

Folder format
-------------
strings.txt   The string table. One string a line: <id><TAB><text>. The id is a decimal number
              from 0 to 65535; the text runs raw (UTF-8) to the end of the line, further tabs
              included. There are no escapes: a backslash followed by n stays those two
              characters. Lines starting with '#' and blank lines are ignored. A duplicate id or
              an empty text is an error (a translation writes "XXX" for an empty text). The
              strings are stored as Windows does: RT_STRING blocks of 16, block (id / 16) + 1,
              each entry a 16-bit little-endian length followed by the bytes.
version.txt   The version block (RT_VERSION, id 1). Lines Key=Value; '#' lines and blank lines are
              ignored. FileVersion and ProductVersion are a.b.c.d (each part 0 to 65535) and fill
              the fixed file information as well as the string table of the block; FileType is APP
              (default) or DLL; Translation is eight hex digits, language then code page (default
              040904E4). Every other key (CompanyName, FileDescription, ProductName ...) becomes a
              string of the block.
<TYPE>/       One sub-folder per resource type. The standard names (RCDATA, BITMAP, DIALOG,
              CURSOR, ICON, MENU, FONT, HTML, MANIFEST, ...) stand for their numeric types; a folder
              named "#n" or "n" is the numeric type n; any other name is a custom type name (PIPL,
              ...). Each file is one resource named after the file name without its extension;
              names are matched at run time without regard to ASCII case, so two names that differ
              only in case are an error; a name of digits (or "#digits") is an integer id from 1 to
              65535. Files are embedded with the assembler's .incbin, never as C++ literals. A
              BITMAP file that starts with "BM" is stored without its 14-byte file header, as
              Windows stores bitmap resources. Files whose names start with '.' are ignored.

Block layout (all numbers little-endian 32-bit, offsets from the block's start):
  header   "BVRS", format 1, type count, offset of the type table, total size
  type     kind (0 id, 1 name), id or name offset, resource count, offset of its resource table
  resource kind (0 id, 1 name), id or name offset, data offset, data size
Types and resources are ordered named ones first (by upper-case name), then ids ascending, the
order in which EnumResourceNames reports them. Data is 16-byte aligned.

Version block: a tree of nodes, each a 16-bit length (children included), a 16-bit value length,
a 16-bit type (1 text, 0 binary), the zero-terminated key, then the value and each child at a
4-byte boundary. The root "VS_VERSION_INFO" holds the VS_FIXEDFILEINFO and has the children
"StringFileInfo" / <translation> / <key> (8-bit texts; the value length counts the terminator)
and "VarFileInfo" / "Translation" (16-bit language, 16-bit code page).
"""

import argparse
import hashlib
import os
import re
import struct
import sys

STANDARD_TYPES = {
    "CURSOR": 1,
    "BITMAP": 2,
    "ICON": 3,
    "MENU": 4,
    "DIALOG": 5,
    "STRING": 6,
    "FONTDIR": 7,
    "FONT": 8,
    "ACCELERATOR": 9,
    "RCDATA": 10,
    "MESSAGETABLE": 11,
    "GROUP_CURSOR": 12,
    "GROUP_ICON": 14,
    "VERSION": 16,
    "DLGINCLUDE": 17,
    "PLUGPLAY": 19,
    "VXD": 20,
    "ANICURSOR": 21,
    "ANIICON": 22,
    "HTML": 23,
    "MANIFEST": 24,
}
RT_STRING = 6
RT_VERSION = 16
RT_BITMAP = 2


class ResError(Exception):
    pass


def parse_id(text):
    """An integer id written as digits or '#digits', or None for a name."""
    t = text[1:] if text.startswith("#") else text
    if t.isdigit() and t.isascii():
        return int(t)
    return None


class Resource:
    def __init__(self, key, data=None, path=None, skip=0, size=0):
        self.key = key  # int id or str name
        self.data = data  # bytes made here, or None for a file
        self.path = path
        self.skip = skip
        self.size = size if data is None else len(data)


def order_key(key):
    # Named entries first, by upper-case name, then ids ascending.
    if isinstance(key, str):
        return (0, key.upper(), key, 0)
    return (1, "", "", key)


def read_strings(path):
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    table = {}
    for number, line in enumerate(raw.split(b"\n"), 1):
        if line.endswith(b"\r"):
            line = line[:-1]
        if not line.strip() or line.startswith(b"#"):
            continue
        where = "%s:%d" % (path, number)
        tab = line.find(b"\t")
        if tab < 0:
            raise ResError("%s: expected <id><TAB><text>" % where)
        id_text = line[:tab].strip().decode("ascii", "replace")
        if not id_text.isdigit():
            raise ResError("%s: bad string id '%s'" % (where, id_text))
        sid = int(id_text)
        if sid > 65535:
            raise ResError("%s: string id %d above 65535" % (where, sid))
        text = line[tab + 1:]
        if not text:
            raise ResError("%s: empty text for id %d (write XXX for an empty text)" % (where, sid))
        if len(text) > 65535:
            raise ResError("%s: text of id %d longer than 65535 bytes" % (where, sid))
        try:
            text.decode("utf-8")
        except UnicodeDecodeError:
            raise ResError("%s: text of id %d is not UTF-8" % (where, sid))
        if sid in table:
            raise ResError("%s: duplicate string id %d" % (where, sid))
        table[sid] = text
    blocks = {}
    for sid, text in table.items():
        blocks.setdefault((sid >> 4) + 1, [b""] * 16)[sid & 15] = text
    resources = []
    for block_id in sorted(blocks):
        data = b"".join(struct.pack("<H", len(t)) + t for t in blocks[block_id])
        resources.append(Resource(block_id, data=data))
    return resources


def parse_version_number(where, text):
    parts = text.strip().split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 65535 for p in parts):
        raise ResError("%s: version '%s' is not a.b.c.d" % (where, text.strip()))
    a, b, c, d = (int(p) for p in parts)
    return (a << 16) | b, (c << 16) | d


def version_node(key, value, wtype, value_length, children):
    def pad(buf):
        return buf + b"\0" * (-len(buf) % 4)

    body = struct.pack("<HHH", 0, value_length, wtype) + key.encode("utf-8") + b"\0"
    body = pad(body) + value
    for child in children:
        body = pad(body) + child
    if len(body) > 65535:
        raise ResError("version block too large")
    return struct.pack("<H", len(body)) + body[2:]


def read_version(path):
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    file_version = (0, 0)
    product_version = (0, 0)
    file_type = 1
    translation = (0x0409, 0x04E4)
    strings = []
    seen = set()
    for number, line in enumerate(raw.decode("utf-8").split("\n"), 1):
        line = line.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        where = "%s:%d" % (path, number)
        if "=" not in line:
            raise ResError("%s: expected Key=Value" % where)
        key, value = line.split("=", 1)
        key = key.strip()
        if not key or not key.isascii():
            raise ResError("%s: bad key '%s'" % (where, key))
        if key.upper() in seen:
            raise ResError("%s: duplicate key %s" % (where, key))
        seen.add(key.upper())
        if key == "FileVersion":
            file_version = parse_version_number(where, value)
            strings.append((key, value.strip()))
        elif key == "ProductVersion":
            product_version = parse_version_number(where, value)
            strings.append((key, value.strip()))
        elif key == "FileType":
            kinds = {"APP": 1, "DLL": 2}
            if value.strip().upper() not in kinds:
                raise ResError("%s: FileType is APP or DLL" % where)
            file_type = kinds[value.strip().upper()]
        elif key == "Translation":
            v = value.strip()
            if not re.fullmatch(r"[0-9A-Fa-f]{8}", v):
                raise ResError("%s: Translation is eight hex digits" % where)
            translation = (int(v[:4], 16), int(v[4:], 16))
        else:
            strings.append((key, value))
    fixed = struct.pack(
        "<13I",
        0xFEEF04BD,  # signature
        0x00010000,  # structure version
        file_version[0], file_version[1],
        product_version[0], product_version[1],
        0x3F,  # file flags mask
        0,  # file flags
        0x00040004,  # VOS_NT_WINDOWS32
        file_type,
        0,  # subtype
        0, 0)  # file date
    table_key = "%04X%04X" % translation
    string_nodes = []
    for key, value in strings:
        text = value.encode("utf-8") + b"\0"
        string_nodes.append(version_node(key, text, 1, len(text), []))
    string_table = version_node(table_key, b"", 1, 0, string_nodes)
    string_info = version_node("StringFileInfo", b"", 1, 0, [string_table])
    var = version_node("Translation", struct.pack("<HH", *translation), 0, 4, [])
    var_info = version_node("VarFileInfo", b"", 1, 0, [var])
    root = version_node("VS_VERSION_INFO", fixed, 0, len(fixed), [string_info, var_info])
    return Resource(1, data=root)


def type_key_of(folder):
    upper = folder.upper()
    if upper in STANDARD_TYPES:
        return STANDARD_TYPES[upper]
    tid = parse_id(folder)
    if tid is not None:
        if not 1 <= tid <= 65535:
            raise ResError("type id %d out of range" % tid)
        return tid
    return folder


def read_type_folder(folder_path, type_key):
    resources = []
    names = {}
    for entry in sorted(os.listdir(folder_path)):
        if entry.startswith("."):
            continue
        path = os.path.join(folder_path, entry)
        if not os.path.isfile(path):
            raise ResError("%s: resource folders hold files only" % path)
        stem = os.path.splitext(entry)[0]
        if not stem:
            raise ResError("%s: empty resource name" % path)
        rid = parse_id(stem)
        if rid is not None:
            if not 1 <= rid <= 65535:
                raise ResError("%s: resource id %d out of range 1 to 65535" % (path, rid))
            key = rid
            norm = rid
        else:
            key = stem
            norm = stem.upper()
        if norm in names:
            raise ResError("%s: same resource name as %s" % (path, names[norm]))
        names[norm] = path
        size = os.path.getsize(path)
        skip = 0
        if type_key == RT_BITMAP and size >= 14:
            with open(path, "rb") as f:
                if f.read(2) == b"BM":
                    skip = 14
        resources.append(Resource(key, path=os.path.abspath(path), skip=skip, size=size - skip))
    return resources


def collect(folders):
    """The resources of one or more folders (a module's own and generated ones) as one tree;
    a resource given in two folders is an error."""
    merged = {}
    for folder in folders:
        for key, resources in collect_folder(folder):
            norm = key.upper() if isinstance(key, str) else key
            if norm not in merged:
                merged[norm] = (key, [])
            def same(k):
                return k.upper() if isinstance(k, str) else k
            names = {same(r.key) for r in merged[norm][1]}
            for r in resources:
                if same(r.key) in names:
                    raise ResError("%s: resource %s given in two folders" % (folder, r.key))
            merged[norm][1].extend(resources)
    result = []
    for _, (key, resources) in merged.items():
        resources.sort(key=lambda r: order_key(r.key))
        result.append((key, resources))
    result.sort(key=lambda t: order_key(t[0]))
    return result


def collect_folder(folder):
    types = {}

    def add_type(key, resources, origin):
        if not resources:
            return
        norm = key.upper() if isinstance(key, str) else key
        if norm in types:
            raise ResError("%s: resource type given twice" % origin)
        types[norm] = (key, resources)

    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if entry.startswith("."):
            continue
        if os.path.isdir(path):
            key = type_key_of(entry)
            add_type(key, read_type_folder(path, key), path)
        elif entry == "strings.txt":
            add_type(RT_STRING, read_strings(path), path)
        elif entry == "version.txt":
            add_type(RT_VERSION, [read_version(path)], path)
        else:
            raise ResError("%s: unknown file (resources go into type folders)" % path)
    result = []
    for _, (key, resources) in types.items():
        resources.sort(key=lambda r: order_key(r.key))
        result.append((key, resources))
    result.sort(key=lambda t: order_key(t[0]))
    return result


def gas_string(data):
    """A GNU assembler string literal of the bytes."""
    out = []
    for b in data:
        c = chr(b)
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def cpp_string(text):
    text = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    return '"' + text + '\\n"'


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def generate(types, data_only=False):
    asm = []
    names = []  # (label, bytes)
    datas = []  # (label, resource)

    def name_label(text):
        label = ".Lbvrs_name%d" % len(names)
        names.append((label, text.encode("utf-8")))
        return label

    def ref(kind_key):
        if isinstance(kind_key, str):
            return ["\t.long 1", "\t.long %s - brovista_rsrc_begin" % name_label(kind_key)]
        return ["\t.long 0", "\t.long %d" % kind_key]

    asm += ["\t.pushsection .brovista.rsrc,\"a\"", "\t.balign 16",
            "\t.globl brovista_rsrc_begin", "\t.hidden brovista_rsrc_begin",
            "\t.globl brovista_rsrc_end", "\t.hidden brovista_rsrc_end",
            "brovista_rsrc_begin:",
            "\t.ascii \"BVRS\"", "\t.long 1", "\t.long %d" % len(types),
            "\t.long .Lbvrs_types - brovista_rsrc_begin",
            "\t.long brovista_rsrc_end - brovista_rsrc_begin",
            "\t.balign 4", ".Lbvrs_types:"]
    for t, (key, resources) in enumerate(types):
        asm += ref(key)
        asm += ["\t.long %d" % len(resources), "\t.long .Lbvrs_table%d - brovista_rsrc_begin" % t]
    for t, (key, resources) in enumerate(types):
        asm.append(".Lbvrs_table%d:" % t)
        for res in resources:
            label = ".Lbvrs_data%d" % len(datas)
            datas.append((label, res))
            asm += ref(res.key)
            asm += ["\t.long %s - brovista_rsrc_begin" % label, "\t.long %d" % res.size]
    for label, text in names:
        asm += ["%s:" % label, "\t.byte " + ",".join(str(b) for b in text + b"\0")]
    for label, res in datas:
        asm += ["\t.balign 16", "%s:" % label]
        if res.data is not None:
            for i in range(0, len(res.data), 32):
                asm.append("\t.byte " + ",".join(str(b) for b in res.data[i:i + 32]))
        else:
            # The digest makes the generated source change with the file, so compiler caches
            # that only see this source never reuse stale objects.
            asm.append("\t/* sha256 %s */" % file_digest(res.path))
            line = "\t.incbin " + gas_string(res.path.encode("utf-8"))
            if res.skip:
                line += ", %d" % res.skip
            asm.append(line)
    asm += ["\t.balign 16", "brovista_rsrc_end:", "\t.popsection"]

    if data_only:
        out = ["// Generated by scripts/rescomp.py: the resources of this module. Do not edit.", "asm("]
        out += ["    " + cpp_string(line) for line in asm]
        out.append(");")
        return "\n".join(out) + "\n"

    out = [
        "// Generated by scripts/rescomp.py: the resources of this module. Do not edit.",
        "#include <cstddef>",
        "",
        "namespace win32 {",
        "void RegisterModuleResources(const void* block, std::size_t size);",
        "void UnregisterModuleResources(const void* block);",
        "} // namespace win32",
        "",
        "extern \"C\" const unsigned char brovista_rsrc_begin[];",
        "extern \"C\" const unsigned char brovista_rsrc_end[];",
        "",
        "namespace {",
        "struct ResourceRegistration",
        "{",
        "    ResourceRegistration()",
        "    {",
        "        win32::RegisterModuleResources(brovista_rsrc_begin,",
        "                                       static_cast<std::size_t>(brovista_rsrc_end - brovista_rsrc_begin));",
        "    }",
        "    ~ResourceRegistration() { win32::UnregisterModuleResources(brovista_rsrc_begin); }",
        "} s_registration;",
        "} // namespace",
        "",
        "asm(",
    ]
    out += ["    " + cpp_string(line) for line in asm]
    out.append(");")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Compiles a resource folder into a C++ source.")
    parser.add_argument("--out", required=True, help="the C++ source to write")
    parser.add_argument("--data-only", action="store_true", help="the section only, without registration")
    parser.add_argument("folders", nargs="+", help="the module's resource folder, then any generated ones")
    args = parser.parse_args()
    try:
        for folder in args.folders:
            if not os.path.isdir(folder):
                raise ResError("%s: no such folder" % folder)
        source = generate(collect(args.folders), args.data_only)
    except (ResError, OSError, UnicodeDecodeError) as e:
        print("rescomp: error: %s" % e, file=sys.stderr)
        return 1
    tmp = args.out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

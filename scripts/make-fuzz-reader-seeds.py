#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets of the readers of settings, records and blocks
(fuzz/Fuzz*.cpp other than the decoders'): a few well-formed inputs of every form each reader
takes, one folder per target below SEEDS.

Usage: make-fuzz-reader-seeds.py SEEDS SOURCE_ROOT
The version blocks and resource blocks are made by the resource compiler's own functions
(scripts/rescomp.py), the painting presets by scripts/make-art-presets.py, the skins are the
toolkit tests' skins, and the bitmaps the BMP seeds already in SEEDS/bmp. The inputs kept in
fuzz/regressions/<target> (each once found a fault) are added to their target's seeds.
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def ini_seeds(out):
    write(out, "settings.ini", "[Main]\nLeft=10\nTop=-20\nName=Brovista\nZoom=1.500000\nMaximized=1\n\n"
          "[Recent]\nFile1=/home/u/a.jpg\nFile2=\"/home/u/b c.png\"\n")
    write(out, "crlf-bom.ini", b"\xef\xbb\xbf; a comment\r\n[Section]\r\nKey = value with blanks \r\n"
          b"\r\n[ Other ]\r\nnumber=+42x\r\nquoted='single'\r\n")
    write(out, "duplicates.ini", "key=before any section\n[a]\nk=1\nK=2\n[A]\nk=3\n[b\nx=no closing bracket\n"
          "[c]]\n=no key\n;k=comment\nlast=end")
    write(out, "empty.ini", "")


def registry_seeds(out):
    write(out, "hive.ini", "[Software\\Norvane\\Brovista]\n@=sz:default value\nPath=sz:/usr/share/brovista\n"
          "Count=dword:0000002a\nData=hex(3):00ff10a5\nMulti=hex(7):610062000000\n"
          "Expand=expand_sz:%25HOME%25/x\nNoTerminator=hex(1):414243\n\n"
          "[Software\\Norvane\\Brovista\\Settings%5B1%5D]\nName%3DX=sz:%20lead and trail%20\n"
          "%40=sz:a value named @\nBroken=sz:%zz\nShort=dword:123\n")
    write(out, "only-subkeys.ini", "[A\\B\\C]\nv=dword:ffffffff\n[A\\B\\C\\D]\nw=hex(b):0102030405060708\n")


def skin_seeds(out, root):
    for path in sorted(glob.glob(os.path.join(root, "tests/data/libs/GUI/skins/*/*.skin"))):
        shutil.copy(path, os.path.join(out, os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path)))
    # Elements nested 60000 deep: a parser that follows them down by recursion runs out of stack.
    write(out, "deep-nesting.skin", "<General><SkinImage>sheet.jpg</SkinImage></General>" + "<a>" * 60000)


def bitmap_seeds(out, root, seeds):
    files = sorted(glob.glob(os.path.join(seeds, "bmp", "*.bmp")))
    files += sorted(glob.glob(os.path.join(root, "resources/Brovista/BITMAP/*.bmp")))
    for path in files:
        data = open(path, "rb").read()
        name = os.path.splitext(os.path.basename(path))[0]
        write(out, name + ".bmp", data)
        # The packed DIB of the same picture, as BITMAP resources hold it.
        write(out, name + ".dib", data[14:])


def resource_block(types):
    """The block scripts/rescomp.py lays out for the types (rescomp.collect's result)."""
    names = []
    datas = []
    header = bytearray(b"BVRS" + struct.pack("<III", 1, len(types), 20) + b"\0\0\0\0")
    tables = bytearray()
    type_entries = bytearray()
    table_at = 20 + 16 * len(types)
    for key, resources in types:
        type_entries += key_ref(key, names)
        type_entries += struct.pack("<II", len(resources), table_at + len(tables))
        for res in resources:
            data = res.data if res.data is not None else open(res.path, "rb").read()[res.skip:]
            tables += key_ref(res.key, names)
            tables += struct.pack("<II", len(datas), len(data))  # the data's index, made an offset below
            datas.append(data)
    block = bytearray(header + type_entries + tables)
    name_offsets = []
    for text in names:
        name_offsets.append(len(block))
        block += text.encode("utf-8") + b"\0"
    data_offsets = []
    for data in datas:
        block += b"\0" * (-len(block) % 16)
        data_offsets.append(len(block))
        block += data
    block += b"\0" * (-len(block) % 16)
    struct.pack_into("<I", block, 16, len(block))

    def patch(at):
        kind, value = struct.unpack_from("<II", block, at)
        if kind == 1:
            struct.pack_into("<I", block, at + 4, name_offsets[value])

    for t in range(len(types)):
        patch(20 + 16 * t)
    at = table_at
    while at < table_at + len(tables):
        patch(at)
        index = struct.unpack_from("<I", block, at + 8)[0]
        struct.pack_into("<I", block, at + 8, data_offsets[index])
        at += 16
    return bytes(block)


def key_ref(key, names):
    if isinstance(key, str):
        names.append(key)
        return struct.pack("<II", 1, len(names) - 1)  # the name's index, made an offset later
    return struct.pack("<II", 0, key)


def module_file(block):
    """The smallest 64-bit ELF file with the block as its ".brovista.rsrc" section."""
    names = b"\0.shstrtab\0.brovista.rsrc\0"
    names_at = 64
    block_at = (names_at + len(names) + 15) & ~15
    headers_at = (block_at + len(block) + 7) & ~7
    ident = b"\x7fELF" + bytes([2, 1, 1]) + b"\0" * 9
    eh = ident + struct.pack("<HHIQQQIHHHHHH", 3, 62, 1, 0, 0, headers_at, 0, 64, 0, 0, 64, 3, 1)
    data = bytearray(headers_at + 3 * 64)
    data[0:64] = eh
    data[names_at:names_at + len(names)] = names
    data[block_at:block_at + len(block)] = block
    sections = [struct.pack("<IIQQQQIIQQ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                struct.pack("<IIQQQQIIQQ", 1, 3, 0, 0, names_at, len(names), 0, 0, 1, 0),
                struct.pack("<IIQQQQIIQQ", 11, 1, 2, 0, block_at, len(block), 0, 0, 16, 0)]
    data[headers_at:] = b"".join(sections)
    return bytes(data)


def resource_seeds(out, version_out, root):
    sys.path.insert(0, os.path.join(root, "scripts"))
    import rescomp
    with tempfile.TemporaryDirectory() as work:
        small = os.path.join(work, "small")
        os.makedirs(os.path.join(small, "RCDATA"))
        os.makedirs(os.path.join(small, "PIPL"))
        os.makedirs(os.path.join(small, "HTML"))
        with open(os.path.join(small, "strings.txt"), "w") as f:
            f.write("1\tOne\n2\tTwo\n17\tSeventeen in the second block\n40000\tfar\n")
        with open(os.path.join(small, "version.txt"), "w") as f:
            f.write("FileVersion=1.2.3.4\nProductVersion=5.6.7.8\nFileType=DLL\nTranslation=04070000\n"
                    "CompanyName=Norvane\nComments=a plug-in\n")
        with open(os.path.join(small, "RCDATA", "7.bin"), "wb") as f:
            f.write(bytes(range(40)))
        with open(os.path.join(small, "PIPL", "Filter.bin"), "wb") as f:
            f.write(b"8BIM" + bytes(12))
        with open(os.path.join(small, "HTML", "page.htm"), "w") as f:
            f.write("<html></html>")
        for name, folder in (("small", small), ("program", os.path.join(root, "resources/Brovista"))):
            types = rescomp.collect([folder])
            write(out, name + ".so", module_file(resource_block(types)))
            for key, resources in types:
                if key == rescomp.RT_VERSION:
                    write(version_out, name + ".ver", resources[0].data)


def jpx_seeds(out):
    write(out, "all.jpx", "Brovista JPX 1\n# every key\ncrop 1 2 10 8\nmirror horizontal\nmirror vertical\n"
          "rotate 90\nframe 2 ff8000\nlater-key 1 2 3\n")
    write(out, "crlf.jpx", "\r\n# comment first\r\nBrovista JPX 1\r\n  rotate 270 \r\ncrop 0 0 1 1\r\n")
    write(out, "frame.jpx", "Brovista JPX 1\nframe 100 000000\nrotate 180\n")


def art_preset_seeds(out, root):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([sys.executable, os.path.join(root, "scripts/make-art-presets.py"), work], check=True)
        for name in sorted(os.listdir(work))[:8]:
            shutil.copy(os.path.join(work, name), os.path.join(out, name.replace(" ", "_")))


def filter_record(name, kernel, divisor, bias):
    return name.encode() + b"\0" * (256 - len(name)) + struct.pack("<25i", *kernel) + struct.pack("<ii", divisor,
                                                                                                  bias) + b"\0" * 4


def filter_seeds(out):
    identity = [0] * 25
    identity[12] = 1
    sharpen = [0] * 25
    for i in (7, 11, 13, 17):
        sharpen[i] = -1
    sharpen[12] = 5
    write(out, "two.dat", filter_record("Identity", identity, 1, 0) + filter_record("Sharpen", sharpen, 1, 0))
    write(out, "limits.dat", filter_record("Edges", [255] * 12 + [-255] * 13, 255, -255))
    write(out, "short-tail.dat", filter_record("Blur", [1] * 25, 25, 10) + b"\0" * 100)


def bevel_record(name, values, edge, user):
    return struct.pack("<10i", *values) + name.encode() + b"\0" * (64 - len(name)) + bytes([edge, user, 0, 0])


def bevel_seeds(out):
    a = bevel_record("Soft", [4500, 10, 75, 50, 100, 100, 30, 0, 0xFFFFFF, 2], 1, 0)
    b = bevel_record("Metal", [27000, 32, 100, 100, 0, 300, 90, 255, 0x808080, 6], 0, 1)
    write(out, "two.dat", b"BEV1" + struct.pack("<I", 2) + a + b)
    write(out, "count-lies.dat", b"BEV1" + struct.pack("<I", 5) + a + b[:106])
    write(out, "empty.dat", b"BEV1" + struct.pack("<I", 0))


def brush_record(name, size, mask_size, **fields):
    order = ["tipSize", "pressure", "r8", "spray", "step", "soft", "flat", "rotate", "r32", "hold", "change",
             "userBrush", "size", "dots", "r56", "dotRadius", "dotHue", "dotSat", "dotBright", "dotLinear", "r80",
             "fader", "smear", "dotHueMax", "dotSatMax", "dotBrightMax", "r104", "orbitsActive", "orbitNum",
             "orbitRadius", "orbitRotSpeed", "centreExcluded", "orbitSpeedGrow", "orbitGrowAm", "maskSize"]
    values = dict(tipSize=size, pressure=100, step=10, size=size, dots=1, orbitNum=1, maskSize=mask_size)
    values.update(fields)
    mask = bytes((x * 37 + y * 11) & 255 for y in range(mask_size) for x in range(mask_size))
    return name.encode()[:64].ljust(64, b"\0") + struct.pack("<35i", *[values.get(k, 0) for k in order]) + mask


def brush_seeds(out, root):
    shipped = os.path.join(root, "resources", "default", "brushes", "brshs.dat")
    with open(shipped, "rb") as f:
        write(out, "first-brushes.dat", f.read()[:4 * 1165])
    a = brush_record("Round.v2", 12, 9, soft=60, flat=30, rotate=45)
    b = brush_record("Orbits", 5, 4, dots=3, dotRadius=2, orbitsActive=1, orbitNum=4, orbitRadius=3,
                     orbitSpeedGrow=5, orbitGrowAm=50, dotHueMax=40, dotSatMax=20, change=50, hold=10)
    c = brush_record("n" * 64, 3, 2, smear=60, fader=100, dotLinear=1, dotHue=10, dotBrightMax=100)
    write(out, "three.dat", a + b + c)
    write(out, "cut-mask.dat", a + b[:250])
    write(out, "bad-side.dat", a + brush_record("Huge", 4, 0)[:204] + b"\0" * 64)


def tip_record(side, pixels=None, magic=b"TBS\n"):
    pixels = pixels if pixels is not None else bytes((x * 29 + y * 7) & 255 for y in range(side) for x in range(side))
    return magic + struct.pack("<i", side) + pixels


def brush_tip_seeds(out, root):
    # The first pictures the build draws, within the fuzzers' input length.
    with tempfile.TemporaryDirectory() as work:
        drawn = os.path.join(work, "brshp.dat")
        subprocess.run([sys.executable, os.path.join(root, "scripts/make-brush-tips.py"), drawn], check=True)
        data = open(drawn, "rb").read()
    at, kept = 0, b""
    while at + 8 <= len(data):
        side = struct.unpack_from("<i", data, at + 4)[0]
        record = data[at:at + 8 + side * side]
        if len(kept) + len(record) > 12000:
            break
        kept += record
        at += len(record)
    write(out, "drawn.dat", kept)
    write(out, "small-and-large.dat", tip_record(1) + tip_record(20) + tip_record(33) + tip_record(64))
    write(out, "cut.dat", tip_record(16) + tip_record(40)[:900])
    write(out, "bad-magic.dat", tip_record(8) + tip_record(8, magic=b"TBX\n") + tip_record(8))
    write(out, "huge-side.dat", tip_record(8) + b"TBS\n" + struct.pack("<i", 0x7fffffff) + bytes(64))


def handover_seeds(out):
    def text(s, field):
        return s.encode() + b"\0" * (field - len(s))

    write(out, "open.rec", bytes([1]) + text("/home/u/a.jpg", 260) + b"\1")
    write(out, "print.rec", bytes([2]) + text("/home/u/b.png", 260) + b"\0")
    write(out, "assistant.rec", bytes([3]) + text("", 260) + b"\7")
    write(out, "dvd.rec", bytes([4]) + text("/x.jpg", 260) + text("layout", 256))
    write(out, "background.rec", bytes([5]) + text("/1.jpg", 260) + text("/2.jpg", 260) + text("l", 256))
    write(out, "skin.rec", bytes([10]) + text("/skins/a.skin", 260) + b"\0")
    write(out, "template.rec", bytes([11]) + text("/t.tpl", 260) + struct.pack("<Iiiii", 0x1234, 50, 60, 10, 20))
    write(out, "vantor.rec", bytes([12]) + text("/v.jpg", 260) + b"\2\3")
    write(out, "full-field.rec", bytes([13]) + b"x" * 260 + b"\1\1")


def layer_block(w, h, undeformed=None):
    header = bytearray(424)
    struct.pack_into("<iiii", header, 0, w, h, 70, 3)
    header[16:16 + 5] = b"Layer"
    header[80:80 + 7] = b"/a.jpg\0"
    struct.pack_into("<ii", header, 340, 5, 6)
    pixels = bytes((i * 37) & 0xFF for i in range(4 * w * h))
    if undeformed is None:
        return bytes(header) + pixels
    ow, oh, corners = undeformed
    struct.pack_into("<iii", header, 348, 1, ow, oh)
    for i, (x, y) in enumerate(corners):
        struct.pack_into("<dd", header, 360 + 16 * i, x, y)
    return bytes(header) + pixels + bytes((i * 11) & 0xFF for i in range(4 * ow * oh))


def dib(w, h, bits=32):
    stride = (w * bits + 31) // 32 * 4
    colours = b"".join(struct.pack("<I", 0x010101 * i) for i in range(1 << bits)) if bits <= 8 else b""
    head = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, stride * abs(h), 0, 0, 0, 0)
    return head + colours + bytes((i * 13) & 0xFF for i in range(stride * abs(h)))


def clipboard_seeds(layer_out, share_out, seeds):
    write(layer_out, "plain.blk", layer_block(5, 3))
    write(layer_out, "undeformed.blk", layer_block(4, 4, (3, 2, [(0, 0), (4, 0), (4, 4), (0, 4)])))
    write(layer_out, "top-down.dib", dib(3, -2))
    write(layer_out, "palette.dib", dib(7, 3, 8))
    write(layer_out, "mono.dib", dib(9, 2, 1))

    def share(entries):
        out = b"BVCLIP01" + struct.pack("<QII", 1, 0x1234, len(entries))
        for kind, value in entries:
            value = value if isinstance(value, bytes) else value.encode()
            out += struct.pack("<I", len(kind)) + kind.encode() + struct.pack("<I", len(value)) + value
        return out

    bmp = sorted(glob.glob(os.path.join(seeds, "bmp", "*.bmp")))
    picture = open(bmp[0], "rb").read() if bmp else b"BM" + dib(2, 2)
    write(share_out, "text.clip", share([("UTF8_STRING", "gr\u00fc\u00dfe"), ("text/plain", "plain")]))
    write(share_out, "bitmap.clip", share([("image/bmp", picture)]))
    write(share_out, "layer.clip", share([("Brovista Layer 1.0", layer_block(3, 2)), ("image/bmp", picture)]))
    write(share_out, "registered.clip", share([("text/uri-list", "file:///a\r\n"), ("image/png", b"\x89PNG"),
                                               ("Preferred DropEffect", b"\1\0\0\0")]))
    write(share_out, "nothing.clip", share([]))


def urilist_seeds(out):
    write(out, "files.txt", "# dropped\r\nfile:///home/u/a%20b.png\r\nfile://localhost/tmp/x\r\n"
          "file://fuzzhost/srv/y\r\nFILE:/plain\nhttp://example.org/f.jpg\r\nfile:///%C3%BC\r\n")
    write(out, "one.txt", "file:///last")


def commatext_seeds(out):
    write(out, "folders.txt", '"/home/u/My Pictures",/tmp/x,"/srv/a ""quoted"" name",/media/ü')
    write(out, "patterns.txt", ' jpg , "*.png" ,"",,"a,b" last')
    write(out, "open-quote.txt", '"unclosed, entry')


def xselection_seeds(out):
    def answer(kind, type_choice, fmt_choice, data, piece=0):
        return bytes([kind, type_choice, fmt_choice]) + struct.pack("<H", len(data)) + data + bytes([piece])

    # Types: choices below 14 are the target's own atoms (3 UTF8_STRING, 4 text/uri-list, 5
    # image/bmp), 14 + k the predefined atom k + 1 (XA_ATOM 4 -> 17, XA_STRING 31 -> 44).
    targets = answer(0, 17, 1, struct.pack("<III", 31, 1, 4))
    text = answer(0, 3, 0, "gr\u00fc\u00dfe".encode())
    pieces = answer(1, 44, 0, bytes(range(200)), 2)
    drop = answer(0, 4, 0, b"file:///tmp/a%20b\r\nfile:///c\r\n")
    type_list = answer(0, 17, 1, b"")
    write(out, "clipboard-and-drop.bin", targets + text + pieces + answer(2, 0, 0, b"") + answer(0, 5, 0, b"BM") +
          answer(2, 0, 0, b"") + answer(2, 0, 0, b"") + type_list + bytes([2]) + drop)
    write(out, "list-on-window.bin", answer(2, 0, 0, b"") + type_list + bytes([1]) + drop)


def description_seeds(out):
    write(out, "plain.ion", "a.jpg First\r\n\"my photo.jpg\" At the beach\r\nempty.png \r\n")
    write(out, "line-ends.ion", "a.jpg 1\nb.jpg 2\rc.jpg 3\r\n\r\nd.jpg   \t lead and trail  \n")
    write(out, "malformed.ion", b"lonely\r\n\"open quote text\r\n\"q.jpg\"text\r\nx.jpg before\0after\r\n")
    write(out, "utf8.ion", "\u00e4pfel.jpg Gr\u00fc\u00dfe\r\nA.JPG upper\r\na.jpg lower\r\n")


def album_seeds(out):
    write(out, "three-lines.plb", "before \"a.jpg\" after\r\nno quote at all b.jpg\r\none \"quote b.jpg\r\n")
    write(out, "written.plb", "\"PIC.JPG\"\r\n\"a.jpg\"\r\n\"b.jpg\"\r\n\"pic one.png\"\r\n")
    write(out, "mixed.plb", b"\"b.jpg\"\n\"a.jpg\"\r\"sub\"\r\n\"\"\r\n\"gone.jpg\"\r\n\"a\0b\"\r\n\"a.jpg\"")
    write(out, "empty.plb", "")


def batch_record(kind, fields=(), word=0, count=None, tail=b""):
    body = b"".join(struct.pack("<i", v) for v in fields) + tail
    if count is None:
        count = 1 if kind in (2, 3, 4) else 0
    return struct.pack("<4i", 16 + len(body), kind, word, count) + body


def batch_name(text):
    return text.encode().ljust(64, b"\0")


def batch_seeds(out):
    scale = batch_record(2, (800, 0, 0, 0, 0, 1, 1, 0, 0))
    page = batch_record(3, (0, 0, 150, 150, 1, 1, 4, 0x0000FF))
    rotate = batch_record(4, (90,))
    mirrors = batch_record(5) + batch_record(6)
    # The noise effect (id 23): two integers and a switch, mixed 3 at transparency 50.
    noise = (struct.pack("<iiii", 0, 0, 100, 40) + batch_name("Strength") + struct.pack("<iiii", 0, 0, 100, 70) +
             batch_name("Density") + struct.pack("<ii", 1, 1) + batch_name("Colored noise"))
    noise = batch_record(1, word=23 | 3 << 16 | 50 << 24, count=3, tail=noise)
    text = batch_record(1, word=23, count=1, tail=struct.pack("<i", 2) + b"t".ljust(256, b"\0") + batch_name("Text"))
    def script(*records):
        return b"HNB " + struct.pack("<i", len(records)) + b"".join(records)
    write(out, "three.hnb", script(scale, noise, rotate))
    write(out, "all-kinds.hnb", script(scale, page, rotate, batch_record(5), batch_record(6), noise))
    write(out, "text-descriptor.hnb", script(text))
    write(out, "empty.hnb", script())
    write(out, "short-scale.hnb", script(scale[:40]))
    write(out, "unknown-effect.hnb", script(batch_record(1, word=250)))
    write(out, "mirrors.hnb", b"HNB " + struct.pack("<i", 2) + mirrors)


def main():
    seeds, root = sys.argv[1], sys.argv[2]
    folders = {}
    for name in ("ini", "registry", "skin", "vclbitmap", "resources", "version", "jpx", "canvpreset",
                 "filtermatrix", "pipl", "bevel", "brushfile", "brushtips", "gradient", "handover", "cliplayer", "clipshare",
                 "commatext", "urilist", "xselection", "descriptions", "album", "batchscript"):
        folders[name] = os.path.join(seeds, name)
        shutil.rmtree(folders[name], ignore_errors=True)
        os.makedirs(folders[name])
    ini_seeds(folders["ini"])
    registry_seeds(folders["registry"])
    skin_seeds(folders["skin"], root)
    bitmap_seeds(folders["vclbitmap"], root, seeds)
    resource_seeds(folders["resources"], folders["version"], root)
    jpx_seeds(folders["jpx"])
    art_preset_seeds(folders["canvpreset"], root)
    filter_seeds(folders["filtermatrix"])
    # The descriptions of the test filter plug-ins, lying ones among them.
    subprocess.run([sys.executable, os.path.join(root, "tests", "effects", "framework", "plugins",
                                                 "make_test_plugins.py"), "--seeds", folders["pipl"]], check=True)
    bevel_seeds(folders["bevel"])
    brush_seeds(folders["brushfile"], root)
    brush_tip_seeds(folders["brushtips"], root)
    for path in sorted(glob.glob(os.path.join(root, "resources", "default", "gradients", "*.pgr")))[:8]:
        shutil.copy(path, folders["gradient"])
    handover_seeds(folders["handover"])
    clipboard_seeds(folders["cliplayer"], folders["clipshare"], seeds)
    commatext_seeds(folders["commatext"])
    urilist_seeds(folders["urilist"])
    xselection_seeds(folders["xselection"])
    description_seeds(folders["descriptions"])
    album_seeds(folders["album"])
    batch_seeds(folders["batchscript"])
    # Inputs that once found a fault stay seeds of their target.
    for name, folder in folders.items():
        for path in sorted(glob.glob(os.path.join(root, "fuzz", "regressions", name, "*"))):
            shutil.copy(path, folder)


if __name__ == "__main__":
    main()

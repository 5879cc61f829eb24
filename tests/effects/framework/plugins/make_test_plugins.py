#!/usr/bin/env python3
"""Writes the resource folders of the test filter plug-ins: one folder per plug-in with its PiPL
(or PIMI) description, some of them lying about their counts and lengths.

Usage: make_test_plugins.py <output folder>   (one sub-folder per plug-in)
       make_test_plugins.py --seeds <folder>  (the PiPL resources alone, as fuzzing seeds)"""
import os
import struct
import sys

CATEGORY = b"Brovista Tests"
ALL_CASES = bytes([1, 1, 0, 0]) * 7


def key(text):
    return struct.unpack(">I", text.encode("ascii"))[0]


def prop(name, data, length=None):
    """One property: vendor, key, id, the length as stored (the real one unless a lie is asked)."""
    stored = len(data) if length is None else length
    return struct.pack("<4sIII", b"MIB8", key(name), 0, stored) + data


def pascal(text, length=None):
    return bytes([len(text) if length is None else length]) + text


def pipl(props, count=None):
    return struct.pack("<HII", 0, 0, len(props) if count is None else count) + b"".join(props)


def filter_pipl(name, category=CATEGORY, mode=0x10, entry=b"PluginMain", cases=ALL_CASES, kind=b"MFB8"):
    return pipl([
        prop("kind", kind),
        prop("vers", struct.pack("<I", 0x00040000)),
        prop("mode", bytes([mode, 0, 0, 0])),
        prop("catg", pascal(category)),
        prop("name", pascal(name)),
        prop("wx86", entry + b"\0"),
        prop("fici", cases),
    ])


def plugins():
    """Plug-in name -> {resource type/name: bytes}."""
    table = {
        "invert": {"PIPL/1.bin": filter_pipl(b"Invert")},
        "rate2": {"PIPL/1.bin": filter_pipl(b"Every second pixel")},
        "failprep": {"PIPL/1.bin": filter_pipl(b"Failing prepare")},
        "norgb": {"PIPL/1.bin": filter_pipl(b"No RGB", mode=0x08)},
        "nooutput": {"PIPL/1.bin": filter_pipl(b"No output")},
        "leaker": {"PIPL/1.bin": filter_pipl(b"Leaker")},
        "twin_a": {"PIPL/1.bin": filter_pipl(b"Twin")},
        "twin_b": {"PIPL/1.bin": filter_pipl(b"Twin")},
        "upper": {"PIPL/1.bin": filter_pipl(b"Upper case extension")},
        "dll": {"PIPL/1.bin": filter_pipl(b"Library extension")},
        "sub": {"PIPL/1.bin": filter_pipl(b"In a subfolder", category=b"More Tests")},
        # A module that is no filter: its start-up code must never run.
        "marker": {"PIPL/1.bin": filter_pipl(b"Marker", kind=b"FIB8")},
        # Claims a thousand properties but holds seven: still a filter.
        "lying_count": {"PIPL/1.bin": pipl([
            prop("kind", b"MFB8"), prop("mode", bytes([0x10, 0, 0, 0])), prop("catg", pascal(CATEGORY)),
            prop("name", pascal(b"Lying count")), prop("wx86", b"PluginMain\0"), prop("fici", ALL_CASES)],
            count=1000)},
        # A name whose length byte runs past its property: no name, no filter.
        "lying_name": {"PIPL/1.bin": pipl([
            prop("kind", b"MFB8"), prop("mode", bytes([0x10, 0, 0, 0])), prop("catg", pascal(CATEGORY)),
            prop("name", pascal(b"Lying name", length=200)), prop("wx86", b"PluginMain\0"),
            prop("fici", ALL_CASES)])},
        # A property that claims more bytes than the resource has ends the walk before the name.
        "lying_length": {"PIPL/1.bin": pipl([
            prop("kind", b"MFB8"), prop("mode", bytes([0x10, 0, 0, 0])),
            prop("catg", pascal(CATEGORY), length=0x7FFFFFF0), prop("name", pascal(b"Lying length")),
            prop("wx86", b"PluginMain\0"), prop("fici", ALL_CASES)])},
        # An entry name without its terminator.
        "unterminated": {"PIPL/1.bin": pipl([
            prop("kind", b"MFB8"), prop("mode", bytes([0x10, 0, 0, 0])), prop("catg", pascal(CATEGORY)),
            prop("name", pascal(b"Unterminated entry")), prop("fici", ALL_CASES), prop("wx86", b"PluginMain")])},
        # Case 1 cannot filter: only runs with a selection or on an object.
        "nocase": {"PIPL/1.bin": filter_pipl(b"Selections only", cases=bytes([0, 0, 0, 0]) + bytes([1, 1, 0, 0]) * 6)},
        # The oldest form: a PIMI resource of 14 bytes, its name 2 bytes past its data rounded up
        # to 16, which is where the section's next resource (RCDATA "zname") begins.
        "pimi": {"PIMI/1.bin": b"\x01" * 14, "RCDATA/zname.bin": b"\0\0Old style\0"},
        # The benchmarks' plug-in: they copy it with the digits of its name changed.
        "bench": {"PIPL/1.bin": filter_pipl(b"Bench plug-in 000")},
        "both": {"PIPL/1.bin": filter_pipl(b"Both through PiPL"), "PIMI/1.bin": b"\x01" * 14,
                 "RCDATA/zname.bin": b"\0\0Both through PIMI\0"},
    }
    return table


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        for name, files in plugins().items():
            for res, data in files.items():
                if res.startswith("PIPL/"):
                    write(os.path.join(sys.argv[2], "pipl-" + name), data)
        return 0
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    for name, files in plugins().items():
        for res, data in files.items():
            write(os.path.join(sys.argv[1], name, res), data)
        write(os.path.join(sys.argv[1], name, "version.txt"), b"FileType=DLL\nFileDescription=" +
              name.encode() + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the colour gradients delivered with the program (resources/default/gradients/*.pgr).

A ".pgr" file is "PGRD", the little-endian int32 stop count and per stop the 32-bit word
(midpoint << 16 | position), the colour (red in the low byte, then green, blue and the transparency,
0 opaque, 255 fully transparent) and a reserved 0. Positions run from 0 to 0xffff in ascending order.
The file name, without ".pgr", is the name the user reads in the gradient lists.
Run again after changing the table: python3 scripts/make-default-gradients.py [folder]
"""
import os
import struct
import sys

EVEN = 0x8000


def rgb(text, transparency=0):
    # "#rrggbb" as the file keeps it.
    value = int(text.lstrip("#"), 16)
    r, g, b = value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF
    return r | g << 8 | b << 16 | transparency << 24


def even(*colours):
    # Colours spread evenly from the start to the end.
    n = len(colours)
    return [(round(i * 0xFFFF / (n - 1)), EVEN, c) for i, c in enumerate(colours)]


# Name, then stops as (position, midpoint, colour).
GRADIENTS = [
    ("Black to white", even(rgb("000000"), rgb("ffffff"))),
    ("White to black", even(rgb("ffffff"), rgb("000000"))),
    ("Black to transparent", even(rgb("000000"), rgb("000000", 255))),
    ("White to transparent", even(rgb("ffffff"), rgb("ffffff", 255))),
    ("Transparent to black", even(rgb("000000", 255), rgb("000000"))),
    ("Red to transparent", even(rgb("ff0000"), rgb("ff0000", 255))),
    ("Blue to transparent", even(rgb("0000ff"), rgb("0000ff", 255))),
    ("Red to blue", even(rgb("ff0000"), rgb("0000ff"))),
    ("Red to yellow", even(rgb("ff0000"), rgb("ffff00"))),
    ("Green to yellow", even(rgb("008000"), rgb("ffff00"))),
    ("Blue to cyan", even(rgb("0000ff"), rgb("00ffff"))),
    ("Purple to orange", even(rgb("800080"), rgb("ff8000"))),
    ("Six colours", even(rgb("ff0000"), rgb("ffff00"), rgb("00ff00"), rgb("00ffff"), rgb("0000ff"),
                         rgb("ff00ff"), rgb("ff0000"))),
    ("Rainbow", even(rgb("9400d3"), rgb("4b0082"), rgb("0000ff"), rgb("00ff00"), rgb("ffff00"),
                     rgb("ff7f00"), rgb("ff0000"))),
    ("Sunset", even(rgb("1a0a3c"), rgb("8b1e5a"), rgb("ff5e3a"), rgb("ffd27f"))),
    ("Sunset over the sea", even(rgb("ffcf70"), rgb("ff7043"), rgb("a2335b"), rgb("2b2d6e"),
                                 rgb("0b1f3a"))),
    ("Dawn", even(rgb("2c3e70"), rgb("c86b98"), rgb("ffd1a9"), rgb("fff7e6"))),
    ("Evening sky", even(rgb("0f2027"), rgb("203a43"), rgb("2c5364"), rgb("f0a35e"))),
    ("Blue sky", even(rgb("1e5799"), rgb("7db9e8"), rgb("e8f4fc"))),
    ("Fire", even(rgb("000000"), rgb("800000"), rgb("ff4000"), rgb("ffc000"), rgb("ffffc0"))),
    ("Ice", even(rgb("ffffff"), rgb("c8f0ff"), rgb("5ab4e6"), rgb("1e4b96"))),
    ("Sea", even(rgb("00324b"), rgb("006e8c"), rgb("40c0c8"), rgb("e0f8f0"))),
    ("Forest", even(rgb("0b2a12"), rgb("2e6b2a"), rgb("8fbf4a"), rgb("e3e7a1"))),
    ("Desert", even(rgb("7a4a21"), rgb("c9893f"), rgb("ecc98c"), rgb("fbeed5"))),
    ("Gold", even(rgb("7a5a12"), rgb("d4af37"), rgb("fff3b0"), rgb("d4af37"), rgb("7a5a12"))),
    ("Silver", even(rgb("6e6e6e"), rgb("d8d8d8"), rgb("ffffff"), rgb("bcbcbc"), rgb("5a5a5a"))),
    ("Copper", even(rgb("5a2a10"), rgb("b87333"), rgb("f3c5a0"), rgb("b87333"), rgb("5a2a10"))),
    ("Chrome", [(0, EVEN, rgb("3c3c46")), (0x5555, EVEN, rgb("f0f0ff")), (0x8000, EVEN, rgb("50505a")),
                (0x8000, EVEN, rgb("8c7864")), (0xFFFF, EVEN, rgb("f5ebe1"))]),
    ("Steel blue", even(rgb("1f2f3f"), rgb("4682b4"), rgb("b0c4de"))),
    ("Pastel", even(rgb("ffb3ba"), rgb("ffdfba"), rgb("ffffba"), rgb("baffc9"), rgb("bae1ff"))),
    ("Sepia", even(rgb("2b1a0e"), rgb("704214"), rgb("c8a36a"), rgb("f5ecd7"))),
    ("Neon", even(rgb("ff00cc"), rgb("3333ff"), rgb("00ffcc"))),
    ("Grey ramp", even(rgb("404040"), rgb("c0c0c0"))),
    ("Vignette dark", [(0, EVEN, rgb("000000", 255)), (0x9999, 0x6000, rgb("000000", 255)),
                       (0xFFFF, EVEN, rgb("000000"))]),
    ("Vignette light", [(0, EVEN, rgb("ffffff", 255)), (0x9999, 0x6000, rgb("ffffff", 255)),
                        (0xFFFF, EVEN, rgb("ffffff"))]),
    ("Stripes black and white", [(0, EVEN, rgb("000000")), (0x3FFF, EVEN, rgb("000000")),
                                 (0x3FFF, EVEN, rgb("ffffff")), (0x7FFF, EVEN, rgb("ffffff")),
                                 (0x7FFF, EVEN, rgb("000000")), (0xBFFF, EVEN, rgb("000000")),
                                 (0xBFFF, EVEN, rgb("ffffff")), (0xFFFF, EVEN, rgb("ffffff"))]),
]


def encode(stops):
    out = bytearray(b"PGRD")
    out += struct.pack("<i", len(stops))
    last = -1
    for position, midpoint, colour in stops:
        assert 0 <= position <= 0xFFFF and position >= last, stops
        last = position
        out += struct.pack("<III", midpoint << 16 | position, colour, 0)
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "default", "gradients")
    names = [name for name, _ in GRADIENTS]
    assert len(names) >= 32 and len({n.lower() for n in names}) == len(names)
    os.makedirs(folder, exist_ok=True)
    for name, stops in GRADIENTS:
        with open(os.path.join(folder, name + ".pgr"), "wb") as f:
            f.write(encode(stops))


if __name__ == "__main__":
    main()

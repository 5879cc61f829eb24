#!/usr/bin/env python3
"""An independent writer and reader of ".pgr" gradient files for the gradient library's tests.

  pgr_tool.py write FOLDER   writes the test set (well-formed and broken files) and prints, per file the
                             library must read, "name|stops" with the stops sorted by position
  pgr_tool.py read FILE...   prints each file's stops in file order, one "position midpoint colour
                             reserved" (hex) a line, and an empty line after each file
  pgr_tool.py table FILE... prints the colour (hex) at every value 0..0xffff on the scale 0..0xffff, of
                             the stops sorted by position, and an empty line after each file
  pgr_tool.py effect FILE    prints the 256-entry table an effect gets from the gradient (entry i the
                             colour at i * 257 on the scale 0..0xffff), one hex colour a line
"""
import os
import struct
import sys


def encode(stops, count=None, magic=b"PGRD"):
    out = bytearray(magic)
    out += struct.pack("<i", len(stops) if count is None else count)
    for position, midpoint, colour, reserved in stops:
        out += struct.pack("<III", midpoint << 16 | position, colour, reserved)
    return bytes(out)


def parse(data):
    if data[:4] != b"PGRD":
        raise ValueError("magic")
    (n,) = struct.unpack_from("<i", data, 4)
    stops = []
    for k in range(n):
        word, colour, reserved = struct.unpack_from("<III", data, 8 + 12 * k)
        stops.append((word & 0xFFFF, word >> 16 & 0xFFFF, colour, reserved))
    return stops


def evaluate(s, n, t):
    if n is None or t <= s[0]:
        return s[2]
    f = 0x7FFF if n[0] == s[0] else (t - s[0]) * 0xFFFF // (n[0] - s[0])
    m = s[1]
    if f <= m:
        h = 0 if m == 0 else f * 0x8000 // m
    else:
        h = 0x10000 if m >= 0xFFFF else (f - m) * 0x8000 // (0xFFFF - m) + 0x8000
    out = 0
    for shift in (0, 8, 16, 24):
        a, b = s[2] >> shift & 0xFF, n[2] >> shift & 0xFF
        out |= ((b * h + a * (0x10000 - h)) >> 16 & 0xFF) << shift
    return out


def colour_at(stops, first, last, value):
    if last < first:
        return 0
    value = first if value < first or value & 0x80000000 else min(value, last)
    t = (value - first) * 0xFFFF // (last - first + 1)
    i = 0
    if t >= stops[0][0]:
        i = len(stops) - 1
        for k in range(len(stops) - 1):
            if stops[k][0] <= t < stops[k + 1][0]:
                i = k
                break
    return evaluate(stops[i], stops[i + 1] if i + 1 < len(stops) else None, t)


# Well-formed files: (file name, stops in file order).
GOOD = [
    ("b.pgr", [(0, 0x8000, 0x000000FF, 0), (0xFFFF, 0x8000, 0x00FF0000, 0)]),
    ("A.pgr", [(0, 0x2000, 0x80112233, 7), (0x4000, 0xFFFF, 0x00445566, 0), (0xFFFF, 0, 0xFF778899, 0xDEADBEEF)]),
    ("c.PGR", [(0x1000, 0x8000, 0x00ABCDEF, 0)]),
    ("Out of order.pgr", [(0xFFFF, 0x8000, 0x00000000, 0), (0, 0x7FFF, 0x00FFFFFF, 0), (0x8000, 0x100, 0x000000FF, 0)]),
    ("Midpoints.pgr", [(0, 0, 0x00FF8040, 0), (0x3000, 0x8000, 0x80000000, 0), (0x9000, 0xFFFF, 0x00FFFFFF, 0),
                       (0xFFFF, 0x8000, 0xFF102030, 0)]),
    ("Twice.pgr", [(0, 0x8000, 0x0000FF00, 0), (0x6000, 0x8000, 0x00FF0000, 0), (0x6000, 0x8000, 0x000000FF, 0),
                   (0xFFFF, 0x8000, 0x00FFFFFF, 0)]),
]
STOP = (0, 0x8000, 0, 0)
# Files the library must pass over.
BAD = [
    ("lower magic.pgr", encode([STOP], magic=b"pgrd")),
    ("zero count.pgr", encode([], count=0)),
    ("negative count.pgr", encode([STOP], count=-1)),
    ("count beyond.pgr", encode([STOP, STOP], count=3)),
    ("huge count.pgr", encode([STOP], count=0x7FFFFFFF)),
    ("cut stop.pgr", encode([STOP, STOP])[:-5]),
    ("cut header.pgr", b"PGRD\x01\x00"),
    ("empty.pgr", b""),
    (".hidden.pgr", encode([STOP])),
    ("not a gradient.txt", encode([STOP])),
]


def main():
    mode, path = sys.argv[1], sys.argv[2]
    # Starting Python is slow on a busy machine: one call reads many files.
    if mode == "write":
        os.makedirs(path, exist_ok=True)
        for name, stops in GOOD:
            with open(os.path.join(path, name), "wb") as f:
                f.write(encode(stops))
            print(name[:-4] + "|" + " ".join("%x,%x,%x,%x" % s for s in sorted(stops, key=lambda s: s[0])))
        for name, data in BAD:
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)
    elif mode == "read":
        for name in sys.argv[2:]:
            with open(name, "rb") as f:
                for stop in parse(f.read()):
                    print("%x %x %x %x" % stop)
            print()
    elif mode == "table":
        for name in sys.argv[2:]:
            with open(name, "rb") as f:
                # The library sorts the stops by position as it reads them (stable).
                stops = sorted(parse(f.read()), key=lambda s: s[0])
            print("\n".join("%x" % colour_at(stops, 0, 0xFFFF, v) for v in range(0x10000)))
            print()
    elif mode == "effect":
        with open(path, "rb") as f:
            stops = sorted(parse(f.read()), key=lambda s: s[0])
        print("\n".join("%x" % colour_at(stops, 0, 0xFFFF, i * 257) for i in range(256)))


if __name__ == "__main__":
    main()

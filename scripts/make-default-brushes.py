#!/usr/bin/env python3
"""Writes the brush library delivered with the program (resources/default/brushes/brshs.dat).

A record is a 64-byte name field, the 35 little-endian 32-bit parameters and the square tip mask.
Brush 0 is the one the painting tools start with and brush 23 the pen's, so the order matters.
Run again after changing the table: python3 scripts/make-default-brushes.py
"""
import math
import os
import random
import struct
import sys

MASK = 31
FIELDS = ["tipSize", "pressure", "reserved8", "spray", "step", "soft", "flat", "rotate", "reserved32", "hold",
          "change", "userBrush", "size", "dots", "reserved56", "dotRadius", "dotHue", "dotSat", "dotBright",
          "dotLinear", "reserved80", "fader", "smear", "dotHueMax", "dotSatMax", "dotBrightMax", "reserved104",
          "orbitsActive", "orbitNum", "orbitRadius", "orbitRotSpeed", "centreExcluded", "orbitSpeedGrow",
          "orbitGrowAm", "maskSize"]
assert len(FIELDS) == 35


def disc(n):
    # Anti-aliased edge: coverage falls over the last pixel of the radius.
    r = n / 2.0
    out = bytearray()
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r)
            out.append(int(round(255 * min(1.0, max(0.0, r - d)))))
    return bytes(out)


def square(n):
    return bytes([255]) * (n * n)


def grain(n, seed, density):
    # A disc with holes, for chalk and charcoal; seeded so that every build writes the same file.
    rng = random.Random(seed)
    base = disc(n)
    return bytes(v if rng.random() < density else v // 4 for v in base)


def brush(name, size, mask, **params):
    p = dict.fromkeys(FIELDS, 0)
    p.update(tipSize=MASK, pressure=100, step=15, hold=100, size=size, dots=1, orbitNum=1, maskSize=MASK)
    p.update(params)
    name_field = name.encode("ascii")[:64].ljust(64, b"\0")
    return name_field + struct.pack("<35i", *(p[f] for f in FIELDS)) + mask


def library():
    d, sq = disc(MASK), square(MASK)
    brushes = [
        brush("Round 20", 20, d, soft=40),
        brush("Round 1", 1, d, step=5),
        brush("Round 3", 3, d, step=10),
        brush("Round 5", 5, d, soft=20),
        brush("Round 10", 10, d, soft=30),
        brush("Round 40", 40, d, soft=50),
        brush("Hard 10", 10, d),
        brush("Hard 30", 30, d),
        brush("Soft 30", 30, d, soft=100),
        brush("Soft 60", 60, d, soft=100),
        brush("Soft 100", 100, d, soft=100, step=20),
        brush("Airbrush 40", 40, d, soft=100, pressure=20, spray=50),
        brush("Square 10", 10, sq),
        brush("Square 30", 30, sq),
        brush("Calligraphy 20", 20, d, flat=80, rotate=45),
        brush("Calligraphy 40", 40, d, flat=85, rotate=135),
        brush("Chalk 30", 30, grain(MASK, 1, 0.55), step=20),
        brush("Charcoal 20", 20, grain(MASK, 2, 0.7), soft=20),
        brush("Spray 40", 40, d, dots=12, dotRadius=20, pressure=60, step=40),
        brush("Smear 30", 30, d, soft=60, smear=60),
        brush("Fading 20", 20, d, soft=30, fader=10),
        brush("Colour mix 30", 30, d, soft=40, hold=20, change=50),
        brush("Confetti 30", 30, d, dots=6, dotRadius=30, dotHueMax=255, dotSatMax=128, step=60),
        brush("Pen", 2, d, step=5),
    ]
    assert brushes[23].startswith(b"Pen\0")
    return b"".join(brushes)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "resources", "default", "brushes", "brshs.dat")
    with open(out, "wb") as f:
        f.write(library())
    print(out)


if __name__ == "__main__":
    sys.exit(main())

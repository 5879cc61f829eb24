#!/usr/bin/env python3
"""Draws the brush-tip pictures that the brush editor's tip chooser offers into one file.

Usage: make-brush-tips.py OUT_FILE      (the program's "media/brushes/brshp.dat")
A record is the four bytes "TBS" and a line feed, the side N as a little-endian 32-bit integer
and the N x N picture row by row, one byte per pixel, 0 transparent to 255 opaque.

Shapes are computed with 4 x 4 supersampling for smooth edges, textures from seeded noise: the
same file on every build.
"""
import math
import os
import random
import struct
import sys

MAGIC = b"TBS\n"


def coverage(n, inside, samples=4):
    """The picture of side n whose pixel is the share of its sub-samples for which inside(u, v)
    holds, u and v running from -1 to 1 over the picture."""
    out = bytearray()
    step = 1.0 / samples
    for y in range(n):
        for x in range(n):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) * step) / n * 2 - 1
                    v = (y + (sy + 0.5) * step) / n * 2 - 1
                    if inside(u, v):
                        hits += 1
            out.append(round(255 * hits / (samples * samples)))
    return bytes(out)


def shade(n, value):
    """The picture of side n whose pixel is value(u, v) in 0..1."""
    out = bytearray()
    for y in range(n):
        for x in range(n):
            u = (x + 0.5) / n * 2 - 1
            v = (y + 0.5) / n * 2 - 1
            out.append(max(0, min(255, round(255 * value(u, v)))))
    return bytes(out)


def disc(u, v):
    return u * u + v * v <= 0.94


def ring(u, v):
    return 0.45 <= u * u + v * v <= 0.94


def square(u, v):
    return abs(u) <= 0.9 and abs(v) <= 0.9


def diamond(u, v):
    return abs(u) + abs(v) <= 0.95


def triangle(u, v):
    return v <= 0.8 and v >= -0.9 + 2.1 * abs(u)


def star(points, inner):
    def inside(u, v):
        r = math.hypot(u, v)
        a = math.atan2(v, u) + math.pi / 2
        sector = 2 * math.pi / points
        t = abs(((a % sector) / sector) * 2 - 1)  # 1 at a point, 0 between two
        return r <= inner + (0.95 - inner) * t
    return inside


def cross(u, v):
    return (abs(u) <= 0.22 and abs(v) <= 0.92) or (abs(v) <= 0.22 and abs(u) <= 0.92)


def heart(u, v):
    x, y = u * 1.25, -v * 1.25 + 0.2
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def leaf(u, v):
    # Two arcs meeting in points at the top and the bottom, turned a little.
    a = math.radians(30)
    x, y = u * math.cos(a) - v * math.sin(a), u * math.sin(a) + v * math.cos(a)
    return abs(x) <= 0.5 * (1 - y * y) and abs(y) <= 0.95


def bar(angle, width):
    a = math.radians(angle)

    def inside(u, v):
        along = u * math.cos(a) + v * math.sin(a)
        across = -u * math.sin(a) + v * math.cos(a)
        return abs(along) <= 0.92 and abs(across) <= width
    return inside


def soft_disc(power):
    return lambda u, v: max(0.0, 1 - math.hypot(u, v)) ** power


def noise_disc(n, seed, density, softness):
    rng = random.Random(seed)
    base = shade(n, soft_disc(softness))
    return bytes(b if rng.random() < density else b // 5 for b in base)


def splatter(n, seed, drops):
    rng = random.Random(seed)
    spots = []
    for _ in range(drops):
        r = rng.uniform(0.05, 0.22)
        d = rng.uniform(0, 0.95 - r)
        a = rng.uniform(0, 2 * math.pi)
        spots.append((d * math.cos(a), d * math.sin(a), r * r))
    return coverage(n, lambda u, v: any((u - x) ** 2 + (v - y) ** 2 <= rr for x, y, rr in spots), 3)


def bristles(n, seed, count):
    # Parallel hair lines of uneven strength running left to right.
    rng = random.Random(seed)
    lines = [(rng.uniform(-0.85, 0.85), rng.uniform(0.02, 0.06), rng.uniform(0.5, 1.0)) for _ in range(count)]

    def value(u, v):
        if abs(u) > 0.92:
            return 0.0
        return max((s for y, w, s in lines if abs(v - y) <= w), default=0.0)
    return shade(n, value)


def grass(n, seed, blades):
    rng = random.Random(seed)
    shapes = [(rng.uniform(-0.7, 0.7), rng.uniform(-0.5, 0.5), rng.uniform(0.5, 1.0)) for _ in range(blades)]

    def inside(u, v):
        for root, lean, height in shapes:
            t = (0.95 - v) / (2 * height)  # 0 at the ground, 1 at the blade's tip
            if 0 <= t <= 1:
                x = root + lean * t * t
                if abs(u - x) <= 0.07 * (1 - t):
                    return True
        return False
    return coverage(n, inside, 3)


def tips():
    """The tips in the chooser's order: plain shapes first, then textures, in growing sizes."""
    out = []
    for n in (5, 9, 16, 24, 32):
        out.append((n, coverage(n, disc)))
    for n in (8, 16, 32):
        out.append((n, coverage(n, square)))
    out.append((32, coverage(32, ring)))
    out.append((32, coverage(32, diamond)))
    out.append((32, coverage(32, triangle)))
    out.append((32, coverage(32, cross)))
    out.append((32, coverage(32, star(5, 0.42))))
    out.append((32, coverage(32, star(8, 0.55))))
    out.append((32, coverage(32, heart)))
    out.append((32, coverage(32, leaf)))
    for angle in (0, 45, 90, 135):
        out.append((32, coverage(32, bar(angle, 0.12))))
    for power in (0.5, 1.0, 2.0):
        out.append((32, shade(32, soft_disc(power))))
    out.append((32, noise_disc(32, 1, 0.55, 0.4)))
    out.append((32, noise_disc(32, 2, 0.75, 0.8)))
    out.append((48, splatter(48, 3, 9)))
    out.append((48, bristles(48, 4, 14)))
    out.append((64, coverage(64, disc)))
    out.append((64, coverage(64, star(6, 0.5))))
    out.append((64, noise_disc(64, 5, 0.45, 0.3)))
    out.append((64, splatter(64, 6, 16)))
    out.append((64, grass(64, 7, 7)))
    out.append((96, bristles(96, 8, 24)))
    out.append((128, coverage(128, ring, 2)))
    out.append((128, splatter(128, 9, 30)))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    data = bytearray()
    for n, picture in tips():
        assert len(picture) == n * n
        data += MAGIC + struct.pack("<i", n) + picture
    temp = path + ".part"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


if __name__ == "__main__":
    main()

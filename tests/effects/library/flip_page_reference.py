#!/usr/bin/env python3
"""The page-flip render computed straight from its formulas, independently of the program.

usage: flip_page_reference.py W H EDGE WIDTH HEIGHT VERTICAL BACKGROUND PAPER
The source pixel (x, y) is red (7x) & 255, green (5y) & 255, blue (x + y) & 255. Prints the
resulting 0xRRGGBB of every pixel, row by row, as hexadecimal words.
"""
import math
import sys


def source(x, y):
    return ((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | ((x + y) & 255)


def channels(c):
    return [(c >> s) & 255 for s in (0, 8, 16)]


def pack(values):
    out = 0
    for v, s in zip(values, (0, 8, 16)):
        out |= (v << s) & 0xFFFFFFFF
    return out


def mix(a, b, f):
    n = int(f * 256)
    return pack([(ca * n + cb * (256 - n)) >> 8 for ca, cb in zip(channels(a), channels(b))])


def darken(c, d):
    f = d * (1 / 255)
    q = int(f * f * 255)
    return pack([max(ch - q, 0) for ch in channels(c)])


def main():
    W, H, edge, width, height, vertical, background, paper = (int(a) for a in sys.argv[1:9])
    vertical = bool(vertical)
    P = []
    for i in range(256):
        t = i / 256
        s = math.sin(math.pi * t) * (math.sin(5 * math.pi * t) + 1)
        v = int(256 - s * 128)
        P.append(pack([(ch * v + (256 - v) * 255) >> 8 for ch in channels(paper)]))
    L, S = (H, W) if vertical else (W, H)
    width, height = max(width, 1), max(height, 1)
    w = L * (height if vertical else width) * 0.01
    h = S * (width if vertical else height) * 0.01
    X0 = L - w
    alpha = math.atan(h / w)
    beta = (math.pi / 2 - alpha) * 0.5
    T = math.tan(beta) * h
    u = (3 * math.pi / 2 - alpha) * (1 / (2 * math.pi))
    r = 1 / (1 / T + 2 * math.pi * u / h)
    B = 2 * math.pi * r * u
    C = L - r - X0
    D2 = C * C + B * B
    e = math.sqrt(B * B + (w - r) * (w - r))
    if e == 0:
        e = 1
    gamma = math.asin(r / e)
    G = alpha - 2 * gamma
    tG = math.tan(G)
    corner = edge
    if vertical and corner in (0, 3):
        corner = 3 - corner

    def curl(a, b, col):
        dx = int(a - X0)
        if dx < 0:
            return col
        hb = int(dx * h / w)
        if b > hb:
            return col
        edge1 = b == hb
        hc = int(dx * tG)
        if b < hc:
            out = background
        else:
            edge2 = b == hc
            if dx == 0:
                shade = 128
            else:
                shade = min(max(int((math.atan(b / dx) - G) * 255 / (alpha - G)), 0), 255)
            dist = math.sqrt((dx - C) * (dx - C) + (b - B) * (b - B))
            id_ = int(dist)
            ir = int(r)
            if ir > id_:
                out = darken(col, 255 - shade)
            else:
                if dx * dx + b * b > D2:
                    out = background if b < B else darken(col, 255 - shade)
                else:
                    out = P[shade]
                if ir == id_:
                    out = mix(out, darken(col, 255 - shade), dist - id_)
            if edge2:
                out = mix(background, out, dx * tG - hc)
        if edge1:
            out = mix(out, col, dx * h / w - hb)
        return out

    words = []
    for y in range(H):
        for x in range(W):
            col = source(x, y)
            a, b = (y, x) if vertical else (x, y)
            if corner in (1, 3):
                b = S - b
            if corner in (2, 3):
                a = L - a
            out = curl(a, b, col) if 0 <= corner <= 3 else col
            words.append("%06x" % (out & 0xFFFFFF))
    print(" ".join(words))


main()

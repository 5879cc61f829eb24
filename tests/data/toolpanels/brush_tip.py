#!/usr/bin/env python3
"""The working tip of a brush, computed on its own from the formulas: scale with pressure,
flatten, soften (soft > 0), rotate (rotate != 0).

Usage: brush_tip.py MASKFILE SIZE PRESSURE FLAT SOFT ROTATE [MASKFILE SIZE ...]
MASKFILE holds the mask side n as one text line, then n*n bytes. Prints, per group of arguments,
the tip side, then its rows as space-separated numbers."""
import math
import struct
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def sample(x, y, scale, data, n):
    if scale == 1.0:
        return data[y * n + x]
    if scale > 1.0:
        fx, fy = x / scale, y / scale
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        x1, y1 = min(int(fx + 1), n - 1), min(int(fy + 1), n - 1)
        x0, y0 = min(x0, n - 1), min(y0, n - 1)
        w = [int((1 - tx) * (1 - ty) * 256), int(tx * (1 - ty) * 256), int((1 - tx) * ty * 256), int(tx * ty * 256)]
        v = [data[y0 * n + x0], data[y0 * n + x1], data[y1 * n + x0], data[y1 * n + x1]]
        return sum(a * b for a, b in zip(w, v)) >> 8
    x0, y0 = int(x / scale + 0.5), int(y / scale + 0.5)
    x1, y1 = min(n, int((x + 1) / scale + 0.5)), min(n, int((y + 1) / scale + 0.5))
    vals = [data[j * n + i] for j in range(y0, y1) for i in range(x0, x1)]
    return sum(vals) // len(vals) if vals else 0


def build(mask, n, size, pressure, flat, soft, rotate):
    S = size
    factor = pressure * 255 // 100
    tip = [sample(x, y, size / n, mask, n) * factor // 255 for y in range(S) for x in range(S)]
    # flatten
    h = max(1, int((100 - flat) * S * 0.01 + 0.5))
    step = (S << 16) // h
    top = (S - h) // 2
    out = [0] * (S * S)
    for row in range(h):
        e = row * step
        a, b = e >> 16, (e + step) >> 16
        for x in range(S):
            s = sum(tip[r * S + x] for r in range(a, b + 1) if r < S)
            out[(top + row) * S + x] = s // (b - a + 1)
    tip = out
    if soft > 0:
        r = soft * S // 200 + 1
        n2 = 2 * r + 1
        g = [math.exp(-((i * 6.6 * (1 / 1024) - 3.3) ** 2) / 2) * 0.15915494309189535 for i in range(1024)]
        k = [math.sqrt(g[int(i / n2 * 1024)]) for i in range(n2)]
        s2 = sum(k) ** 2
        root = [v ** 0.25 for v in range(256)]
        for _ in range(2):
            out = [0] * (S * S)
            for y in range(S):
                for x in range(S):
                    if tip[y * S + x] == 0:
                        continue
                    a = 0.0
                    for dy in range(n2):
                        yy = y - r + dy
                        if yy < 0 or yy >= S:
                            continue
                        row = 0.0
                        for dx in range(max(0, r - x), min(n2, S - x + r)):
                            row += k[dx] * root[tip[yy * S + x - r + dx]]
                        a += k[dy] * row
                    q = f32(a / s2) if s2 > 0.001 else 0.0
                    q = f32(q * q)
                    q = f32(q * q)
                    out[y * S + x] = int(q)
            tip = out
    if rotate != 0:
        al = rotate * 0.017453292519943295
        half = S // 2
        u = S - half
        vals = [int(math.cos(-al) * p + math.sin(-al) * q) for p, q in ((u, u), (u, half - S), (half - S, u), (half - S, half - S))]
        M = max(vals) - min(vals) + 2

        def at(i, j):
            return tip[j * S + i] if 0 <= i < S and 0 <= j < S else 0

        def samp(x, y):
            if x < 0 or y < 0:
                return 0
            x0, y0 = int(x), int(y)
            tx, ty = x - x0, y - y0
            v = at(x0, y0) * (1 - tx) * (1 - ty) + at(x0 + 1, y0) * tx * (1 - ty) + at(x0, y0 + 1) * (1 - tx) * ty + at(x0 + 1, y0 + 1) * tx * ty
            return int(v + 0.5)

        ca, sa = math.cos(al), math.sin(al)
        rot = [samp(S * 0.5 + ca * (j - M * 0.5) - sa * (i - M * 0.5), S * 0.5 + sa * (j - M * 0.5) + ca * (i - M * 0.5))
               for i in range(M) for j in range(M)]
        cols = [j for i in range(M) for j in range(M) if rot[i * M + j]]
        rows = [i for i in range(M) for j in range(M) if rot[i * M + j]]
        L, R = (min(cols), max(cols)) if cols else (M, -1)
        T, B = (min(rows), max(rows)) if rows else (M, -1)
        if B - T > R - L:
            L -= tdiv((B - T) - (R - L), 2)
            side = B - T + 1
        else:
            T -= tdiv((R - L) - (B - T), 2)
            side = R - L + 1
        side = max(side, 1)
        tip = [rot[(T + j) * M + L + i] if 0 <= L + i < M and 0 <= T + j < M else 0 for j in range(side) for i in range(side)]
        S = side
    return S, tip


def main():
    args = sys.argv[1:]
    for at in range(0, len(args) - 5, 6):
        raw = open(args[at], "rb").read()
        line, _, rest = raw.partition(b"\n")
        n = int(line)
        size, pressure, flat, soft, rotate = map(int, args[at + 1:at + 6])
        S, tip = build(list(rest[:n * n]), n, size, pressure, flat, soft, rotate)
        print(S)
        for y in range(S):
            print(" ".join(str(v) for v in tip[y * S:(y + 1) * S]))


main()

#!/usr/bin/env python3
"""An independent shortest-path search over a picture's pixels with the live wire's cost rules.

Usage: live_wire.py RGBFILE WIDTH HEIGHT SX SY EX EY [X Y ...]
RGBFILE holds WIDTH x HEIGHT pixels of 3 bytes (red, green, blue). Prints the least total cost from
(SX, SY) to (EX, EY), found with Dijkstra's algorithm on a binary heap, and, when a path is given as
further points, its total cost by the same rules (or -1 when it is not an 8-connected path)."""
import heapq
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


DIAGONAL = f32(0.70710677)


def features(rgb, w, h):
    edge = [0] * (w * h)
    grad = [(0, 0)] * (w * h)
    for y in range(h):
        for x in range(w):
            best = None
            for c in range(3):
                def at(i, j):
                    xx = min(max(x + i, 0), w - 1)
                    yy = min(max(y + j, 0), h - 1)
                    return rgb[(yy * w + xx) * 3 + c]
                hh = (at(1, -1) + 2 * at(1, 0) + at(1, 1)) - (at(-1, -1) + 2 * at(-1, 0) + at(-1, 1))
                vv = (at(-1, -1) + 2 * at(0, -1) + at(1, -1)) - (at(-1, 1) + 2 * at(0, 1) + at(1, 1))
                s = abs(hh) + abs(vv)
                if best is None or s > best[0]:
                    best = (s, hh, vv)
            s, hh, vv = best
            edge[y * w + x] = 255 - min(255, s >> 2)
            grad[y * w + x] = (hh >> 3, vv >> 3)
    return edge, grad


def normalize(x, y):
    length = f32(math.sqrt(f32(x * x + y * y)))
    if length < f32(1e-6):
        return (0.0, 0.0)
    inv = f32(1.0 / length)
    return (f32(x * inv), f32(y * inv))


def dot(a, b):
    return min(1.0, max(-1.0, f32(a[0] * b[0] + a[1] * b[1])))


def step_cost(gn, gq, edge_q, dx, dy):
    dn = normalize(float(gn[1]), float(-gn[0]))
    dq = normalize(float(gq[1]), float(-gq[0]))
    if dx and dy:
        step = (f32(dx * DIAGONAL), f32(dy * DIAGONAL))
        weight = 1.0
    else:
        step = (float(dx), float(dy))
        weight = DIAGONAL
    a = dot(dn, step)
    b = dot(step, dq)
    if a < 0:
        a, b = -a, -b
    fd = (math.acos(a) + math.acos(b)) * 0.21220659 * 76.5
    low = int((edge_q * 0.7 + fd) * weight) & 0xFF
    return low if low else 1


def main():
    args = sys.argv[1:]
    rgb = open(args[0], "rb").read()
    w, h = int(args[1]), int(args[2])
    sx, sy, ex, ey = (int(v) for v in args[3:7])
    path = [(int(args[i]), int(args[i + 1])) for i in range(7, len(args) - 1, 2)]
    edge, grad = features(rgb, w, h)

    def cost(n, q):
        return step_cost(grad[n[1] * w + n[0]], grad[q[1] * w + q[0]], edge[q[1] * w + q[0]],
                         q[0] - n[0], q[1] - n[1])

    dist = {(sx, sy): 0}
    done = set()
    heap = [(0, sx, sy)]
    best = -1
    while heap:
        d, x, y = heapq.heappop(heap)
        if (x, y) in done:
            continue
        done.add((x, y))
        if (x, y) == (ex, ey):
            best = d
            break
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                q = (x + dx, y + dy)
                if (dx or dy) and 0 <= q[0] < w and 0 <= q[1] < h and q not in done:
                    g = d + cost((x, y), q)
                    if g < dist.get(q, 1 << 60):
                        dist[q] = g
                        heapq.heappush(heap, (g, q[0], q[1]))
    total = -1
    if path:
        total = 0
        for n, q in zip(path, path[1:]):
            if max(abs(q[0] - n[0]), abs(q[1] - n[1])) != 1:
                total = -1
                break
            total += cost(n, q)
    print(best, total)


main()

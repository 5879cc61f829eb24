#!/usr/bin/env python3
"""The brush outline drawn by its rules, walking the whole scaled tip: an independent check of the
outline overlay. Arguments: tip size N, the N*N tip bytes in hexadecimal (row by row), the zoom and
the window point of the centre. Prints one "x y" line per inverted window pixel."""
import sys


def outline(n, tip, zoom, cx, cy):
    def t(r, c):
        return tip[r * n + c] != 0

    step = int(65536 / zoom)
    size = int(n * zoom)
    even = n - (n % 2)
    half = int(even * zoom * 0.5)
    pixels = []
    for k in range(size):
        y = cy - half + k
        fy = k * step
        r = fy >> 16
        inside = False
        for j in range(size):
            x = cx - half + j
            fx = j * step
            c = fx >> 16
            if not inside:
                if t(r, c):
                    if j == 0 or not t(r, (fx - step) >> 16):
                        pixels.append((x, y))
                    inside = True
            elif j == size - 1 or k == size - 1:
                pixels.append((x, y))
                c2 = (fx + step) >> 16
                if c2 < n and not t(r, c2):
                    inside = False
            else:
                c2 = (fx + step) >> 16
                if c2 >= n:
                    pixels.append((x, y))
                elif not t(r, c2):
                    pixels.append((x, y))
                    inside = False
                elif (fy - step < 0 or (fy + step) >> 16 >= n or not t((fy - step) >> 16, c)
                      or not t((fy + step) >> 16, c)):
                    pixels.append((x, y))
    return pixels


def main():
    n = int(sys.argv[1])
    tip = bytes.fromhex(sys.argv[2])
    assert len(tip) == n * n
    zoom = float(sys.argv[3])
    cx, cy = int(sys.argv[4]), int(sys.argv[5])
    for x, y in outline(n, tip, zoom, cx, cy):
        print(x, y)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints the texels a brush or paper map must hold for a BMP file: "WIDTH HEIGHT" on the first
line, then every texel as two hex digits, rows from the top. Palette pictures give their palette
indices; 16-bit pixels the mean of their 5-bit channels scaled by 8, 24- and 32-bit ones the mean
of blue, green and red. Written apart from the program's reader, to check it.
Usage: bmp_texels.py FILE.bmp
"""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    assert data[:2] == b"BM", "not a BMP"
    offset = struct.unpack_from("<I", data, 10)[0]
    (hsize, w, h, planes, bpp, comp) = struct.unpack_from("<IiiHHI", data, 14)
    assert hsize == 40 and w > 0 and h > 0 and planes == 1, "unexpected header"
    px = data[offset:]
    out = [[0] * w for _ in range(h)]

    def put(x, y, v):
        # Encoders pad run-length rows to an even width: pixels past the row are dropped.
        if x < w and y < h:
            out[h - 1 - y][x] = v

    def index(byte, k):
        per = 8 // bpp
        return (byte >> (8 - bpp * (k % per + 1))) & ((1 << bpp) - 1)

    if bpp in (1, 4, 8) and comp == 0:
        stride = (bpp * w + 31) // 32 * 4
        for r in range(h):
            row = px[r * stride:(r + 1) * stride]
            for x in range(w):
                out[h - 1 - r][x] = index(row[x * bpp // 8], x)
    elif bpp in (4, 8) and comp in (1, 2):
        x, y, i = 0, 0, 0  # y counts rows from the bottom
        while i + 1 < len(px):
            n, v = px[i], px[i + 1]
            i += 2
            if n:
                for k in range(n):
                    put(x, y, index(v, k))
                    x += 1
            elif v == 0:
                x, y = 0, y + 1
            elif v == 1:
                break
            elif v == 2:
                x, y = x + px[i], y + px[i + 1]
                i += 2
            else:
                nbytes = (v * bpp + 7) // 8
                for k in range(v):
                    put(x, y, index(px[i + k * bpp // 8], k))
                    x += 1
                i += nbytes + (nbytes & 1)
    elif bpp in (16, 24, 32):
        bpp_bytes = bpp // 8
        stride = (bpp * w + 31) // 32 * 4
        for r in range(h):
            for x in range(w):
                p = r * stride + x * bpp_bytes
                if bpp == 16:
                    v = struct.unpack_from("<H", px, p)[0]
                    t = (8 * (v & 31) + 8 * ((v >> 5) & 31) + 8 * ((v >> 10) & 31)) // 3
                else:
                    t = (px[p] + px[p + 1] + px[p + 2]) // 3
                out[h - 1 - r][x] = t
    else:
        sys.exit("unsupported: %d bits, compression %d" % (bpp, comp))
    print(w, h)
    print("".join("%02x" % t for row in out for t in row))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Reads an 8-bit RGBA PNG of a rendered text layer whose letters are red and whose shadow is
blue, and prints the offset of the shadow's centroid from the letters' centroid as "dx dy".
Each pixel counts by its alpha for the letters where red outweighs blue, for the shadow where
blue outweighs red. A PNG reader of its own: the standard library has none."""
import struct
import sys
import zlib


def read_rgba(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    pos = 8
    width = height = None
    idat = b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                raise SystemExit("only 8-bit RGBA without interlace")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def main():
    width, height, rows = read_rgba(sys.argv[1])
    sums = {"text": [0, 0, 0], "shadow": [0, 0, 0]}
    for y, line in enumerate(rows):
        for x in range(width):
            r, _, b, a = line[4 * x : 4 * x + 4]
            if a == 0 or r == b:
                continue
            s = sums["text" if r > b else "shadow"]
            s[0] += a * x
            s[1] += a * y
            s[2] += a
    if sums["text"][2] == 0 or sums["shadow"][2] == 0:
        raise SystemExit("no letters or no shadow")
    tx, ty = sums["text"][0] / sums["text"][2], sums["text"][1] / sums["text"][2]
    sx, sy = sums["shadow"][0] / sums["shadow"][2], sums["shadow"][1] / sums["shadow"][2]
    print("%.3f %.3f" % (sx - tx, sy - ty))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads tone-curve records from a file, independently of the program: each record is a 256-byte
table, a signed little-endian 32-bit point count n and n points of two signed little-endian 32-bit
integers (x, y). Prints per record one line "points=n" with the points as "x,y" and one line with
the 256 table values; exits 1 when the file does not end exactly after a whole record."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    offset = 0
    while offset < len(data):
        if len(data) - offset < 260:
            sys.exit("record cut short at %d" % offset)
        table = data[offset:offset + 256]
        (count,) = struct.unpack_from("<i", data, offset + 256)
        offset += 260
        if count < 0 or len(data) - offset < 8 * count:
            sys.exit("point count %d does not fit" % count)
        points = [struct.unpack_from("<ii", data, offset + 8 * i) for i in range(count)]
        offset += 8 * count
        print("points=%d %s" % (count, " ".join("%d,%d" % p for p in points)))
        print(" ".join(str(v) for v in table))


if __name__ == "__main__":
    main(sys.argv[1])

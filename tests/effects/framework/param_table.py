#!/usr/bin/env python3
"""Reads an effect parameter table from its stored byte form, independently of the program:
little-endian 32-bit fields, header (size, version, effect id, count), then entries of type 0
(minimum, maximum, value, 64-byte label) or type 1 (value, 64-byte label). Prints one line for the
header and one per entry; exits 1 on a malformed table."""
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    size, version, effect_id, count = struct.unpack_from("<iiii", data, 0)
    if size != len(data):
        sys.exit("size field %d, file %d bytes" % (size, len(data)))
    print("size=%d version=%d id=%d count=%d" % (size, version, effect_id, count))
    offset = 16
    for _ in range(count):
        (kind,) = struct.unpack_from("<i", data, offset)
        if kind == 0:
            _, low, high, value, label = struct.unpack_from("<iiii64s", data, offset)
            offset += 80
            fields = "int %d %d %d" % (low, high, value)
        elif kind == 1:
            _, value, label = struct.unpack_from("<ii64s", data, offset)
            offset += 72
            fields = "switch %d" % value
        else:
            sys.exit("unknown entry type %d" % kind)
        text, _, padding = label.partition(b"\0")
        if padding.strip(b"\0") or len(text) > 63:
            sys.exit("label not NUL-padded: %r" % label)
        print("%s %s" % (fields, text.decode("utf-8")))
    if offset != size:
        sys.exit("entries end at %d of %d" % (offset, size))


if __name__ == "__main__":
    main(sys.argv[1])

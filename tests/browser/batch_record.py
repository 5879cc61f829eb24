#!/usr/bin/env python3
"""Reads a batch script with struct alone and prints its records, one line per field group:
the test compares these lines with what the program meant to write."""
import struct
import sys

SIZES = {0: 80, 1: 72, 2: 324}


def name(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def main(path):
    data = open(path, "rb").read()
    if data[:4] != b"HNB ":
        print("no script")
        return 1
    (count,) = struct.unpack_from("<i", data, 4)
    print("records %d" % count)
    offset = 8
    for _ in range(count):
        size, kind, word, params = struct.unpack_from("<4i", data, offset)
        print("record size %d kind %d" % (size, kind))
        if kind == 1:
            print("effect %d mix %d transparency %d count %d" % (word & 0xFF, word >> 16 & 0xFF, word >> 24 & 0xFF, params))
            at = offset + 16
            for _ in range(params):
                (dtype,) = struct.unpack_from("<i", data, at)
                if dtype == 0:
                    low, high, value = struct.unpack_from("<3i", data, at + 4)
                    print("integer %d..%d = %d '%s'" % (low, high, value, name(data[at + 16:at + 80])))
                elif dtype == 1:
                    (value,) = struct.unpack_from("<i", data, at + 4)
                    print("switch %d '%s'" % (value, name(data[at + 8:at + 72])))
                elif dtype == 2:
                    print("text '%s' '%s'" % (name(data[at + 4:at + 260]), name(data[at + 260:at + 324])))
                at += SIZES[dtype]
            print("descriptors end at %d" % (at - offset))
        elif kind in (2, 3, 4):
            fields = struct.unpack_from("<%di" % ((size - 16) // 4), data, offset + 16)
            print("fields " + " ".join(str(v) for v in fields))
        offset += size
    print("file ends at %d of %d" % (offset, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

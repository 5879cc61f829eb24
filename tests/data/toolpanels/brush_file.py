#!/usr/bin/env python3
"""Reads a brush file ("brshs.dat") on its own, with struct: a run of records of a 64-byte name
field, 35 little-endian int32 parameters and a maskSize x maskSize mask. Prints one line per record:
the name field's bytes in hex, the parameters, and the mask's length and sum, then "end <offset>"
where reading stopped (a record cut short is not listed)."""
import struct
import sys


def records(data):
    pos = 0
    while pos + 204 <= len(data):
        name = data[pos:pos + 64]
        params = struct.unpack_from("<35i", data, pos + 64)
        n = params[34]
        if n < 1 or n > 1024 or pos + 204 + n * n > len(data):
            break
        mask = data[pos + 204:pos + 204 + n * n]
        yield name, params, mask
        pos += 204 + n * n
    yield pos


def main():
    data = open(sys.argv[1], "rb").read()
    for item in records(data):
        if isinstance(item, int):
            print("end", item)
        else:
            name, params, mask = item
            print(name.hex(), " ".join(map(str, params)), len(mask), sum(mask))


main()

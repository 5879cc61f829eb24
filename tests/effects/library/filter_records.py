"""Prints the records of a user convolution filter file, read with struct alone: one line per
record, "name|w0 ... w24|divisor|bias|reserved"; a last line "rest N" with the bytes left over."""
import struct
import sys

RECORD = struct.Struct("<256s25iiii")

with open(sys.argv[1], "rb") as f:
    data = f.read()
count = len(data) // RECORD.size
for i in range(count):
    fields = RECORD.unpack_from(data, i * RECORD.size)
    raw = fields[0]
    name = raw.split(b"\0", 1)[0].decode("latin-1")
    padding_clear = all(b == 0 for b in raw[len(name):])
    print("%s|%s|%d|%d|%d|%s" % (name, " ".join(str(v) for v in fields[1:26]), fields[26], fields[27],
                                fields[28], "clear" if padding_clear else "dirty"))
print("rest %d" % (len(data) - count * RECORD.size))

"""Prints a bevel settings file, read with struct alone: a line "magic M count N", one line per
record "name|direction bevelw depth envlight smooth glanz inclination metal color bevelnr|edge|user|pad"
with pad "clear" when the name's padding and the record's two last bytes are zero, and a last line
"rest N" with the bytes after the records the count names."""
import struct
import sys

HEADER = struct.Struct("<4sI")
RECORD = struct.Struct("<10i64sBB2s")

with open(sys.argv[1], "rb") as f:
    data = f.read()
magic, count = HEADER.unpack_from(data, 0)
print("magic %s count %d" % (magic.decode("latin-1"), count))
offset = HEADER.size
for i in range(count):
    fields = RECORD.unpack_from(data, offset)
    offset += RECORD.size
    raw = fields[10]
    name = raw.split(b"\0", 1)[0]
    clear = all(b == 0 for b in raw[len(name):]) and fields[13] == b"\0\0"
    print("%s|%s|%d|%d|%s" % (name.decode("latin-1"), " ".join(str(v) for v in fields[:10]), fields[11],
                              fields[12], "clear" if clear else "dirty"))
print("rest %d" % (len(data) - offset))

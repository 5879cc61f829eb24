"""The painting effect's preset file, with struct alone: 632 bytes, "CNVX", the brush and paper
names in NUL-filled fields of 260 bytes, 27 little-endian signed 32-bit integers.

  canvoria_preset.py write PATH BRUSH PAPER N0 ... N26   writes a preset
  canvoria_preset.py read PATH                           prints "size|magic|brush|paper|N0 ... N26|clear"
"""
import struct
import sys

RECORD = struct.Struct("<4s260s260s27i")
assert RECORD.size == 632


def write(path, brush, paper, numbers):
    if len(numbers) != 27:
        raise SystemExit("27 integers wanted")
    data = RECORD.pack(b"CNVX", brush.encode("latin-1"), paper.encode("latin-1"), *numbers)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = RECORD.unpack_from(data.ljust(RECORD.size, b"\0"))
    names = []
    clear = True
    for raw in fields[1:3]:
        name = raw.split(b"\0", 1)[0]
        clear = clear and all(b == 0 for b in raw[len(name):])
        names.append(name.decode("latin-1"))
    print("%d|%s|%s|%s|%s|%s" % (len(data), fields[0].decode("latin-1"), names[0], names[1],
                                 " ".join(str(v) for v in fields[3:]), "clear" if clear else "dirty"))


if sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3], sys.argv[4], [int(v) for v in sys.argv[5:]])
else:
    read(sys.argv[2])

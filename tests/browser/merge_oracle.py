#!/usr/bin/env python3
"""An independent model of the panorama merge: places the inputs (binary PPM files) left to
right with their overlap and vertical offset, fills what none covers with white, and cross-fades
each joint over its band of width W = overlap * width / 100 starting (overlap - W) * position / 100
columns into the overlap, the new input's weight a = v * 256 / W rising across it, each byte
(a * new + (256 - a) * old) >> 8. Compares the result with a PPM and prints the number of
differing pixels.

usage: merge_oracle.py RESULT.ppm INPUT.ppm [OVERLAP OFFSET WIDTH POSITION INPUT.ppm]..."""
import sys


def read_ppm(path):
    data = open(path, 'rb').read()
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b'#':
            while data[i:i + 1] not in (b'\n', b''):
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    assert fields[0] == b'P6' and fields[3] == b'255'
    w, h = int(fields[1]), int(fields[2])
    px = data[i:i + w * h * 3]
    return w, h, [[tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]


def main(argv):
    result = read_ppm(argv[1])
    inputs = [(read_ppm(argv[2]), 0, 0, 100, 0)]
    rest = argv[3:]
    while rest:
        o, v, bw, bp = (int(t) for t in rest[:4])
        inputs.append((read_ppm(rest[4]), o, v, bw, bp))
        rest = rest[5:]
    # Placement.
    xs, ys = [0], [0]
    right = inputs[0][0][0]
    for (img, o, v, bw, bp) in inputs[1:]:
        xs.append(right - o)
        y = ys[-1] + v
        if y < 0:
            ys = [t - y for t in ys]
            y = 0
        ys.append(y)
        right += img[0] - o
    width = right
    height = max(ys[i] + inputs[i][0][1] for i in range(len(inputs)))
    out = [[(255, 255, 255)] * width for _ in range(height)]
    for i, (img, o, v, bw, bp) in enumerate(inputs):
        w, h, px = img
        fade = o * bw // 100
        start = (o - fade) * bp // 100
        for y in range(h):
            row = out[ys[i] + y]
            for x in range(w):
                col = xs[i] + x
                d = x - start
                if d < 0:
                    continue
                if d >= fade:
                    row[col] = px[y][x]
                else:
                    a = d * 256 // fade
                    row[col] = tuple((a * s + (256 - a) * t) >> 8 for s, t in zip(px[y][x], row[col]))
    rw, rh, rpx = result
    if (rw, rh) != (width, height):
        print('size %dx%d, expected %dx%d' % (rw, rh, width, height))
        return 1
    diff = sum(1 for y in range(height) for x in range(width) if rpx[y][x] != out[y][x])
    print(diff)
    return 0


sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Where a W x H picture turned by an angle lands in a PW x PH preview with a one-pixel frame.

Worked out from the geometry alone: the picture's corners turned about its centre, the turned
bounds shrunk (never enlarged) to fit inside the frame and centred, and the auto-cut rectangle as
the largest centred rectangle of the picture's aspect whose corners stay inside the turned picture.
Prints one line of integers and reals: left top right bottom cropLeft cropRight cropTop cropBottom
then the turned top-left, top-right and bottom-left corners (x y each) and the scale.
"""
import math
import sys


def main():
    w, h, pw, ph = (int(a) for a in sys.argv[1:5])
    t = math.radians(float(sys.argv[5]))
    c, s = math.cos(t), math.sin(t)
    pts = []
    for x, y in ((0, 0), (w, 0), (w, h), (0, h)):
        dx, dy = x - w / 2, y - h / 2
        pts.append((c * dx - s * dy, s * dx + c * dy))
    mx = min(p[0] for p in pts)
    my = min(p[1] for p in pts)
    pts = [(x - mx, y - my) for x, y in pts]
    bw = max(p[0] for p in pts)
    bh = max(p[1] for p in pts)
    scale = min(1.0, (pw - 2) / bw, (ph - 2) / bh)
    pts = [(x * scale, y * scale) for x, y in pts]
    bw, bh = bw * scale, bh * scale

    def place(size, room):
        if size >= room:
            return 0.0, 1, room - 1
        off = (room - size) / 2
        return off, max(1, int(off)), min(room - 1, int(off + size + 0.5))

    ox, left, right = place(bw, pw)
    oy, top, bottom = place(bh, ph)
    pts = [(x + ox, y + oy) for x, y in pts]

    # The cut: half sizes k*w/2, k*h/2 whose corners (+-a, +-b) stay inside the turned picture.
    a0, b0 = w / 2, h / 2
    ac, as_ = abs(c), abs(s)
    k = min(1.0, a0 / (a0 * ac + b0 * as_), b0 / (a0 * as_ + b0 * ac))
    a = int(k * a0 * scale)
    b = int(k * b0 * scale)
    crop = (int(ox + bw / 2 - a), int(ox + bw / 2 + a), int(oy + bh / 2 - b), int(oy + bh / 2 + b))
    corners = (pts[0], pts[1], pts[3])
    print(left, top, right, bottom, *crop, *(v for p in corners for v in p), repr(scale))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks a printed layout page as pdftoppm rendered it (binary PPM) against what the layout
says should be on it. Reads the expectations from a file, one a line:

  pic L T R B SOURCE   a picture covers L..R x T..B (inclusive): its edges are found there
                       within a pixel, and it matches SOURCE scaled to its size by ImageMagick
                       within a few levels
  ink X0 X1 Y0 Y1      a text line: ink in that band
  blank X0 X1 Y0 Y1    no ink there
  centre X0 X1 Y0 Y1 C the ink of the band is centred on C within 3 pixels

Prints every failure and exits with 1 when there was one."""
import subprocess
import sys

CONVERT = "convert-im6.q16"


def read_ppm(data):
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] != b"\n":
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    assert parts[0] == b"P6" and parts[3] == b"255", parts
    return int(parts[1]), int(parts[2]), data[pos + 1:]


class Page:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.w, self.h, self.px = read_ppm(f.read())

    def row(self, y, x0, x1):
        x0 = max(0, x0)
        x1 = min(self.w, x1)
        o = (y * self.w + x0) * 3
        return self.px[o:o + (x1 - x0) * 3]

    def pixel(self, x, y):
        o = (y * self.w + x) * 3
        return self.px[o:o + 3]

    def white(self, x, y):
        return min(self.pixel(x, y)) >= 245

    def ink_row(self, y, x0, x1):
        r = self.row(y, x0, x1)
        return len(r) > 0 and min(r) < 160

    def ink_columns(self, x0, x1, y0, y1):
        cols = []
        for y in range(max(0, y0), min(self.h, y1)):
            r = self.row(y, x0, x1)
            for i in range(0, len(r), 3):
                if min(r[i:i + 3]) < 160:
                    cols.append(x0 + i // 3)
        return cols


failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def check_edges(page, l, t, r, b):
    cx, cy = (l + r) // 2, (t + b) // 2
    found = {}
    y = t - 6
    while y < cy and page.white(cx, y):
        y += 1
    found["top"] = y
    y = b + 6
    while y > cy and page.white(cx, y):
        y -= 1
    found["bottom"] = y
    x = l - 6
    while x < cx and page.white(x, cy):
        x += 1
    found["left"] = x
    x = r + 6
    while x > cx and page.white(x, cy):
        x -= 1
    found["right"] = x
    for name, want in (("top", t), ("bottom", b), ("left", l), ("right", r)):
        if abs(found[name] - want) > 1:
            fail("picture %d,%d,%d,%d: %s edge at %d" % (l, t, r, b, name, found[name]))


def check_content(page, l, t, r, b, source):
    w, h = r - l + 1, b - t + 1
    scaled = subprocess.run([CONVERT, source, "-resize", "%dx%d!" % (w, h), "-depth", "8", "ppm:-"],
                            check=True, capture_output=True).stdout
    sw, sh, spx = read_ppm(scaled)
    assert (sw, sh) == (w, h)
    total = 0
    worst = 0
    count = 0
    # A border of two pixels is left out: there the page's stretching and ImageMagick's filter
    # see different neighbours.
    for y in range(2, h - 2):
        got = page.row(t + y, l + 2, l + w - 2)
        want = spx[(y * w + 2) * 3:(y * w + w - 2) * 3]
        for a, c in zip(got, want):
            d = a - c if a > c else c - a
            total += d
            if d > worst:
                worst = d
        count += len(want)
    mean = total / max(1, count)
    if mean > 3.0:
        fail("picture %s at %d,%d: mean difference %.2f levels (worst %d)" % (source, l, t, mean, worst))
    return mean, worst


def main():
    page = Page(sys.argv[1])
    for line in open(sys.argv[2]):
        f = line.split()
        if not f:
            continue
        if f[0] == "page":
            # The PDF page has the paper's exact size, which pdftoppm rounds up.
            if abs(page.w - int(f[1])) > 1 or abs(page.h - int(f[2])) > 1:
                fail("page is %dx%d, not %sx%s" % (page.w, page.h, f[1], f[2]))
        elif f[0] == "pic":
            l, t, r, b = map(int, f[1:5])
            check_edges(page, l, t, r, b)
            mean, worst = check_content(page, l, t, r, b, f[5])
            print("picture %s: mean %.2f worst %d" % (f[5], mean, worst))
        elif f[0] in ("ink", "blank", "centre"):
            x0, x1, y0, y1 = map(int, f[1:5])
            rows = [y for y in range(max(0, y0), min(page.h, y1)) if page.ink_row(y, x0, x1)]
            if f[0] == "ink" and not rows:
                fail("no ink in %s" % " ".join(f[1:5]))
            if f[0] == "blank" and rows:
                fail("ink in %s at rows %d..%d" % (" ".join(f[1:5]), rows[0], rows[-1]))
            if f[0] == "centre":
                cols = page.ink_columns(x0, x1, y0, y1)
                if not cols:
                    fail("no ink to centre in %s" % " ".join(f[1:5]))
                else:
                    mid = (min(cols) + max(cols)) / 2
                    if abs(mid - float(f[5])) > 3:
                        fail("ink of %s centred at %.1f, not %s" % (" ".join(f[1:5]), mid, f[5]))
    sys.exit(1 if failures else 0)


main()

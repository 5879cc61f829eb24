#!/usr/bin/env python3
"""Draws the task assistant's pictures into its media folder.

Usage: make-tutor-media.py TUTOR_MEDIA_FOLDER
       make-tutor-media.py --list   (the files it writes, relative to the folder; for the build)
Writes opaque 24-bit PNG files: the numbered step badges "1.png" to "3.png", an eye with a red and
with a dark pupil for the red-eye page, a scene with a colour cast beside the same scene corrected
for the colour page, and a blurred and a sharp detail for the sharpening page, and a scratched print beside the same print
mended for the scratches page, and the same print as a painting for the painting page.

The toolkit draws pictures without blending them, so every picture is opaque and painted on the
colour of the panel it stands on. Shapes are drawn at four times the size and averaged down, so
their edges are smooth; everything is computed, so every build writes the same bytes.
"""
import math
import os
import struct
import sys
import zlib

# The skin's dialog background, on which the pages stand.
PANEL = (237, 237, 237)
ACCENT = (47, 107, 180)
WHITE = (255, 255, 255)
INK = (64, 64, 64)
SS = 4  # supersampling factor


# ---- pictures: rows of (r, g, b) float triples ----

class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w * SS, h * SS
        self.px = [[tuple(float(c) for c in colour) for _ in range(self.w)] for _ in range(self.h)]

    def cover(self, inside, colour, alpha=1.0):
        """Paints every sample whose centre (in output pixels) lies inside."""
        for y in range(self.h):
            fy = (y + 0.5) / SS
            row = self.px[y]
            for x in range(self.w):
                if inside((x + 0.5) / SS, fy):
                    row[x] = mix(row[x], colour, alpha)

    def shade(self, colour_at):
        """Each sample from a function of its position and its colour; None keeps it."""
        for y in range(self.h):
            fy = (y + 0.5) / SS
            row = self.px[y]
            for x in range(self.w):
                c = colour_at((x + 0.5) / SS, fy, row[x])
                if c is not None:
                    row[x] = c

    def rows(self):
        """The averaged output pixels, rows of byte triples."""
        out = []
        n = SS * SS
        for oy in range(self.h // SS):
            row = bytearray()
            for ox in range(self.w // SS):
                r = g = b = 0.0
                for sy in range(SS):
                    src = self.px[oy * SS + sy]
                    for sx in range(SS):
                        c = src[ox * SS + sx]
                        r += c[0]
                        g += c[1]
                        b += c[2]
                row += bytes(clamp(v / n) for v in (r, g, b))
            out.append(bytes(row))
        return out


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rect(l, t, r, b):
    return lambda x, y: l <= x < r and t <= y < b


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


def almond(cx, cy, half_width, half_height):
    """The eye's outline: two arcs meeting in points at the corners."""
    def inside(x, y):
        u = (x - cx) / half_width
        if abs(u) >= 1.0:
            return False
        return abs(y - cy) <= half_height * (1.0 - u * u) ** 0.8
    return inside


# ---- the step badges ----

# A 5 x 7 pixel font for the three digits.
DIGITS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
}


def badge(digit):
    size = 20
    c = Canvas(size, size, PANEL)
    c.cover(disc(10, 10, 9.5), ACCENT)
    cell = 2
    left = (size - 5 * cell) / 2
    top = (size - 7 * cell) / 2
    for row, line in enumerate(DIGITS[digit]):
        for col, mark in enumerate(line):
            if mark == "#":
                c.cover(rect(left + col * cell, top + row * cell, left + (col + 1) * cell,
                             top + (row + 1) * cell), WHITE)
    return c


# ---- the eyes ----

SKIN = (226, 186, 160)
SKIN_DARK = (190, 142, 116)


def eye(pupil, brush_outline):
    w, h = 150, 70
    c = Canvas(w, h, PANEL)
    cx, cy = w / 2, h / 2
    c.cover(rect(4, 4, w - 4, h - 4), SKIN)
    # The lid's shadow above the eye, then the white and the lashes' line.
    c.cover(almond(cx, cy - 4, 62, 26), SKIN_DARK)
    c.cover(almond(cx, cy, 58, 22), (248, 246, 242))
    iris_r = 17
    inside_eye = almond(cx, cy, 58, 22)
    for r, colour in ((iris_r, (88, 120, 74)), (iris_r - 3, (116, 150, 92))):
        d = disc(cx, cy, r)
        c.cover(lambda x, y, d=d: d(x, y) and inside_eye(x, y), colour)
    c.cover(disc(cx, cy, 8.5), pupil)
    c.cover(disc(cx - 3.5, cy - 3.5, 2.6), WHITE)
    outline = almond(cx, cy, 58, 22)
    c.cover(lambda x, y: not outline(x, y) and almond(cx, cy, 60, 24)(x, y) and y < cy, (70, 48, 40))
    if brush_outline:
        # The tool's round brush over the pupil.
        c.cover(ring(cx, cy, 12, 1.2), (20, 20, 20))
        c.cover(ring(cx, cy, 13.3, 1.0), WHITE, 0.8)
    # A frame, so that the picture stands apart from the panel.
    c.cover(lambda x, y: rect(4, 4, w - 4, h - 4)(x, y) and not rect(5, 5, w - 5, h - 5)(x, y), (150, 150, 150))
    return c


# ---- a small landscape, with a colour cast or corrected ----

def scene(c, left, top, w, h, cast):
    sky_top, sky_bottom = (96, 150, 222), (200, 226, 248)
    grass_top, grass_bottom = (88, 156, 70), (40, 100, 40)
    hills = polygon([(left, top + h * 0.62), (left + w * 0.25, top + h * 0.42), (left + w * 0.45, top + h * 0.55),
                     (left + w * 0.7, top + h * 0.36), (left + w, top + h * 0.52), (left + w, top + h),
                     (left, top + h)])
    sun = disc(left + w * 0.78, top + h * 0.2, h * 0.1)
    house = rect(left + w * 0.16, top + h * 0.5, left + w * 0.34, top + h * 0.72)
    roof = polygon([(left + w * 0.13, top + h * 0.51), (left + w * 0.25, top + h * 0.36),
                    (left + w * 0.37, top + h * 0.51)])
    box = rect(left, top, left + w, top + h)

    def colour_at(x, y, old):
        if not box(x, y):
            return None
        t = (y - top) / h
        if sun(x, y):
            colour = (255, 222, 90)
        elif roof(x, y):
            colour = (176, 58, 46)
        elif house(x, y):
            colour = (236, 226, 204)
        elif hills(x, y):
            colour = mix(grass_top, grass_bottom, max(0.0, (t - 0.4) / 0.6))
        else:
            colour = mix(sky_top, sky_bottom, t / 0.6)
        return tuple(colour[i] * cast[i] for i in range(3))
    c.shade(colour_at)


def opt_color():
    w, h = 240, 80
    c = Canvas(w, h, PANEL)
    # Cast on the left, the same scene corrected on the right, an arrow between.
    scene(c, 4, 4, 104, 72, (1.0, 0.86, 0.52))
    scene(c, 132, 4, 104, 72, (1.0, 1.0, 1.0))
    c.cover(segment(112, 40, 124, 40, 3), INK)
    c.cover(polygon([(121, 34), (129, 40), (121, 46)]), INK)
    return c


# ---- sharp and blurred detail ----

def detail():
    w, h = 120, 90
    c = Canvas(w, h, PANEL)
    c.cover(rect(0, 0, w, h), (250, 248, 240))
    # A flower with thin petals and a fine grid of leaves' veins: detail that blurring loses.
    cx, cy = 60, 42
    for k in range(12):
        a = k * math.pi / 6
        c.cover(segment(cx, cy, cx + 30 * math.cos(a), cy + 30 * math.sin(a), 3.0),
                (206, 60, 92) if k % 2 else (236, 120, 150))
    c.cover(disc(cx, cy, 8), (250, 200, 40))
    for k in range(5):
        c.cover(disc(cx - 4 + 4 * (k % 3), cy - 3 + 3 * (k // 3), 1.0), (140, 90, 20))
    for x in range(6, w, 8):
        c.cover(segment(x, 78, x + 4, 88, 1.2), (60, 130, 60))
    c.cover(lambda x, y: rect(0, 0, w, h)(x, y) and not rect(1, 1, w - 1, h - 1)(x, y), (150, 150, 150))
    return c


def blurred(rows, radius):
    """A three-pass box blur of the byte rows, edges held."""
    h, w = len(rows), len(rows[0]) // 3
    img = [[[rows[y][3 * x + i] for i in range(3)] for x in range(w)] for y in range(h)]

    def box(line):
        n = len(line)
        out = []
        for x in range(n):
            acc = [0, 0, 0]
            for d in range(-radius, radius + 1):
                p = line[min(n - 1, max(0, x + d))]
                for i in range(3):
                    acc[i] += p[i]
            out.append([a / (2 * radius + 1) for a in acc])
        return out
    for _ in range(3):
        img = [box(line) for line in img]
        cols = [box([img[y][x] for y in range(h)]) for x in range(w)]
        img = [[cols[x][y] for x in range(w)] for y in range(h)]
    return [bytes(clamp(v) for p in line for v in p) for line in img]


# ---- a scratched print and the same print mended ----

def remove_scratches():
    w, h = 240, 80
    c = Canvas(w, h, PANEL)
    scene(c, 4, 4, 104, 72, (1.0, 1.0, 1.0))
    scene(c, 132, 4, 104, 72, (1.0, 1.0, 1.0))
    # Light scratches and a stain on the left print only.
    for x0, y0, x1, y1 in ((14, 10, 60, 70), (40, 8, 98, 30), (70, 50, 104, 66)):
        c.cover(segment(x0, y0, x1, y1, 1.2), (248, 246, 240), 0.9)
    c.cover(disc(30, 56, 5), (120, 104, 80), 0.7)
    c.cover(segment(112, 40, 124, 40, 3), INK)
    c.cover(polygon([(121, 34), (129, 40), (121, 46)]), INK)
    return c


# ---- the little landscape as a painting: short strokes of its own colours ----

def painting():
    w, h = 240, 80
    c = Canvas(w, h, PANEL)
    scene(c, 4, 4, 104, 72, (1.0, 1.0, 1.0))
    scene(c, 132, 4, 104, 72, (1.0, 1.0, 1.0))
    # Each stroke takes the colour under its middle and lies a little slanted, like a brush's.
    src = [row[:] for row in c.px]
    for k in range(900):
        x = 132 + (k * 37) % 104
        y = 4 + (k * 53) % 72
        sx, sy = int(x * SS), int(y * SS)
        colour = src[min(sy, c.h - 1)][min(sx, c.w - 1)]
        c.cover(segment(x - 2, y + 1, x + 2, y - 1, 1.6), colour)
    c.cover(segment(112, 40, 124, 40, 3), INK)
    c.cover(polygon([(121, 34), (129, 40), (121, 46)]), INK)
    return c


# ---- PNG ----

def write_png(path, rows):
    h, w = len(rows), len(rows[0]) // 3

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def pictures():
    sharp = detail().rows()
    return {
        "1.png": lambda: badge("1").rows(),
        "2.png": lambda: badge("2").rows(),
        "3.png": lambda: badge("3").rows(),
        "RedEye.png": lambda: eye((196, 24, 30), True).rows(),
        "BlackEye.png": lambda: eye((22, 18, 18), False).rows(),
        "OptColor.png": lambda: opt_color().rows(),
        "Sharpen1.png": lambda: blurred(sharp, 1),
        "Sharpen2.png": lambda: sharp,
        "RemoveScratches.png": lambda: remove_scratches().rows(),
        "Painting.png": lambda: painting().rows(),
    }


NAMES = ["1.png", "2.png", "3.png", "RedEye.png", "BlackEye.png", "OptColor.png", "Sharpen1.png", "Sharpen2.png",
         "RemoveScratches.png", "Painting.png"]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-tutor-media.py TUTOR_MEDIA_FOLDER | --list")
    if sys.argv[1] == "--list":
        print(";".join(NAMES))
        return
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    table = pictures()
    assert sorted(table) == sorted(NAMES)
    for name in NAMES:
        write_png(os.path.join(root, name), table[name]())


if __name__ == "__main__":
    main()

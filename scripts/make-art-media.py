#!/usr/bin/env python3
"""Draws the painting effect's brush and paper images into a media folder.

Usage: make-art-media.py FX_MEDIA_FOLDER
       make-art-media.py --list   (the files it writes, relative to the folder; for the build)
Writes FX_MEDIA_FOLDER/art_brushes/*.bmp and FX_MEDIA_FOLDER/art_paper/*.bmp: 8-bit BMP files
whose palette is a grey ramp, so that palette index = grey = texel value.

A brush texel is how much paint it leaves (0 none, 255 full); the painter scales the brush to the
stroke's size and turns it, so brushes are drawn with their bristles running left to right. A
paper texel raises (above 128) or lowers (below) the picture and the paper is tiled, so every
paper is periodic: its noise is made and filtered with wrap-around.

Everything comes from seeded noise shaped by filters: the same files on every build.
"""
import math
import os
import random
import struct
import sys


# ---- images: lists of floats, row after row ----

def new(w, h, value=0.0):
    return [value] * (w * h)


def noise(w, h, seed):
    r = random.Random(seed)
    return [r.random() for _ in range(w * h)]


def box_rows(img, w, h, radius, wrap):
    if radius <= 0:
        return img[:]
    out = [0.0] * (w * h)
    n = 2 * radius + 1
    for y in range(h):
        row = img[y * w:(y + 1) * w]
        if wrap:
            get = lambda i: row[i % w]
        else:
            get = lambda i: row[min(max(i, 0), w - 1)]
        s = sum(get(i) for i in range(-radius, radius + 1))
        base = y * w
        for x in range(w):
            out[base + x] = s / n
            s += get(x + radius + 1) - get(x - radius)
    return out


def transpose(img, w, h):
    return [img[y * w + x] for x in range(w) for y in range(h)]


def blur(img, w, h, rx, ry, wrap=True, passes=3):
    # Three box passes come close to a Gaussian.
    for _ in range(passes):
        img = box_rows(img, w, h, rx, wrap)
    t = transpose(img, w, h)
    for _ in range(passes):
        t = box_rows(t, h, w, ry, wrap)
    return transpose(t, h, w)


def normalise(img, lo=0.0, hi=1.0):
    a, b = min(img), max(img)
    span = (b - a) or 1.0
    return [lo + (v - a) * (hi - lo) / span for v in img]


def fractal(w, h, seed, octaves, wrap=True, stretch=(1, 1)):
    # Octaves of blurred noise, coarse ones weighing most.
    out = new(w, h)
    amp, total = 1.0, 0.0
    for i, radius in enumerate(octaves):
        layer = normalise(blur(noise(w, h, seed * 31 + i), w, h, radius * stretch[0], radius * stretch[1], wrap))
        out = [o + amp * v for o, v in zip(out, layer)]
        total += amp
        amp *= 0.55
    return [v / total for v in out]


def smoothstep(e0, e1, x):
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def to_bytes(img):
    return bytes(min(255, max(0, int(round(v * 255)))) for v in img)


def write_bmp(path, w, h, texels):
    row_size = (w + 3) // 4 * 4
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    offset = 14 + 40 + len(palette)
    size = offset + row_size * h
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", size, 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, row_size * h, 2835, 2835, 256, 256))
        f.write(palette)
        pad = bytes(row_size - w)
        for y in range(h - 1, -1, -1):
            f.write(texels[y * w:(y + 1) * w] + pad)


# ---- brushes ----

B = 96  # brush side


def bristles(seed, width=B, height=B, strength=0.7, streak=24):
    # Streaks running left to right: noise varying quickly across the rows, slowly along them.
    n = normalise(blur(noise(width, height, seed), width, height, streak, 0, wrap=False, passes=2))
    return [1.0 - strength + strength * v for v in n]


def ragged(seed, lo, hi):
    # A per-row value (each bristle's own reach) smoothed a little across neighbouring rows.
    r = random.Random(seed)
    vals = [r.uniform(lo, hi) for _ in range(B)]
    return normalise(blur(vals, 1, B, 0, 1, wrap=False, passes=2), lo, hi)


def brush_round(seed, radius=0.44, softness=0.10, streaks=0.6, dry=0.35):
    # A round dab: soft edge, bristle streaks, and a trailing edge where bristles run dry at
    # different lengths.
    streak = bristles(seed, strength=streaks)
    reach = ragged(seed + 1, 1.0 - dry, 1.0)
    grain = normalise(blur(noise(B, B, seed + 2), B, B, 1, 1, wrap=False))
    c = (B - 1) / 2.0
    out = new(B, B)
    for y in range(B):
        for x in range(B):
            dx, dy = (x - c) / B, (y - c) / B
            d = math.hypot(dx, dy)
            edge = 1.0 - smoothstep(radius - softness, radius, d)
            # Along the stroke (x) the paint thins toward the right, each row at its own reach.
            along = (x / (B - 1))
            tail = 1.0 - smoothstep(reach[y] - 0.25, reach[y], along)
            v = edge * streak[y * B + x] * (0.35 + 0.65 * tail) * (0.85 + 0.15 * grain[y * B + x])
            out[y * B + x] = v
    return normalise(out)


def brush_flat(seed):
    # A flat brush: a wide band with square-ish ends and strong parallel bristles.
    streak = bristles(seed, strength=0.8, streak=30)
    start = ragged(seed + 1, 0.05, 0.18)
    end = ragged(seed + 2, 0.72, 0.95)
    out = new(B, B)
    for y in range(B):
        v_edge = smoothstep(0.18, 0.26, y / (B - 1)) * (1.0 - smoothstep(0.74, 0.82, y / (B - 1)))
        for x in range(B):
            t = x / (B - 1)
            h_edge = smoothstep(start[y], start[y] + 0.06, t) * (1.0 - smoothstep(end[y] - 0.12, end[y], t))
            out[y * B + x] = v_edge * h_edge * streak[y * B + x]
    return normalise(out)


def brush_fan(seed):
    # A fan brush: bristles spread from the handle (left middle) in a quarter circle, each a thin
    # line of paint fading toward its tip.
    r = random.Random(seed)
    out = new(B, B)
    ox, oy = -0.15 * B, B / 2.0
    count = 38
    for i in range(count):
        a = math.radians(-42 + 84 * (i + r.uniform(-0.3, 0.3)) / (count - 1))
        length = r.uniform(0.78, 1.0) * B * 1.05
        weight = r.uniform(0.55, 1.0)
        steps = int(length * 2)
        for s in range(steps):
            d = s / 2.0
            if d < 0.28 * B:
                continue
            x, y = ox + d * math.cos(a), oy + d * math.sin(a)
            xi, yi = int(x), int(y)
            if 0 <= xi < B and 0 <= yi < B:
                fade = 1.0 - smoothstep(0.6, 1.0, d / length)
                out[yi * B + xi] = max(out[yi * B + xi], weight * fade)
    out = blur(out, B, B, 1, 1, wrap=False, passes=1)
    return normalise(out)


def quantile(img, q):
    return sorted(img)[int(q * (len(img) - 1))]


def brush_sponge(seed, radius=0.42, density=0.55, blob=3):
    # A sponge or stipple dab: spots of paint where blurred noise is high, inside a soft disc;
    # density is the share of the disc that takes paint.
    n = normalise(blur(noise(B, B, seed), B, B, blob, blob, wrap=False))
    cut = quantile(n, 1.0 - density)
    spread = (max(n) - cut) * 0.25
    c = (B - 1) / 2.0
    out = new(B, B)
    for y in range(B):
        for x in range(B):
            d = math.hypot(x - c, y - c) / B
            edge = 1.0 - smoothstep(radius - 0.12, radius, d)
            spot = smoothstep(cut, cut + spread, n[y * B + x])
            out[y * B + x] = edge * spot
    return normalise(blur(out, B, B, 1, 1, wrap=False, passes=1))


def brush_bar(seed, half_height, grain_strength, soft=0.03):
    # A narrow stroke across the whole width: a pencil or stick line with grain along it.
    streak = bristles(seed, strength=grain_strength, streak=10)
    grain = normalise(blur(noise(B, B, seed + 1), B, B, 0, 0, wrap=False, passes=1))
    out = new(B, B)
    for y in range(B):
        t = abs(y / (B - 1) - 0.5)
        across = 1.0 - smoothstep(half_height - soft, half_height, t)
        for x in range(B):
            u = x / (B - 1)
            ends = smoothstep(0.02, 0.12, u) * (1.0 - smoothstep(0.88, 0.98, u))
            out[y * B + x] = across * ends * streak[y * B + x] * (0.75 + 0.25 * grain[y * B + x])
    return normalise(out)


def brush_chalk(seed):
    # Chalk or wax crayon: a rounded block whose paint catches only on the tooth of the paper.
    tooth = normalise(blur(noise(B, B, seed), B, B, 1, 1, wrap=False))
    shape = brush_round(seed + 5, radius=0.42, softness=0.06, streaks=0.3, dry=0.1)
    out = [s * smoothstep(0.3, 0.6, t) for s, t in zip(shape, tooth)]
    return normalise(out)


def brush_tile(seed):
    # A mosaic tile: a square with slightly worn edges and a faint surface texture.
    surface = normalise(blur(noise(B, B, seed), B, B, 4, 4, wrap=False))
    wear = normalise(blur(noise(B, B, seed + 1), B, B, 2, 2, wrap=False))
    out = new(B, B)
    for y in range(B):
        for x in range(B):
            d = max(abs(x / (B - 1) - 0.5), abs(y / (B - 1) - 0.5)) + 0.05 * (wear[y * B + x] - 0.5)
            out[y * B + x] = (1.0 - smoothstep(0.40, 0.46, d)) * (0.85 + 0.15 * surface[y * B + x])
    return normalise(out)


BRUSHES = {
    "t_brush1.bmp": lambda: brush_round(101, radius=0.45, softness=0.16, streaks=0.35, dry=0.15),
    "t_brush2.bmp": lambda: brush_round(102),
    "t_brush3.bmp": lambda: brush_round(103, radius=0.40, softness=0.06, streaks=0.85, dry=0.55),
    "flat.bmp": lambda: brush_flat(104),
    "fan.bmp": lambda: brush_fan(105),
    "sponge.bmp": lambda: brush_sponge(106, density=0.5, blob=2),
    "spotted.bmp": lambda: brush_sponge(107, radius=0.45, density=0.4, blob=2),
    "dab.bmp": lambda: brush_round(108, radius=0.30, softness=0.18, streaks=0.15, dry=0.0),
    "pencil.bmp": lambda: brush_bar(109, 0.10, 0.6),
    "stick.bmp": lambda: brush_bar(110, 0.16, 0.3, soft=0.02),
    "chalk.bmp": lambda: brush_chalk(111),
    "tile.bmp": lambda: brush_tile(112),
}


# ---- papers (P x P, tiled) ----

P = 128


def weave(seed, period, relief=0.75, fibre=0.25, size=P):
    # Canvas: threads in both directions passing over and under each other, every thread a little
    # thicker or thinner than its neighbours, with fibres on top.
    r = random.Random(seed)
    threads = size // period
    thick_x = [r.uniform(0.8, 1.2) for _ in range(threads)]
    thick_y = [r.uniform(0.8, 1.2) for _ in range(threads)]
    fib_h = normalise(blur(noise(size, size, seed + 1), size, size, 3, 0))
    fib_v = normalise(blur(noise(size, size, seed + 2), size, size, 0, 3))
    out = new(size, size)
    for y in range(size):
        ty, fy = divmod(y, period)
        for x in range(size):
            tx, fx = divmod(x, period)
            # Position across the thread, -1 … 1; a thread is highest along its middle.
            across_h = math.cos(math.pi * (fy + 0.5 - period / 2) / period)
            across_v = math.cos(math.pi * (fx + 0.5 - period / 2) / period)
            over_h = (tx + ty) % 2 == 0  # the horizontal thread lies on top in this cell
            # Along its length a thread dips where it passes under the crossing one.
            if over_h:
                v = thick_y[ty] * across_h * (0.75 + 0.25 * math.sin(math.pi * (fx + 0.5) / period))
                f = fib_h[y * size + x]
            else:
                v = thick_x[tx] * across_v * (0.75 + 0.25 * math.sin(math.pi * (fy + 0.5) / period))
                f = fib_v[y * size + x]
            out[y * size + x] = relief * v + fibre * f
    out = blur(out, size, size, 1, 1, passes=1)
    return normalise(out, 0.12, 0.92)


def watercolour(seed, size=P):
    # Rough watercolour paper: hills of several sizes, the small ones sharp.
    hills = fractal(size, size, seed, [5, 2])
    tooth = fractal(size, size, seed + 1, [1, 1, 0])
    return normalise([0.45 * a + 0.55 * b for a, b in zip(hills, tooth)], 0.1, 0.9)


def laid(seed, size=P):
    # Laid paper: close horizontal ridges from the mould's wires, wider chain lines across them,
    # and the cloudy fibre of the sheet.
    cloud = fractal(size, size, seed, [8, 2])
    wobble = normalise(blur(noise(size, 1, seed + 1), size, 1, 6, 0), -0.4, 0.4)
    out = new(size, size)
    for y in range(size):
        for x in range(size):
            ridge = 0.5 + 0.5 * math.cos(2 * math.pi * (y + wobble[x]) / 4)
            chain = 1.0 - smoothstep(0.0, 2.0, abs(x % 32 - 16))
            out[y * size + x] = 0.35 * ridge + 0.35 * chain + 0.5 * cloud[y * size + x]
    return normalise(blur(out, size, size, 0, 0, passes=1), 0.15, 0.85)


def cells(seed, size, step):
    # Distances to the nearest and second nearest of points scattered one in each step x step
    # square, on a torus; only the squares around a pixel can hold its nearest points.
    r = random.Random(seed)
    n = size // step
    grid = [[(gx * step + r.uniform(0, step), gy * step + r.uniform(0, step)) for gx in range(n)] for gy in range(n)]
    f1, f2 = new(size, size), new(size, size)
    for y in range(size):
        for x in range(size):
            best, second = 1e9, 1e9
            gx0, gy0 = x // step, y // step
            near = [grid[(gy0 + j) % n][(gx0 + i) % n] for j in (-1, 0, 1) for i in (-1, 0, 1)]
            for px, py in near:
                dx = abs(x - px)
                dy = abs(y - py)
                d = math.hypot(min(dx, size - dx), min(dy, size - dy))
                if d < best:
                    best, second = d, best
                elif d < second:
                    second = d
            f1[y * size + x], f2[y * size + x] = best, second
    return f1, f2


def leather(seed, size=P):
    # Leather grain: rounded pads parted by creases, with pores.
    f1, f2 = cells(seed, size, 8)
    pores = fractal(size, size, seed + 1, [1, 0])
    out = [smoothstep(0.0, 2.5, b - a) * 0.75 + 0.25 * p for a, b, p in zip(f1, f2, pores)]
    return normalise(blur(out, size, size, 1, 1, passes=1), 0.1, 0.85)


def woodchip(seed, size=P):
    # Rough wallpaper: wood chips pressed into the paper, long and lying every which way.
    r = random.Random(seed)
    base = fractal(size, size, seed + 1, [3, 1])
    chips = new(size, size)
    for _ in range(90):
        cx, cy = r.uniform(0, size), r.uniform(0, size)
        a = r.uniform(0, math.pi)
        length, width = r.uniform(3, 9), r.uniform(1.0, 2.2)
        height = r.uniform(0.5, 1.0)
        ca, sa = math.cos(a), math.sin(a)
        reach = int(length) + 2
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                u = (dx * ca + dy * sa) / length
                v = (-dx * sa + dy * ca) / width
                d = u * u + v * v
                if d < 1.0:
                    i = (int(cy) + dy) % size * size + (int(cx) + dx) % size
                    chips[i] = max(chips[i], height * math.sqrt(1.0 - d))
    chips = blur(chips, size, size, 1, 1, passes=1)
    out = [0.5 * b + 0.6 * c for b, c in zip(base, chips)]
    return normalise(blur(out, size, size, 0, 0, passes=1), 0.15, 0.9)


def twill(seed, size=P, period=8):
    # Fabric: a fine twill whose ridges run diagonally, with slub in the yarn.
    slub = fractal(size, size, seed, [4, 1])
    yarn = normalise(blur(noise(size, size, seed + 1), size, size, 2, 0))
    out = new(size, size)
    for y in range(size):
        for x in range(size):
            ridge = 0.5 + 0.5 * math.cos(2 * math.pi * ((x + y) % period) / period)
            cross = 0.5 + 0.5 * math.cos(2 * math.pi * (y % 2) / 2)
            out[y * size + x] = 0.6 * ridge + 0.1 * cross + 0.2 * slub[y * size + x] + 0.2 * yarn[y * size + x]
    return normalise(blur(out, size, size, 0, 0, passes=1), 0.15, 0.85)


def carpet(seed, size=P):
    # Carpet: loops of pile standing in tufts, each a soft bump of its own height.
    r = random.Random(seed)
    out = new(size, size)
    step = 4
    for ty in range(0, size, step):
        for tx in range(0, size, step):
            cx = tx + step / 2 + r.uniform(-1, 1)
            cy = ty + step / 2 + r.uniform(-1, 1)
            h = r.uniform(0.5, 1.0)
            for dy in range(-step, step + 1):
                for dx in range(-step, step + 1):
                    d = math.hypot(dx + int(cx) - cx, dy + int(cy) - cy) / (step * 0.75)
                    if d < 1.0:
                        i = (int(cy) + dy) % size * size + (int(cx) + dx) % size
                        out[i] = max(out[i], h * (1.0 - d * d))
    fuzz = fractal(size, size, seed + 1, [0])
    out = [0.8 * o + 0.2 * f for o, f in zip(out, fuzz)]
    return normalise(out, 0.1, 0.9)


def newsprint(seed, size=P, period=8):
    # Newsprint: a grey sheet with dark fibre flecks and the dot screen of the press at 45 degrees;
    # the period divides the side so the screen tiles.
    fibre = fractal(size, size, seed, [3, 0])
    flecks = normalise(blur(noise(size, size, seed + 1), size, size, 1, 0))
    out = new(size, size)
    for y in range(size):
        for x in range(size):
            u = (x + y) % period - period / 2 + 0.5
            v = (x - y) % period - period / 2 + 0.5
            dot = 1.0 - smoothstep(period * 0.15, period * 0.35, math.hypot(u, v) / math.sqrt(2))
            fleck = smoothstep(0.82, 0.92, flecks[y * size + x])
            out[y * size + x] = 0.55 + 0.25 * (fibre[y * size + x] - 0.5) - 0.35 * dot - 0.3 * fleck
    return normalise(out, 0.15, 0.8)


PAPERS = {
    "canvas.bmp": lambda: weave(201, 8),
    "canvas_coarse.bmp": lambda: weave(202, 16, relief=0.85, fibre=0.2),
    "canvas_fine.bmp": lambda: weave(203, 4, relief=0.6, fibre=0.35),
    "watercolour.bmp": lambda: watercolour(204),
    "laid.bmp": lambda: laid(205),
    "leather.bmp": lambda: leather(206),
    "woodchip.bmp": lambda: woodchip(207),
    "fabric.bmp": lambda: twill(208),
    "carpet.bmp": lambda: carpet(209),
    "newsprint.bmp": lambda: newsprint(210),
}


def centred(img):
    # The painter raises or lowers the picture around 128: an even paper must average there.
    shift = 0.5 - sum(img) / len(img)
    return [min(1.0, max(0.0, v + shift)) for v in img]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-art-media.py FX_MEDIA_FOLDER | --list")
    if sys.argv[1] == "--list":
        print(";".join(["art_brushes/" + n for n in BRUSHES] + ["art_paper/" + n for n in PAPERS]))
        return
    root = sys.argv[1]
    for folder, table, side in (("art_brushes", BRUSHES, B), ("art_paper", PAPERS, P)):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, make in table.items():
            img = make()
            if table is PAPERS:
                img = centred(img)
            assert len(img) == side * side, name
            write_bmp(os.path.join(root, folder, name), side, side, to_bytes(img))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The geometry of a print layout, worked out on its own from the layout's rules, to check the
program's results against. Reads one case a line, "name op key=value ...", and prints
"name result ..." for each. Lengths are printer pixels unless a unit is named; units are
0 millimetres and 1 inches."""
import math
import sys

MIN = 8


def trunc(v):
    return int(math.trunc(v))


def idiv(a, b):
    """Integer division truncating toward zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def f32(v):
    import struct
    return struct.unpack("f", struct.pack("f", v))[0]


class Case:
    def __init__(self, args):
        self.a = args

    def num(self, key, default=None):
        v = self.a.get(key)
        if v is None:
            return default
        return float(v) if "." in v or "e" in v else int(v)

    def to_px(self, value, unit, vertical):
        dpi = self.num("dpiy") if vertical else self.num("dpix")
        return value * dpi if unit == 1 else value * (1 / 25.4) * dpi

    def from_px(self, px, unit, vertical):
        dpi = self.num("dpiy") if vertical else self.num("dpix")
        return px / dpi if unit == 1 else px / dpi * 25.4

    def px(self, value, unit, vertical):
        return trunc(self.to_px(value, unit, vertical))

    def printable(self):
        bu = self.num("bu", 0)
        return [self.px(self.num("bl", 8.0), bu, False), self.px(self.num("bt", 8.0), bu, True),
                self.num("pw") - self.px(self.num("br", 8.0), bu, False),
                self.num("ph") - self.px(self.num("bb", 8.0), bu, True)]

    def area(self):
        r = self.printable()
        third = idiv(r[3] - r[1], 3)
        r[1] += min(self.num("hh", 4), third)
        r[3] -= min(self.num("fh", 4), third)
        return r

    def aspect(self):
        w, h = self.num("iw"), self.num("ih")
        hr, vr = float(self.num("hres", 72)), float(self.num("vres", 72))
        ratio = hr / vr if hr != 0 and vr != 0 else 1.0
        return (w / h) / ratio

    def keep(self):
        return self.num("keep", 1) == 1

    def rect(self, prefix=""):
        return [self.num(prefix + k) for k in ("l", "t", "r", "b")]


def natural(c):
    hr, vr = float(c.num("hres")), float(c.num("vres"))
    if hr == 0:
        hr = 72.0
    if vr == 0:
        vr = hr
    mm_w = c.num("iw") * f32(25.4) / f32(hr)
    mm_h = c.num("ih") * f32(25.4) / f32(vr)
    return trunc(c.to_px(mm_w, 0, False)), trunc(c.to_px(mm_h, 0, True))


def place(c):
    nw, nh = natural(c)
    a = c.area()
    w = max(MIN, min(nw, a[2] - a[0]))
    h = max(MIN, min(nh, a[3] - a[1]))
    l, t = c.num("px"), c.num("py")
    r, b = l + w, t + h
    if c.keep():
        asp = c.aspect()
        if w / h > asp:
            r = l + trunc(h * asp)
            if r - l < MIN:
                r = l + MIN
        elif w / h < asp:
            b = t + trunc(w / asp)
            if b - t < MIN:
                b = t + MIN
    return [l, t, r, b]


def fit(c, cell=None, item_case=None):
    item = item_case or c
    L, T, R, B = cell if cell is not None else c.rect("c")
    l, t, r, b = L, T, R, B
    if item.keep():
        asp = item.aspect()
        ratio = (R - L) / (B - T) if B != T else math.inf
        if ratio > asp:
            r = L + trunc((B - T) * asp)
            if r - MIN <= l:
                l = r - MIN
        elif ratio < asp:
            b = T + trunc((R - L) / asp)
            if b - MIN <= t:
                t = b - MIN
    if r - l < MIN:
        r = l + MIN
    if b - t < MIN:
        b = t + MIN
    w, h = r - l, b - t
    l += idiv((R - L) - w, 2)
    t += idiv((B - T) - h, 2)
    return [l, t, l + w, t + h]


def cell(c, index):
    ou = c.num("ou", 0)
    gx = idiv(c.px(c.num("oh", 8.0), ou, False), 2)
    gy = idiv(c.px(c.num("ov", 20.0), ou, True), 2)
    a = c.area()
    lines, cols = c.num("ol", 2), c.num("oc", 2)
    rh = idiv(a[3] - a[1], lines)
    cw = idiv(a[2] - a[0], cols)
    row, col = idiv(index, cols), index % cols
    return [a[0] + col * cw + gx, a[1] + row * rh + gy, a[0] + col * cw + cw - gx, a[1] + row * rh + rh - gy]


def arrange(c):
    n = c.num("n")
    if n == 0:
        return []
    if n == 1:
        return fit(c, c.area())
    out = []
    for i in range(n):
        out += fit(c, cell(c, i))
    return out


def placement(c):
    a = c.area()
    l, t, r, b = c.rect()
    w, h = r - l, b - t
    tt = max(4, c.num("tt", 4))
    which = c.num("which")
    col, row = which % 3, idiv(which, 3)
    if col == 0:
        l = a[0]
    elif col == 1:
        l = a[0] + idiv((a[2] - a[0]) - w, 2)
    else:
        l = a[2] - w
    if row == 0:
        t = a[1]
    elif row == 1:
        t = a[1] + idiv((a[3] - a[1]) - tt - h, 2)
    else:
        t = a[3] - min(tt, idiv(a[3] - a[1], 3)) - h
    return [l, t, l + w, t + h]


def shorten(rect, asp):
    l, t, r, b = rect
    w, h = r - l, b - t
    if w / h > asp:
        r = l + trunc(h * asp)
        if r - l < MIN:
            l = r - MIN
    elif w / h < asp:
        b = t + trunc(w / asp)
        if b - t < MIN:
            t = b - MIN
    return [l, t, r, b]


def screensize(c):
    a = c.area()
    l, t, _, _ = c.rect()
    rect = [l, t, l + (a[2] - a[0]), t + (a[3] - a[1])]
    return shorten(rect, c.aspect()) if c.keep() else rect


def preview_factor(c):
    return c.num("pw") / c.num("W")


def snap(c):
    f = preview_factor(c)
    l, t, r, b = c.rect()
    w, h = r - l, b - t
    l += trunc(c.num("dx") * f)
    t += trunc(c.num("dy") * f)
    if c.num("ra", 0) == 1:
        bu, ru = c.num("bu", 0), c.num("ru", 0)
        mx = c.px(c.num("bl", 8.0), bu, False)
        my = c.px(c.num("bt", 8.0), bu, True)

        def rnd(v, size):
            if v >= 0:
                return trunc((v + size / 2) / size) * size
            return -trunc((size / 2 - v) / size) * size
        lx = c.from_px(l - mx, ru, False)
        ly = c.from_px(t - my, ru, True)
        l = c.px(rnd(lx, float(c.num("rw", 10.0))), ru, False) + mx
        t = c.px(rnd(ly, float(c.num("rh", 10.0))), ru, True) + my
    return [l, t, l + w, t + h]


def grip(c):
    f = preview_factor(c)
    x = trunc((c.num("x") - c.num("ox")) * f)
    y = trunc((c.num("y") - c.num("oy")) * f)
    l, t, r, b = c.rect()
    g = c.num("grip")
    left_side = g in (0, 3)
    top_side = g in (0, 1)
    if left_side:
        l = min(x, r - MIN)
    else:
        r = max(x, l + MIN)
    if top_side:
        t = min(y, b - MIN)
    else:
        b = max(y, t + MIN)
    if c.keep():
        asp = c.aspect()
        ratio = (r - l) / (b - t)
        if ratio < asp:
            nw = trunc((b - t) * asp)
            if left_side:
                l = r - nw
            else:
                r = l + nw
            l = min(l, r - MIN)
        elif ratio > asp:
            nh = trunc((r - l) / asp)
            if top_side:
                t = b - nh
            else:
                b = t + nh
            t = min(t, b - MIN)
    return [l, t, r, b]


def limit(c):
    bu = c.num("bu", 0)
    m = {"bl": float(c.num("bl")), "bt": float(c.num("bt")), "bb": float(c.num("bb")), "br": float(c.num("br"))}
    for key, dim, vertical in (("bl", "pw", False), ("bt", "ph", True), ("bb", "ph", True), ("br", "pw", False)):
        third = idiv(c.num(dim), 3)
        if c.px(m[key], bu, vertical) > third:
            m[key] = c.from_px(third, bu, vertical)
    return ["%.6f" % m[k] for k in ("bl", "bt", "br", "bb")]


def unit(c):
    v = float(c.num("v"))
    frm, to = c.num("from"), c.num("to")
    if frm == to:
        return ["%.6f" % v]
    return ["%.6f" % (v * (1 / 25.4) if to == 1 else v * 25.4)]


def attr(c):
    v = c.num("v") & 0xFFFFFFFF
    signed = v - (1 << 32) if v & 0x80000000 else v
    height = signed >> 16
    weight = ((v >> 8) & 0xFF) * 100
    flags = v & 7
    back = ((weight // 100) << 8) | ((height << 16) & 0xFFFFFFFF)
    back = (back + (flags & 1) + (flags & 2) + (flags & 4)) & 0xFFFFFFFF
    back = back - (1 << 32) if back & 0x80000000 else back
    return [height, weight, flags, back]


def extents(c):
    dw, dh, sw, sh = c.num("dw"), c.num("dh"), c.num("sw"), c.num("sh")
    wx, wy, vx, vy = sw, sh, dw, dh
    while vx > 16000 or vy > 16000:
        wx, wy, vx, vy = max(1, wx >> 1), max(1, wy >> 1), vx >> 1, vy >> 1
    return [wx, wy, vx, vy]


def entry(c):
    l, t, r, b = c.rect()
    u = c.num("unit", 0)
    v = float(c.num("v"))
    which = c.a["which"]
    asp = c.aspect()
    if which == "w":
        r = max(l + c.px(v, u, False), l + MIN)
        if c.keep():
            b = t + trunc((r - l) / asp)
            t = min(t, b - MIN)
    else:
        b = max(t + c.px(v, u, True), t + MIN)
        if c.keep():
            r = l + trunc((b - t) * asp)
            l = min(l, r - MIN)
    return [l, t, r, b]


OPS = {
    "natural": lambda c: list(natural(c)),
    "place": place,
    "fit": fit,
    "cell": lambda c: cell(c, c.num("index")),
    "arrange": arrange,
    "placement": placement,
    "screensize": screensize,
    "snap": snap,
    "grip": grip,
    "limit": limit,
    "unit": unit,
    "attr": attr,
    "extents": extents,
    "entry": entry,
    "area": lambda c: c.area(),
}

for line in sys.stdin:
    parts = line.split()
    if len(parts) < 2:
        continue
    name, op = parts[0], parts[1]
    args = dict(p.split("=", 1) for p in parts[2:])
    result = OPS[op](Case(args))
    print(name, " ".join(str(v) for v in result))

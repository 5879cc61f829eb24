#!/usr/bin/env python3
"""Red-eye removal of colours, written from the rule alone with the standard library's HSV model.

Usage: red_eye_reference.py IN OUT
IN holds little-endian 32-bit colours 0x??RRGGBB; OUT gets the changed colours 0x00RRGGBB in the
same order. Hue is 0..1 from red, saturation and value 0..1; how red and how saturated a pixel
is decides how much of its saturation and value it keeps.
"""
import colorsys
import struct
import sys


def remove(colour):
    r, g, b = (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF
    h, s, v = colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0)
    t = 6.0 * min(h, 1.0 - h) + (1.0 - s)
    s *= min(0.6 * t, 1.0)
    v *= min(1.2 * t, 1.0)
    out = colorsys.hsv_to_rgb(h, s, v)
    r, g, b = (max(0, min(255, int(c * 255.0 + 0.5))) for c in out)
    return r << 16 | g << 8 | b


def main():
    data = open(sys.argv[1], "rb").read()
    colours = struct.unpack("<%dI" % (len(data) // 4), data)
    cache = {}
    out = []
    for c in colours:
        c &= 0xFFFFFF
        if c not in cache:
            cache[c] = remove(c)
        out.append(cache[c])
    open(sys.argv[2], "wb").write(struct.pack("<%dI" % len(out), *out))


if __name__ == "__main__":
    main()

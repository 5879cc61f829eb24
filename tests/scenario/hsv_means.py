#!/usr/bin/env python3
"""Mean hue, saturation and brightness (value) of the pixels of a binary PPM, in the standard
library's HSV model: hue 0..1 from red, saturation and value 0..1.

Usage: hsv_means.py PICTURE.ppm
Prints "h s v" with the mean of each; the hue mean is taken on the circle.
"""
import colorsys
import math
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6" or int(parts[3]) != 255:
        sys.exit("not a binary PPM")
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    n = width * height
    hx = hy = s_sum = v_sum = 0.0
    for i in range(n):
        r, g, b = pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]
        h, s, v = colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0)
        hx += math.cos(2 * math.pi * h) * s
        hy += math.sin(2 * math.pi * h) * s
        s_sum += s
        v_sum += v
    hue = (math.atan2(hy, hx) / (2 * math.pi)) % 1.0
    print("%.4f %.4f %.4f" % (hue, s_sum / n, v_sum / n))


if __name__ == "__main__":
    main()

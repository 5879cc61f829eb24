#!/usr/bin/env python3
"""Writes the glyphs of the preview box's four buttons (resources/Brovista/BITMAP/PREV_*.bmp).

16 x 16, 24-bit BMP files on fuchsia, which the buttons show as transparent (the bottom-left pixel
names the transparent colour): a magnifier with a plus (zoom in), with a minus (zoom out), one
pane (one view) and two panes (two views).
Run again after changing a drawing: python3 scripts/make-preview-glyphs.py
"""
import os
import struct

SIZE = 16
BACK = (255, 0, 255)
INK = (0, 0, 0)
GLASS = (200, 230, 255)
FRAME = (40, 40, 120)
PANE = (255, 255, 255)
TITLE = (40, 80, 170)


def blank():
    return [[BACK] * SIZE for _ in range(SIZE)]


def magnifier(sign):
    img = blank()
    cx, cy = 6.0, 6.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= 4.0:
                img[y][x] = GLASS
            elif d <= 5.6:
                img[y][x] = INK
    # The handle, two pixels thick, down to the right.
    for i in range(10, 15):
        for dx, dy in ((0, 0), (1, 0), (0, 1)):
            if i + dx < SIZE and i + dy < SIZE:
                img[i + dy][i + dx] = INK
    for x in range(4, 9):
        img[6][x] = INK
    if sign == "+":
        for y in range(4, 9):
            img[y][6] = INK
    return img


def panes(count):
    img = blank()
    boxes = [(1, 2, 14, 13)] if count == 1 else [(0, 2, 7, 13), (8, 2, 15, 13)]
    for left, top, right, bottom in boxes:
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                edge = x in (left, right) or y in (top, bottom)
                img[y][x] = FRAME if edge else (TITLE if y == top + 1 else PANE)
    return img


def write_bmp(path, img):
    row_bytes = (SIZE * 3 + 3) & ~3
    pixels = b""
    for y in reversed(range(SIZE)):  # bottom-up
        row = b"".join(bytes((b, g, r)) for r, g, b in img[y])
        pixels += row + b"\0" * (row_bytes - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    with open(path, "wb") as f:
        f.write(file_header + header + pixels)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Brovista", "BITMAP")
    os.makedirs(folder, exist_ok=True)
    for name, img in (("PREV_ZOOMINBM", magnifier("+")), ("PREV_ZOOMOUTBM", magnifier("-")),
                      ("PREV_SINGLEBM", panes(1)), ("PREV_DOUBLEBM", panes(2))):
        write_bmp(os.path.join(folder, name + ".bmp"), img)


if __name__ == "__main__":
    main()

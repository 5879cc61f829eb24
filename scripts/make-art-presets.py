#!/usr/bin/env python3
"""Writes the painting effect's shipped presets into a preset folder.

Usage: make-art-presets.py PRESET_FOLDER
       make-art-presets.py --list   (the files it writes, relative to the folder; for the build)
Each preset is a file named after the preset, 632 bytes: "CNVX", the brush and the paper file
names in NUL-filled fields of 260 bytes, then the 27 integer parameters as 32-bit little-endian
signed integers. The brushes and papers are those that make-art-media.py draws.

Shipped presets have UserDefined 0, so that the panel does not offer to delete them.
"""
import os
import struct
import sys

# The integer parameters in file order, with the effect's defaults.
DEFAULTS = [
    ("UserDefined", 0),
    ("BrushDensity", 33),
    ("BgType", 0),  # 0 the paper colour, 1 the picture
    ("BgColor", 0xFFFFFF),  # blue in bits 0-7, green 8-15, red 16-23
    ("BrushType", 0),  # 0 the picture's colours, 1 BrushColor
    ("BrushRelief", 0),
    ("BrushColor", 0),
    ("MinSize", 18),
    ("MaxSize", 24),
    ("SizeType", 0),
    ("SizeVar", 0),
    ("MinOrient", 0),
    ("MaxOrient", 120),
    ("OrientType", 2),
    ("OrientVar", 20),
    ("MinTransp", 0),
    ("MaxTransp", 0),
    ("TranspType", 0),
    ("TranspVar", 0),
    ("ColorHVar", 0),
    ("ColorSVar", 0),
    ("ColorBVar", 0),
    ("PlaceVert", 80),
    ("PlaceHorz", 80),
    ("PlaceType", 0),
    ("PaperRelief", 50),
    ("PaperThreshold", 0),
]

# Stroke sources.
RANDOM, BRIGHTNESS, HUE, SATURATION, VERTICAL, HORIZONTAL, RADIUS, RADIAL = range(8)
RED, GREEN, BLUE, GRAY = 8, 9, 10, 11

# Name: (brush, paper, parameters that differ from the defaults).
PRESETS = [
    # Dark pencil hatching that fades out where the picture is bright, on white laid paper.
    ("Bleistiftskizze", "pencil.bmp", "laid.bmp", dict(
        BrushDensity=38, BrushType=1, BrushColor=0x383838, MinSize=12, MaxSize=18,
        MinOrient=35, MaxOrient=55, OrientType=RANDOM, OrientVar=30,
        MinTransp=0, MaxTransp=100, TranspType=BRIGHTNESS, TranspVar=10,
        PlaceVert=60, PlaceHorz=60, PaperRelief=45)),
    ("duenne Farbstifte", "pencil.bmp", "watercolour.bmp", dict(
        BrushDensity=38, MinSize=10, MaxSize=16, MinOrient=20, MaxOrient=70, OrientType=RANDOM,
        OrientVar=20, MinTransp=0, MaxTransp=40, TranspType=BRIGHTNESS, ColorSVar=20,
        PlaceVert=70, PlaceHorz=70, PaperRelief=35)),
    ("duenne Farbstifte (2)", "pencil.bmp", "laid.bmp", dict(
        BrushDensity=39, MinSize=8, MaxSize=14, MinOrient=0, MaxOrient=180, OrientType=HUE,
        OrientVar=30, MinTransp=10, MaxTransp=50, TranspType=RANDOM, ColorBVar=15,
        PlaceVert=80, PlaceHorz=80, PaperRelief=40)),
    # Angular facets of the picture's colours.
    ("Kubismus", "tile.bmp", "canvas_fine.bmp", dict(
        BrushDensity=22, BgType=1, BrushRelief=1, MinSize=22, MaxSize=36, SizeType=RANDOM,
        MinOrient=0, MaxOrient=90, OrientType=HUE, OrientVar=40, ColorHVar=8, ColorBVar=20,
        PlaceVert=90, PlaceHorz=90, PaperRelief=25)),
    # The picture, lightly painted over, pressed into leather.
    ("Leder", "t_brush1.bmp", "leather.bmp", dict(
        BrushDensity=36, BgType=1, MinSize=10, MaxSize=16, MinTransp=30, MaxTransp=60,
        OrientVar=30, PaperRelief=120)),
    ("Leinwand", "t_brush2.bmp", "canvas.bmp", dict(
        BrushDensity=34, BgType=1, MinSize=14, MaxSize=20, PaperRelief=90)),
    ("Leinwand (grob)", "t_brush3.bmp", "canvas_coarse.bmp", dict(
        BrushDensity=30, BgType=1, MinSize=20, MaxSize=28, BrushRelief=1, PaperRelief=110)),
    # Big strokes of shifted colours in every direction.
    ("ModernArt", "t_brush3.bmp", "woodchip.bmp", dict(
        BrushDensity=22, BgType=1, BrushRelief=2, MinSize=36, MaxSize=64, SizeType=RANDOM,
        MinOrient=0, MaxOrient=359, OrientType=RANDOM, OrientVar=0, ColorHVar=35, ColorSVar=60,
        ColorBVar=20, PaperRelief=40)),
    # Square tiles in a grid with dark joints between them.
    ("Mosaik", "tile.bmp", "canvas_fine.bmp", dict(
        BrushDensity=33, BgColor=0x303030, BrushRelief=1, MinSize=10, MaxSize=10,
        MinOrient=0, MaxOrient=0, OrientVar=0, PlaceVert=0, PlaceHorz=0, ColorBVar=12,
        PaperRelief=20)),
    ("Oel (dick)", "t_brush3.bmp", "canvas.bmp", dict(
        BrushDensity=30, BgType=1, BrushRelief=3, MinSize=24, MaxSize=34, MinOrient=0,
        MaxOrient=180, OrientType=HUE, OrientVar=30, ColorBVar=10, PaperRelief=60)),
    ("Oel auf Leinwand", "t_brush2.bmp", "canvas.bmp", dict(
        BrushDensity=33, BgType=1, BrushRelief=2, MinSize=18, MaxSize=26, PaperRelief=80)),
    ("Oel auf Leinwand (2)", "flat.bmp", "canvas_coarse.bmp", dict(
        BrushDensity=32, BgType=1, BrushRelief=2, MinSize=18, MaxSize=28, MinOrient=0,
        MaxOrient=90, OrientType=BRIGHTNESS, OrientVar=40, PaperRelief=70)),
    # Strokes swirling round the centre.
    ("Oel auf Leinwand (3)", "t_brush1.bmp", "canvas_fine.bmp", dict(
        BrushDensity=33, BgType=1, BrushRelief=1, MinSize=16, MaxSize=24, MinOrient=0,
        MaxOrient=359, OrientType=RADIAL, OrientVar=10, PaperRelief=70)),
    # Soft chalk, partly transparent, on pale rough paper.
    ("Pastell", "chalk.bmp", "watercolour.bmp", dict(
        BrushDensity=34, BgColor=0xF2F4F6, MinSize=16, MaxSize=24, MinOrient=30, MaxOrient=60,
        OrientType=RANDOM, OrientVar=20, MinTransp=25, MaxTransp=50, TranspType=RANDOM,
        ColorSVar=20, PaperRelief=70)),
    ("Pastell (2)", "chalk.bmp", "laid.bmp", dict(
        BrushDensity=33, BgColor=0xEEF0F2, MinSize=18, MaxSize=28, MinOrient=0, MaxOrient=180,
        OrientType=HUE, OrientVar=30, MinTransp=20, MaxTransp=45, TranspType=RANDOM,
        PaperRelief=60)),
    ("Pastell duenn", "chalk.bmp", "watercolour.bmp", dict(
        BrushDensity=38, BgColor=0xF6F6F6, MinSize=8, MaxSize=12, MinOrient=20, MaxOrient=70,
        OrientType=RANDOM, OrientVar=20, MinTransp=15, MaxTransp=40, TranspType=RANDOM,
        PaperRelief=60)),
    # Woodchip wallpaper under small dabs.
    ("Rauhe Tapete", "dab.bmp", "woodchip.bmp", dict(
        BrushDensity=37, BgType=1, MinSize=12, MaxSize=18, MinTransp=20, MaxTransp=50,
        PaperRelief=150)),
    # Short sticks of colour on white.
    ("Staebchen", "stick.bmp", "canvas_fine.bmp", dict(
        BrushDensity=36, BrushRelief=1, MinSize=14, MaxSize=22, MinOrient=0, MaxOrient=180,
        OrientType=HUE, OrientVar=40, PaperRelief=30)),
    ("Stoff", "sponge.bmp", "fabric.bmp", dict(
        BrushDensity=36, BgType=1, MinSize=10, MaxSize=16, MinTransp=40, MaxTransp=70,
        PaperRelief=130)),
    ("Stoff (2)", "dab.bmp", "fabric.bmp", dict(
        BrushDensity=35, BgType=1, MinSize=12, MaxSize=18, MinTransp=20, MaxTransp=50,
        ColorBVar=20, PaperRelief=110, PaperThreshold=40)),
    # Black lines where the picture is dark, nothing where it is bright.
    ("Strichzeichnung", "stick.bmp", "laid.bmp", dict(
        BrushDensity=37, BrushType=1, BrushColor=0x101010, MinSize=12, MaxSize=18, MinOrient=0,
        MaxOrient=180, OrientType=GRAY, OrientVar=40, MinTransp=0, MaxTransp=100,
        TranspType=BRIGHTNESS, PaperRelief=20)),
    ("Teppichboden", "sponge.bmp", "carpet.bmp", dict(
        BrushDensity=35, BgType=1, MinSize=12, MaxSize=18, MinTransp=30, MaxTransp=60,
        ColorBVar=15, PaperRelief=170)),
    # Round dabs scattered over white paper.
    ("Tupfer", "dab.bmp", "canvas_fine.bmp", dict(
        BrushDensity=31, BrushRelief=1, MinSize=26, MaxSize=36, PlaceVert=100, PlaceHorz=100,
        ColorBVar=20, PaperRelief=30)),
    # Waxy crayon: the paper's low grain stays white.
    ("Wachsmalkreide", "chalk.bmp", "watercolour.bmp", dict(
        BrushDensity=34, BrushRelief=1, MinSize=16, MaxSize=24, MinOrient=10, MaxOrient=80,
        OrientType=RANDOM, ColorSVar=30, PaperRelief=60, PaperThreshold=95)),
    # A halftone: black dots the larger the darker the picture, on grey newsprint.
    ("Zeitungsdruck", "dab.bmp", "newsprint.bmp", dict(
        BrushDensity=36, BgColor=0xE4E8EA, BrushType=1, BrushColor=0x1A1A1A, MinSize=14, MaxSize=2,
        SizeType=GRAY, MinOrient=0, MaxOrient=0, OrientVar=0, PlaceVert=0, PlaceHorz=0,
        PaperRelief=60)),
    ("Zeitungsdruck (farbig)", "dab.bmp", "newsprint.bmp", dict(
        BrushDensity=36, BgColor=0xE4E8EA, MinSize=14, MaxSize=4, SizeType=GRAY, MinOrient=0,
        MaxOrient=0, OrientVar=0, PlaceVert=0, PlaceHorz=0, ColorSVar=30, PaperRelief=60)),
    # The effect's defaults.
    ("Standard", "t_brush2.bmp", "canvas.bmp", dict()),
]

NAME_FIELD = 260
FILE_SIZE = 632


def preset_bytes(brush, paper, changes):
    keys = [k for k, _ in DEFAULTS]
    unknown = set(changes) - set(keys)
    assert not unknown, unknown
    values = [changes.get(k, v) for k, v in DEFAULTS]
    data = b"CNVX"
    for name in (brush, paper):
        raw = name.encode("ascii")
        assert len(raw) < NAME_FIELD
        data += raw + b"\0" * (NAME_FIELD - len(raw))
    data += struct.pack("<27i", *values)
    assert len(data) == FILE_SIZE
    return data


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-art-presets.py PRESET_FOLDER | --list")
    if sys.argv[1] == "--list":
        print(";".join(name for name, _, _, _ in PRESETS))
        return
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, brush, paper, changes in PRESETS:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(preset_bytes(brush, paper, changes))


if __name__ == "__main__":
    main()

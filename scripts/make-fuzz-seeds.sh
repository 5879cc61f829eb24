#!/usr/bin/env bash
# Makes the seed files of the fuzz targets: for the decoders small pictures of every variant that
# ImageMagick and netpbm write, one folder per format under FOLDER/seeds (default build-fuzz);
# HNI seeds come from the fuzz build's make_hni_seeds, which saves through the HNI saver. The
# seeds of the other readers come from make-fuzz-reader-seeds.py.
# Usage: scripts/make-fuzz-seeds.sh [FOLDER]
set -eu
out=$(cd "${1:-build-fuzz}" && pwd)/seeds
C=convert-im6.q16
for tool in $C ppmtoilbm pnmtorast ppmtopcx ppmtotga pnmquant; do
  command -v "$tool" >/dev/null || { echo "make-fuzz-seeds: $tool is missing (make deps)" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"/{bmp,hni,pcd,pcx,ppm,pgm,pbm,ras,lbm,tga,jpg,nvb,png,psd,tif,gif,ico,wmf,charmap}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An odd size, so that row padding and plane words are exercised, with photo-like colours.
src=$work/src.ppm
$C -size 23x13 plasma:fractal -seed 1 -depth 8 "$src"
$C "$src" -colorspace gray "$work/grey.pgm"
$C "$src" -colorspace gray -depth 8 -ordered-dither o2x2 -monochrome "$work/bw.pbm"
pnmquant 16 "$src" >"$work/q16.ppm" 2>/dev/null
pnmquant 200 "$src" >"$work/q200.ppm" 2>/dev/null
alpha=(-alpha set -channel A -fx 'i/w' +channel)

d=$out/bmp
$C "$src" bmp3:$d/rgb24.bmp
$C "$src" -type palette -compress none bmp3:$d/pal8.bmp
$C "$src" -type palette -compress RLE bmp3:$d/rle8.bmp
$C "$src" -colors 16 -type palette -compress none bmp3:$d/pal4.bmp
$C "$work/bw.pbm" -type bilevel bmp3:$d/bw1.bmp
$C "$src" -define bmp:subtype=RGB555 bmp3:$d/rgb555.bmp
$C "$src" -define bmp:subtype=RGB565 bmp:$d/rgb565-v5.bmp
$C "$src" bmp2:$d/os2.bmp
$C "$src" "${alpha[@]}" bmp:$d/argb32-v5.bmp

# The painting effect's brush and paper reader takes 40-byte headers only: those BMP seeds, a
# top-down and a 4-bit run-length picture put together by hand, and a drawn brush and paper.
d=$out/charmap
cp $out/bmp/{rgb24,pal8,rle8,pal4,bw1,rgb555}.bmp $d/
# 4 x 2, 4 bits, RLE4 (compression 2): a run, an end of line, a delta, a literal, the end.
printf 'BM\x4c\0\0\0\0\0\0\0\x3e\0\0\0\x28\0\0\0\x04\0\0\0\x02\0\0\0\x01\0\x04\0\x02\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0\x05\x12\0\0\0\x02\x01\0\0\x03\xab\xc0\0\x01' >$d/rle4.bmp
# 2 x 2, 24 bits, top-down (negative height).
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\xfe\xff\xff\xff\x01\0\x18\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\x40\x50\x60\0\0\x70\x80\x90\xa0\xb0\xc0\0\0' >$d/topdown24.bmp
media=$out/../bin/media/fx
for f in art_brushes/t_brush2.bmp art_paper/canvas.bmp; do
  [ -f "$media/$f" ] && cp "$media/$f" $d/ || echo "make-fuzz-seeds: no $f (build art_media first)" >&2
done

d=$out/pcx
$C "$src" $d/rgb24.pcx
$C "$src" -type palette $d/pal8.pcx
ppmtopcx "$work/q16.ppm" >$d/planes4.pcx 2>/dev/null
ppmtopcx -8bit "$work/q200.ppm" >$d/pal8-netpbm.pcx 2>/dev/null
ppmtopcx "$work/bw.pbm" >$d/bw1.pcx 2>/dev/null

d=$out/ppm
$C "$src" $d/p6.ppm
$C "$src" -depth 16 $d/p6-16bit.ppm
$C "$src" -compress none $d/p3.ppm
pnmdepth 31 "$src" >$d/p6-maxval31.ppm
d=$out/pgm
$C "$work/grey.pgm" $d/p5.pgm
$C "$work/grey.pgm" -depth 16 $d/p5-16bit.pgm
$C "$work/grey.pgm" -compress none $d/p2.pgm
pnmdepth 100 "$work/grey.pgm" >$d/p5-maxval100.pgm
d=$out/pbm
cp "$work/bw.pbm" $d/p4.pbm
$C "$work/bw.pbm" -compress none $d/p1.pbm

d=$out/ras
$C "$src" $d/rgb24.ras
$C "$src" "${alpha[@]}" $d/rgba32.ras
$C "$src" -type palette $d/pal8.ras
pnmtorast -standard "$src" >$d/bgr24.ras 2>/dev/null
pnmtorast -rle "$work/grey.pgm" >$d/grey8-rle.ras 2>/dev/null
pnmtorast -rle "$work/bw.pbm" >$d/bw1-rle.ras 2>/dev/null
pnmtorast -rle "$work/q16.ppm" >$d/pal-rle.ras 2>/dev/null

d=$out/lbm
ppmtoilbm -24force "$src" >$d/deep24-byterun.lbm 2>/dev/null
ppmtoilbm -24force -nocompress "$src" >$d/deep24.lbm 2>/dev/null
ppmtoilbm "$work/q16.ppm" >$d/planes4.lbm 2>/dev/null
ppmtoilbm -nocompress "$work/q200.ppm" >$d/planes8.lbm 2>/dev/null
ppmtoilbm "$work/bw.pbm" >$d/planes1.lbm 2>/dev/null
ppmtoilbm -hamforce "$src" >$d/ham6.lbm 2>/dev/null
# A chunky "PBM " picture: 3 x 2 pixels of 8 planes, uncompressed, rows padded to even length.
printf 'FORM\0\0\0\x44PBM BMHD\0\0\0\x14\0\x03\0\x02\0\0\0\0\x08\0\0\0\0\0\x0a\x0b\0\x03\0\x02CMAP\0\0\0\x0c\0\0\0\xff\0\0\0\xff\0\0\0\xffBODY\0\0\0\x08\x01\x02\x03\0\x03\x02\x01\0' >$d/chunky8.lbm

d=$out/tga
$C "$src" -compress none $d/rgb24.tga
$C "$src" -compress RLE $d/rgb24-rle.tga
$C "$src" -type palette -compress none $d/pal8.tga
$C "$src" -type palette -compress RLE $d/pal8-rle.tga
$C "$src" -type grayscale -compress none $d/grey8.tga
$C "$src" "${alpha[@]}" -compress none $d/rgba32.tga
ppmtotga -mono "$src" >$d/grey8-rle.tga 2>/dev/null
ppmtotga -cmap "$work/q200.ppm" >$d/pal8-rle-netpbm.tga 2>/dev/null

# Photo CD: ImageMagick writes the three base resolutions (a little more than 786432 bytes); the
# exact 786432-byte form, and the turned pictures (orientation byte at offset 72).
d=$out/pcd
$C "$src" $d/base.pcd
head -c 786432 $d/base.pcd >$d/base-only.pcd
for turn in 1 3; do
  cp $d/base.pcd $d/turned$turn.pcd
  printf "\\x0$turn" | dd of=$d/turned$turn.pcd bs=1 seek=72 conv=notrunc status=none
done

d=$out/jpg
$C "$src" -quality 80 $d/base420.jpg
$C "$src" -quality 90 -sampling-factor 1x1 $d/base444.jpg
$C "$src" -interlace JPEG $d/progressive.jpg
$C "$work/grey.pgm" $d/grey.jpg
$C "$src" -colorspace cmyk $d/cmyk.jpg
cp $d/base420.jpg $d/exif.jpg
exiftool -q -overwrite_original -Make=Fuzz -Orientation#=6 -ExposureTime=1/250 "-ThumbnailImage<=$d/grey.jpg" \
  $d/exif.jpg 2>/dev/null || rm -f $d/exif.jpg

d=$out/png
$C "$src" $d/rgb8.png
$C "$src" "${alpha[@]}" $d/rgba8.png
$C "$src" -depth 16 $d/rgb16.png
$C "$src" -type palette $d/pal8.png
$C "$work/grey.pgm" $d/grey8.png
$C "$work/bw.pbm" $d/bw1.png
$C "$src" -interlace PNG $d/interlaced.png

d=$out/tif
for c in none lzw zip jpeg rle; do $C "$src" -compress $c $d/rgb-$c.tif; done
$C "$work/bw.pbm" -compress group4 $d/bw-g4.tif
$C "$work/bw.pbm" -compress fax $d/bw-g3.tif
$C "$src" -type palette $d/pal8.tif
$C "$src" "${alpha[@]}" $d/rgba.tif

d=$out/psd
$C "$src" $d/flat.psd
$C "$src" \( "$src" -flip \) \( "$work/grey.pgm" -colorspace sRGB \) $d/layers.psd
$C "$src" -compress none $d/raw.psd

d=$out/gif
$C "$src" $d/pal256.gif
$C "$src" -colors 16 $d/pal16.gif
$C "$src" -interlace GIF $d/interlaced.gif
$C "$src" "${alpha[@]}" $d/transparent.gif

d=$out/ico
$C "$src" -resize 16x16! $d/rgb16.ico
$C "$src" -resize 32x32! -colors 16 $d/pal32.ico
$C "$src" -resize 48x48! "${alpha[@]}" $d/alpha48.ico

# The program's own formats and the metafiles come from the fuzz build's seed makers: no tool
# here writes them.
bin=$out/../bin
d=$out/hni
if [ -x "$bin/make_hni_seeds" ]; then
  if ! "$bin/make_hni_seeds" "$d"; then
    echo "make-fuzz-seeds: no HNI seeds (the HNI saver could not write them)" >&2
    rm -f "$d"/*
  fi
else
  echo "make-fuzz-seeds: no HNI seeds (build make_hni_seeds first)" >&2
fi
for maker in nvb wmf; do
  [ -x "$bin/make_${maker}_seeds" ] || { echo "make-fuzz-seeds: build make_${maker}_seeds first" >&2; exit 1; }
done
# NVB files are scrambled JPEG files: every JPEG seed gives one.
"$bin/make_nvb_seeds" "$out/nvb" "$out"/jpg/*.jpg
"$bin/make_wmf_seeds" "$out/wmf"

# The readers of settings, records and blocks; the bitmap reader's seeds include the BMP seeds.
python3 "$(dirname "$0")/make-fuzz-reader-seeds.py" "$out" "$(cd "$(dirname "$0")/.." && pwd)"

for f in "$out"/*; do
  printf '%-12s %2d seeds\n' "$(basename "$f")" "$(find "$f" -type f | wc -l)"
done

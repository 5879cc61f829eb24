#!/usr/bin/env bash
# Whole operations of the program (bench-cli) beside the reference tools on the same 6000 x 4000
# files, as whole processes: after a warm-up, each pair runs ours then theirs, PAIRS times
# alternating. Each row gives the median wall times, the ratio of the medians (ours / theirs), the
# spread of the ratios pair by pair (smallest-largest: a wide one says the machine was noisy), the
# goal, and the peak resident memory of each side as a multiple of the raw picture
# (6000 * 4000 * 4 bytes) with its goal.
#
#   bench/compare.sh [BUILD_FOLDER]     (default build-bench; bench-cli must be built there:
#                                        cmake -DBROVISTA_BENCH=ON, target bench-cli)
# Environment: PAIRS (default 5), ONLY (a regular expression picking rows, e.g. ONLY=decode),
# BENCH_DATA (where the test files are made once; default BUILD_FOLDER/bench-compare),
# BEFORE (another build folder, e.g. one of an earlier version: its bench-cli runs in the same
# alternation, ours - before - theirs, and gets a line of its own under each row).
# Needs only Debian tools: ImageMagick, netpbm, libjpeg-turbo-progs, libtiff-tools,
# libvips-tools, xvfb and time (for /usr/bin/time). The reference tools' outputs go to /dev/null
# or to a scratch folder in memory, as do ours.
#
# The decoders of netpbm and libjpeg stream: they hold a few rows at a time, while ours fills the
# whole picture a program edits. Their memory column says so; the goal holds ours to the picture.
set -euo pipefail

BUILD=${1:-build-bench}
CLI=$BUILD/bin/bench-cli
BEFORE=${BEFORE:-}
BEFORE_CLI=${BEFORE:+$BEFORE/bin/bench-cli}
PAIRS=${PAIRS:-5}
ONLY=${ONLY:-.}
DATA=${BENCH_DATA:-$BUILD/bench-compare}
W=6000
H=4000
RAW=$((W * H * 4))

die() { echo "compare.sh: $*" >&2; exit 1; }

[ -x "$CLI" ] || die "$CLI is missing: cmake -S . -B $BUILD -G Ninja -DBROVISTA_BENCH=ON && cmake --build $BUILD --target bench-cli"
[ -z "$BEFORE" ] || [ -x "$BEFORE_CLI" ] || die "$BEFORE_CLI is missing"
for tool in /usr/bin/time convert-im6.q16 djpeg cjpeg pngtopnm pnmtopng pgmmake tiffcp pnmtotiff giftopnm ppmtoppm pcxtoppm vips; do
    command -v "$tool" >/dev/null || die "$tool is missing (make deps)"
done

SCRATCH_BASE=/dev/shm
[ -d "$SCRATCH_BASE" ] && [ -w "$SCRATCH_BASE" ] || SCRATCH_BASE=${TMPDIR:-/tmp}
SCRATCH=$(mktemp -d "$SCRATCH_BASE/bench-compare.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

# --- the test files, made once --------------------------------------------------------------------

make_file() # name, command writing {out} (from the master picture {in})
{
    local target=$DATA/$1
    [ -s "$target" ] && return 0
    local partial=$DATA/partial-$1
    local command=${2//\{in\}/\"$DATA/master.ppm\"}
    command=${command//\{out\}/\"$partial\"}
    echo "making $target" >&2
    bash -c "$command" || die "could not make $1"
    mv "$partial" "$target"
}

mkdir -p "$DATA"
if [ ! -s "$DATA/master.ppm" ]; then
    echo "making the $W x $H master picture in $DATA (about a minute)" >&2
    convert-im6.q16 -seed 1 -size ${W}x${H} plasma:fractal -depth 8 "ppm:$DATA/master.partial" ||
        die "could not make the master picture"
    mv "$DATA/master.partial" "$DATA/master.ppm"
fi
make_file picture.ppm 'cp {in} {out}'
make_file picture.jpg 'cjpeg -quality 90 {in} > {out}'
make_file picture.png 'pnmtopng {in} > {out} 2>/dev/null'
make_file picture.tif 'pnmtotiff {in} > {out} 2>/dev/null'
make_file picture.gif 'convert-im6.q16 {in} gif:{out}'
make_file picture.pcx 'convert-im6.q16 {in} pcx:{out}'
# Two more layers of other content for flattening.
make_file layer1.ppm 'convert-im6.q16 {in} -flop ppm:{out}'
make_file layer2.ppm 'convert-im6.q16 {in} -flip ppm:{out}'
# vips' own format, for the effects beside vips; an alpha plane for pnmtopng's RGBA files, at 254
# so that pnmtopng writes RGBA as ours does (an alpha that is all opaque it leaves out: RGB).
make_file picture.v 'vips copy {in} {out}.v && mv {out}.v {out}'
make_file alpha254.pgm "pgmmake 0.996 $W $H > {out}"
# A brightness lookup table, and the kernels of the emboss (3 x 3) and of a 27-pixel motion blur
# along a row (27 x 1): integer masks, as the effects work in integers.
make_file lut.v 'vips identity {out}.0.v && vips linear {out}.0.v {out}.v 1.2 10 --uchar && rm {out}.0.v && mv {out}.v {out}'
make_file emboss.mat 'printf "3 3 1 128\n-1 -1 0\n-1 0 1\n0 1 1\n" > {out}'
make_file box27.mat '{ echo "27 1 27 0"; for i in $(seq 27); do printf "1 "; done; echo; } > {out}'

# --- timing ---------------------------------------------------------------------------------------

# Runs the command line once; sets LAST_MS (wall time) and LAST_KB (peak resident set).
run_once()
{
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$SCRATCH/rss" bash -c "exec $1" || die "failed: $1"
    end=$EPOCHREALTIME
    LAST_MS=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
    LAST_KB=$(tail -n 1 "$SCRATCH/rss")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { printf '%s\n' "$@" | sort -g | tail -n 1; }
# The smallest and largest ratio a[i] / b[i] of two lists of equal length, as "min-max".
spread()
{
    local -n num=$1 den=$2
    local i out=""
    for ((i = 0; i < ${#num[@]}; i++)); do out+="${num[i]} ${den[i]}"$'\n'; done
    printf '%s' "$out" | awk '{ r = $1 / $2; if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r }
                               END { printf "%.2f-%.2f", lo, hi }'
}

printf '%-18s %9s %9s %6s %10s %7s   %8s %8s %6s  %s\n' operation "ours ms" "ref ms" ratio spread goal \
    "ours RSS" "ref RSS" goal note
printf '%-18s %9s %9s %6s %10s %7s   %8s %8s %6s\n' "" median median "" "of pairs" "" "x raw" "x raw" ""

# One line of the table: name, ms, ref ms, spread, goal, kb, ref kb, memory goal, note. A goal
# ending in "ms" holds our median time itself, not the ratio.
print_row()
{
    awk -v n="$1" -v a="$2" -v b="$3" -v sp="$4" -v g="$5" -v ok="$6" -v tk="$7" -v mg="$8" -v note="$9" \
        -v raw="$RAW" \
        'BEGIN { goal = g == "-" ? "" : "<=" g
                 printf "%-18s %9.1f %9.1f %6.2f %10s %7s   %8.2f %8.2f %6s  %s\n", n, a, b, a / b, sp, goal,
                        ok * 1024 / raw, tk * 1024 / raw, mg == "-" ? "" : "<=" mg, note }'
}

# name, ratio goal, memory goal (- for none), our command line, the reference's command line,
# optional note
compare()
{
    local name=$1 goal=$2 memgoal=$3 ours=$4 theirs=$5 note=${6:-}
    [[ $name =~ $ONLY ]] || return 0
    local -a ours_ms=() theirs_ms=() ours_kb=() theirs_kb=() before_ms=() before_kb=()
    local before=""
    [ -n "$BEFORE" ] && before=${ours//"$CLI_Q"/"$BEFORE_CLI_Q"}
    run_once "$ours" # warm-up: files in the page cache, libraries loaded
    [ -n "$before" ] && run_once "$before"
    run_once "$theirs"
    for ((i = 0; i < PAIRS; i++)); do
        run_once "$ours"
        ours_ms+=("$LAST_MS")
        ours_kb+=("$LAST_KB")
        if [ -n "$before" ]; then
            run_once "$before"
            before_ms+=("$LAST_MS")
            before_kb+=("$LAST_KB")
        fi
        run_once "$theirs"
        theirs_ms+=("$LAST_MS")
        theirs_kb+=("$LAST_KB")
    done
    local ref
    ref=$(median "${theirs_ms[@]}")
    print_row "$name" "$(median "${ours_ms[@]}")" "$ref" "$(spread ours_ms theirs_ms)" "$goal" \
        "$(largest "${ours_kb[@]}")" "$(largest "${theirs_kb[@]}")" "$memgoal" "$note"
    [ -n "$before" ] && print_row "  before" "$(median "${before_ms[@]}")" "$ref" "$(spread before_ms theirs_ms)" \
        - "$(largest "${before_kb[@]}")" "$(largest "${theirs_kb[@]}")" - ""
    return 0
}

CLI_Q=$(printf '%q' "$CLI")
BEFORE_CLI_Q=$(printf '%q' "$BEFORE_CLI")
D=$(printf '%q' "$DATA")
S=$(printf '%q' "$SCRATCH")
# vips single-threaded, as ours is.
export VIPS_CONCURRENCY=1
VIPS=vips
STREAMS="the reference streams rows; ours holds the picture"

compare "process start" 15ms - "$CLI_Q start" "cjpeg -version </dev/null >/dev/null 2>&1" "goal: ours at most 15 ms"
compare "decode JPEG" 1.10 1.1 "$CLI_Q decode $D/picture.jpg" "djpeg $D/picture.jpg >/dev/null" "$STREAMS"
compare "decode PNG" 1.10 1.1 "$CLI_Q decode $D/picture.png" "pngtopnm $D/picture.png >/dev/null" "$STREAMS"
compare "decode TIFF" 1.10 1.1 "$CLI_Q decode $D/picture.tif" "tiffcp $D/picture.tif $S/copy.tif" "$STREAMS"
compare "decode GIF" 1.10 1.1 "$CLI_Q decode $D/picture.gif" "giftopnm $D/picture.gif >/dev/null" "$STREAMS"
compare "decode PPM" 1.10 1.1 "$CLI_Q decode $D/picture.ppm" "ppmtoppm < $D/picture.ppm >/dev/null" "$STREAMS"
compare "decode PCX" 1.10 1.1 "$CLI_Q decode $D/picture.pcx" "pcxtoppm $D/picture.pcx >/dev/null" "$STREAMS"
compare "scale 50%" 1.0 - "$CLI_Q scale $D/picture.ppm 50 $S/ours.raw" \
    "$VIPS resize $D/picture.ppm $S/theirs.raw 0.5 --kernel linear"
compare "scale 90%" 1.0 - "$CLI_Q scale $D/picture.ppm 90 $S/ours.raw" \
    "$VIPS resize $D/picture.ppm $S/theirs.raw 0.9 --kernel linear"
compare "rotate 90" - 2.5 "$CLI_Q rotate $D/picture.ppm $S/ours.raw" "$VIPS rot $D/picture.ppm $S/theirs.raw d90"
# The picture document's operations: the selection changes with the background.
compare "picture scale 90%" - 2.5 "$CLI_Q scale-picture $D/picture.ppm 90 $S/ours.raw" \
    "$VIPS resize $D/picture.ppm $S/theirs.raw 0.9 --kernel linear"
compare "picture rotate 5" - 2.5 "$CLI_Q rotate-picture $D/picture.ppm 5 $S/ours.raw" \
    "$VIPS rotate $D/picture.ppm $S/theirs.raw 5"
# Blend mode 2 is "over"; the upper layers of ours are half transparent.
compare "flatten 3" 1.0 2.5 "$CLI_Q flatten $D/picture.ppm $D/layer1.ppm $D/layer2.ppm $S/ours.raw" \
    "$VIPS composite '$D/picture.ppm $D/layer1.ppm $D/layer2.ppm' $S/theirs.raw '2 2'"
# Open a JPEG, crop a tenth off each side, scale to 90 % and save as JPEG; vips in two steps
# through its own format.
compare "pipeline" - 2.5 "$CLI_Q pipeline $D/picture.jpg $S/ours.jpg" \
    "sh -c '$VIPS crop $D/picture.jpg $S/crop.v 600 400 4800 3200 && $VIPS resize $S/crop.v $S/theirs.jpg[Q=90] 0.9 --kernel linear'"
# Effects through Apply, as a layer applies them, beside the nearest work of vips on one thread:
# the Gaussian blur of radius 5 (standard deviation 11 / 6.6), a lookup table, a 3 x 3 and a
# 27 x 1 integer convolution.
compare "Gaussian r5" 1.0 2.2 "$CLI_Q effect gauss5 $D/picture.ppm $S/ours.raw" \
    "$VIPS gaussblur $D/picture.v $S/theirs.v 1.6667"
compare "bright/contrast" 1.0 2.2 "$CLI_Q effect brightcontrast $D/picture.ppm $S/ours.raw" \
    "$VIPS maplut $D/picture.v $S/theirs.v $D/lut.v"
compare "emboss" 1.0 2.2 "$CLI_Q effect emboss $D/picture.ppm $S/ours.raw" \
    "$VIPS conv $D/picture.v $S/theirs.v $D/emboss.mat --precision integer"
compare "motion blur 27" 1.0 2.2 "$CLI_Q effect motion27 $D/picture.ppm $S/ours.raw" \
    "$VIPS conv $D/picture.v $S/theirs.v $D/box27.mat --precision integer"
# The loader service: a whole picture document from the file (pixels converted to the picture's),
# and a picture saved as JPEG and as PNG.
compare "open JPEG" 1.3 - "$CLI_Q open $D/picture.jpg" "djpeg $D/picture.jpg >/dev/null"
compare "save JPEG q90" 1.2 - "$CLI_Q save-jpeg $D/picture.ppm $S/saved.jpg" \
    "cjpeg -quality 90 -sample 1x1 $D/picture.ppm > $S/theirs.jpg"
compare "JPEG encode q90" 1.2 - "$CLI_Q jpeg-encode $D/picture.ppm $S/ours.jpg" \
    "cjpeg -quality 90 -sample 1x1 $D/picture.ppm > $S/theirs.jpg"
compare "PNG encode RGB" 1.2 - "$CLI_Q png-encode $D/picture.ppm $S/ours.png rgb" \
    "pnmtopng $D/picture.ppm > $S/theirs.png"
compare "PNG encode RGBA" 1.2 - "$CLI_Q png-encode $D/picture.ppm $S/ours.png rgba" \
    "pnmtopng -alpha=$D/alpha254.pgm $D/picture.ppm > $S/theirs.png"
# The loader service writes an opaque picture as RGBA, as the format's options have it.
compare "save PNG" 1.2 - "$CLI_Q save-png $D/picture.ppm $S/saved.png" \
    "pnmtopng -alpha=$D/alpha254.pgm $D/picture.ppm > $S/theirs.png"

# The program's start under Xvfb to a small picture on screen, beside ImageMagick's display (its
# own pairs and figures; BEFORE's program runs in the same rounds).
if [[ "start-up" =~ $ONLY ]]; then
    STARTUP=$BUILD/bin/bench-startup
    if [ -x "$STARTUP" ] && command -v Xvfb >/dev/null; then
        echo
        if [ -n "$BEFORE" ]; then
            BENCH_STARTUP_BEFORE=$(realpath "$BEFORE")/bin/Brovista "$STARTUP" "$PAIRS" || echo "start-up: bench-startup failed"
        else
            "$STARTUP" "$PAIRS" || echo "start-up: bench-startup failed"
        fi
    else
        echo "start-up: $STARTUP or Xvfb missing, row skipped"
    fi
fi

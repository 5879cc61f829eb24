#!/usr/bin/env bash
# Whole operations of the program (bench-cli) beside the reference tools on the same 6000 x 4000
# files, as whole processes: after a warm-up, each pair runs ours then theirs, PAIRS times
# alternating, and the table gives the median wall times, their ratio (ours / theirs) and the peak
# resident memory of each side as a multiple of the raw picture (6000 * 4000 * 4 bytes).
#
#   bench/compare.sh [BUILD_FOLDER]     (default build-bench; bench-cli must be built there:
#                                        cmake -DBROVISTA_BENCH=ON, target bench-cli)
# Environment: PAIRS (default 5), ONLY (a regular expression picking rows, e.g. ONLY=decode),
# BENCH_DATA (where the test files are made once; default BUILD_FOLDER/bench-compare).
# Needs only Debian tools: ImageMagick, netpbm, libjpeg-turbo-progs, libtiff-tools,
# libvips-tools and time (for /usr/bin/time). The reference tools' outputs go to /dev/null or to
# a scratch folder in memory, as do ours.
set -euo pipefail

BUILD=${1:-build-bench}
CLI=$BUILD/bin/bench-cli
PAIRS=${PAIRS:-5}
ONLY=${ONLY:-.}
DATA=${BENCH_DATA:-$BUILD/bench-compare}
W=6000
H=4000
RAW=$((W * H * 4))

die() { echo "compare.sh: $*" >&2; exit 1; }

[ -x "$CLI" ] || die "$CLI is missing: cmake -S . -B $BUILD -G Ninja -DBROVISTA_BENCH=ON && cmake --build $BUILD --target bench-cli"
for tool in /usr/bin/time convert-im6.q16 djpeg cjpeg pngtopnm pnmtopng tiffcp pnmtotiff giftopnm ppmtoppm pcxtoppm vips; do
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

printf '%-16s %9s %9s %7s %6s   %9s %9s %6s\n' operation "ours ms" "ref ms" ratio goal "ours RSS" "ref RSS" goal
printf '%-16s %9s %9s %7s %6s   %9s %9s %6s\n' "" median median "" "" "x raw" "x raw" ""

# name, ratio goal, memory goal (- for none), our command line, the reference's command line
compare()
{
    local name=$1 goal=$2 memgoal=$3 ours=$4 theirs=$5
    [[ $name =~ $ONLY ]] || return 0
    local -a ours_ms=() theirs_ms=() ours_kb=() theirs_kb=()
    run_once "$ours" # warm-up: files in the page cache, libraries loaded
    run_once "$theirs"
    for ((i = 0; i < PAIRS; i++)); do
        run_once "$ours"
        ours_ms+=("$LAST_MS")
        ours_kb+=("$LAST_KB")
        run_once "$theirs"
        theirs_ms+=("$LAST_MS")
        theirs_kb+=("$LAST_KB")
    done
    local a b
    a=$(median "${ours_ms[@]}")
    b=$(median "${theirs_ms[@]}")
    awk -v n="$name" -v a="$a" -v b="$b" -v g="$goal" -v mg="$memgoal" -v raw="$RAW" \
        -v ok="$(largest "${ours_kb[@]}")" -v tk="$(largest "${theirs_kb[@]}")" \
        'BEGIN { printf "%-16s %9.1f %9.1f %7.2f %6s   %9.2f %9.2f %6s\n", n, a, b, a / b, g == "-" ? "" : "<=" g,
                 ok * 1024 / raw, tk * 1024 / raw, mg == "-" ? "" : "<=" mg }'
}

CLI_Q=$(printf '%q' "$CLI")
D=$(printf '%q' "$DATA")
S=$(printf '%q' "$SCRATCH")
# vips single-threaded, as ours is.
export VIPS_CONCURRENCY=1
VIPS=vips

compare "decode JPEG" 1.10 1.1 "$CLI_Q decode $D/picture.jpg" "djpeg $D/picture.jpg >/dev/null"
compare "decode PNG" 1.10 1.1 "$CLI_Q decode $D/picture.png" "pngtopnm $D/picture.png >/dev/null"
compare "decode TIFF" 1.10 1.1 "$CLI_Q decode $D/picture.tif" "tiffcp $D/picture.tif $S/copy.tif"
compare "decode GIF" 1.10 1.1 "$CLI_Q decode $D/picture.gif" "giftopnm $D/picture.gif >/dev/null"
compare "decode PPM" 1.10 1.1 "$CLI_Q decode $D/picture.ppm" "ppmtoppm < $D/picture.ppm >/dev/null"
compare "decode PCX" 1.10 1.1 "$CLI_Q decode $D/picture.pcx" "pcxtoppm $D/picture.pcx >/dev/null"
compare "scale 50%" 1.0 - "$CLI_Q scale $D/picture.ppm 50 $S/ours.raw" \
    "$VIPS resize $D/picture.ppm $S/theirs.raw 0.5 --kernel linear"
compare "scale 90%" 1.0 - "$CLI_Q scale $D/picture.ppm 90 $S/ours.raw" \
    "$VIPS resize $D/picture.ppm $S/theirs.raw 0.9 --kernel linear"
compare "rotate 90" - 2.5 "$CLI_Q rotate $D/picture.ppm $S/ours.raw" "$VIPS rot $D/picture.ppm $S/theirs.raw d90"
# Blend mode 2 is "over"; the upper layers of ours are half transparent.
compare "flatten 3" 1.0 2.5 "$CLI_Q flatten $D/picture.ppm $D/layer1.ppm $D/layer2.ppm $S/ours.raw" \
    "$VIPS composite '$D/picture.ppm $D/layer1.ppm $D/layer2.ppm' $S/theirs.raw '2 2'"
# The loader service: a whole picture document from the file (pixels converted to the picture's),
# and a picture saved as JPEG.
compare "open JPEG" 1.3 - "$CLI_Q open $D/picture.jpg" "djpeg $D/picture.jpg >/dev/null"
compare "save JPEG q90" 1.2 - "$CLI_Q save-jpeg $D/picture.ppm $S/saved.jpg" \
    "cjpeg -quality 90 -sample 1x1 $D/picture.ppm > $S/theirs.jpg"
compare "JPEG encode q90" 1.2 - "$CLI_Q jpeg-encode $D/picture.ppm $S/ours.jpg" \
    "cjpeg -quality 90 -sample 1x1 $D/picture.ppm > $S/theirs.jpg"

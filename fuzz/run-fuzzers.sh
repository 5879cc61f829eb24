#!/usr/bin/env bash
# Runs every decoder's fuzz target (and the painting effect's brush and paper reader, "charmap") of a fuzz build for the given seconds, FUZZ_JOBS at a time
# (default: half the cores), and prints per target the executions and whether it found a crash.
# Corpora grow in FOLDER/corpus/<format> from run to run; crash, timeout, leak and out-of-memory
# inputs stay in FOLDER/crashes/<format>; each run's output is FOLDER/logs/<format>.log; the
# targets' temporary files live in FOLDER/tmp, emptied at the start of a run.
# Exit status 1 when any target found something.
# Usage: fuzz/run-fuzzers.sh FOLDER SECONDS
set -u
build=$(cd "${1:?usage: run-fuzzers.sh FOLDER SECONDS}" && pwd)
seconds=${2:?usage: run-fuzzers.sh FOLDER SECONDS}
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
# FUZZ_FORMATS="wmf nvb" runs only those targets.
formats=${FUZZ_FORMATS:-"bmp hni pcd pcx ppm pgm pbm ras lbm tga jpg nvb png psd tif gif ico wmf charmap"}

# Inputs up to 16 KB hold pictures of every variant; a Photo CD file is refused below 786432 bytes;
# the drawn papers among the brush and paper seeds are 17 KB.
max_len() { case $1 in pcd) echo 1048576 ;; charmap) echo 32768 ;; *) echo 16384 ;; esac; }

mkdir -p "$build/logs"
stamp=$build/logs/.run-start
touch "$stamp"
# The file loaders' targets get each input as a file in TMPDIR. A target stopped in the middle of
# an input (a finding, a timeout) leaves that file behind: they all go into this folder, which
# starts empty on every run.
scratch=$build/tmp
rm -rf "$scratch"
mkdir -p "$scratch"

run_one() {
  local f=$1
  local corpus=$build/corpus/$f crashes=$build/crashes/$f seeds=$build/seeds/$f
  mkdir -p "$corpus" "$crashes" "$seeds"
  # Photo CD inputs start at full length: shorter ones only reach the size check.
  local len_control=100
  [ "$f" = pcd ] && len_control=0
  TMPDIR=$scratch "$build/bin/fuzz_$f" -max_total_time="$seconds" -max_len="$(max_len "$f")" \
    -len_control=$len_control -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$corpus" "$seeds" >"$build/logs/$f.log" 2>&1
  echo $? >"$build/logs/$f.status"
}

for f in $formats; do
  if [ ! -x "$build/bin/fuzz_$f" ]; then
    echo "run-fuzzers: $build/bin/fuzz_$f is missing" >&2
    exit 1
  fi
done

echo "Fuzzing $formats for ${seconds} s each, $jobs at a time"
for f in $formats; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$f" &
done
wait

found=0
printf '%-5s %12s %8s  %s\n' target executions corpus result
for f in $formats; do
  log=$build/logs/$f.log
  status=$(cat "$build/logs/$f.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # Without final stats (the run stopped at a finding) the last progress line tells.
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  corpus=$(find "$build/corpus/$f" -type f | wc -l)
  new=$(find "$build/crashes/$f" -type f -newer "$stamp" | sort)
  if [ "$status" = 0 ] && [ -z "$new" ]; then
    result="no crash"
  else
    found=1
    if [ -n "$new" ]; then
      result="FOUND: $(echo $new) (reproduce: $build/bin/fuzz_$f FILE; log $log)"
    else
      result="FAILED with status $status, see $log"
    fi
  fi
  printf '%-5s %12s %8s  %s\n' "$f" "${execs:-?}" "$corpus" "$result"
done
exit $found

#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (the decoders, the painting effect's brush and paper
# reader "charmap", and the readers of settings, records and blocks from outside), FUZZ_JOBS at a
# time (default: half the cores), each for a time or a number of executions, and prints per target
# the executions, the seconds, the executions per second and whether it found something.
# Corpora grow in FOLDER/corpus/<target> from run to run; crash, timeout, leak and out-of-memory
# inputs stay in FOLDER/crashes/<target>; each run's output is FOLDER/logs/<target>.log. Executions per
# second are given per second of wall time and per second of processor time (user and system):
# on a busy machine the second tells what the target does on a core of its own.
# Exit status 1 when any target found something.
#
# Usage: fuzz/run-fuzzers.sh FOLDER LIMIT
#   LIMIT is the limit of every target: seconds ("60" or "60s") or executions ("1000000runs",
#   also "1Mruns" or "500kruns").
#   FUZZ_LIMITS="pcd=600 ini=2Mruns" gives targets limits of their own.
#   FUZZ_TARGETS="wmf ini" runs only those targets (FUZZ_FORMATS is read the same way).
set -u
usage="usage: run-fuzzers.sh FOLDER SECONDS|<n>runs"
build=$(cd "${1:?$usage}" && pwd)
limit=${2:?$usage}
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
all="bmp hni pcd pcx ppm pgm pbm ras lbm tga jpg nvb png psd tif gif ico wmf charmap \
ini registry skin vclbitmap resources version jpx canvpreset filtermatrix pipl bevel brushfile brushtips gradient handover cliplayer \
clipshare commatext urilist xselection descriptions album batchscript"
targets=${FUZZ_TARGETS:-${FUZZ_FORMATS:-$all}}

# Inputs up to 16 KB hold pictures of every variant and every reader's records; a Photo CD file
# is refused below 786432 bytes; the drawn papers among the brush and paper seeds are 17 KB; the
# module files of the resource seeds are up to 40 KB; skins nest elements 60000 deep in 180 KB.
max_len() {
  case $1 in
    pcd) echo 1048576 ;;
    charmap) echo 32768 ;;
    resources) echo 65536 ;;
    skin) echo 262144 ;;
    *) echo 16384 ;;
  esac
}

# A limit as libFuzzer's option: "-max_total_time=S" or "-runs=N".
limit_option() {
  local spec=$1 n unit
  if [[ $spec =~ ^([0-9]+)([kM]?)runs$ ]]; then
    n=${BASH_REMATCH[1]}
    unit=${BASH_REMATCH[2]}
    [ "$unit" = k ] && n=$((n * 1000))
    [ "$unit" = M ] && n=$((n * 1000000))
    echo "-runs=$n"
  elif [[ $spec =~ ^([0-9]+)s?$ ]]; then
    echo "-max_total_time=${BASH_REMATCH[1]}"
  else
    echo "run-fuzzers: bad limit \"$spec\" (seconds, or <n>runs)" >&2
    return 1
  fi
}

limit_of() {
  local f=$1 entry
  for entry in ${FUZZ_LIMITS:-}; do
    if [ "${entry%%=*}" = "$f" ]; then
      limit_option "${entry#*=}"
      return
    fi
  done
  limit_option "$limit"
}

mkdir -p "$build/logs"
stamp=$build/logs/.run-start
touch "$stamp"
# The file readers' targets get each input as a file in TMPDIR. That folder lies in memory where
# the machine has /dev/shm (writing and opening a file on disk for every input costs the file
# readers two thirds of their speed), else in FOLDER/tmp; a target stopped in the middle of an
# input (a finding, a timeout) leaves its files there, and the folder goes at the end of the run.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/brovista-fuzz.XXXXXX)
else
  scratch=$build/tmp
  rm -rf "$scratch"
  mkdir -p "$scratch"
fi
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local f=$1 option=$2
  local corpus=$build/corpus/$f crashes=$build/crashes/$f seeds=$build/seeds/$f
  mkdir -p "$corpus" "$crashes" "$seeds"
  # Photo CD inputs start at full length: shorter ones only reach the size check.
  local len_control=100
  [ "$f" = pcd ] && len_control=0
  # Wall, user and system seconds.
  local TIMEFORMAT="%R %U %S"
  {
    time {
      TMPDIR=$scratch "$build/bin/fuzz_$f" "$option" -max_len="$(max_len "$f")" \
        -len_control=$len_control -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "$seeds" >"$build/logs/$f.log" 2>&1
      echo $? >"$build/logs/$f.status"
    }
  } 2>"$build/logs/$f.times"
}

for f in $targets; do
  if [ ! -x "$build/bin/fuzz_$f" ]; then
    echo "run-fuzzers: $build/bin/fuzz_$f is missing" >&2
    exit 1
  fi
  limit_of "$f" >/dev/null || exit 1
done

echo "Fuzzing $targets, $jobs at a time (limit $limit${FUZZ_LIMITS:+; $FUZZ_LIMITS})"
for f in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$f" "$(limit_of "$f")" &
done
wait

found=0
printf '%-12s %12s %9s %9s %9s %8s  %s\n' target executions seconds exec/s cpu-exec/s corpus result
for f in $targets; do
  log=$build/logs/$f.log
  status=$(cat "$build/logs/$f.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # Without final stats (the run stopped at a finding) the last progress line tells.
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  read -r seconds user system <"$build/logs/$f.times" 2>/dev/null || seconds=0 user=0 system=0
  rate=$(awk -v n="${execs:-0}" -v s="$seconds" 'BEGIN { if (s > 0) printf "%.0f", n / s; else print "?" }')
  cpu_rate=$(awk -v n="${execs:-0}" -v u="$user" -v s="$system" \
    'BEGIN { if (u + s > 0) printf "%.0f", n / (u + s); else print "?" }')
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
  printf '%-12s %12s %9s %9s %9s %8s  %s\n' "$f" "${execs:-?}" "$seconds" "$rate" "$cpu_rate" "$corpus" "$result"
done
exit $found

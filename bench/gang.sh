#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gang mode's speed: tavro-cli write --verify on N = 1, 2, 4, 8 simulated
# 24C128 programmers at 1 ms per transfer (LATENCY_US), all at once in one
# process. Goals: the wall time for 8 at most 1.10 x that for 1, and the CPU
# time per programmer not growing with N (ratio to N = 1 near 1). Each
# figure is the best of REPEAT runs (default 3): the machine may be busy.
#
#   bench/gang.sh [BUILD-DIR]      (default build/dev, build/run, build/test or build)
#
# Not a test: it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-}
if [ -z "$BUILD" ]; then
  for b in build/dev build/run build/test build; do [ -x "$b/src/tavro-cli" ] && { BUILD=$b; break; }; done
fi
[ -n "$BUILD" ] && [ -x "$BUILD/src/tavro-cli" ] || { echo "no tavro-cli in ${BUILD:-build/dev} (build it first)" >&2; exit 1; }
CLI=$(realpath "$BUILD/src/tavro-cli")
LATENCY=${LATENCY_US:-1000}
REPEAT=${REPEAT:-3}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
head -c 16384 /dev/urandom > image.bin

# "wall user+sys" of one run on n programmers, in seconds.
run() {
  local n=$1 sim= i
  for ((i = 1; i <= n; i++)); do
    sim+="${sim:+;}24C128:chip$i.bin,latency-us=$LATENCY"
  done
  local TIMEFORMAT='%R %U %S'
  { time "$CLI" --simulate "$sim" --device all write --verify image.bin > out.txt 2>&1; } 2> time.txt \
    || { cat out.txt >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' time.txt
}

declare -A WALL CPU
for n in 1 2 4 8; do
  best_wall= best_cpu=
  for ((r = 0; r < REPEAT; r++)); do
    read -r wall cpu < <(run "$n")
    if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk "BEGIN { exit !($cpu < $best_cpu) }"; then best_cpu=$cpu; fi
  done
  WALL[$n]=$best_wall
  CPU[$n]=$best_cpu
done

echo "gang write --verify, 24C128, ${LATENCY} us per transfer, best of $REPEAT"
printf '%3s %10s %14s %12s %16s\n' N "wall (s)" "wall / N=1" "CPU/prog (s)" "CPU/prog / N=1"
for n in 1 2 4 8; do
  awk -v n="$n" -v w="${WALL[$n]}" -v w1="${WALL[1]}" -v c="${CPU[$n]}" -v c1="${CPU[1]}" \
    'BEGIN { printf "%3d %10.3f %14.3f %12.4f %16.3f\n", n, w, w / w1, c / n, (c / n) / c1 }'
done
awk -v w8="${WALL[8]}" -v w1="${WALL[1]}" -v c8="${CPU[8]}" -v c1="${CPU[1]}" 'BEGIN {
  printf "goal: wall(8) <= 1.10 x wall(1): %.3f (%s)\n", w8 / w1, w8 / w1 <= 1.10 ? "met" : "NOT met"
  printf "goal: CPU per programmer flat: %.3f at N=8 (%s)\n", (c8 / 8) / c1, (c8 / 8) / c1 <= 1.10 ? "met" : "NOT met"
}'

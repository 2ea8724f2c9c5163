#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and footprint of the programs against the simulated programmer, all
# figures from one run, each printed beside its goal:
#  - a 24C128 read, verify and write at 1 ms per transfer, by the desktop
#    program and by tavro-cli, each against the physical floor (transfers x
#    1 ms) and against the simulated programmer's own waits for the same
#    transfers, timed alone in this run (goals: desktop read and verify
#    <= 1.02 x, tavro-cli <= 1.01 x the device's own time);
#  - the time from start to the first paint and the idle memory (RSS,
#    private, PSS and private dirty from smaps_rollup, SETTLE seconds after
#    the first paint),
#    next to bench/reference_frame: a wx program with the main window's
#    widget set and none of its logic, built here. Both are started the same
#    way, one after the other in each of ROUNDS rounds (default 11, after one
#    round not counted), and the medians are compared (goals: first paint
#    <= 1.05 x, RSS <= 1.03 x, private memory <= 1.10 x the reference's).
#    The first paint is the X server's: bench/first_damage.c starts the
#    program and takes the time of the first DAMAGE event on its window.
#
#   bench/app_desktop.sh [BUILD-DIR]      (default build/dev, build/run or build)
#
# BUILD-DIR holds src/tavro, src/tavro-cli and bench/bench_ops (for the loop
# of the device's waits). LATENCY_US changes the time per transfer. On a
# busy machine each operation's figure is the best of REPEAT runs (default
# 3), its device time timed just before it. Pin it to a few cores with
# taskset on a shared machine; the X server it starts inherits the pinning.
# Runs on a private Xvfb of its own (no window manager, no compositor).
# Needs a C compiler with libX11 and libXdamage, and wx-config.
# Not a test: it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-}
if [ -z "$BUILD" ]; then
  for b in build/dev build/run build; do [ -x "$b/src/tavro" ] && { BUILD=$b; break; }; done
fi
[ -n "$BUILD" ] && [ -x "$BUILD/src/tavro" ] || { echo "no desktop program in ${BUILD:-build/dev} (build it first)" >&2; exit 1; }
BUILD=$(realpath "$BUILD")
APP=$BUILD/src/tavro
CLI=$BUILD/src/tavro-cli
WAITS=$BUILD/bench/bench_ops
LATENCY=${LATENCY_US:-1000}
REPEAT=${REPEAT:-3}
ROUNDS=${ROUNDS:-11}
SETTLE=${SETTLE:-3}
if [ -z "${APP_DESKTOP_XVFB:-}" ]; then
  APP_DESKTOP_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD"
fi

source "$ROOT/scripts/lib/automation.sh"
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
# A chip of non-blank bytes, so the verify compares real data.
head -c 16384 /dev/urandom > "$WORK/chip.bin"
SIM="24C128:$WORK/chip.bin,latency-us=$LATENCY"

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# ---- the device's own time: its waits alone --------------------------------
# Microseconds per transfer of the simulated programmer's own wait, timed
# now (a loop of 1025 waits); the floor's value when bench_ops is missing.
device_us() {
  if [ -x "$WAITS" ] && [ "$LATENCY" = 1000 ]; then
    # The CSV puts the counter last.
    "$WAITS" --benchmark_filter='DeviceWaitsAlone' --benchmark_format=csv 2>/dev/null |
      awk -F, '/DeviceWaitsAlone/ { r = $NF } END { if (r == "") r = 1; printf "%.3f", r * 1000 }'
  else
    echo "$LATENCY"
  fi
}

# name, microseconds taken, transfers, device microseconds per transfer,
# goal ("-": none; the goals are for reads and verifies)
report() {
  awk -v n="$1" -v us="$2" -v t="$3" -v dev="$4" -v goal="$5" -v lat="$LATENCY" 'BEGIN {
    floor = t * lat; own = t * dev
    verdict = goal == "-" ? "(no goal)" : sprintf("(goal <= %s x: %s)", goal, us / own <= goal ? "met" : "MISSED")
    printf "%-16s %8.1f ms  %5d transfers  floor %7.1f ms %6.3f x  device %7.1f ms %6.3f x  %s\n",
           n, us / 1000, t, floor / 1000, us / floor, own / 1000, us / own, verdict }'
}

# ---- memory and first paint ------------------------------------------------
mem_line() {  # pid -> "rss private pss dirty" in kB
  # Private pages of a library count as shared while another program maps
  # them too (on a shared machine, any GTK program): the dirty ones, which
  # the process itself wrote, do not depend on what else runs.
  awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {v += $2} /^Private_Dirty:/ {d = $2}
       END {print r, v, p, d}' "/proc/$1/smaps_rollup"
}

# ---- the desktop program -----------------------------------------------------
# Through its test channel (scripts/lib/automation.sh); a channel that fails
# ends the run.
die() { echo "$*" >&2; exit 1; }
query() { auto_query "$AUTO" || die "no state from the program"; }
value() { auto_value "$1"; }
send() { auto_send "$AUTO" "$@" || die "the program does not answer"; }
wait_idle() { auto_until "$AUTO" 60 busy=0 modal=0 || die "the operation did not end"; }
# A new copy of the program on a new channel, up and idle.
start_app() {
  AUTO=$(auto_folder "$WORK")
  TAVRO_AUTOMATION="$AUTO" "$APP" --simulate="$SIM" >"$WORK/log" 2>&1 &
  PID=$!
  auto_attach "$AUTO" "$PID"
  wait_idle
}
stop_app() {
  auto_close "$AUTO" || true
  PID=
}

start_app

RESULTS=()
# Each state query costs the program a moment on its user-interface thread:
# leave it alone for most of the operation instead of polling throughout.
desktop_op() {  # name command goal [yes]
  local before after dev best= line ratio
  for _ in $(seq 1 "$REPEAT"); do
    dev=$(device_us)
    query; before=$(value simTransfers)
    send "cmd $2"
    [ "${4:-}" = yes ] && { sleep 0.2; send "answer 6"; }
    sleep 0.2; wait_idle
    [ "$(value pane0)" = "成功" ] || { echo "$1 failed: $(value pane0)" >&2; exit 1; }
    after=$(value simTransfers)
    line=$(report "tavro $1" "$(value lastOpMicros)" $((after - before)) "$dev" "$3")
    ratio=$(awk -v u="$(value lastOpMicros)" -v t=$((after - before)) -v d="$dev" 'BEGIN {printf "%.6f", u / (t * d)}')
    if [ -z "$best" ] || awk -v a="$ratio" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$ratio; BEST_LINE=$line; fi
  done
  RESULTS+=("$BEST_LINE")
}
desktop_op read 32779 1.02
desktop_op verify 32781 1.02
desktop_op write 32780 - yes
stop_app

# ---- tavro-cli ---------------------------------------------------------------
cli_op() {  # name goal args...
  local name=$1 goal=$2 dev t0 t1 best= line ratio n
  shift 2
  for _ in $(seq 1 "$REPEAT"); do
    dev=$(device_us)
    t0=$(now_us)
    TAVRO_SIM_COUNT_FILE="$WORK/count" "$CLI" --simulate="$SIM" --chip 24C128 --yes "$@" >/dev/null 2>&1 ||
      { echo "tavro-cli $name failed" >&2; exit 1; }
    t1=$(now_us)
    n=$(cat "$WORK/count")
    line=$(report "tavro-cli $name" $((t1 - t0)) "$n" "$dev" "$goal")
    ratio=$(awk -v u=$((t1 - t0)) -v t="$n" -v d="$dev" 'BEGIN {printf "%.6f", u / (t * d)}')
    if [ -z "$best" ] || awk -v a="$ratio" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$ratio; BEST_LINE=$line; fi
  done
  RESULTS+=("$BEST_LINE")
}
cli_op read 1.01 read "$WORK/cli.bin"
cli_op verify 1.01 verify "$WORK/cli.bin"
cli_op write - write "$WORK/cli.bin"

# ---- first paint and idle memory, against the reference frame -----------------
DAMAGE=$WORK/first_damage
REF_BIN=$WORK/reference_frame
cc -O2 "$ROOT/bench/first_damage.c" -o "$DAMAGE" -lXdamage -lX11 2>"$WORK/cc.log" ||
  { echo "bench/first_damage.c did not build (libx11-dev, libxdamage-dev):" >&2; cat "$WORK/cc.log" >&2; exit 1; }
c++ -O2 -std=c++17 -DwxNO_IMPLICIT_WXSTRING_ENCODING "$ROOT/bench/reference_frame/main.cpp" -o "$REF_BIN" \
  $(wx-config --cxxflags --libs core,base) 2>"$WORK/cc.log" ||
  { echo "the reference frame did not build:" >&2; cat "$WORK/cc.log" >&2; exit 1; }

# One start: "paint-ms rss private pss dirty" (memory in kB) on stdout.
start_once() {  # program args...
  local out=$WORK/damage.out paint= pid=
  rm -f "$out"
  "$DAMAGE" "$out" "$@" >"$WORK/start.log" 2>&1 &
  PID=$!
  for _ in $(seq 1 1000); do
    paint=$(sed -n 's/^paint //p' "$out" 2>/dev/null)
    [ -n "$paint" ] && break
    sleep 0.02
  done
  pid=$(sed -n 's/^pid //p' "$out" 2>/dev/null)
  [ -n "$paint" ] && [ "$paint" != -1 ] || { echo "no first paint from $1:" >&2; cat "$WORK/start.log" >&2; exit 1; }
  sleep "$SETTLE"
  echo "$paint $(mem_line "$pid")"
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  PID=
}
: > "$WORK/starts.app"
: > "$WORK/starts.ref"
for i in $(seq 0 "$ROUNDS"); do  # round 0 warms the caches and is not counted
  a=$(start_once "$APP" --simulate="$SIM")
  r=$(start_once "$REF_BIN")
  [ "$i" = 0 ] && continue
  echo "$a" >> "$WORK/starts.app"
  echo "$r" >> "$WORK/starts.ref"
done
median() {  # file column
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
span() {  # file column -> "low-high"
  sort -n -k"$2","$2" "$1" | awk -v c="$2" 'NR == 1 {lo = $c} {hi = $c} END {print lo "-" hi}'
}

# ---- the figures -----------------------------------------------------------------
printf '%s\n' "${RESULTS[@]}"
echo "starts: medians of $ROUNDS interleaved rounds (range over the rounds in brackets), memory ${SETTLE} s after the first paint"
compare() {  # name column unit goal
  awk -v n="$1" -v a="$(median "$WORK/starts.app" "$2")" -v r="$(median "$WORK/starts.ref" "$2")" \
      -v as="$(span "$WORK/starts.app" "$2")" -v rs="$(span "$WORK/starts.ref" "$2")" -v u="$3" -v goal="$4" 'BEGIN {
    div = u == "MB" ? 1024 : 1
    split(as, A, "-"); split(rs, R, "-")
    verdict = goal == "-" ? "(no goal)" : sprintf("(goal <= %s x: %s)", goal, a / r <= goal ? "met" : "MISSED")
    printf "%-14s %7.1f %s [%.1f-%.1f]  reference frame %7.1f %s [%.1f-%.1f]  %6.3f x  %s\n",
           n, a / div, u, A[1] / div, A[2] / div, r / div, u, R[1] / div, R[2] / div, a / r, verdict }'
}
compare "first paint" 1 ms 1.05
compare "idle RSS" 2 MB 1.03
compare "idle private" 3 MB 1.10
compare "idle PSS" 4 MB -
compare "idle dirty" 5 MB -

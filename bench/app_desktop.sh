#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and footprint of the programs against the simulated programmer, all
# figures from one run:
#  - a 24C128 read, verify and write at 1 ms per transfer, by the desktop
#    program and by tavro-cli, each against the physical floor (transfers x
#    1 ms) and against the simulated programmer's own waits for the same
#    transfers, timed alone in this run (goals: desktop read and verify
#    <= 1.03 x, tavro-cli <= 1.01 x the device's own time);
#  - idle memory (RSS, private, PSS) and the time from start to the first
#    paint, next to a minimal wx program (one frame, the same menu and
#    Chinese labels, a status bar) built and measured here the same way
#    (goals: RSS <= 1.15 x, first paint <= 1.2 x the minimal frame's).
#
#   bench/app_desktop.sh [BUILD-DIR]      (default build/dev, build/run or build)
#
# BUILD-DIR holds src/tavro, src/tavro-cli and bench/bench_ops (for the loop
# of the device's waits). LATENCY_US changes the time per transfer. On a
# busy machine every figure is the best of REPEAT runs (default 3), each
# operation's device time timed just before it.
# Runs under xvfb-run when no X display is set. Not a test: it prints.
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
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD"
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
mem_line() {  # pid -> "rss private pss" in kB
  awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {v += $2}
       END {print r, v, p}' "/proc/$1/smaps_rollup"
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
sleep 1   # settle: idle memory after start-up and identification
read -r APP_RSS APP_PRIV APP_PSS < <(mem_line "$PID")
query
APP_PAINT=$(value firstPaintMillis)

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
desktop_op read 32779 1.03
desktop_op verify 32781 1.03
desktop_op write 32780 - yes
stop_app

# More starts for the first paint (the first start gave memory and the first figure).
for _ in $(seq 2 "$REPEAT"); do
  start_app
  p=$(value firstPaintMillis)
  [ "$p" -lt "$APP_PAINT" ] && APP_PAINT=$p
  stop_app
done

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

# ---- the minimal frame ---------------------------------------------------------
MIN_PAINT= MIN_RSS= MIN_PRIV= MIN_PSS=
MIN_BIN=$WORK/minimal_frame
if c++ -O2 -std=c++17 -DwxNO_IMPLICIT_WXSTRING_ENCODING "$ROOT/bench/minimal_frame/main.cpp" -o "$MIN_BIN" \
     $(wx-config --cxxflags --libs core,base) 2>"$WORK/cc.log"; then
  for i in $(seq 1 "$REPEAT"); do
    rm -f "$WORK/minpaint"
    MINIMAL_FRAME_PAINT="$WORK/minpaint" "$MIN_BIN" >/dev/null 2>&1 &
    PID=$!
    for _ in $(seq 1 400); do [ -s "$WORK/minpaint" ] && break; sleep 0.02; done
    if [ "$i" = 1 ]; then
      sleep 1
      read -r MIN_RSS MIN_PRIV MIN_PSS < <(mem_line "$PID")
    fi
    p=$(cat "$WORK/minpaint" 2>/dev/null || echo "")
    if [ -n "$p" ] && { [ -z "$MIN_PAINT" ] || [ "$p" -lt "$MIN_PAINT" ]; }; then MIN_PAINT=$p; fi
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
    PID=
  done
else
  echo "the minimal frame did not build:" >&2
  cat "$WORK/cc.log" >&2
fi

# ---- the figures -----------------------------------------------------------------
printf '%s\n' "${RESULTS[@]}"
awk -v a="$APP_PAINT" -v m="${MIN_PAINT:-0}" 'BEGIN {
  printf "first paint      %6d ms   minimal frame %6d ms  %6.3f x  (goal <= 1.2 x: %s)\n",
         a, m, m ? a / m : 0, (m && a / m <= 1.2) ? "met" : "MISSED" }'
awk -v ar="$APP_RSS" -v ap="$APP_PRIV" -v aq="$APP_PSS" \
    -v mr="${MIN_RSS:-0}" -v mp="${MIN_PRIV:-0}" -v mq="${MIN_PSS:-0}" 'BEGIN {
  printf "idle RSS         %6.1f MB   minimal frame %6.1f MB  %6.3f x  (goal <= 1.15 x: %s)\n",
         ar / 1024, mr / 1024, mr ? ar / mr : 0, (mr && ar / mr <= 1.15) ? "met" : "MISSED"
  printf "idle private     %6.1f MB   minimal frame %6.1f MB  %6.3f x\n", ap / 1024, mp / 1024, mp ? ap / mp : 0
  printf "idle PSS         %6.1f MB   minimal frame %6.1f MB  %6.3f x\n", aq / 1024, mq / 1024, mq ? aq / mq : 0 }'

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of the desktop program against the simulated programmer: the wall
# time of a read and a verify of a 24C128 at 1 ms per transfer, over the
# floor of 1025 transfers x 1 ms (goal: within 1.03 x), the time from start
# to the first paint (goal 300 ms) and the resident memory at idle (goal 40 MB).
#
#   bench/app_desktop.sh [path/to/tavro]      (default build/src/tavro)
#
# LATENCY_US=0 takes the transfer time away, leaving the cost of the progress
# hand-off to the user-interface thread and its handling alone.
#
# Runs under xvfb-run when no X display is set. Not a test: it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
APP=${1:-build/src/tavro}
[ -x "$APP" ] || { echo "no desktop program at $APP (build it first)" >&2; exit 1; }
APP=$(realpath "$APP")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$APP"
fi

WORK=$(mktemp -d)
trap 'kill "$PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/auto" "$WORK/config" "$WORK/run"
chmod 700 "$WORK/run"
export XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" TAVRO_AUTOMATION="$WORK/auto"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
# A chip of non-blank bytes, so the verify compares real data.
head -c 16384 /dev/urandom > "$WORK/chip.bin"

"$APP" --simulate="24C128:$WORK/chip.bin,latency-us=${LATENCY_US:-1000}" >"$WORK/log" 2>&1 &
PID=$!

SEQ=0
send() {  # lines to the program, then wait until it has taken them
  printf '%s\n' "$@" > "$WORK/auto/in.tmp"
  mv "$WORK/auto/in.tmp" "$WORK/auto/in"
  for _ in $(seq 1 2000); do [ -e "$WORK/auto/in" ] || return 0; sleep 0.005; done
  echo "the program does not answer" >&2; exit 1
}
value() { sed -n "s/^$1=//p" "$WORK/auto/state"; }
query() {
  SEQ=$((SEQ + 1))
  send state
  for _ in $(seq 1 2000); do
    if [ -e "$WORK/auto/state" ] && [ "$(value seq)" -ge "$SEQ" ] 2>/dev/null; then return 0; fi
    sleep 0.005
  done
  echo "no state from the program" >&2; exit 1
}
wait_idle() {
  for _ in $(seq 1 600); do
    query
    [ "$(value busy)" = 0 ] && [ "$(value modal)" = 0 ] && return 0
    sleep 0.05
  done
  echo "the operation did not end" >&2; exit 1
}

for _ in $(seq 1 400); do [ -e "$WORK/auto/state" ] || { send state; sleep 0.02; }; done 2>/dev/null || true
wait_idle
sleep 1   # settle: idle memory after start-up and identification
RSS_KB=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status")
ANON_KB=$(awk '/^RssAnon:/ {print $2}' "/proc/$PID/status")
PSS_KB=$(awk '/^Pss:/ {print $2}' "/proc/$PID/smaps_rollup" 2>/dev/null || echo 0)
query
PAINT_MS=$(value firstPaintMillis)

FLOOR_US=1025000
report() {
  local name=$1 us=$2
  awk -v n="$name" -v us="$us" -v f="$FLOOR_US" 'BEGIN {
    printf "%-8s %8.1f ms  (floor %.1f ms, %.3f x; goal <= 1.030 x)\n", n, us / 1000, f / 1000, us / f }'
}
# Each state query costs the program a moment on its user-interface thread:
# leave it alone for most of the operation instead of polling throughout.
send "cmd 32779"; sleep 0.9; wait_idle
[ "$(value pane0)" = "成功" ] || { echo "read failed: $(value pane0)" >&2; exit 1; }
report read "$(value lastOpMicros)"
send "cmd 32781"; sleep 0.9; wait_idle
[ "$(value pane0)" = "成功" ] || { echo "verify failed: $(value pane0)" >&2; exit 1; }
report verify "$(value lastOpMicros)"
printf '%-8s %8s ms  (goal <= 300 ms)\n' "paint" "$PAINT_MS"
awk -v kb="$RSS_KB" -v anon="$ANON_KB" -v pss="$PSS_KB" 'BEGIN {
  printf "idle RSS %8.1f MB  (goal <= 40 MB; %.1f MB of it private heap and stacks, PSS %.1f MB)\n",
         kb / 1024, anon / 1024, pss / 1024 }'
send close
wait "$PID" 2>/dev/null || true

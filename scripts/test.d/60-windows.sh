#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows: cross-builds the core, tavro-cli.exe and the headless tests with
# mingw-w64, runs the tests under Wine in a throw-away prefix, then drives
# tavro-cli.exe end to end against the simulated programmer and, without it,
# through the Windows HID backend over Wine's own device list.
# Needs no display and no input: fit for CI, as root or not.
# Every Wine start goes through scripts/wine-run (ctest's too, by the
# toolchain's emulator setting), which runs a program again only when Wine
# failed to start it; each such retry is listed at the end.
# Leaves nothing behind: its temporary files, the prefix, its wineserver and
# the server's folder go when it ends, however it ends.
#   TAVRO_TEST_TALLY  file that gets this step's count: "PASSED FAILED windows"
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${TAVRO_WIN_BUILD:-build/win}
JOBS=$(nproc)
started=$(date +%s)

say() { printf -- '--- windows: %s\n' "$*"; }
# Every check counted; the first failure ends the step.
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { printf -- '--- windows: FAILED: %s\n' "$*" >&2; failed=$((failed + 1)); exit 1; }
tally() {
  local rc=$1
  [ "$rc" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
  [ -z "${TAVRO_TEST_TALLY:-}" ] || echo "$passed $failed windows" >>"$TAVRO_TEST_TALLY"
}
# A temporary folder of this step's own, for everything including Wine's:
# Debian's wineserver keeps its socket and lock in a folder it makes under
# TMPDIR (wine-XXXXXX/server-...), which outlives the server.
STEP_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavro-windows.XXXXXX")
export TMPDIR=$STEP_TMP
WORK="" WINEPREFIX=""
trap 'rc=$?; rm -rf "$STEP_TMP"; tally "$rc"' EXIT
trap 'exit 130' INT TERM   # so that the clean-up runs on these too

for tool in x86_64-w64-mingw32-g++-posix wineserver wineboot; do
  command -v "$tool" >/dev/null || fail "$tool missing (scripts/install-deps installs it)"
done
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
[ -n "$WINE" ] || fail "no wine loader found"
RUN=("$ROOT/scripts/wine-run" "$WINE")

# The retry wrapper itself, against a stand-in for Wine: it runs again only
# a silent failure or a lost server, and passes everything else through.
selftest=$(mktemp -d "${TMPDIR:-/tmp}/tavro-wine-run.XXXXXX")
cat >"$selftest/fake" <<'FAKE'
#!/usr/bin/env bash
# fake MODE COUNTER: how many times it ran is kept in COUNTER.
n=$(( $(cat "$2" 2>/dev/null || echo 0) + 1 )); echo "$n" >"$2"
case "$1" in
  silent-once) [ "$n" -ge 2 ] && { echo "ran $n"; exit 0; }; exit 1 ;;
  lost-server) [ "$n" -ge 2 ] && { echo "ran $n"; exit 0; }
               echo "wine client error:0: write: Bad file descriptor" >&2; exit 1 ;;
  real-failure) echo "[  FAILED  ] Something"; exit 1 ;;
  always-silent) exit 1 ;;
  exit-zero-silent) exit 0 ;;
esac
FAKE
chmod +x "$selftest/fake"
check_wine_run() {  # MODE WANT_RC WANT_RUNS WANT_STDOUT
  local rc=0 got
  rm -f "$selftest/n"
  got=$(TAVRO_WINE_RETRY_LOG= "$ROOT/scripts/wine-run" "$selftest/fake" "$1" "$selftest/n" 2>/dev/null) || rc=$?
  [ "$rc" = "$2" ] && [ "$(cat "$selftest/n")" = "$3" ] && [ "$got" = "$4" ] ||
    fail "wine-run $1: exit $rc after $(cat "$selftest/n") run(s), printed '$got'"
  pass
}
check_wine_run silent-once 0 2 "ran 2"
check_wine_run lost-server 0 2 "ran 2"
check_wine_run real-failure 1 1 "[  FAILED  ] Something"
check_wine_run always-silent 1 3 ""
check_wine_run exit-zero-silent 0 1 ""
rm -rf "$selftest"
say "wine-run retries only a failed start"

say "configure and build ($BUILD)"
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_BENCH=OFF -DTAVRO_WITH_WX=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"
CLI="$ROOT/$BUILD/src/tavro-cli.exe"
[ -f "$CLI" ] || fail "tavro-cli.exe was not built"
# Nothing but Windows' own libraries may be needed at run time.
deps=$(x86_64-w64-mingw32-objdump -p "$CLI" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $deps; do
  case "$dll" in
    kernel32.dll|user32.dll|advapi32.dll|msvcrt.dll|setupapi.dll|hid.dll|ws2_32.dll|shell32.dll|ole32.dll|ucrtbase.dll|api-ms-win-*) ;;
    *) fail "tavro-cli.exe needs $dll" ;;
  esac
done
pass
say "tavro-cli.exe imports only: $(echo $deps)"
built=$(date +%s)

# A private Wine prefix; a persistent server keeps every test start cheap.
export HOME="${HOME:-${TMPDIR:-/tmp}}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY TAVRO_SIMULATE
WORK=$(mktemp -d "$ROOT/$BUILD/e2e.XXXXXX")
export TAVRO_WINE_RETRY_LOG="$WORK/wine-retries.log"
: >"$TAVRO_WINE_RETRY_LOG"
drop_prefix() {
  [ -n "$WINEPREFIX" ] || return 0
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
cleanup() {
  local rc=$?
  drop_prefix
  rm -rf "$WORK" "$STEP_TMP"   # the server's folder too, now that it has ended
  tally "$rc"
}
trap cleanup EXIT

# The boot leaves its own processes (services, plug and play, device
# drivers) starting up in the background. Wait, bounded, until the set of
# this prefix's processes and their CPU times stay still for two seconds,
# so that no test is the first to meet a half-started prefix.
prefix_state() {
  local env pid
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}; pid=${pid%/environ}
    tr '\0' '\n' 2>/dev/null <"$env" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    printf '%s %s\n' "$pid" "$(cut -d' ' -f14,15 "/proc/$pid/stat" 2>/dev/null)"
  done
}
wait_settled() {
  local settled=0 last="" still=0 now
  for _ in $(seq 1 120); do
    now=$(prefix_state)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      still=$((still + 1))
      [ "$still" -ge 4 ] && { settled=1; break; }
    else
      still=0
    fi
    last=$now
    sleep 0.5
  done
  [ "$settled" = 1 ] && say "Wine settled: $(printf '%s\n' "$last" | grep -c .) processes" \
                     || say "Wine still busy after 60 s; going on"
}

# A new prefix, booted and settled, whose plug and play has brought up
# Wine's own HID devices (vendor 0x845E): the test that lists them waits for
# them, bounded. Now and then a busy machine's boot brings none up at all;
# that prefix is dropped and a new one booted, and the log says so. The
# test's pass here is its one run: it is left out of the parallel run below,
# where Wine's device host may be busy with every other test.
boot_prefix() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tavro-wine.XXXXXX")
  export WINEPREFIX
  wineserver -p
  if ! "$ROOT/scripts/wine-run" wineboot -i >/dev/null 2>&1; then
    command -v xvfb-run >/dev/null || return 1
    xvfb-run -a wineboot -i </dev/null >/dev/null 2>&1 || return 1
  fi
  wait_settled
  say "waiting for Wine's HID devices"
  (cd "$BUILD/tests" && "${RUN[@]}" test_windows.exe --gtest_filter='WinHidFind.WinesOwnDevices*' \
     >/dev/null 2>&1)
}
for boot in 1 2 3; do
  boot_prefix && break
  [ "$boot" -lt 3 ] || fail "no Wine prefix brought up its HID devices in 3 boots"
  line="wine-run: retry: the booted prefix brought up no HID devices of Wine's own; boot $((boot + 1)) of 3"
  say "$line"
  echo "$line" >>"$TAVRO_WINE_RETRY_LOG"
  drop_prefix
done
pass   # the HID devices' test, run once during the boot
booted=$(date +%s)

say "tests under Wine"
ctest_rc=0
ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure --timeout 300 \
      -E '^WinHidFind[.]WinesOwnDevices' </dev/null 2>&1 | tee "$WORK/ctest.log" || ctest_rc=$?
read -r ctest_failed ctest_total < <(sed -n \
  's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$WORK/ctest.log" | tail -1) || true
ctest_skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .*\((Skipped|Disabled)\)$' "$WORK/ctest.log" || true)
passed=$((passed + ${ctest_total:-0} - ${ctest_failed:-0} - ctest_skipped))
failed=$((failed + ${ctest_failed:-0}))
[ "$ctest_rc" -eq 0 ] || fail "tests under Wine"
tested=$(date +%s)

# --- tavro-cli.exe end to end ------------------------------------------------
cd "$WORK"
# Runs tavro-cli.exe and checks its exit status; output goes to last.out.
expect() {
  local want=$1; shift
  local rc=0
  "${RUN[@]}" "$CLI" "$@" >last.out 2>&1 || rc=$?
  if [ "$rc" != "$want" ]; then
    cat last.out >&2
    fail "tavro-cli.exe $* exited $rc, expected $want"
  fi
  pass
}
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; pass; }

say "tavro-cli.exe against the simulated programmer"
expect 0 --version
expect 0 --help
expect 2 no-such-command
head -c 2048 /dev/urandom >chip.bin
cp chip.bin chip.orig
expect 0 --simulate=24C16:chip.bin identify
expect 0 --simulate=24C16:chip.bin read out.bin
same out.bin chip.orig
# Reading again replaces the existing file in place.
printf 'old' >out.bin
expect 0 --simulate=24C16:chip.bin --chip 24C16 read out.bin
same out.bin chip.orig
# A read that fails half-way leaves the old file whole and no stray file.
expect 1 --simulate=24C16:chip.bin,fail-at=40 read out.bin
same out.bin chip.orig
[ "$(ls -A | grep -c '^out\.bin')" = 1 ] || fail "a failed read left files behind: $(ls -A)"; pass
# An absolute Windows path (drive letter, backslashes) works too.
winout="$("$ROOT/scripts/wine-run" winepath -w "$WORK" 2>/dev/null)\\abs.bin"
expect 0 --simulate=24C16:chip.bin read "$winout"
same abs.bin chip.orig

# File names beyond the ANSI code page, and with a space.
expect 0 "--simulate=24C16:芯片 1.bin" write chip.orig
expect 0 "--simulate=24C16:芯片 1.bin" read "读出 1.bin"
same "读出 1.bin" chip.orig
expect 0 "--simulate=24C16:芯片 1.bin" verify "读出 1.bin"

head -c 2048 /dev/urandom >new.bin
expect 0 --simulate=24C16:chip.bin write new.bin
same chip.bin new.bin
expect 0 --simulate=24C16:chip.bin verify new.bin
expect 5 --simulate=24C16:chip.bin verify chip.orig
expect 0 --simulate=24C16:chip.bin erase
head -c 2048 /dev/zero | tr '\0' '\377' >ff.bin
same chip.bin ff.bin

expect 3 --simulate=absent identify
expect 3 --simulate=absent read out.bin
expect 4 --simulate=24C16:chip.bin,ident=0 identify
expect 4 --simulate=24C16:chip.bin --chip 24C02 read out.bin
expect 1 --simulate=24C16:chip.bin,unplug-at=60 read out.bin
same out.bin chip.orig

say "tavro-cli.exe through the Windows HID backend (Wine's own devices)"
expect 3 identify
grep -q 'no programmer found' last.out || fail "identify: $(cat last.out)"; pass
expect 3 list
grep -q 'no programmer found' last.out || fail "list: $(cat last.out)"; pass
expect 3 read none.bin
[ ! -e none.bin ] || fail "read without a programmer created a file"; pass

cd "$ROOT"
finished=$(date +%s)
if [ -s "$TAVRO_WINE_RETRY_LOG" ]; then
  say "Wine failed to start a program $(wc -l <"$TAVRO_WINE_RETRY_LOG") time(s); each was run again:"
  sed 's/^/    /' "$TAVRO_WINE_RETRY_LOG"
else
  say "no Wine start needed a retry"
fi
say "$passed checks passed in $((finished - started)) s: build $((built - started)) s, Wine start" \
    "$((booted - built)) s, tests $((tested - booted)) s, tavro-cli.exe $((finished - tested)) s"

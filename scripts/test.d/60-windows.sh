#!/usr/bin/env bash
# Windows: cross-builds the core, tavro-cli.exe and the headless tests with
# mingw-w64, runs the tests under Wine in a throw-away prefix, then drives
# tavro-cli.exe end to end against the simulated programmer and, without it,
# through the Windows HID backend over Wine's own device list.
# Needs no display and no input: fit for CI, as root or not.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${TAVRO_WIN_BUILD:-build/win}
JOBS=$(nproc)
started=$(date +%s)

say() { printf -- '--- windows: %s\n' "$*"; }
fail() { printf -- '--- windows: FAILED: %s\n' "$*" >&2; exit 1; }

for tool in x86_64-w64-mingw32-g++-posix wineserver wineboot; do
  command -v "$tool" >/dev/null || fail "$tool missing (scripts/install-deps installs it)"
done
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
[ -n "$WINE" ] || fail "no wine loader found"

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
say "tavro-cli.exe imports only: $(echo $deps)"
built=$(date +%s)

# A private Wine prefix; a persistent server keeps every test start cheap.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tavro-wine.XXXXXX")
export HOME="${HOME:-$WINEPREFIX}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY TAVRO_SIMULATE
WORK=$(mktemp -d "$ROOT/$BUILD/e2e.XXXXXX")
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$WORK"
}
trap cleanup EXIT
wineserver -p
if ! wineboot -i </dev/null >/dev/null 2>&1; then
  command -v xvfb-run >/dev/null || fail "wineboot failed"
  xvfb-run -a wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot failed"
fi

# Plug and play brings Wine's own HID devices up in the background after
# the boot; this test waits for them (bounded), so that everything after it
# runs over the full device list.
say "waiting for Wine's HID devices"
(cd "$BUILD/tests" && "$WINE" test_windows.exe --gtest_filter='WinHidFind.WinesOwnDevices*' \
   </dev/null >/dev/null 2>&1) || fail "Wine lists no HID devices of its own"
booted=$(date +%s)

say "tests under Wine"
# Many Wine processes at once now and then lose their wineserver connection
# ("wine client error: write: Bad file descriptor") after the test itself
# passed; such a test is run once more. A real failure fails both times.
ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure --timeout 300 --repeat until-pass:2 </dev/null
tested=$(date +%s)

# --- tavro-cli.exe end to end ------------------------------------------------
cd "$WORK"
# Runs tavro-cli.exe and checks its exit status; output goes to last.out.
expect() {
  local want=$1; shift
  local rc=0
  "$WINE" "$CLI" "$@" </dev/null >last.out 2>&1 || rc=$?
  # tavro-cli prints something on every way out; a run that printed nothing
  # at all never got going under Wine (seen once in a busy prefix right after
  # the parallel test run), and one that lost its wineserver says so. Such a
  # run is tried once more, and said so.
  if [ "$rc" != "$want" ] && { [ ! -s last.out ] || grep -q 'wine client error' last.out; }; then
    say "no output from tavro-cli.exe $* (exit $rc): trying once more"
    rc=0
    "$WINE" "$CLI" "$@" </dev/null >last.out 2>&1 || rc=$?
  fi
  if [ "$rc" != "$want" ]; then
    cat last.out >&2
    fail "tavro-cli.exe $* exited $rc, expected $want"
  fi
}
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }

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
[ "$(ls -A | grep -c '^out\.bin')" = 1 ] || fail "a failed read left files behind: $(ls -A)"
# An absolute Windows path (drive letter, backslashes) works too.
winout="$(winepath -w "$WORK")\\abs.bin"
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
grep -q 'no programmer found' last.out || fail "identify: $(cat last.out)"
expect 3 list
grep -q 'no programmer found' last.out || fail "list: $(cat last.out)"
expect 3 read none.bin
[ ! -e none.bin ] || fail "read without a programmer created a file"

cd "$ROOT"
finished=$(date +%s)
say "passed in $((finished - started)) s: build $((built - started)) s, Wine start" \
    "$((booted - built)) s, tests $((tested - booted)) s, tavro-cli.exe $((finished - tested)) s"

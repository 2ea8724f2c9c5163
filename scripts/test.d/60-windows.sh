#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Windows: cross-builds wxWidgets for Windows (scripts/build-wxmsw, cached
# outside the clone), then the core, tavro-cli.exe, tavro.exe and their tests
# with mingw-w64; runs the headless tests under Wine in a throw-away prefix,
# drives tavro-cli.exe end to end against the simulated programmer and,
# without it, through the Windows HID backend over Wine's own device list.
# Then, in a second prefix on a private Xvfb server: the wx integration tests,
# tavro.exe reading a simulated chip (a screenshot is kept in the build
# folder), and the installer installed, run and uninstalled silently.
# Needs no display of its own and no input: fit for CI, as root or not.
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

for tool in x86_64-w64-mingw32-g++-posix wineserver wineboot Xvfb import makensis unzip; do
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

say "wxWidgets for Windows"
WXPREFIX=$("$ROOT/scripts/build-wxmsw" | tail -n1)
[ -x "$WXPREFIX/bin/wx-config" ] || fail "no wxWidgets for Windows"
wx_built=$(date +%s)

say "configure and build ($BUILD)"
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_BENCH=OFF -DTAVRO_WITH_WX=ON \
      -DwxWidgets_CONFIG_EXECUTABLE="$WXPREFIX/bin/wx-config" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
CLI="$ROOT/$BUILD/src/tavro-cli.exe"
APP="$ROOT/$BUILD/src/tavro.exe"
[ -f "$CLI" ] || fail "tavro-cli.exe was not built"
[ -f "$APP" ] || fail "tavro.exe was not built"
# Nothing but Windows' own libraries may be needed at run time.
for exe in "$CLI" "$APP"; do
  deps=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $deps; do
    case "$dll" in
      kernel32.dll|user32.dll|advapi32.dll|msvcrt.dll|setupapi.dll|hid.dll|ws2_32.dll|shell32.dll|ole32.dll|ucrtbase.dll|api-ms-win-*) ;;
      gdi32.dll|comctl32.dll|comdlg32.dll|oleaut32.dll|winspool.drv|winmm.dll|version.dll|shlwapi.dll|uxtheme.dll|oleacc.dll|rpcrt4.dll|imm32.dll|msimg32.dll|uuid.dll) ;;
      *) fail "${exe##*/} needs $dll" ;;
    esac
  done
  pass
  say "${exe##*/} imports only: $(echo $deps)"
done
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
XVFB_PID=""
stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}
cleanup() {
  local rc=$?
  drop_prefix
  stop_xvfb
  rm -rf "$WORK" "$STEP_TMP"   # the server's folder too, now that it has ended
  tally "$rc"
}
trap cleanup EXIT

# A private X server for both prefixes. The headless one needs it too: with
# no display, Wine's own HID devices live only as long as the desktop's
# process, which ends a few seconds after the last window has gone, so the
# tests that open them would find none.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -dc 0-9 <"$WORK/display")"
say "Xvfb on $DISPLAY"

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
# them, bounded. Should a boot bring none up, that prefix is dropped and a
# new one booted, and the log says so with what the test saw. The test's
# pass here is its one run: it is left out of the parallel run below, where
# Wine's device host may be busy with every other test.
boot_prefix() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tavro-wine.XXXXXX")
  export WINEPREFIX
  wineserver -p
  "$ROOT/scripts/wine-run" wineboot -i >/dev/null 2>&1 || return 1
  wait_settled
  say "waiting for Wine's HID devices"
  # Its output is kept: when a boot brings none up, the log shows what the
  # test saw.
  (cd "$BUILD/tests" && "${RUN[@]}" test_windows.exe --gtest_filter='WinHidFind.WinesOwnDevices*' \
     >"$STEP_TMP/hid-boot.log" 2>&1) && return 0
  grep -E 'Failure|Expected|Which is|interfaces listed|FAILED' "$STEP_TMP/hid-boot.log" | head -n 20 >&2
  return 1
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
      -E '^WinHidFind[.]WinesOwnDevices' -LE gui </dev/null 2>&1 | tee "$WORK/ctest.log" || ctest_rc=$?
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
cli_done=$(date +%s)
drop_prefix
WINEPREFIX=""

# --- the desktop program -----------------------------------------------------
# A new prefix, booted and settled on the private X server: the GUI tests
# never share a prefix with the headless ones.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tavro-wine.XXXXXX")
export WINEPREFIX
wineserver -p
"$ROOT/scripts/wine-run" wineboot -i >/dev/null 2>&1 || fail "wineboot on $DISPLAY"
# The program's fonts, where Windows has them and this machine has not, are
# the free fonts of the same metrics (install-deps installs them).
reg() { "$ROOT/scripts/wine-run" "$WINE" reg "$@" >/dev/null 2>&1; }
SUBST='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for pair in "宋体=WenQuanYi Micro Hei" "SimSun=WenQuanYi Micro Hei" "Courier New=Liberation Mono" \
            "Arial=Liberation Sans" "Verdana=Liberation Sans"; do
  reg add "$SUBST" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f || fail "font substitute ${pair%%=*}"
done
# Chinese text in a Latin face comes from the CJK face by font linking, as
# on a Chinese Windows (where 宋体 is linked to Arial and its kin).
LINK='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Liberation Sans" "Liberation Mono" Arial "Courier New" Verdana; do
  reg add "$LINK" /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f ||
    fail "font link $face"
done
wait_settled
gui_booted=$(date +%s)

say "wx integration tests under Wine (one at a time: one desktop, one program mutex)"
ctest_rc=0
ctest --test-dir "$BUILD" -j1 --output-on-failure --timeout 300 -L gui </dev/null 2>&1 |
  tee "$WORK/ctest-gui.log" || ctest_rc=$?
read -r ctest_failed ctest_total < <(sed -n \
  's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$WORK/ctest-gui.log" | tail -1) || true
passed=$((passed + ${ctest_total:-0} - ${ctest_failed:-0}))
failed=$((failed + ${ctest_failed:-0}))
[ "$ctest_rc" -eq 0 ] || fail "wx integration tests under Wine"
gui_tested=$(date +%s)

# Drives a tavro.exe started with TAVRO_AUTOMATION=$1 (see src/app/Automation.h).
auto_send() {  # FOLDER LINE...
  local dir=$1; shift
  printf '%s\n' "$@" >"$dir/in.tmp"
  mv "$dir/in.tmp" "$dir/in"
  for _ in $(seq 1 600); do [ -e "$dir/in" ] || return 0; sleep 0.1; done
  fail "tavro.exe did not take: $*"
}
auto_seq=0
# A value of the state (KEY=VALUE lines; the program writes them with
# Windows' line ends).
# Nothing until the program has written its first.
state_value() {
  [ -f "$1/state" ] || return 0
  { tr -d '\r' <"$1/state" | sed -n "s/^$2=//p"; } 2>/dev/null || true
}
auto_wait() {  # FOLDER KEY VALUE: waits until the state shows KEY=VALUE
  local dir=$1 key=$2 want=$3 got
  for _ in $(seq 1 300); do
    auto_seq=$((auto_seq + 1))
    auto_send "$dir" state
    for _ in $(seq 1 100); do
      # Whole only with its last line, "end=" the same as "seq=".
      got=$(state_value "$dir" seq)
      [ -n "$got" ] && [ "$(state_value "$dir" end)" = "$got" ] &&
        [ "$got" -ge "$auto_seq" ] 2>/dev/null && break
      sleep 0.05
    done
    [ "$(state_value "$dir" "$key")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "tavro.exe never showed $key=$want"
}
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }

say "tavro.exe reads a simulated 24C16 (screenshot: $BUILD/tavro-wine.png)"
cd "$WORK"
mkdir -p -m 700 shot
head -c 2048 /dev/urandom >chip.bin
auto_seq=0
TAVRO_AUTOMATION="$WORK/shot" "${RUN[@]}" "$APP" --simulate=24C16:chip.bin >shot.out 2>&1 &
app_pid=$!
auto_wait shot chip 3
auto_send shot "cmd 32779"
auto_wait shot image "$(hex chip.bin)"
auto_wait shot busy 0
import -display "$DISPLAY" -window root "$ROOT/$BUILD/tavro-wine.png" || fail "screenshot"; pass
auto_send shot close
wait "$app_pid" || { cat shot.out >&2; fail "tavro.exe exited $?"; }

say "the installer: silent install, run, silent uninstall"
cd "$ROOT"
(cd "$BUILD" && cpack -G "NSIS;ZIP" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; fail "cpack"; }
VERSION=$(sed -n 's/^project(tavro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SETUP="$BUILD/tavro-$VERSION-win64-setup.exe"
ZIP="$BUILD/tavro-$VERSION-win64.zip"
[ -f "$SETUP" ] && [ -f "$ZIP" ] || fail "no installer or archive: $(ls "$BUILD")"
# A 64-bit program like the ones it installs (Wine's 64-bit loader runs no
# other).
x86_64-w64-mingw32-objdump -f "$SETUP" | grep -q 'file format pei-x86-64' ||
  fail "the installer is no 64-bit program: $(x86_64-w64-mingw32-objdump -f "$SETUP" | grep 'file format')"
pass
# The archive holds what the installer installs, in the same layout: the
# programs and, beside them, a catalogue for each po/*.po.
want="tavro-cli.exe tavro.exe"
for po in po/*.po; do
  lang=$(basename "$po" .po)
  want="$want locale/$lang/LC_MESSAGES/tavro.mo"
done
[ "$(unzip -Z1 "$ZIP" | grep -v '/$' | sort | tr '\n' ' ')" = "$(printf '%s\n' $want | sort | tr '\n' ' ')" ] ||
  fail "the archive holds: $(unzip -Z1 "$ZIP" | tr '\n' ' '); expected: $want"
pass
# The program from the unpacked archive finds its English catalogue beside
# it (the profile's Language setting asks for it).
mkdir -p "$WORK/portable"
mkdir -p -m 700 "$WORK/port"
unzip -q "$ZIP" -d "$WORK/portable" || fail "unzip $ZIP"
PROFILE='HKCU\Software\TAVRO\tavro\Settings'
reg add "$PROFILE" /v Language /t REG_SZ /d en /f || fail "the profile's Language setting"
auto_seq=0
TAVRO_AUTOMATION="$WORK/port" "${RUN[@]}" "$WORK/portable/tavro.exe" --simulate=absent >"$WORK/port.out" 2>&1 &
app_pid=$!
auto_wait "$WORK/port" windows 1
menus=$(state_value "$WORK/port" menus)
auto_send "$WORK/port" close
wait "$app_pid" || { cat "$WORK/port.out" >&2; fail "tavro.exe from the archive exited $?"; }
case "$menus" in
  "&File:&Open..."*) pass ;;
  *) fail "tavro.exe from the archive is not in English: $menus" ;;
esac
reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
say "the archive's tavro.exe speaks English with its catalogue"
INSTDIR="$WINEPREFIX/drive_c/Program Files/tavro"
MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/tavro"
UNINSTKEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavro'
"${RUN[@]}" "$SETUP" /S || fail "the installer exited $?"
[ -f "$INSTDIR/tavro.exe" ] && [ -f "$INSTDIR/tavro-cli.exe" ] && [ -f "$INSTDIR/locale/en/LC_MESSAGES/tavro.mo" ] ||
  fail "not installed: $(cd "$INSTDIR" 2>&1 && find . -type f)"
pass
[ -f "$MENU/tavro.lnk" ] || fail "no Start-menu entry: $(ls "$MENU" 2>&1)"
reg query "$UNINSTKEY" || fail "no uninstall entry"
"${RUN[@]}" "$INSTDIR/tavro-cli.exe" --version >"$WORK/version.out" 2>&1 || fail "installed tavro-cli.exe --version"
grep -q "$VERSION" "$WORK/version.out" || fail "installed tavro-cli.exe --version: $(cat "$WORK/version.out")"; pass
mkdir -p -m 700 "$WORK/inst"
auto_seq=0
TAVRO_AUTOMATION="$WORK/inst" "${RUN[@]}" "$INSTDIR/tavro.exe" --simulate=absent >"$WORK/inst.out" 2>&1 &
app_pid=$!
auto_wait "$WORK/inst" windows 1
auto_send "$WORK/inst" close
wait "$app_pid" || { cat "$WORK/inst.out" >&2; fail "installed tavro.exe exited $?"; }
# The uninstaller hands over to a copy of itself and returns at once: wait,
# bounded, until that copy has removed everything.
"${RUN[@]}" "$INSTDIR/Uninstall.exe" /S || fail "the uninstaller exited $?"
for _ in $(seq 1 600); do
  [ ! -e "$INSTDIR" ] && [ ! -e "$MENU" ] && ! reg query "$UNINSTKEY" && break
  sleep 0.1
done
[ ! -e "$INSTDIR" ] || fail "left behind after uninstalling: $(ls -A "$INSTDIR")"; pass
[ ! -e "$MENU" ] || fail "the Start-menu entry is left after uninstalling"
! reg query "$UNINSTKEY" || fail "the uninstall entry is left after uninstalling"
say "installed, ran and uninstalled $(basename "$SETUP")"

finished=$(date +%s)
if [ -s "$TAVRO_WINE_RETRY_LOG" ]; then
  say "Wine failed to start a program $(wc -l <"$TAVRO_WINE_RETRY_LOG") time(s); each was run again:"
  sed 's/^/    /' "$TAVRO_WINE_RETRY_LOG"
else
  say "no Wine start needed a retry"
fi
say "$passed checks passed in $((finished - started)) s: wxWidgets $((wx_built - started)) s," \
    "build $((built - wx_built)) s, Wine start $((booted - built)) s, tests $((tested - booted)) s," \
    "tavro-cli.exe $((cli_done - tested)) s, GUI prefix $((gui_booted - cli_done)) s," \
    "GUI tests $((gui_tested - gui_booted)) s, tavro.exe and installer $((finished - gui_tested)) s"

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
# The jobs live in scripts/test.d/windows/: build.sh, wine.sh (the prefixes
# and the X server), cli.sh, app.sh (the desktop program and the installer),
# resources.sh (icon, version, manifest), console.sh (tavro-cli.exe in a
# console), language.sh (the display language), chiplist.sh (its pixels
# under zh-CN), dpi.sh (144 and 192 dpi, high contrast), installer.sh (all
# users and per user).
#   TAVRO_WIN_BUILD   build directory (default build/win)
#   TAVRO_TEST_TALLY  file that gets this step's count: "PASSED FAILED windows"
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${TAVRO_WIN_BUILD:-build/win}
JOBS=$(nproc)
source scripts/lib/step.sh
source scripts/lib/automation.sh
for part in scripts/test.d/windows/*.sh; do source "$part"; done

step_begin windows
# A temporary folder of this step's own, for everything including Wine's:
# Debian's wineserver keeps its socket and lock in a folder it makes under
# TMPDIR (wine-XXXXXX/server-...), which outlives the server.
STEP_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavro-windows.XXXXXX")
export TMPDIR=$STEP_TMP
WORK="" WINEPREFIX=""
at_exit 'rm -rf "$WORK" "$STEP_TMP"'   # the server's folder too, once it has ended
at_exit stop_xvfb
at_exit drop_prefix

# Each job timed, the times said at the end.
TIMES=()
timed() {
  local name=$1 t0=$SECONDS
  shift
  "$@"
  TIMES+=("$name $((SECONDS - t0)) s")
}

timed "tools" check_tools
timed "wine-run" wine_run_selftest
say "wxWidgets for Windows"
timed "wxWidgets" build_wxmsw
timed "build" build_tree
check_imports
check_resources

# A private Wine prefix; a persistent server keeps every test start cheap.
export HOME="${HOME:-$STEP_TMP}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY TAVRO_SIMULATE
WORK=$(mktemp -d "$ROOT/$BUILD/e2e.XXXXXX")
export TAVRO_WINE_RETRY_LOG="$WORK/wine-retries.log"
: >"$TAVRO_WINE_RETRY_LOG"
start_xvfb
timed "Wine start" boot_hid_prefix

say "tests under Wine"
timed "tests" wine_ctest "$WORK/ctest.log" "tests under Wine" -j"$JOBS" -E '^WinHidFind[.]WinesOwnDevices' -LE gui

cd "$WORK"
timed "tavro-cli.exe" cli_simulated
timed "tavro-cli.exe HID" cli_hid_backend
timed "console" cli_console
cd "$ROOT"
drop_prefix

# A new prefix on the private X server: the GUI tests never share a prefix
# with the headless ones.
timed "GUI prefix" boot_gui_prefix
say "wx integration tests under Wine (one at a time: one desktop, one program mutex)"
timed "GUI tests" wine_ctest "$WORK/ctest-gui.log" "wx integration tests under Wine" -j1 -L gui

PROFILE='HKCU\Software\TAVRO\tavro\Settings'
timed "tavro.exe" app_reads_chip
say "the installer: silent install, run, silent uninstall"
package_windows
timed "archive" archive_runs
timed "language" app_language
timed "chip list" app_chiplist
timed "dpi" app_dpi
timed "installer" installer_round_trip
timed "installer modes" installer_modes

if [ -s "$TAVRO_WINE_RETRY_LOG" ]; then
  say "Wine failed to start a program $(wc -l <"$TAVRO_WINE_RETRY_LOG") time(s); each was run again:"
  sed 's/^/    /' "$TAVRO_WINE_RETRY_LOG"
else
  say "no Wine start needed a retry"
fi
say "$SECONDS s in all: $(IFS=,; echo "${TIMES[*]}" | sed 's/,/, /g')"

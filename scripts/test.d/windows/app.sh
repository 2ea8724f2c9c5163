# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows step's desktop program: tavro.exe reading a simulated chip
# (a screenshot kept in the build folder), the archive's tavro.exe finding
# its catalogue, and the installer installed, run and uninstalled silently.
# Driven through the test channel (scripts/lib/automation.sh). Sourced by
# 60-windows.sh; runs under the GUI prefix on the private X server.

hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }

# start_app FOLDER-VAR EXE ARGS...: starts EXE under Wine on a new channel
# folder (its name put into FOLDER-VAR); its output goes to <folder>.out.
start_app() {
  local -n folder=$1
  local exe=$2
  shift 2
  folder=$(auto_folder "$WORK")
  TAVRO_AUTOMATION="$folder" "${RUN[@]}" "$exe" "$@" >"$folder.out" 2>&1 &
  auto_attach "$folder" $!
}
# close_app FOLDER WHAT: closes it, one check that it ended well.
close_app() {
  local rc=0
  auto_close "$1" 120 || rc=$?
  [ "$rc" -eq 0 ] || cat "$1.out" >&2
  check "$2 exited $rc" test "$rc" -eq 0
}

app_reads_chip() {
  local shot chip=chip.bin
  say "tavro.exe reads a simulated 24C16 (screenshot: $BUILD/tavro-wine.png)"
  cd "$WORK"
  head -c 2048 /dev/urandom >"$chip"
  start_app shot "$APP" --simulate=24C16:"$chip"
  if ! auto_until "$shot" 180 chip=3; then
    fail "tavro.exe never showed the 24C16 chosen: chip=$(auto_value chip)"
  elif ! { auto_send "$shot" "cmd 32779" && auto_until "$shot" 180 "image=$(hex "$chip")" busy=0; }; then
    fail "tavro.exe did not read the chip: busy=$(auto_value busy), $(auto_value imageLength) bytes shown"
  else
    check "screenshot" import -display "$DISPLAY" -window root "$ROOT/$BUILD/tavro-wine.png"
  fi
  close_app "$shot" tavro.exe
  cd "$ROOT"
}

package_windows() {
  (cd "$BUILD" && cpack -G "NSIS;ZIP" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; fatal "cpack"; }
  VERSION=$(sed -n 's/^project(tavro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  SETUP="$BUILD/tavro-$VERSION-win64-setup.exe"
  ZIP="$BUILD/tavro-$VERSION-win64.zip"
  [ -f "$SETUP" ] && [ -f "$ZIP" ] || fatal "no installer or archive: $(ls "$BUILD")"
  # A 64-bit program like the ones it installs (Wine's 64-bit loader runs no
  # other).
  check "the installer is no 64-bit program: $(x86_64-w64-mingw32-objdump -f "$SETUP" | grep 'file format')" \
    grep -q 'file format pei-x86-64' <(x86_64-w64-mingw32-objdump -f "$SETUP")
}

# The archive holds what the installer installs, in the same layout: the
# programs and, beside them, a catalogue for each po/*.po. The program from
# the unpacked archive finds its English catalogue beside it (the profile's
# Language setting asks for it).
archive_runs() {
  local want po got port menus
  want="tavro-cli.exe tavro.exe"
  for po in po/*.po; do
    want="$want locale/$(basename "$po" .po)/LC_MESSAGES/tavro.mo"
  done
  got=$(unzip -Z1 "$ZIP" | grep -v '/$' | sort | tr '\n' ' ')
  check "the archive holds: $got; expected: $want" test "$got" = "$(printf '%s\n' $want | sort | tr '\n' ' ')"
  mkdir -p "$WORK/portable"
  unzip -q "$ZIP" -d "$WORK/portable" || { fail "unzip $ZIP"; return; }
  reg add "$PROFILE" /v Language /t REG_SZ /d en /f || { fail "the profile's Language setting"; return; }
  start_app port "$WORK/portable/tavro.exe" --simulate=absent
  auto_until "$port" 180 windows=1 || fail "tavro.exe from the archive showed no window"
  menus=$(auto_value menus)
  close_app "$port" "tavro.exe from the archive"
  case "$menus" in
    "&File:&Open..."*) pass "the archive's tavro.exe speaks English with its catalogue" ;;
    *) fail "tavro.exe from the archive is not in English: $menus" ;;
  esac
  reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
}

installer_round_trip() {
  local instdir menu key inst
  instdir="$WINEPREFIX/drive_c/Program Files/tavro"
  menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavro"
  key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavro'
  "${RUN[@]}" "$SETUP" /S || { fail "the installer exited $?"; return; }
  if [ -f "$instdir/tavro.exe" ] && [ -f "$instdir/tavro-cli.exe" ] &&
     [ -f "$instdir/locale/en/LC_MESSAGES/tavro.mo" ]; then
    pass
  else
    fail "not installed: $(cd "$instdir" 2>&1 && find . -type f)"
    return
  fi
  check "no Start-menu entry: $(ls "$menu" 2>&1)" test -f "$menu/tavro.lnk"
  check "no uninstall entry" reg query "$key"
  "${RUN[@]}" "$instdir/tavro-cli.exe" --version >"$WORK/version.out" 2>&1 || true
  check "installed tavro-cli.exe --version: $(cat "$WORK/version.out")" grep -q "$VERSION" "$WORK/version.out"
  start_app inst "$instdir/tavro.exe" --simulate=absent
  auto_until "$inst" 180 windows=1 || fail "the installed tavro.exe showed no window"
  close_app "$inst" "the installed tavro.exe"
  # The uninstaller hands over to a copy of itself and returns at once: wait,
  # bounded, until that copy has removed everything.
  "${RUN[@]}" "$instdir/Uninstall.exe" /S || { fail "the uninstaller exited $?"; return; }
  for _ in $(seq 1 600); do
    [ ! -e "$instdir" ] && [ ! -e "$menu" ] && ! reg query "$key" && break
    sleep 0.1
  done
  check "left behind after uninstalling: $(ls -A "$instdir" 2>/dev/null)" test ! -e "$instdir"
  check "the Start-menu entry is left after uninstalling" test ! -e "$menu"
  check "the uninstall entry is left after uninstalling" eval '! reg query "$key"'
  say "installed, ran and uninstalled $(basename "$SETUP")"
}

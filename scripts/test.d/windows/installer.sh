#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer under Wine, silently, for all users (Wine's user is an
# administrator) and with /CurrentUser for the user alone: what it installs,
# the uninstall entry as the system's list of programs reads it, the setup
# program's version resource; installing again over it keeps the user's
# profile, and uninstalling leaves nothing but that profile. Sourced by the
# Windows step; uses its RUN, WINE, WINEPREFIX, ROOT, SETUP, VERSION, WORK,
# reg, pass, fail and say.
# A key's or value's listing; nothing when it does not exist.
regq() {
  local out
  out=$("$ROOT/scripts/wine-run" "$WINE" reg query "$@" 2>/dev/null) || return 0
  printf '%s\n' "$out" | tr -d '\r'
}
rc=$(x86_64-w64-mingw32-windres -i "$SETUP" -O rc 2>/dev/null) || fail "windres cannot read the installer"
for value in "\"ProductVersion\", \"$VERSION\"" "\"FileVersion\", \"$VERSION\"" "\"ProductName\", \"Tavro\"" \
             "\"LegalCopyright\", \"Copyright (C)"; do
  printf '%s\n' "$rc" | grep -qF "VALUE $value" || fail "the installer's version resource lacks $value"
done
pass
user=$(regq 'HKCU\Volatile Environment' /v USERNAME | sed -n 's/.*REG_SZ *//p')
[ -n "$user" ] || user=$(whoami)
PROFILE_KEY='HKCU\Software\TAVRO\tavro\Settings'
for mode in all user; do
  if [ "$mode" = all ]; then
    root=HKLM args=(/S)
    dir="$WINEPREFIX/drive_c/Program Files/tavro"
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavro"
  else
    root=HKCU args=(/S /CurrentUser)
    dir="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/tavro"
    menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavro"
  fi
  key="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tavro"
  reg add "$PROFILE_KEY" /v Language /t REG_SZ /d en /f || fail "writing a profile"
  "${RUN[@]}" "$SETUP" "${args[@]}" || fail "the installer ($mode) exited $?"
  [ -f "$dir/tavro.exe" ] && [ -f "$dir/tavro-cli.exe" ] || fail "$mode: not installed in $dir"
  [ -f "$menu/tavro.lnk" ] || fail "$mode: no Start-menu entry in $menu"
  pass
  entry=$(regq "$key")
  for want in "NoModify    REG_DWORD    0x1" "NoRepair    REG_DWORD    0x1" "Publisher    REG_SZ    Tavro developers" \
              "DisplayVersion    REG_SZ    $VERSION" "URLInfoAbout    REG_SZ    https://" "DisplayIcon    REG_SZ    " \
              "EstimatedSize    REG_DWORD    0x"; do
    printf '%s\n' "$entry" | grep -qF "$want" || fail "$mode: the uninstall entry lacks '$want': $entry"
  done
  size=$(printf '%s\n' "$entry" | sed -n 's/.*EstimatedSize *REG_DWORD *//p')
  [ $((size)) -gt 1000 ] || fail "$mode: EstimatedSize $size KiB"
  pass
  # Again over the installed copy: the profile stays.
  "${RUN[@]}" "$SETUP" "${args[@]}" || fail "installing again ($mode) exited $?"
  regq "$PROFILE_KEY" /v Language | grep -q 'REG_SZ *en' || fail "$mode: installing again lost the profile"
  pass
  "${RUN[@]}" "$dir/Uninstall.exe" /S || fail "the uninstaller ($mode) exited $?"
  for _ in $(seq 1 600); do
    [ ! -e "$dir" ] && [ ! -e "$menu" ] && [ -z "$(regq "$key")" ] && break
    sleep 0.1
  done
  [ ! -e "$dir" ] || fail "$mode: left after uninstalling: $(ls -A "$dir")"
  [ ! -e "$menu" ] || fail "$mode: the Start-menu entry is left"
  [ -z "$(regq "$key")" ] || fail "$mode: the uninstall entry is left"
  for left in 'HKLM\Software\Tavro developers' 'HKCU\Software\Tavro developers'; do
    [ -z "$(regq "$left")" ] || fail "$mode: $left is left after uninstalling"
  done
  regq "$PROFILE_KEY" /v Language | grep -q 'REG_SZ *en' || fail "$mode: uninstalling removed the profile"
  pass
  reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
  say "installer for $mode: installed, again over it, uninstalled; the profile stays, nothing else"
done

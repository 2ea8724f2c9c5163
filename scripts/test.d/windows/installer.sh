# SPDX-License-Identifier: GPL-3.0-or-later
# The installer under Wine, silently, for all users (Wine's user is an
# administrator) and with /CurrentUser for the user alone: what it installs,
# the uninstall entry as the system's list of programs reads it, the setup
# program's version resource; installing again over it keeps the user's
# profile, and uninstalling leaves nothing but that profile. Sourced by
# 60-windows.sh; runs after package_windows in the GUI prefix.

# A key's or value's listing; nothing when it does not exist.
regq() {
  local out
  out=$("$ROOT/scripts/wine-run" "$WINE" reg query "$@" 2>/dev/null) || return 0
  printf '%s\n' "$out" | tr -d '\r'
}

installer_modes() {
  local rc value user mode root dir menu key entry want size left args
  rc=$(x86_64-w64-mingw32-windres -i "$SETUP" -O rc 2>/dev/null) || fail "windres cannot read the installer"
  for value in "\"ProductVersion\", \"$VERSION\"" "\"FileVersion\", \"$VERSION\"" "\"ProductName\", \"Tavro\"" \
               "\"LegalCopyright\", \"Copyright (C)"; do
    check "the installer's version resource lacks $value" grep -qF "VALUE $value" <<<"$rc"
  done
  user=$(regq 'HKCU\Volatile Environment' /v USERNAME | sed -n 's/.*REG_SZ *//p')
  [ -n "$user" ] || user=$(whoami)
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
    reg add "$PROFILE" /v Language /t REG_SZ /d en /f || fail "writing a profile"
    "${RUN[@]}" "$SETUP" "${args[@]}" || { fail "the installer ($mode) exited $?"; continue; }
    check "$mode: not installed in $dir" test -f "$dir/tavro.exe" -a -f "$dir/tavro-cli.exe"
    check "$mode: no Start-menu entry in $menu" test -f "$menu/tavro.lnk"
    entry=$(regq "$key")
    for want in "NoModify    REG_DWORD    0x1" "NoRepair    REG_DWORD    0x1" \
                "Publisher    REG_SZ    Tavro developers" "DisplayVersion    REG_SZ    $VERSION" \
                "URLInfoAbout    REG_SZ    https://" "DisplayIcon    REG_SZ    " "EstimatedSize    REG_DWORD    0x"; do
      check "$mode: the uninstall entry lacks '$want': $entry" grep -qF "$want" <<<"$entry"
    done
    size=$(sed -n 's/.*EstimatedSize *REG_DWORD *//p' <<<"$entry")
    check "$mode: EstimatedSize ${size:-none} KiB" test "$((${size:-0}))" -gt 1000
    # Again over the installed copy: the profile stays.
    "${RUN[@]}" "$SETUP" "${args[@]}" || fail "installing again ($mode) exited $?"
    check "$mode: installing again lost the profile" grep -q 'REG_SZ *en' <<<"$(regq "$PROFILE" /v Language)"
    "${RUN[@]}" "$dir/Uninstall.exe" /S || { fail "the uninstaller ($mode) exited $?"; continue; }
    # It hands over to a copy of itself and returns at once: wait, bounded.
    for _ in $(seq 1 600); do
      [ ! -e "$dir" ] && [ ! -e "$menu" ] && [ -z "$(regq "$key")" ] && break
      sleep 0.1
    done
    check "$mode: left after uninstalling: $(ls -A "$dir" 2>/dev/null)" test ! -e "$dir"
    check "$mode: the Start-menu entry is left" test ! -e "$menu"
    check "$mode: the uninstall entry is left" test -z "$(regq "$key")"
    for left in 'HKLM\Software\Tavro developers' 'HKCU\Software\Tavro developers'; do
      check "$mode: $left is left after uninstalling" test -z "$(regq "$left")"
    done
    check "$mode: uninstalling removed the profile" grep -q 'REG_SZ *en' <<<"$(regq "$PROFILE" /v Language)"
    reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
    say "installer for $mode: installed, again over it, uninstalled; the profile stays, nothing else"
  done
}

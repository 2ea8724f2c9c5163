#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tavro.exe's language follows Windows' display language, which Wine takes
# from the locale it starts in (made with localedef under LOCPATH): English
# under en-US, the program's own Chinese under zh-CN, and the profile's
# Language= before either. Sourced by the Windows step with the unpacked
# archive in $WORK/portable; uses its RUN, WORK, reg, auto_wait, auto_send,
# state_value, pass, fail and say.
LOCALES="$WORK/locales"
mkdir -p "$LOCALES"
for l in en_US zh_CN; do
  [ -d "$LOCALES/$l.UTF-8" ] || localedef -i "$l" -f UTF-8 "$LOCALES/$l.UTF-8" >/dev/null 2>&1 ||
    fail "localedef $l.UTF-8"
done
# The menus tavro.exe shows when started in locale $1.
menus_in() {
  local dir
  dir=$(mktemp -d "$WORK/lang.XXXXXX")
  auto_seq=0
  LOCPATH="$LOCALES" LANG=$1 LC_ALL='' LC_MESSAGES='' LANGUAGE='' TAVRO_AUTOMATION="$dir" \
    "${RUN[@]}" "$WORK/portable/tavro.exe" --simulate=absent >"$dir.out" 2>&1 &
  local pid=$!
  auto_wait "$dir" windows 1
  state_value "$dir" menus >"$dir.menus"
  auto_send "$dir" close
  wait "$pid" || { cat "$dir.out" >&2; fail "tavro.exe in $1 exited $?"; }
  cat "$dir.menus"
}
reg delete 'HKCU\Software\TAVRO' /f || true
case "$(menus_in en_US.UTF-8)" in "&File:&Open..."*) pass ;; *) fail "not English under en-US: $(menus_in en_US.UTF-8)" ;; esac
case "$(menus_in zh_CN.UTF-8)" in "文件(&F):打开(&O)..."*) pass ;; *) fail "not Chinese under zh-CN" ;; esac
reg add 'HKCU\Software\TAVRO\tavro\Settings' /v Language /t REG_SZ /d zh_CN /f || fail "the profile's Language"
case "$(menus_in en_US.UTF-8)" in "文件(&F):"*) pass ;; *) fail "Language=zh_CN does not win under en-US" ;; esac
reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
say "tavro.exe speaks English under an en-US display language, Chinese under zh-CN; the profile wins"

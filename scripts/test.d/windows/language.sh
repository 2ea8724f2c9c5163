# SPDX-License-Identifier: GPL-3.0-or-later
# tavro.exe's language follows Windows' display language, which Wine takes
# from the locale it starts in (made with localedef under LOCPATH): English
# under en-US, the program's own Chinese under zh-CN, and the profile's
# Language= before either. Sourced by 60-windows.sh; runs after
# archive_runs (the unpacked archive in WORK/portable) in the GUI prefix.

# The menus tavro.exe shows when started in locale $1 (into LANG_MENUS).
menus_in() {
  local folder
  folder=$(auto_folder "$WORK")
  LOCPATH="$WORK/locales" LANG=$1 LC_ALL='' LC_MESSAGES='' LANGUAGE='' TAVRO_AUTOMATION="$folder" \
    "${RUN[@]}" "$WORK/portable/tavro.exe" --simulate=absent >"$folder.out" 2>&1 &
  auto_attach "$folder" $!
  LANG_MENUS=""
  auto_until "$folder" 180 windows=1 && LANG_MENUS=$(auto_value menus)
  close_app "$folder" "tavro.exe in $1"
}

app_language() {
  local l
  mkdir -p "$WORK/locales"
  for l in en_US zh_CN; do
    localedef -i "$l" -f UTF-8 "$WORK/locales/$l.UTF-8" >/dev/null 2>&1 || { fail "localedef $l.UTF-8"; return; }
  done
  reg delete 'HKCU\Software\TAVRO' /f || true
  menus_in en_US.UTF-8
  case "$LANG_MENUS" in "&File:&Open..."*) pass ;; *) fail "not English under en-US: $LANG_MENUS" ;; esac
  menus_in zh_CN.UTF-8
  case "$LANG_MENUS" in "文件(&F):打开(&O)..."*) pass ;; *) fail "not Chinese under zh-CN: $LANG_MENUS" ;; esac
  reg add "$PROFILE" /v Language /t REG_SZ /d zh_CN /f || fail "the profile's Language"
  menus_in en_US.UTF-8
  case "$LANG_MENUS" in "文件(&F):"*) pass ;; *) fail "Language=zh_CN does not win under en-US: $LANG_MENUS" ;; esac
  reg delete 'HKCU\Software\TAVRO' /f || fail "removing the profile"
  say "tavro.exe speaks English under an en-US display language, Chinese under zh-CN; the profile wins"
}

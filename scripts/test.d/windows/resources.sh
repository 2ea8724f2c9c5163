#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs' resources, read back from the built .exe files with
# windres: an icon of 16, 24, 32, 48 and 256 px, the version resource with
# the project's version, and the manifest (amd64, the common controls v6,
# per-monitor DPI awareness v2, Windows 7 to 11). Sourced by the Windows
# step; uses its CLI, APP, ROOT, pass, fail and say.
version=$(sed -n 's/^project(tavro VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
for exe in "$CLI" "$APP"; do
  name=${exe##*/}
  rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null) || fail "$name: windres cannot read its resources"
  # The first icon group is the one the shell shows.
  sizes=$(printf '%s\n' "$rc" | awk '/RT_GROUP_ICON/ { n++ } n == 1 && /Element no/ { print $1 }' |
          sed 's/^"\\\([0-7]*\)\\.*/\1/' | tr '\n' ' ')
  [ "$sizes" = "020 030 040 060 000 " ] || fail "$name: the icon's images are (octal sizes, 000 = 256) $sizes"
  pass
  for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" "\"ProductName\", \"Tavro\"" \
               "\"OriginalFilename\", \"$name\"" "\"LegalCopyright\", \"Copyright (C)" "\"FileDescription\", \"Tavro"; do
    printf '%s\n' "$rc" | grep -qF "VALUE $value" || fail "$name: no $value in its version resource"
  done
  printf '%s\n' "$rc" | grep -qF "FILEVERSION ${version//./, }, 0" || fail "$name: its FILEVERSION is not $version"
  pass
  manifest=$(printf '%s\n' "$rc" | awk '/RT_MANIFEST/ { on = 1 } on && /^END/ { exit } on')
  [ "$(printf '%s\n' "$rc" | grep -c 'RT_MANIFEST')" = 1 ] || fail "$name: not exactly one manifest"
  for want in 'processorArchitecture=""amd64""' 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' \
              'PerMonitorV2' 'true/pm' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
              '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
              "version=\"\"$version.0\"\"" 'level=""asInvoker""'; do
    printf '%s\n' "$manifest" | grep -qF "$want" || fail "$name: its manifest lacks $want"
  done
  pass
  printf '%s\n' "$manifest" | grep -q 'x86""' && fail "$name: its manifest names x86"
  say "$name: icon 16-256 px, version $version, manifest for amd64 and Windows 7-11, per-monitor DPI"
done

# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs' resources, read back from the built .exe files with
# windres: an icon of 16, 24, 32, 48 and 256 px (the first icon group, the
# one the shell shows), the version resource with the project's version, and
# the manifest (amd64, the common controls v6, per-monitor DPI awareness v2,
# Windows 7 to 11, no elevation). Sourced by 60-windows.sh; needs no Wine.

check_resources() {
  local version exe name rc sizes value manifest want
  version=$(sed -n 's/^project(tavro VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  for exe in "$CLI" "$APP"; do
    name=${exe##*/}
    if ! rc=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null); then
      fail "$name: windres cannot read its resources"
      continue
    fi
    # Sizes as windres writes them: octal, 000 for 256.
    sizes=$(awk '/RT_GROUP_ICON/ { n++ } n == 1 && /Element no/ { print $1 }' <<<"$rc" |
            sed 's/^"\\\([0-7]*\)\\.*/\1/' | tr '\n' ' ')
    check "$name: the icon's images are (octal) $sizes" test "$sizes" = "020 030 040 060 000 "
    for value in "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\"" "\"ProductName\", \"Tavro\"" \
                 "\"OriginalFilename\", \"$name\"" "\"LegalCopyright\", \"Copyright (C)" \
                 "\"FileDescription\", \"Tavro" "FILEVERSION ${version//./, }, 0"; do
      check "$name: no $value in its version resource" grep -qF "$value" <<<"$rc"
    done
    manifest=$(awk '/RT_MANIFEST/ { on = 1 } on && /^END/ { exit } on' <<<"$rc")
    check "$name: not exactly one manifest" test "$(grep -c 'RT_MANIFEST' <<<"$rc")" = 1
    for want in 'processorArchitecture=""amd64""' 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' \
                'PerMonitorV2' 'true/pm' "version=\"\"$version.0\"\"" 'level=""asInvoker""' \
                '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
                '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
      check "$name: its manifest lacks $want" grep -qF "$want" <<<"$manifest"
    done
    check "$name: its manifest names x86" eval '! grep -q "x86\"\"" <<<"$manifest"'
    say "$name: icon 16-256 px, version $version, manifest for amd64 and Windows 7-11, per-monitor DPI"
  done
}

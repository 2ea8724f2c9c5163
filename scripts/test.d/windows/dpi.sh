# SPDX-License-Identifier: GPL-3.0-or-later
# tavro.exe at 144 and 192 dpi under Wine, in the zh-CN locale app_language
# made (Wine takes the resolution from LogPixels under HKCU\Control
# Panel\Desktop when a program starts): the window, the hex editor, the
# status bar, the chip list, "自动选择" and the toolbar's images grow with
# it, the menu bar stays one row, the chip list shows its chip and its
# arrow, the button its whole text. Then at 96 dpi in a high-contrast scheme
# (HKCU\Control Panel\Colors, no visual styles): the closed list's text and
# arrow show light on its dark ground. Screenshots in the build folder: dpi-96.png, dpi-144.png,
# dpi-192.png, dpi-contrast.png. Sourced by 60-windows.sh; runs after
# app_chiplist (its dark_pixels) in the GUI prefix, and leaves 96 dpi and the
# prefix's own colours behind.

DESKTOP_KEY='HKCU\Control Panel\Desktop'
COLORS_KEY='HKCU\Control Panel\Colors'

# Pixels of the screenshot's part WxH+X+Y brighter than 60 %.
light_pixels() {
  convert "$1" -crop "$2" -colorspace Gray -threshold 60% -format '%[fx:round(mean*w*h)]' info:
}
# WIDTH HEIGHT of what stands out from the ground in the part WxH+X+Y.
content_size() {
  convert "$1" -crop "$2" +repage -fuzz 15% -trim -format '%w %h\n' info:
}
# The first toolbar image's size in screenshot $1 at PCT %, cropped between
# the frame's border and the next image (at 96 dpi its last column is cut).
first_image() {
  local pct=$2 x y w h
  IFS=, read -r x y w h <<<"${DPI_GEOM[screen.chiplist]}"
  content_size "$1" "$((18 * pct / 100))x${h}+$(( $(geom frame 1) + 3 * pct / 100 ))+$y"
}

# dpi_shot NAME: tavro.exe started in zh-CN, its geometry (DPI_GEOM) and a
# screenshot ($ROOT/$BUILD/NAME.png) once it shows the 24C16 chosen.
dpi_shot() {
  local folder k
  folder=$(auto_folder "$WORK")
  head -c 2048 /dev/urandom >"$WORK/dpi.bin"
  LOCPATH="$WORK/locales" LANG=zh_CN.UTF-8 LC_ALL='' LC_MESSAGES='' LANGUAGE='' TAVRO_AUTOMATION="$folder" \
    "${RUN[@]}" "$APP" --simulate=24C16:"$WORK/dpi.bin" >"$folder.out" 2>&1 &
  auto_attach "$folder" $!
  declare -gA DPI_GEOM=()
  if auto_until "$folder" 180 chip=3 busy=0; then
    for k in frame client hexeditor statusbar screen.chiplist screen.autoselect autoselect.text; do
      DPI_GEOM[$k]=$(auto_value "$k")
    done
    sleep 1   # the paint after the state
    import -display "$DISPLAY" -window root "$ROOT/$BUILD/$1.png" || fail "$1: no screenshot"
  else
    fail "$1: tavro.exe never showed the 24C16 chosen"
  fi
  close_app "$folder" "tavro.exe ($1)"
}

# Field N (1-based) of the comma list in DPI_GEOM[KEY].
geom() { cut -d, -f"$2" <<<"${DPI_GEOM[$1]}"; }
# near GOT WANT: GOT within 7 % of WANT.
near() { [ "$(( $1 * 100 ))" -ge "$(( $2 * 93 ))" ] && [ "$(( $1 * 100 ))" -le "$(( $2 * 107 ))" ]; }

app_dpi() {
  local shot pct base_w base_h base_hex_w base_hex_h base_bar base_list base_button base_top
  local dpi x y w h top icon_w icon_h base_icon_w base_icon_h tx tw edge text arrow
  reg add "$DESKTOP_KEY" /v LogPixels /t REG_DWORD /d 96 /f || { fail "LogPixels 96"; return; }
  dpi_shot dpi-96
  [ -n "${DPI_GEOM[frame]:-}" ] || return 0
  base_w=$(geom client 1) base_h=$(geom client 2) base_hex_w=$(geom hexeditor 3) base_hex_h=$(geom hexeditor 4)
  base_bar=$(geom statusbar 4) base_list=$(geom screen.chiplist 3) base_button=$(geom screen.autoselect 3)
  base_top=$(( $(geom screen.chiplist 2) - $(geom frame 2) ))
  read -r base_icon_w base_icon_h < <(first_image "$ROOT/$BUILD/dpi-96.png" 100)
  for dpi in 144 192; do
    pct=$((dpi * 100 / 96))
    reg add "$DESKTOP_KEY" /v LogPixels /t REG_DWORD /d "$dpi" /f || { fail "LogPixels $dpi"; continue; }
    shot="$ROOT/$BUILD/dpi-$dpi.png"
    dpi_shot "dpi-$dpi"
    [ -n "${DPI_GEOM[frame]:-}" ] || continue
    check "$dpi dpi: client $(geom client 1)x$(geom client 2), not ${pct} % of ${base_w}x$base_h" \
      eval 'near "$(geom client 1)" $((base_w * pct / 100)) && near "$(geom client 2)" $((base_h * pct / 100))'
    check "$dpi dpi: hex editor $(geom hexeditor 3)x$(geom hexeditor 4), not ${pct} % of ${base_hex_w}x$base_hex_h" \
      eval 'near "$(geom hexeditor 3)" $((base_hex_w * pct / 100)) && near "$(geom hexeditor 4)" $((base_hex_h * pct / 100))'
    check "$dpi dpi: status bar $(geom statusbar 4) high, not ${pct} % of $base_bar" \
      near "$(geom statusbar 4)" $((base_bar * pct / 100))
    check "$dpi dpi: chip list $(geom screen.chiplist 3) wide, not ${pct} % of $base_list" \
      near "$(geom screen.chiplist 3)" $((base_list * pct / 100))
    check "$dpi dpi: 自动选择 $(geom screen.autoselect 3) wide, not ${pct} % of $base_button" \
      near "$(geom screen.autoselect 3)" $((base_button * pct / 100))
    # One menu row: the toolbar as far below the frame's top as at 96 dpi,
    # scaled (a second row would add a whole row).
    top=$(( $(geom screen.chiplist 2) - $(geom frame 2) ))
    check "$dpi dpi: the toolbar is $top px below the frame's top (a menu bar of two rows?), at 96 dpi $base_top" \
      test "$((top * 100))" -le "$((base_top * pct * 110 / 100))"
    read -r icon_w icon_h < <(first_image "$shot" "$pct")
    check "$dpi dpi: the first toolbar image is ${icon_w}x$icon_h, not ${pct} % of ${base_icon_w}x$base_icon_h ($shot)" \
      eval 'test "$((icon_w * 100))" -ge "$((base_icon_w * pct * 93 / 100))" && near "$icon_h" $((base_icon_h * pct / 100))'
    IFS=, read -r x y w h <<<"${DPI_GEOM[screen.chiplist]}"
    # The chip list: its name in the text area, the arrow on the button.
    text=$(dark_pixels "$shot" "$((w * 96 / 120))x$((h - 6))+$((x + 3))+$((y + 3))")
    arrow=$(dark_pixels "$shot" "$((w * 14 / 120))x$((h - 6))+$((x + w - w * 17 / 120))+$((y + 3))")
    check "$dpi dpi: the closed chip list shows no text ($text dark pixels; $shot)" test "$text" -ge $((20 * pct / 100))
    check "$dpi dpi: the closed chip list shows no arrow ($arrow dark pixels; $shot)" test "$arrow" -ge 3
    # 自动选择: the button holds its text's extent, and the text has some
    # room before the button's right edge (a cut text runs into it).
    IFS=, read -r x y w h <<<"${DPI_GEOM[screen.autoselect]}"
    tw=$(geom autoselect.text 1)
    check "$dpi dpi: 自动选择 is $tw px wide in a button of $w" test "$((tw + 6))" -le "$w"
    tx=$(dark_pixels "$shot" "$((w - 8))x$((h - 8))+$((x + 4))+$((y + 4))")
    edge=$(dark_pixels "$shot" "3x$((h - 8))+$((x + w - 7))+$((y + 4))")
    check "$dpi dpi: 自动选择 shows $tx dark pixels, $edge of them at the button's right edge ($shot)" \
      eval 'test "$tx" -ge $((60 * pct / 100)) && test "$edge" -eq 0'
  done
  reg add "$DESKTOP_KEY" /v LogPixels /t REG_DWORD /d 96 /f || fail "LogPixels back to 96"
  app_contrast
  say "tavro.exe at 144 and 192 dpi: window, editor, status bar, chip list, 自动选择 and toolbar images scaled, one menu row"
}

# A high-contrast scheme as Windows shows it: light text on black grounds,
# and no visual styles (Windows turns them off in high contrast; Wine's own
# light theme would draw the list's ground light under the light text).
# Wine reads both when its server starts.
restart_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1   # a daemon: it must not hold the step's output open
}
app_contrast() {
  local names=(Window WindowText ButtonFace ButtonText Menu MenuBar MenuText Hilight HilightText GrayText)
  local values=("0 0 0" "255 255 255" "0 0 0" "255 255 255" "0 0 0" "0 0 0" "255 255 255" "26 235 255" "0 0 0" "63 242 0")
  local themes='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
  local i saved old active x y w h shot="$ROOT/$BUILD/dpi-contrast.png" area lit dark arrow
  saved=$("$ROOT/scripts/wine-run" "$WINE" reg query "$COLORS_KEY" </dev/null 2>/dev/null | tr -d '\r') || true
  # A new prefix has no ThemeActive and shows its theme; once the value has
  # been there, only "1" shows it again.
  active=$("$ROOT/scripts/wine-run" "$WINE" reg query "$themes" /v ThemeActive </dev/null 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *ThemeActive *REG_SZ *//p') || true
  for i in "${!names[@]}"; do
    reg add "$COLORS_KEY" /v "${names[$i]}" /t REG_SZ /d "${values[$i]}" /f || fail "colour ${names[$i]}"
  done
  reg add "$themes" /v ThemeActive /t REG_SZ /d 0 /f || fail "visual styles off"
  restart_wineserver
  dpi_shot dpi-contrast
  for i in "${!names[@]}"; do
    old=$(sed -n "s/^ *${names[$i]} *REG_SZ *//p" <<<"$saved")
    if [ -n "$old" ]; then
      reg add "$COLORS_KEY" /v "${names[$i]}" /t REG_SZ /d "$old" /f || fail "colour ${names[$i]} put back"
    else
      reg delete "$COLORS_KEY" /v "${names[$i]}" /f || fail "colour ${names[$i]} removed"
    fi
  done
  reg add "$themes" /v ThemeActive /t REG_SZ /d "${active:-1}" /f || fail "visual styles back on"
  restart_wineserver
  [ -n "${DPI_GEOM[screen.chiplist]:-}" ] || return 0
  IFS=, read -r x y w h <<<"${DPI_GEOM[screen.chiplist]}"
  area="$((w - 24))x$((h - 6))+$((x + 3))+$((y + 3))"
  lit=$(light_pixels "$shot" "$area")
  dark=$(dark_pixels "$shot" "$area")
  arrow=$(light_pixels "$shot" "14x$((h - 6))+$((x + w - 17))+$((y + 3))")
  check "high contrast: the closed chip list shows $lit light pixels on $dark dark ones of $(((w - 24) * (h - 6))) ($shot)" \
    eval 'test "$lit" -ge 20 && test "$((dark * 2))" -ge "$(((w - 24) * (h - 6)))"'
  check "high contrast: the closed chip list shows no arrow ($arrow light pixels; $shot)" test "$arrow" -ge 3
}

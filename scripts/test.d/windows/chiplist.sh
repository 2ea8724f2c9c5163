# SPDX-License-Identifier: GPL-3.0-or-later
# The closed chip list's pixels under Wine, in an en-US and a zh-CN locale
# (made with localedef by app_language): its text area shows the chip's name
# and its button the arrow, each some dark pixels on the light ground.
# Sourced by 60-windows.sh; runs after app_language in the GUI prefix.

# Dark pixels (below 40 % brightness) of the screenshot's part WxH+X+Y.
dark_pixels() {
  convert "$1" -crop "$2" -colorspace Gray -threshold 40% -negate -format '%[fx:round(mean*w*h)]' info:
}

app_chiplist() {
  local l folder geom x y w h shot text arrow
  for l in en_US zh_CN; do
    folder=$(auto_folder "$WORK")
    head -c 2048 /dev/urandom >"$WORK/chiplist.bin"
    LOCPATH="$WORK/locales" LANG=$l.UTF-8 LC_ALL='' LC_MESSAGES='' LANGUAGE='' TAVRO_AUTOMATION="$folder" \
      "${RUN[@]}" "$APP" --simulate=24C16:"$WORK/chiplist.bin" >"$folder.out" 2>&1 &
    auto_attach "$folder" $!
    if auto_until "$folder" 180 chip=3 busy=0; then
      geom=$(auto_value screen.chiplist)
      IFS=, read -r x y w h <<<"$geom"
      shot="$ROOT/$BUILD/chiplist-$l.png"
      sleep 1   # the paint after the state
      if import -display "$DISPLAY" -window root "$shot" && [ -n "$h" ]; then
        text=$(dark_pixels "$shot" "$((w - 24))x$((h - 6))+$((x + 3))+$((y + 3))")
        arrow=$(dark_pixels "$shot" "14x$((h - 6))+$((x + w - 17))+$((y + 3))")
        check "$l: the closed chip list shows no text ($text dark pixels at $geom; $shot)" test "$text" -ge 20
        check "$l: the closed chip list shows no arrow ($arrow dark pixels at $geom; $shot)" test "$arrow" -ge 3
      else
        fail "$l: no screenshot of the chip list (at '$geom')"
      fi
    else
      fail "$l: tavro.exe never showed the 24C16 chosen"
    fi
    close_app "$folder" "tavro.exe in $l"
  done
  say "the closed chip list shows its chip and its arrow under en-US and zh-CN"
}

# SPDX-License-Identifier: GPL-3.0-or-later
# tavro-cli.exe's text in a console and redirected, under Wine. In a console
# on code page 936 and on 1252 (console-probe.cpp opens one, types the
# answer and reads back what the console shows) the erase question and the
# outcome read as written and the code page is left as it was; into a file
# and a pipe the text is UTF-8. Sourced by 60-windows.sh; runs in WORK with
# the headless prefix.

cli_console() {
  local cp rc want got
  say "tavro-cli.exe in a console and redirected"
  x86_64-w64-mingw32-g++-posix -O1 -static -o console-probe.exe \
    "$ROOT/scripts/test.d/windows/console-probe.cpp" || { fail "building console-probe.exe"; return; }
  head -c 2048 /dev/urandom >console.bin
  for cp in 936 1252; do
    rc=0
    "${RUN[@]}" ./console-probe.exe "$cp" $'n\n' "shown-$cp.txt" "$CLI" --simulate=24C16:console.bin erase \
      >probe.out 2>&1 || rc=$?
    [ "$rc" = 1 ] || { cat probe.out >&2; fail "console $cp: erase answered 'n' exited $rc, expected 1"; continue; }
    check "console $cp: the erase question reads: $(head -n 3 "shown-$cp.txt")" \
      grep -qxF '您确认要擦除数据吗? (erase the whole 24C16?) [y/N] n' "shown-$cp.txt"
    check "console $cp: $(cat "shown-$cp.txt")" grep -qxF 'tavro-cli: nothing erased' "shown-$cp.txt"
    check "console $cp: left at $(tail -n 1 "shown-$cp.txt")" grep -qxF "codepage=$cp" "shown-$cp.txt"
    # The outcome on stdout, its progress on stderr, both in the console.
    if "${RUN[@]}" ./console-probe.exe "$cp" - "shown-$cp.txt" "$CLI" --simulate=24C16:console.bin read \
         console.out >probe.out 2>&1; then
      check "console $cp: the read's outcome reads: $(cat "shown-$cp.txt")" \
        grep -qF '成功 (success: 24C16, 2048 bytes read into the file)' "shown-$cp.txt"
    else
      cat probe.out >&2
      fail "console $cp: read"
    fi
    say "console on code page $cp: the texts read right, the code page stays"
  done
  want=$(printf '成功 (success: 24C16, 2048 bytes read into the file)\r')
  "${RUN[@]}" "$CLI" --simulate=24C16:console.bin read console.out >redirected.txt 2>&1 || fail "read into a file"
  check "into a file: $(head -n 1 redirected.txt | od -c | head -n 3)" test "$(head -n 1 redirected.txt)" = "$want"
  got=$("${RUN[@]}" "$CLI" --simulate=24C16:console.bin read console.out 2>&1 | head -n 1)
  check "into a pipe: $(printf '%s' "$got" | od -c | head -n 3)" test "$got" = "$want"
  say "redirected and piped, tavro-cli.exe writes UTF-8"
}

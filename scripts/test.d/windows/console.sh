#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tavro-cli.exe's text in a console and redirected, under Wine. Sourced by
# the Windows step in the folder where tavro-cli.exe has its simulated chip;
# uses the step's RUN, CLI, ROOT, pass, fail and say.
# In a console on code page 936 and on 1252 (console-probe.cpp opens one,
# types the answer and reads back what the console shows), the erase
# question and the outcome read as written and the code page is left as it
# was; into a file and a pipe the text is UTF-8.
x86_64-w64-mingw32-g++-posix -O1 -static -o console-probe.exe \
  "$ROOT/scripts/test.d/windows/console-probe.cpp" || fail "building console-probe.exe"
head -c 2048 /dev/urandom >console.bin
for cp in 936 1252; do
  rc=0
  "${RUN[@]}" console-probe.exe "$cp" $'n\n' "shown-$cp.txt" "$CLI" --simulate=24C16:console.bin erase \
    >probe.out 2>&1 || rc=$?
  [ "$rc" = 1 ] || { cat probe.out >&2; fail "console $cp: erase answered 'n' exited $rc, expected 1"; }
  grep -qxF '您确认要擦除数据吗? (erase the whole 24C16?) [y/N] n' "shown-$cp.txt" ||
    fail "console $cp: the erase question reads: $(head -n 3 "shown-$cp.txt")"
  pass
  grep -qxF 'tavro-cli: nothing erased' "shown-$cp.txt" || fail "console $cp: $(cat "shown-$cp.txt")"; pass
  grep -qxF "codepage=$cp" "shown-$cp.txt" || fail "console $cp: left at $(tail -n1 "shown-$cp.txt")"; pass
  # The outcome on stdout, its progress on stderr, both in the console.
  "${RUN[@]}" console-probe.exe "$cp" - "shown-$cp.txt" "$CLI" --simulate=24C16:console.bin read console.out \
    >probe.out 2>&1 || { cat probe.out >&2; fail "console $cp: read"; }
  grep -qF '成功 (success: 24C16, 2048 bytes read into the file)' "shown-$cp.txt" ||
    fail "console $cp: the read's outcome reads: $(cat "shown-$cp.txt")"
  pass
  say "console on code page $cp: the texts read right, the code page stays"
done
want=$(printf '成功 (success: 24C16, 2048 bytes read into the file)\r')
"${RUN[@]}" "$CLI" --simulate=24C16:console.bin read console.out >redirected.txt 2>&1 || fail "read into a file"
[ "$(head -n1 redirected.txt)" = "$want" ] || fail "into a file: $(head -n1 redirected.txt | od -c | head -n3)"
pass
got=$("${RUN[@]}" "$CLI" --simulate=24C16:console.bin read console.out 2>&1 | head -n1)
[ "$got" = "$want" ] || fail "into a pipe: $(printf '%s' "$got" | od -c | head -n3)"
pass
say "redirected and piped, tavro-cli.exe writes UTF-8"

# SPDX-License-Identifier: GPL-3.0-or-later
# tavro-cli.exe end to end under Wine: against the simulated programmer, then
# through the Windows HID backend over Wine's own device list (which holds
# no programmer). Sourced by 60-windows.sh; runs in the folder WORK.

# expect STATUS ARGS...: runs tavro-cli.exe, one check of its exit status;
# its output goes to last.out.
expect() {
  local want=$1 rc=0
  shift
  "${RUN[@]}" "$CLI" "$@" >last.out 2>&1 || rc=$?
  if [ "$rc" = "$want" ]; then
    pass
  else
    cat last.out >&2
    fail "tavro-cli.exe $* exited $rc, expected $want"
  fi
}
same() { check "$1 and $2 differ" cmp -s "$1" "$2"; }
said() { check "$1: $(cat last.out)" grep -q "$2" last.out; }

cli_simulated() {
  local winout
  say "tavro-cli.exe against the simulated programmer"
  expect 0 --version
  expect 0 --help
  expect 2 no-such-command
  head -c 2048 /dev/urandom >chip.bin
  cp chip.bin chip.orig
  expect 0 --simulate=24C16:chip.bin identify
  expect 0 --simulate=24C16:chip.bin read out.bin
  same out.bin chip.orig
  # Reading again replaces the existing file in place.
  printf 'old' >out.bin
  expect 0 --simulate=24C16:chip.bin --chip 24C16 read out.bin
  same out.bin chip.orig
  # A read that fails half-way leaves the old file whole and no stray file.
  expect 1 --simulate=24C16:chip.bin,fail-at=40 read out.bin
  same out.bin chip.orig
  check "a failed read left files behind: $(ls -A)" test "$(ls -A | grep -c '^out\.bin')" = 1
  # An absolute Windows path (drive letter, backslashes) works too.
  winout="$("$ROOT/scripts/wine-run" winepath -w "$WORK" 2>/dev/null)\\abs.bin"
  expect 0 --simulate=24C16:chip.bin read "$winout"
  same abs.bin chip.orig

  # File names beyond the ANSI code page, and with a space.
  expect 0 "--simulate=24C16:芯片 1.bin" write chip.orig
  expect 0 "--simulate=24C16:芯片 1.bin" read "读出 1.bin"
  same "读出 1.bin" chip.orig
  expect 0 "--simulate=24C16:芯片 1.bin" verify "读出 1.bin"

  head -c 2048 /dev/urandom >new.bin
  expect 0 --simulate=24C16:chip.bin write new.bin
  same chip.bin new.bin
  expect 0 --simulate=24C16:chip.bin verify new.bin
  expect 5 --simulate=24C16:chip.bin verify chip.orig
  expect 0 --simulate=24C16:chip.bin erase
  head -c 2048 /dev/zero | tr '\0' '\377' >ff.bin
  same chip.bin ff.bin

  expect 3 --simulate=absent identify
  expect 3 --simulate=absent read out.bin
  expect 4 --simulate=24C16:chip.bin,ident=0 identify
  expect 4 --simulate=24C16:chip.bin --chip 24C02 read out.bin
  expect 1 --simulate=24C16:chip.bin,unplug-at=60 read out.bin
  same out.bin chip.orig
}

cli_hid_backend() {
  say "tavro-cli.exe through the Windows HID backend (Wine's own devices)"
  expect 3 identify
  said identify 'no programmer found'
  expect 3 list
  said list 'no programmer found'
  expect 3 read none.bin
  check "read without a programmer created a file" test ! -e none.bin
}

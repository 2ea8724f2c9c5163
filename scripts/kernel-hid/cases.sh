#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The programmer link through the kernel's own HID stack: run inside the
# test guest (busybox sh) by its init, after the uhid modules are loaded.
# tavro-cli reaches the virtual programmers through hidraw and the hidapi
# backend (no --simulate). One line per case on the console:
#   CASE PASS name | CASE FAIL name: why
# then "CASES DONE". Every tavro-cli run is bounded by a timeout.
CLI=/bin/tavro-cli
VP=/bin/tavro-virtual-programmer
W=/tmp/w
mkdir -p "$W"
cd "$W" || exit 1

pass() { echo "CASE PASS $1"; }
fail() { echo "CASE FAIL $1: $2"; }
# check NAME CONDITION-COMMAND... : passes when the command succeeds.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name" "$LAST"; fi
}

# cli ARGS...: runs tavro-cli (bounded), keeping its exit code in RC and
# its output (both streams) in $W/out.
cli() {
  timeout 60 "$CLI" "$@" >"$W/out" 2>&1 </dev/null
  RC=$?
  LAST="exit $RC: $(head -c 300 "$W/out" | tr '\n' '|')"
}

VPPID=""
# vp ARGS...: starts the virtual programmer, waits until it said every
# device is ready (or failed), its lines in $W/vp.out.
vp() {
  local a want i ready
  stop_vp
  : >"$W/vp.out"
  "$VP" "$@" >"$W/vp.out" 2>"$W/vp.err" &
  VPPID=$!
  want=0
  for a in "$@"; do case $a in --*|[0-9]*) ;; *) want=$((want + 1)) ;; esac; done
  i=0
  while [ $i -lt 100 ]; do
    kill -0 "$VPPID" 2>/dev/null || { echo "vp died: $(cat "$W/vp.err")"; VPPID=""; return 1; }
    ready=$(grep -c '^ready ' "$W/vp.out")
    [ "$ready" -ge "${VPWANT:-$want}" ] && [ "$ready" -gt 0 ] && { sleep 0.2; return 0; }
    sleep 0.1
    i=$((i + 1))
  done
  echo "vp not ready: $(cat "$W/vp.out" "$W/vp.err" | tr '\n' '|')"
  return 1
}
stop_vp() {
  if [ -n "$VPPID" ]; then
    kill -TERM "$VPPID" 2>/dev/null
    wait "$VPPID" 2>/dev/null
    VPPID=""
  fi
}
node() { sed -n "s/^ready $1 //p" "$W/vp.out" | head -n1; }

random_file() { dd if=/dev/urandom of="$1" bs="$2" count=1 2>/dev/null; }
ff_file() { dd if=/dev/zero bs="$2" count=1 2>/dev/null | tr '\000' '\377' >"$1"; }
same() { cmp -s "$1" "$2" || { LAST="$LAST; $1 differs from $2"; return 1; }; }
has() { grep -q -- "$1" "$W/out" || { LAST="$LAST; no '$1'"; return 1; }; }
rc_is() { [ "$RC" -eq "$1" ]; }

# ---- listing, ids, and a HID device that is not a programmer -----------
random_file a.bin 2048
if vp --foreign --log "$W/vp.log" 24C16:a.bin; then
  P=$(node 1) F=$(node foreign)
  cli list
  check "list shows the programmer at its hidraw node" sh -c "[ $RC -eq 0 ] && grep -q '$P' '$W/out'"
  check "list leaves out a HID device with other ids" sh -c "! grep -q '$F' '$W/out'"
  cli list --json
  check "list --json names the node and the strings" sh -c \
    "[ $RC -eq 0 ] && grep -q '\"$P\"' '$W/out' && grep -q 'virtual' '$W/out'"
  : >"$W/vp.log.before"; cp "$W/vp.log" "$W/vp.log.before"
  cli --device "$F" identify
  check "--device naming another HID device is refused" sh -c "[ $RC -ne 0 ]"
  check "no report reaches the other HID device" sh -c "! grep -q '^foreign ' '$W/vp.log'"
  cli --device "$P" identify
  check "--device naming the programmer identifies its chip" sh -c "[ $RC -eq 0 ] && grep -q 24C16 '$W/out'"
else
  fail "virtual programmer starts" "$(cat "$W/vp.err")"
fi
VPWANT=2
if vp --count 2 24C02; then
  cli list
  check "two virtual programmers list as two" sh -c \
    "[ $RC -eq 0 ] && grep -q '$(node 1)' '$W/out' && grep -q '$(node 2)' '$W/out'"
fi
# The list form --simulate takes: one argument, two programmers.
if vp "24C02:$W/l1.bin;24C04:$W/l2.bin"; then
  cli --device "$(node 2)" identify
  check "a SIM list makes one programmer per SIM" sh -c \
    "[ $RC -eq 0 ] && grep -q 24C04 '$W/out' && [ -n '$(node 1)' ]"
fi
VPWANT=""

# ---- every operation on every chip type, byte-exact ---------------------
for spec in 24C02:256 24C04:512 24C08:1024 24C16:2048 24C32:4096 24C64:8192 24C128:16384; do
  chip=${spec%%:*} size=${spec##*:}
  random_file chip.bin "$size"
  random_file new.bin "$size"
  random_file new2.bin "$size"
  ff_file ff.bin "$size"
  vp "$chip:$W/chip.bin" || { fail "$chip: virtual programmer starts" "$(cat "$W/vp.err")"; continue; }
  cli identify;               check "$chip identify" sh -c "[ $RC -eq 0 ] && grep -q '$chip' '$W/out'"
  rm -f out.bin; cli read out.bin
  check "$chip read is byte-exact" sh -c "[ $RC -eq 0 ] && cmp -s out.bin chip.bin"
  cli write new.bin;          check "$chip write is byte-exact" sh -c "[ $RC -eq 0 ] && cmp -s new.bin chip.bin"
  cli write --verify new2.bin
  check "$chip write --verify is byte-exact" sh -c "[ $RC -eq 0 ] && cmp -s new2.bin chip.bin"
  cli verify new2.bin;        check "$chip verify of the same bytes succeeds" rc_is 0
  cli verify new.bin;         check "$chip verify of other bytes finds the difference" rc_is 5
  sum=$(sha256sum chip.bin | cut -d' ' -f1)
  cli checksum;               check "$chip checksum is the file's SHA-256" sh -c "[ $RC -eq 0 ] && grep -q '$sum' '$W/out'"
  cli --yes erase;            check "$chip erase leaves 0xFF" sh -c "[ $RC -eq 0 ] && cmp -s ff.bin chip.bin"
  cli blank;                  check "$chip blank after erase" rc_is 0
done
stop_vp

# ---- faults at the first transfer, the chip report, a middle and the last
# block. The feature transfers of a 24C16 read with the default --chip auto:
# 1-2 the identification that picks the type, 3-4 the check before the
# operation, 5 the worker's chip report, 6..133 the 128 data reports; of a
# write: 5 the chip report, 6..37 the 32 blocks of 64 bytes.
for fault in fail-at unplug-at; do
  for n in 1 5 69 133; do
    random_file chip.bin 2048
    printf 'old' >out.bin
    vp "24C16:$W/chip.bin,$fault=$n" || continue
    start=$(date +%s)
    cli read out.bin
    took=$(( $(date +%s) - start ))
    check "read, $fault=$n: a transfer failure (exit 1)" rc_is 1
    check "read, $fault=$n: the output file is left as it was" sh -c "[ \"\$(cat out.bin)\" = old ]"
    check "read, $fault=$n: bounded ($took s)" sh -c "[ $took -lt 30 ]"
  done
  for n in 1 5 22 37; do
    random_file chip.bin 2048
    cp chip.bin old.bin
    random_file new.bin 2048
    vp "24C16:$W/chip.bin,$fault=$n" || continue
    cli write new.bin
    check "write, $fault=$n: a transfer failure (exit 1)" rc_is 1
    # Blocks before the fault are written; the failed one and later are not.
    if [ "$n" -le 5 ]; then done_blocks=0; else done_blocks=$((n - 6)); fi
    head -c $((done_blocks * 64)) new.bin >expect.bin
    tail -c +$((done_blocks * 64 + 1)) old.bin >>expect.bin
    check "write, $fault=$n: only the blocks before the fault reached the chip" same expect.bin chip.bin
  done
done
stop_vp

# ---- one operation per programmer; two programmers at once --------------
random_file chip.bin 16384
random_file new.bin 16384
# 256 blocks at 20 ms: the first write holds the programmer for about 5 s.
if vp "24C128:$W/chip.bin,latency-us=20000"; then
  timeout 60 "$CLI" write new.bin >"$W/first.out" 2>&1 </dev/null &
  first=$!
  sleep 1
  cli identify
  check "a second tavro-cli on a busy programmer says busy" sh -c "[ $RC -ne 0 ] && grep -qi busy '$W/out'"
  wait $first; frc=$?
  check "the first one's write completes byte-exact" sh -c "[ $frc -eq 0 ] && cmp -s new.bin chip.bin"
fi
random_file c1.bin 8192; random_file c2.bin 8192
random_file n1.bin 8192; random_file n2.bin 8192
VPWANT=2
if vp --count 2 "24C64:$W/c{n}.bin,latency-us=500"; then
  P1=$(node 1) P2=$(node 2)
  timeout 60 "$CLI" --device "$P1" write n1.bin >"$W/o1" 2>&1 </dev/null & j1=$!
  timeout 60 "$CLI" --device "$P2" write n2.bin >"$W/o2" 2>&1 </dev/null & j2=$!
  wait $j1; r1=$?; wait $j2; r2=$?
  check "two programmers written at once, each byte-exact" sh -c \
    "[ $r1 -eq 0 ] && [ $r2 -eq 0 ] && cmp -s n1.bin c1.bin && cmp -s n2.bin c2.bin"
fi
VPWANT=""
stop_vp

# ---- a programmer that appears later -------------------------------------
cli identify
check "no programmer yet: exit 3" rc_is 3
if vp 24C08; then
  cli identify
  check "the programmer, once plugged in, is found" sh -c "[ $RC -eq 0 ] && grep -q 24C08 '$W/out'"
fi
stop_vp
echo "CASES DONE"

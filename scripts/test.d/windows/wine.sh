# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows step's Wine: the retry wrapper's self-test, the private X
# server, and the throw-away prefixes (booted, settled, dropped). Sourced by
# 60-windows.sh; uses ROOT, BUILD, STEP_TMP, WORK and RUN from there.

# The retry wrapper itself, against a stand-in for Wine: it runs again only
# a silent failure or a lost server, and passes everything else through.
wine_run_selftest() {
  local dir mode want_rc want_runs want_out rc got
  dir=$(mktemp -d "$STEP_TMP/wine-run.XXXXXX")
  cat >"$dir/fake" <<'FAKE'
#!/usr/bin/env bash
# fake MODE COUNTER: how many times it ran is kept in COUNTER.
n=$(( $(cat "$2" 2>/dev/null || echo 0) + 1 )); echo "$n" >"$2"
case "$1" in
  silent-once) [ "$n" -ge 2 ] && { echo "ran $n"; exit 0; }; exit 1 ;;
  lost-server) [ "$n" -ge 2 ] && { echo "ran $n"; exit 0; }
               echo "wine client error:0: write: Bad file descriptor" >&2; exit 1 ;;
  real-failure) echo "[  FAILED  ] Something"; exit 1 ;;
  always-silent) exit 1 ;;
  exit-zero-silent) exit 0 ;;
esac
FAKE
  chmod +x "$dir/fake"
  # MODE, exit status, runs, output
  while IFS='|' read -r mode want_rc want_runs want_out; do
    rc=0
    rm -f "$dir/n"
    got=$(TAVRO_WINE_RETRY_LOG= "$ROOT/scripts/wine-run" "$dir/fake" "$mode" "$dir/n" 2>/dev/null) || rc=$?
    check "wine-run $mode: exit $rc after $(cat "$dir/n") run(s), printed '$got'" \
      test "$rc|$(cat "$dir/n")|$got" = "$want_rc|$want_runs|$want_out"
  done <<'CASES'
silent-once|0|2|ran 2
lost-server|0|2|ran 2
real-failure|1|1|[  FAILED  ] Something
always-silent|1|3|
exit-zero-silent|0|1|
CASES
  rm -rf "$dir"
  say "wine-run retries only a failed start"
}

# A private X server for both prefixes. The headless one needs it too: with
# no display, Wine's own HID devices live only as long as the desktop's
# process, which ends a few seconds after the last window has gone, so the
# tests that open them would find none.
XVFB_PID=""
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fatal "Xvfb did not start"
  export DISPLAY=":$(tr -dc 0-9 <"$WORK/display")"
  say "Xvfb on $DISPLAY"
}
stop_xvfb() {
  [ -n "$XVFB_PID" ] || return 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

drop_prefix() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  WINEPREFIX=""
}

# The boot leaves its own processes (services, plug and play, device
# drivers) starting up in the background. Wait, bounded, until the set of
# this prefix's processes and their CPU times stay still for two seconds,
# so that no test is the first to meet a half-started prefix.
prefix_state() {
  local env pid
  for env in /proc/[0-9]*/environ; do
    pid=${env#/proc/}; pid=${pid%/environ}
    tr '\0' '\n' 2>/dev/null <"$env" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    printf '%s %s\n' "$pid" "$(cut -d' ' -f14,15 "/proc/$pid/stat" 2>/dev/null)"
  done
}
wait_settled() {
  local settled=0 last="" still=0 now
  for _ in $(seq 1 120); do
    now=$(prefix_state)
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      still=$((still + 1))
      [ "$still" -ge 4 ] && { settled=1; break; }
    else
      still=0
    fi
    last=$now
    sleep 0.5
  done
  if [ "$settled" = 1 ]; then
    say "Wine settled: $(printf '%s\n' "$last" | grep -c .) processes"
  else
    say "Wine still busy after 60 s; going on"
  fi
}

# A new prefix with a persistent server (every test start cheap), booted
# and settled; false when the boot failed.
new_prefix() {
  WINEPREFIX=$(mktemp -d "$STEP_TMP/tavro-wine.XXXXXX")
  export WINEPREFIX
  wineserver -p
  "$ROOT/scripts/wine-run" wineboot -i >/dev/null 2>&1 || return 1
  wait_settled
}

# A new prefix whose plug and play has brought up Wine's own HID devices
# (vendor 0x845E): the test that lists them waits for them, bounded. Should
# a boot bring none up, that prefix is dropped and a new one booted, and the
# log says so with what the test saw. The test's pass here is its one run:
# it is left out of the parallel run of the headless tests, where Wine's
# device host may be busy with every other test.
boot_hid_prefix() {
  local boot line
  for boot in 1 2 3; do
    if new_prefix; then
      say "waiting for Wine's HID devices"
      if (cd "$BUILD/tests" && "${RUN[@]}" test_windows.exe --gtest_filter='WinHidFind.WinesOwnDevices*' \
            >"$STEP_TMP/hid-boot.log" 2>&1); then
        pass
        return 0
      fi
      grep -E 'Failure|Expected|Which is|interfaces listed|FAILED' "$STEP_TMP/hid-boot.log" | head -n 20 >&2
    fi
    [ "$boot" -lt 3 ] || break
    line="wine-run: retry: the booted prefix brought up no HID devices of Wine's own; boot $((boot + 1)) of 3"
    say "$line"
    echo "$line" >>"$TAVRO_WINE_RETRY_LOG"
    drop_prefix
  done
  fatal "no Wine prefix brought up its HID devices in 3 boots"
}

reg() { "$ROOT/scripts/wine-run" "$WINE" reg "$@" >/dev/null 2>&1; }

# A new prefix for the desktop program. Its fonts, where Windows has them
# and this machine has not, are the free fonts of the same metrics
# (install-deps installs them).
boot_gui_prefix() {
  local subst link pair face
  new_prefix || fatal "wineboot on $DISPLAY"
  subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for pair in "宋体=WenQuanYi Micro Hei" "SimSun=WenQuanYi Micro Hei" "Courier New=Liberation Mono" \
              "Arial=Liberation Sans" "Verdana=Liberation Sans"; do
    reg add "$subst" /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f || fail "font substitute ${pair%%=*}"
  done
  # Chinese text in a Latin face comes from the CJK face by font linking, as
  # on a Chinese Windows (where 宋体 is linked to Arial and its kin).
  link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  for face in "Liberation Sans" "Liberation Mono" Arial "Courier New" Verdana; do
    reg add "$link" /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f ||
      fail "font link $face"
  done
  wait_settled
}

# ctest under Wine, counted: LOG NAME ARGS... A failing ctest run whose
# failure no test shows (a crash in discovery) fails once.
wine_ctest() {
  local log=$1 name=$2 rc=0 before=$failed
  shift 2
  ctest --test-dir "$BUILD" --output-on-failure --timeout 300 "$@" </dev/null 2>&1 | tee "$log" || rc=$?
  ctest_count "$log"
  [ "$rc" -eq 0 ] || [ "$failed" -gt "$before" ] || fail "$name: ctest exited $rc"
}

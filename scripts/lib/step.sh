# SPDX-License-Identifier: GPL-3.0-or-later
# What every scripts/test.d step shares, sourced by it: its messages, its
# count and its tally. One rule for all: a failed check is counted and the
# step goes on to its end, then fails. Only a failure that leaves nothing
# to check after it (a tool missing, a build that did not finish) ends the
# step at once (`fatal`); an unexpected error under `set -e` ends it too and
# counts as one failure when none was counted.
#
#   step_begin NAME   starts the count; the tally goes out when the step ends
#   say TEXT          "--- NAME: TEXT"
#   pass [TEXT]       one check held (TEXT said when given)
#   fail TEXT         one check failed: said on stderr, counted, goes on;
#                     also added to $TAVRO_TEST_FAILURES when that is set
#   fatal TEXT        fail, then end the step
#   check TEXT CMD... runs CMD as one check, quiet when it holds, fail TEXT if not
#   at_exit CMD...    runs CMD when the step ends, before the tally (last first)
#   ctest_count LOG   adds the passed and failed tests of a ctest log; fails
#                     once when the log has no summary
#
# The tally is the line "PASSED FAILED NAME" appended to $TAVRO_TEST_TALLY
# (scripts/test adds these up into its closing line); the step's own last
# line says the same.

STEP_NAME="" passed=0 failed=0
STEP_EXIT_HOOKS=()

say() { printf -- '--- %s: %s\n' "$STEP_NAME" "$*"; }
pass() {
  passed=$((passed + 1))
  [ $# -eq 0 ] || say "$*"
}
fail() {
  failed=$((failed + 1))
  printf -- '--- %s: FAILED: %s\n' "$STEP_NAME" "$*" >&2
  [ -z "${TAVRO_TEST_FAILURES:-}" ] || printf -- '%s: %s\n' "$STEP_NAME" "$*" >>"$TAVRO_TEST_FAILURES"
}
fatal() {
  fail "$@"
  exit 1
}
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else fail "$what"; fi
}
at_exit() { STEP_EXIT_HOOKS+=("$*"); }

# ctest's own summary line; a skipped test is counted by ctest among the
# passed ones, here it is neither.
ctest_count() {
  local log=$1 summary ctest_failed ctest_total skipped
  summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    fail "ctest did not get to run the suite (log $log)"
    return 0
  fi
  read -r ctest_failed ctest_total <<<"$summary"
  # The names of the failed tests, for the run's recap.
  if [ "$ctest_failed" -gt 0 ] && [ -n "${TAVRO_TEST_FAILURES:-}" ]; then
    sed -n '/^The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$log" |
      sed "s/^/$STEP_NAME: ctest: /" >>"$TAVRO_TEST_FAILURES"
  fi
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .*\((Skipped|Disabled)\)$' "$log" || true)
  passed=$((passed + ctest_total - ctest_failed - skipped))
  failed=$((failed + ctest_failed))
}

step_end() {
  local rc=$? i
  trap - EXIT
  for ((i = ${#STEP_EXIT_HOOKS[@]} - 1; i >= 0; i--)); do
    eval "${STEP_EXIT_HOOKS[$i]}" || true
  done
  # Ended by an error no check counted: that is one failure.
  [ "$rc" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
  [ -z "${TAVRO_TEST_TALLY:-}" ] || echo "$passed $failed $STEP_NAME" >>"$TAVRO_TEST_TALLY"
  if [ "$failed" -gt 0 ]; then
    printf -- '--- %s: %s passed, %s failed\n' "$STEP_NAME" "$passed" "$failed" >&2
    [ "$rc" -ne 0 ] || rc=1
  else
    say "$passed passed, 0 failed"
  fi
  exit "$rc"
}

step_begin() {
  STEP_NAME=$1 passed=0 failed=0
  trap step_end EXIT
  trap 'exit 130' INT TERM   # so that the clean-up runs on these too
}

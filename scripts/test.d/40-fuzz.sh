#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzing: builds the libFuzzer targets (fuzz/*.cpp) with clang under
# AddressSanitizer + UndefinedBehaviorSanitizer and runs each for a bounded
# time, seeded from fuzz/corpus/<target>/ and the corpus kept from earlier
# runs in the build directory. Any crash, sanitizer report, leak, timeout or
# broken invariant fails the run; the input that did it is kept under
# <build>/artifacts/. Skips cleanly where clang or its fuzzer runtime is absent.
#   TAVRO_FUZZ_BUILD    build directory (default build/fuzz)
#   TAVRO_FUZZ_SECONDS  time per target (default 20); the targets run side by side
#   TAVRO_TEST_TALLY    file that gets this step's count, one per target:
#                       "PASSED FAILED fuzz"
set -euo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null
ROOT=$PWD
BUILD=${TAVRO_FUZZ_BUILD:-build/fuzz}
SECONDS_PER_TARGET=${TAVRO_FUZZ_SECONDS:-20}
JOBS=$(nproc)

source scripts/lib/step.sh
step_begin fuzz
probe=""
at_exit '[ -z "$probe" ] || rm -rf "$probe"'

CC_BIN=$(command -v clang || true)
CXX_BIN=$(command -v clang++ || true)
if [ -z "$CC_BIN" ] || [ -z "$CXX_BIN" ]; then
  say "skipped: clang is not installed (scripts/install-deps installs it)"
  exit 0
fi
probe=$(mktemp -d "${TMPDIR:-/tmp}/tavro-fuzz-probe.XXXXXX")
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
  >"$probe/probe.cpp"
if ! "$CXX_BIN" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
     >"$probe/log" 2>&1; then
  say "skipped: clang cannot link libFuzzer here (libclang-rt-14-dev missing?)"
  sed 's/^/    /' "$probe/log" | head -5
  exit 0
fi

say "configure and build ($BUILD)"
CC="$CC_BIN" CXX="$CXX_BIN" cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAVRO_BUILD_FUZZ=ON -DTAVRO_SANITIZE=address,undefined \
      -DTAVRO_WITH_WX=OFF -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done
[ ${#targets[@]} -gt 0 ] || fatal "no fuzz targets in fuzz/"
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD/artifacts" "$BUILD/logs" "$BUILD/tmp"
# The targets' scratch files; a crashed run leaves them here, not in /tmp.
export TMPDIR="$ROOT/$BUILD/tmp"

say "running ${#targets[@]} targets for ${SECONDS_PER_TARGET}s each, side by side"
pids=()
for t in "${targets[@]}"; do
  exe="$BUILD/fuzz/fuzz_$t"
  [ -x "$exe" ] || fatal "$exe was not built"
  corpus="$BUILD/corpus/$t"   # grows across runs; the seeds stay read-only
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  # A fixed seed (TAVRO_FUZZ_SEED to change it) makes a CI run repeat the
  # exploration of the last one instead of gambling on a new path each time;
  # longer runs with other seeds are for hunting, by hand.
  "$exe" -seed="${TAVRO_FUZZ_SEED:-1}" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 \
         -print_final_stats=1 -artifact_prefix="$ROOT/$BUILD/artifacts/$t-" \
         "$corpus" "${seeds[@]}" >"$BUILD/logs/$t.log" 2>&1 &
  pids+=($!)
done

for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log="$BUILD/logs/$t.log"
  if wait "${pids[$i]}"; then
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\/[0-9a-zA-Z]*\).*/cov \1, features \2, corpus \3/p' \
          <<<"$done_line")
    pass "$t: ok, ${execs:-?} runs, ${rate:-?}/s, ${cov:-no coverage line}"
  else
    fail "$t (log $log)"
    grep -E 'ERROR|SUMMARY|invariant|runtime error|Test unit written|^    #[0-9]' "$log" | head -30 >&2 || true
  fi
done
if [ "$failed" -gt 0 ]; then
  say "reproduce with $BUILD/fuzz/fuzz_<target> <artifact>"
else
  say "all targets ran clean"
fi

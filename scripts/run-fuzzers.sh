#!/usr/bin/env bash
# Builds the differential fuzzers (preset `fuzz`: clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a bounded
# time, starting from its committed seed corpus in fuzz/corpus/<fuzzer>/.
# Fails on any finding: a bit mismatch with the reference, a sanitizer report
# or a crash. The input that found it is left in build/reliability-fuzz/artifacts/;
# turn it into a case of tests/RegressionTest.cpp.
#
#   OSTREL_FUZZ_SECONDS  seconds per fuzzer (default 30)
#   scripts/run-fuzzers.sh [fuzzer...]   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${OSTREL_FUZZ_SECONDS:-30}
build=build/reliability-fuzz
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(matrix_kernel_fuzzer volume_fuzzer frustum_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${fuzzers[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/artifacts"

failed=0
for f in "${fuzzers[@]}"; do
  seeds=fuzz/corpus/$f
  # New inputs go to a scratch corpus in the build tree, never into the
  # committed seeds.
  work=$build/corpus/$f
  mkdir -p "$work"
  log=$build/$f.log
  echo "---- $f: ${seconds}s from $(find "$seeds" -type f | wc -l) seeds"
  status=0
  "$build/fuzz/$f" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$build/artifacts/$f-" "$work" "$seeds" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    tail -60 "$log"
    echo "$f: FINDING (exit $status); input kept in $build/artifacts/, full log $log"
    failed=1
  else
    echo "$f: ${runs:-?} executions, no finding"
  fi
done
exit "$failed"

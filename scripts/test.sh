#!/usr/bin/env bash
# Every test and check, preset by preset (what CI runs, .ci/run):
#   ci      the suites and the checks (ctest -L checks: instruction audit,
#           exports, ABI, leaks, float environment, installed, static and
#           embedded package, hostile flags, clang-format, docs)
#   noavx   the suites on an emulated processor without AVX
#   asan    the suites under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan    the suites under ThreadSanitizer
#   fuzz    the differential fuzzers, for a bounded time
# Installs what is missing first (scripts/setup.sh; nothing when nothing is).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh

for preset in ci noavx asan tsan fuzz; do
  printf '\n==== preset %s\n' "$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
printf '\n==== every preset passed\n'

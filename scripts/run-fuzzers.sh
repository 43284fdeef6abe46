#!/usr/bin/env bash
# Builds the differential fuzzers (preset `fuzz`: clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a bounded
# time from its committed seeds (the CTest tests fuzz.*, which CI runs for 30
# seconds each). A finding's input is left in build/fuzz/artifacts/.
#
#   OSTREL_FUZZ_SECONDS=600 scripts/run-fuzzers.sh [fuzzer...]   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset fuzz -DOSTREL_FUZZ_SECONDS="${OSTREL_FUZZ_SECONDS:-30}" >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
filter=()
if [ $# -gt 0 ]; then
  filter=(-R "^fuzz\\.($(IFS='|'; echo "$*"))\$")
fi
ctest --preset fuzz -j "$(nproc)" "${filter[@]}"

#!/usr/bin/env bash
# ThreadSanitizer run of the concurrency suites (preset `tsan`): many threads
# call every kernel through the table, use their own volumes and read the
# constants at once, and make batch calls on disjoint ranges of shared arrays
# (the suites labelled tsan), with the default kernels and then with the AVX
# kernels (where the processor has AVX). Fails on any race report or wrong
# bit.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target concurrency_tests batch_concurrency_tests

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:exitcode=66}
# The ThreadSanitizer runtime of clang 14 cannot map its shadow memory under
# the address randomisation of recent kernels; run without randomisation.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  run=(setarch "$(uname -m)" -R)
fi
for binary in build/reliability-tsan/tests/concurrency_tests build/reliability-tsan/tests/batch_concurrency_tests; do
  "${run[@]}" "$binary"
done

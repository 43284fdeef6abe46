#!/usr/bin/env bash
# Every test and check, preset by preset; this is what CI runs (.ci/run).
# Each step configures its preset, builds it and runs CTest on it, with the
# labels given; a failure is a CTest test that names itself. The checks are
# the tests labelled `checks` (ctest --preset ci -N -L checks lists them).
# Installs what is missing first (scripts/setup.sh: nothing when nothing is).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

#      preset  ctest labels  what
steps=(
  "ci     |-LE checks|the test suites (warnings as errors)"
  "ci     |-L checks |the checks: audit, exports, ABI, leaks, float environment, packages, format, docs"
  "clang  |          |the test suites and the checks built by Clang (the format check left out)"
  "noavx  |          |the test suites on an emulated processor without AVX (label native left out)"
  "asan   |          |the test suites under AddressSanitizer and UndefinedBehaviorSanitizer"
  "tsan   |          |the concurrency suite under ThreadSanitizer"
  "fuzz   |-L fuzz   |the differential fuzzers, for a bounded time"
  "aarch64|          |cross-built for AArch64: the test suites and the checks under qemu-aarch64"
  "riscv64|          |cross-built for RISC-V (generic lanes): the test suites under qemu-riscv64"
  "ppc64le|          |cross-built for POWER (generic lanes): the test suites under qemu-ppc64le"
  "s390x  |          |cross-built for big-endian s390x (generic lanes): the test suites under qemu-s390x"
  "wasm   |          |WebAssembly (SIMD128 lanes, Emscripten): the test suites under node"
  "mingw  |          |cross-built for Windows x86-64 (MinGW-w64 DLLs): the test suites under wine"
  "mingw-static|     |the same with the static libraries: the golden digests, volumes and leak suites under wine"
)

scripts/setup.sh

for step in "${steps[@]}"; do
  IFS='|' read -r preset labels what <<<"$step"
  preset=${preset// /}
  printf '\n==== %s: %s\n' "$preset" "$what"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # shellcheck disable=SC2086
  ctest --preset "$preset" -j "$jobs" $labels
done
printf '\n==== deb: the Debian packages (tests left to the presets above), then lintian\n'
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" scripts/debian-package.sh
printf '\n==== every step passed\n'

#!/usr/bin/env bash
# Builds everything and runs every test and check: the test suites, the
# instruction audit, the export list, the suites on a processor without AVX,
# and the sanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n==== %s\n' "$*"; }

scripts/setup.sh

step "build and test (warnings as errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

step "instruction audit: AVX only in the AVX kernels, no FMA or AVX2 anywhere"
scripts/audit-instructions.sh build/ci/libOstrelMath.so

step "exported symbols against the committed list"
scripts/check-exports.sh build/ci/libOstrelMath.so

step "test suites on an emulated processor without AVX"
scripts/run-without-avx.sh build/ci

step "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

step "all checks passed"

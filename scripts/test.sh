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

step "installed package: find_package consumer, pkg-config, SONAME"
(
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install build/ci --prefix "$prefix" >/dev/null
  PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name OstrelMath.pc)")
  export PKG_CONFIG_PATH
  libdir=$(pkg-config --variable=libdir OstrelMath)
  version=$(pkg-config --modversion OstrelMath)
  soname=$(objdump -p "$libdir/libOstrelMath.so.$version" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "libOstrelMath.so.${version%%.*}" ] || { echo "SONAME is '$soname', not libOstrelMath.so.${version%%.*}"; exit 1; }
  cmake -S examples/consumer -B "$prefix/consumer-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix/consumer-build"
  "$prefix/consumer-build/ostrel-consumer"
  c++ -std=c++17 examples/consumer/main.cpp $(pkg-config --cflags --libs OstrelMath) \
    -o "$prefix/pkg-config-consumer"
  LD_LIBRARY_PATH="$libdir" "$prefix/pkg-config-consumer"
)

step "API reference (Doxygen, every warning an error)"
cmake --build build/ci --target docs

step "exported ABI against the committed baseline (abi/)"
scripts/check-abi.sh build/ci/libOstrelMath.so

step "ThreadSanitizer: many threads through the kernel table"
scripts/run-tsan.sh

step "valgrind memcheck: lifecycle cycles and clones lose nothing"
scripts/run-leak-check.sh build/ci

step "differential fuzzers against the references (bounded time)"
scripts/run-fuzzers.sh

step "all checks passed"

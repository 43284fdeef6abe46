#!/usr/bin/env bash
# ClassifyBoxes under node (the SIMD128 set) against the x86-64 default set
# (SSE2) on this machine, in one run: bench/wasm/ClassifyBoxesTiming.cpp
# built twice as a user builds it (-O3 -DNDEBUG; for WebAssembly with
# -msimd128), against the libraries of the ci and wasm presets, run in turns
# on one core, seven rounds each. Prints each run and the ratio of the
# medians and of the fastest repetitions.
#
#   scripts/bench-wasm.sh [core]      (default core 2)
set -euo pipefail
cd "$(dirname "$0")/.."
core="${1:-2}"
out=build/bench-wasm
mkdir -p "$out"

[ -f build/ci/build.ninja ] || cmake --preset ci >/dev/null
[ -f build/wasm/build.ninja ] || cmake --preset wasm >/dev/null
cmake --build --preset ci -j4 --target OstrelMath >/dev/null
cmake --build --preset wasm -j4 --target OstrelMath >/dev/null

source=bench/wasm/ClassifyBoxesTiming.cpp
includes=(-Iinclude -Ikernel/include)
g++ -std=c++17 -O3 -DNDEBUG "${includes[@]}" "$source" -Lbuild/ci -lOstrelMath -lOstrelKernel \
  -Wl,-rpath,"$PWD/build/ci" -o "$out/classify_timing"
em++ -std=c++17 -O3 -DNDEBUG -msimd128 -pthread -fwasm-exceptions "${includes[@]}" -c "$source" \
  -o "$out/classify_timing.o"
# Linked as the wasm preset links its programs (-O2 -g: Debian's emscripten
# cannot run the JavaScript minifier without node-acorn).
em++ -O2 -g -pthread -fwasm-exceptions -sINITIAL_MEMORY=268435456 "$out/classify_timing.o" \
  build/wasm/libOstrelMath.a build/wasm/libOstrelKernel.a -o "$out/classify_timing.js"

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'); core $core"
echo "compilers: $(g++ --version | head -1); $(em++ --version | head -1); node $(node --version)"
native=() wasm=() nativeFastest=() wasmFastest=()
for round in 1 2 3 4 5 6 7; do
  n=$(taskset -c "$core" "$out/classify_timing" 15)
  w=$(taskset -c "$core" node --no-experimental-fetch "$out/classify_timing.js" 15)
  echo "round $round: x86-64 default set $n | SIMD128 under node $w"
  native+=("${n%% *}") wasm+=("${w%% *}")
  nativeFastest+=("$(sed 's/.*fastest \([0-9.]*\).*/\1/' <<<"$n")") wasmFastest+=("$(sed 's/.*fastest \([0-9.]*\).*/\1/' <<<"$w")")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 4p; }
fastest() { printf '%s\n' "$@" | sort -g | head -1; }
mn=$(median "${native[@]}") mw=$(median "${wasm[@]}")
fn=$(fastest "${nativeFastest[@]}") fw=$(fastest "${wasmFastest[@]}")
echo "median ns/box: x86-64 default $mn, SIMD128 under node $mw; ratio SIMD128 / default = $(echo "scale=2; $mw / $mn" | bc)"
# On a shared machine the fastest repetitions are the ones least disturbed.
echo "fastest ns/box: x86-64 default $fn, SIMD128 under node $fw; ratio SIMD128 / default = $(echo "scale=2; $fw / $fn" | bc)"

#!/usr/bin/env bash
# The libraries built with a user's hostile flags (CTest:
# checks.hostile_user_flags).
#
#   checks/hostile-user-flags.sh SOURCE_DIR FLOAT_ENVIRONMENT_PROGRAM CXX
#
# Builds the two libraries anew from SOURCE_DIR with
# CMAKE_CXX_FLAGS="-Ofast -march=native" (fast-math at compile and link time,
# every instruction of the build machine) and requires that the flags change
# nothing that matters to a host: the instruction audit passes (no
# crtfastmath, no MXCSR write, AVX only in the AVX objects, no FMA) and
# loading the library leaves MXCSR as it was.
set -euo pipefail

[ $# -eq 3 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
source_dir=$1
float_environment=$2
cxx=$3
flags="-Ofast -march=native"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! { cmake -S "$source_dir" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_EXAMPLES=OFF \
  -DOSTREL_BUILD_DOCS=OFF && cmake --build "$work"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "hostile-user-flags: the libraries do not build with CMAKE_CXX_FLAGS=\"$flags\"" >&2
  exit 1
fi

echo "libraries built with CMAKE_CXX_FLAGS=\"$flags\""
mapfile -t avx_objects < <(find "$work/CMakeFiles/OstrelMathAVX.dir" -name '*.o' | sort)
status=0
"$source_dir/scripts/audit-instructions.sh" --kernel "$work/libOstrelKernel.so" "$work/libOstrelMath.so" \
  "${avx_objects[@]}" || status=1
"$float_environment" "$work/libOstrelMath.so" || status=1
exit "$status"

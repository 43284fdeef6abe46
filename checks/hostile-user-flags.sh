#!/usr/bin/env bash
# The libraries built with a user's hostile flags (CTest:
# checks.hostile_user_flags).
#
#   checks/hostile-user-flags.sh SOURCE_DIR BUILD_DIR FLOAT_ENVIRONMENT_PROGRAM CXX
#
# Builds the two libraries anew from SOURCE_DIR with
# CMAKE_CXX_FLAGS="-ffast-math -march=native -mavx2 -mfma" and -Ofast as the
# build type's optimisation level (fast-math at compile and link time, every
# instruction of the build machine, and instruction sets named on their own,
# which a later -march does not take back) and requires that the flags change
# nothing that matters to a host: the instruction audit passes (no
# crtfastmath, no MXCSR write, AVX only in the units in avx/, no FMA), loading
# the library leaves MXCSR as it was, and examples/consumer gets the same bits
# from it as from the libraries of BUILD_DIR (built with the project's flags
# alone).
set -euo pipefail

[ $# -eq 4 ] || { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
source_dir=$1
build_dir=$2
float_environment=$3
cxx=$4
# -Ofast goes into the build type's flags: CMake puts those after
# CMAKE_CXX_FLAGS, and there a later -O2 would cancel it (and with it the
# crtfastmath.o that the link would otherwise bring in). -ffast-math in
# CMAKE_CXX_FLAGS reaches the link line whatever follows it.
build_type_flags="-Ofast -g -DNDEBUG"

check_name=hostile-user-flags
# shellcheck source=checks/common.sh
source "$(dirname "$0")/common.sh"
# Cross-built for AArch64 (common.sh): the target's richest flags instead;
# there the audit looks for fused multiply-add and FPCR writes.
if [ -n "${OSTREL_TOOLCHAIN_FILE:-}" ]; then
  flags="-ffast-math $native_flags"
  audit_arch=aarch64
else
  flags="-ffast-math -march=native -mavx2 -mfma"
  audit_arch=x86_64
fi

quietly cmake -S "$source_dir" -B "$work/build" -G Ninja "${cross_args[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$build_type_flags" -DOSTREL_BUILD_TESTS=OFF \
  -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_EXAMPLES=OFF -DOSTREL_BUILD_DOCS=OFF
quietly cmake --build "$work/build"
echo "libraries built with \"$flags $build_type_flags\""

status=0
avx_objects=()
[ ! -d "$work/build/CMakeFiles/OstrelMathAVX.dir" ] ||
  mapfile -t avx_objects < <(find "$work/build/CMakeFiles/OstrelMathAVX.dir" -name '*.o' | sort)
set_units=()
while read -r object; do set_units+=(--unit "$object"); done < <(find "$work/build/CMakeFiles" -path '*OstrelMathKernels_*.dir/*' -name '*.o' | sort)
"$source_dir/checks/audit-instructions.sh" --arch "$audit_arch" --kernel "$work/build/libOstrelKernel.so" "${set_units[@]}" \
  "$work/build/libOstrelMath.so" "${avx_objects[@]}" || status=1
run_target "$float_environment" "$work/build/libOstrelMath.so" || status=1

# The consumer, built plainly, against each build of the libraries.
for variant in hostile:"$work/build" project:"$build_dir"; do
  name=${variant%%:*}
  quietly cmake --install "${variant#*:}" --prefix "$work/$name"
  quietly cmake -S "$source_dir/examples/consumer" -B "$work/$name-consumer" -G Ninja "${cross_args[@]}" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/$name" \
    ${OSTREL_TOOLCHAIN_FILE:+-DCMAKE_FIND_ROOT_PATH="$work/$name"}
  quietly cmake --build "$work/$name-consumer"
  quietly run_target "$work/$name-consumer/ostrel-consumer"
  sed -n 's/^ostrel-consumer: results //p' "$work/step.log" >"$work/$name.digest"
done
echo "consumer against the libraries built with \"$flags $build_type_flags\": $(cat "$work/hostile.digest")"
echo "consumer against the libraries built with the project's flags: $(cat "$work/project.digest")"
if ! cmp -s "$work/hostile.digest" "$work/project.digest"; then
  echo "hostile-user-flags: built with \"$flags $build_type_flags\" the libraries give other bits" >&2
  status=1
fi
exit "$status"

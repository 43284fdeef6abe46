#!/usr/bin/env bash
# Embeds the tree with add_subdirectory() into the small parent project of
# checks/embedding/, which has a `docs` target of its own (CTest:
# checks.embedded_with_add_subdirectory). The parent must configure (its
# CMakeLists.txt fails when the library adds tests, benchmarks, fuzzers, docs
# or examples, or writes CMAKE_BUILD_TYPE or BUILD_SHARED_LIBS into its
# cache), build only the libraries and its own program, run that program, and
# build its own docs target; configured again with OSTREL_BUILD_DOCS=ON, it
# must hold the library's ostrel_docs next to its own docs target. The
# parent's `cmake --install` installs its program and nothing of the library;
# configured again with OSTREL_INSTALL=ON, it installs the library's package too.
#
#   checks/embedded-project.sh SOURCE_DIR CXX
set -euo pipefail

[ $# -eq 2 ] || { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
source_dir=$1
cxx=$2

check_name=embedded-project
# shellcheck source=checks/common.sh
source "$(dirname "$0")/common.sh"

quietly cmake -S "$source_dir/checks/embedding" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DOSTREL_SOURCE_DIR="$source_dir"
quietly cmake --build "$work/build"
units=$(find "$work/build" -name '*.o' | wc -l)
echo "embedded build: $units compiled units (the libraries and the parent's program)"
quietly "$work/build/parent_app"
cat "$work/step.log"
quietly cmake --build "$work/build" --target docs
grep -q "the parent project documentation" "$work/step.log" || { cat "$work/step.log"; echo "embedded-project: the parent's docs target did not run" >&2; exit 1; }
# Embedded, the library stays out of the parent's install unless asked for.
quietly cmake --install "$work/build" --prefix "$work/prefix"
installed=$(cd "$work/prefix" && find . -type f -o -type l | sort)
[ "$installed" = "./bin/parent_app" ] || { printf '%s\n' "$installed"; echo "embedded-project: the parent's install holds more than its own program" >&2; exit 1; }
quietly cmake -S "$source_dir/checks/embedding" -B "$work/build" -DOSTREL_INSTALL=ON
quietly cmake --build "$work/build"
quietly cmake --install "$work/build" --prefix "$work/prefix-with-library"
for file in include/OstrelMath/OstrelMath.h lib/cmake/OstrelMath/OstrelMathConfig.cmake lib/pkgconfig/OstrelMath.pc; do
  [ -e "$work/prefix-with-library/$file" ] || { echo "embedded-project: with OSTREL_INSTALL=ON the parent's install lacks $file" >&2; exit 1; }
done
# With the library's docs asked for, both docs targets exist side by side
# (before ostrel_docs had its own name this did not configure).
quietly cmake -S "$source_dir/checks/embedding" -B "$work/with-docs" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DOSTREL_SOURCE_DIR="$source_dir" -DOSTREL_BUILD_DOCS=ON -DOSTREL_EXPECT_DOCS=ON
quietly cmake --build "$work/with-docs" --target docs
grep -q "the parent project documentation" "$work/step.log" || { cat "$work/step.log"; echo "embedded-project: with the library's docs, the parent's docs target did not run" >&2; exit 1; }
echo "embedded with add_subdirectory(): configured, built and ran; the parent's docs target is its own, also next to ostrel_docs; installs the library only with OSTREL_INSTALL=ON"

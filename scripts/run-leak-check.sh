#!/usr/bin/env bash
# Leak check: runs the leak suite under valgrind memcheck. A thousand
# Initialize/Terminate cycles and a thousand clones of each volume must lose
# nothing (a definitely or indirectly lost block fails the run). The Failed
# state of the module keeps its object by design and is final for the life
# of the process, so that case runs in a process of its own; the test itself
# asks memcheck that exactly one block of sizeof(vMathModule) bytes stays.
#
#   scripts/run-leak-check.sh [BUILD_DIR]   (default build/ci; builds leak_tests there)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/ci}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset ci >/dev/null
  build=build/ci
fi
cmake --build "$build" -j "$(nproc)" --target leak_tests
binary=$build/tests/leak_tests

# nouserintercepts: the test program's own operator new (which tests make
# fail on demand) stays in place; memcheck still sees the malloc under it.
memcheck=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect
  --errors-for-leak-kinds=definite,indirect --error-exitcode=1 --quiet
  --soname-synonyms=somalloc=nouserintercepts)

echo "---- cycles and clones"
"${memcheck[@]}" "$binary" --gtest_brief=1 --gtest_filter='-LeakFailedState*'
echo "---- the Failed state, in its own process"
"${memcheck[@]}" "$binary" --gtest_brief=1 --gtest_filter='LeakFailedState*'
echo "leak check: nothing lost"

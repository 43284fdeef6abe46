#!/usr/bin/env bash
# Fails when the C++ blocks of docs/porting.md are not, in order, the
# snippets that tests/PortingTest.cpp compiles and runs (the lines between
# "// snippet: NAME" and "// end of snippet", without the test's two spaces
# of indentation), so that every snippet a reader copies is one that a test
# has run.
#
#   checks/porting-snippets.sh [SOURCE_DIR]
set -euo pipefail
check_name=porting-snippets
cd "${1:-$(dirname "$0")/..}"
source checks/common.sh

awk '/^```cpp$/ { inside = 1; n++; next }
     /^```$/ && inside { inside = 0; next }
     inside { print > (dir "/doc." n) }' dir="$work" docs/porting.md
awk '/^ *\/\/ snippet: / { inside = 1; n++; next }
     /^ *\/\/ end of snippet$/ { inside = 0; next }
     inside { sub(/^  /, ""); print > (dir "/test." n) }' dir="$work" tests/PortingTest.cpp

doc_count=$(find "$work" -name 'doc.*' | wc -l)
test_count=$(find "$work" -name 'test.*' | wc -l)
if [ "$doc_count" -ne "$test_count" ]; then
  echo "$check_name: docs/porting.md has $doc_count C++ blocks, tests/PortingTest.cpp $test_count snippets" >&2
  exit 1
fi
[ "$doc_count" -gt 0 ] || { echo "$check_name: no snippets found" >&2; exit 1; }
status=0
for ((i = 1; i <= doc_count; i++)); do
  if ! diff -u "$work/test.$i" "$work/doc.$i" >"$work/diff.$i"; then
    echo "$check_name: block $i of docs/porting.md differs from snippet $i of tests/PortingTest.cpp:" >&2
    cat "$work/diff.$i" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$check_name: the $doc_count C++ blocks of docs/porting.md are the snippets the tests run"
exit "$status"

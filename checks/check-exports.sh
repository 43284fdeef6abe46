#!/usr/bin/env bash
# Compares what libOstrelMath.so exports with the committed list
# abi/exported-symbols.txt and fails, with a diff, when a symbol goes missing
# (other modules link against it) or leaks out (it becomes interface).
#
#   checks/check-exports.sh [LIBRARY]            check (default: build/ci/libOstrelMath.so)
#   checks/check-exports.sh --update [LIBRARY]   rewrite the list on purpose
#
# The list is `nm -D --defined-only -C` of the library without addresses,
# one "TYPE NAME" per line, sorted bytewise (vtables and typeinfo as V
# whichever compiler built the library). Duplicates stay: a constructor
# or destructor exported in two or three variants demangles to one name,
# once per variant. A change that is meant goes into the same commit as the
# updated list.
set -euo pipefail

usage() {
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

update=0
case "${1:-}" in
  --update) update=1; shift ;;
  -h | --help) usage ;;
esac
[ $# -le 1 ] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
library=${1:-$root/build/ci/libOstrelMath.so}
list=$root/abi/exported-symbols.txt

if [ ! -f "$library" ]; then
  echo "check-exports: no library at $library (build it first)" >&2
  exit 2
fi

current=$(mktemp)
trap 'rm -f "$current"' EXIT
# GCC emits vtables and typeinfo as weak objects (V), Clang as plain data (D,
# and R for the typeinfo names): the kind of these is written as V, so that
# either compiler's library matches the one list.
nm -D --defined-only -C "$library" | sed -E 's/^[0-9a-fA-F]+ +//; s/^[DRV] (vtable|typeinfo|typeinfo name) for /V \1 for /' |
  LC_ALL=C sort >"$current"
if [ ! -s "$current" ]; then
  echo "check-exports: $library exports nothing; is it the right file?" >&2
  exit 2
fi

if [ "$update" -eq 1 ]; then
  mkdir -p "$(dirname "$list")"
  cp "$current" "$list"
  echo "check-exports: wrote $(wc -l <"$list") symbols to abi/exported-symbols.txt"
  exit 0
fi

if [ ! -f "$list" ]; then
  echo "check-exports: abi/exported-symbols.txt is missing; create it with --update" >&2
  exit 1
fi

if diff -u --label abi/exported-symbols.txt --label "$(basename "$library")" "$list" "$current"; then
  echo "check-exports: the $(wc -l <"$list") exported symbols match abi/exported-symbols.txt"
  exit 0
fi

missing=$(LC_ALL=C comm -23 "$list" "$current" | wc -l)
leaked=$(LC_ALL=C comm -13 "$list" "$current" | wc -l)
echo "check-exports: $missing symbol(s) missing (-), $leaked not in the list (+)." >&2
echo "If the change is meant, run checks/check-exports.sh --update and commit the list with it." >&2
exit 1

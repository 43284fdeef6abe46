#!/usr/bin/env bash
# ABI guard: compares the exported ABI of libOstrelMath.so (its symbols, the
# layouts of the public types, the vtable slots) with the committed baseline
# abi/libOstrelMath.abi and fails on any difference, an added symbol included.
#
#   checks/check-abi.sh [LIBRARY]            check (default: build/ci/libOstrelMath.so)
#   checks/check-abi.sh --update [LIBRARY]   rewrite the baseline on purpose
#
# LIBRARY is a libOstrelMath.so built with debug information by GCC, as the
# RelWithDebInfo build of the `ci` preset is. Only declarations of the public headers
# (include/OstrelMath, and the base class of the module in
# kernel/include/OstrelKernel) count: abidw reads them with --headers-dir.
# A change that is meant goes into the same commit as the updated baseline.
# An AArch64 library has its own baseline, abi/aarch64/libOstrelMath.abi.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
library=${1:-$root/build/ci/libOstrelMath.so}

for tool in abidw abidiff; do
  command -v "$tool" >/dev/null || { echo "check-abi: $tool not found (Debian package abigail-tools; scripts/setup.sh installs it)" >&2; exit 2; }
done

[ -f "$library" ] || { echo "check-abi: no library at $library (cmake --preset ci && cmake --build --preset ci)" >&2; exit 2; }
case "$(readelf -h "$library" | sed -n 's/^ *Machine: *//p')" in
  AArch64) baseline=abi/aarch64/libOstrelMath.abi ;;
  *) baseline=abi/libOstrelMath.abi ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The library's units are built with their paths relative to the source root
# (-ffile-prefix-map, CMakeLists.txt): abidw orders a unit's types by their
# files' paths, so absolute ones would reorder the description from one
# checkout to another. A library built without the map may still carry the
# checkout's absolute path: strip it.
abidw --headers-dir include/OstrelMath --headers-dir kernel/include/OstrelKernel \
  --drop-private-types --no-corpus-path --no-comp-dir-path --no-show-locs \
  --out-file "$work/raw.abi" "$library"
sed -e "s|path='$root/|path='|g" "$work/raw.abi" >"$work/current.abi"

if [ "$update" -eq 1 ]; then
  mkdir -p "$(dirname "$baseline")"
  cp "$work/current.abi" "$baseline"
  echo "check-abi: baseline $baseline rewritten from $library; commit it together with the change."
  exit 0
fi

[ -f "$baseline" ] || { echo "check-abi: no baseline $baseline; create it with checks/check-abi.sh --update" >&2; exit 1; }

status=0
abidiff --no-show-locs "$baseline" "$work/current.abi" >"$work/report.txt" 2>"$work/errors.txt" || status=$?
# abidiff can answer 0 on a baseline that does not parse; any message counts.
if [ -s "$work/errors.txt" ]; then
  cat "$work/errors.txt"
  echo "check-abi: abidiff could not read the ABI descriptions; regenerate with checks/check-abi.sh --update" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$work/report.txt"
  echo
  echo "check-abi: the exported ABI differs from $baseline (abidiff status $status)."
  echo "check-abi: if the change is meant, run checks/check-abi.sh --update and commit the new baseline with it."
  exit 1
fi
echo "check-abi: exported ABI matches $baseline"

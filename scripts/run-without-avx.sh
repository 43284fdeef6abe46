#!/usr/bin/env bash
# Runs every test program of a build once more on an emulated processor
# without AVX (qemu-x86_64 -cpu Nehalem), where an AVX instruction raises
# SIGILL. Tests that execute AVX skip there; everything else must pass.
# Programs whose tests carry the CTest label `native` (built for the build
# machine) or `checks` (scripts) are left out.
# Fails when a program fails or crashes, or when the check that
# EnableStreamedVersion keeps the default kernels on such a processor did not
# run and pass.
# Usage: scripts/run-without-avx.sh BUILD_DIR
set -euo pipefail

build_dir=${1:?usage: $0 BUILD_DIR}
[ -d "$build_dir" ] || { echo "run-without-avx: no build directory $build_dir" >&2; exit 1; }
command -v qemu-x86_64 >/dev/null || { echo "run-without-avx: qemu-x86_64 not found (Debian package qemu-user)" >&2; exit 1; }
emulator=(qemu-x86_64 -cpu Nehalem)

# The test programs, once each, with the working directory of their tests.
programs=$(ctest --test-dir "$build_dir" --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin).get("tests", []):
    command = test.get("command") or []
    if not command:
        continue
    directory = ""
    labels = []
    for prop in test.get("properties", []):
        if prop.get("name") == "WORKING_DIRECTORY":
            directory = prop.get("value", "")
        if prop.get("name") == "LABELS":
            labels = prop.get("value", [])
    # Label native: built for the build machine (-march=native), not for
    # the emulated processor; label checks: scripts, not test programs.
    if "native" in labels or "checks" in labels:
        continue
    seen.setdefault(command[0], directory)
for program, directory in sorted(seen.items()):
    print(program + "\t" + directory)
')
[ -n "$programs" ] || { echo "run-without-avx: CTest lists no test program in $build_dir" >&2; exit 1; }

log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT
failed=()
default_kept=0
while IFS=$'\t' read -r program directory; do
  name=$(basename "$program")
  log="$log_dir/$name.log"
  echo "==== $name on ${emulator[*]}"
  status=0
  (cd "${directory:-$(dirname "$program")}" && "${emulator[@]}" "$program" --gtest_color=no) >"$log" 2>&1 || status=$?
  # The closing counts; the skipped tests are those that execute AVX.
  grep -E '^\[  (PASSED|FAILED|SKIPPED) +\] [0-9]|^\[==========\] [0-9]+ tests? from' "$log" || true
  if [ "$status" -ne 0 ]; then
    if [ "$status" -gt 128 ]; then
      echo "  CRASHED with signal $((status - 128)) ($(kill -l "$((status - 128))" 2>/dev/null || echo '?'))"
    fi
    tail -n 30 "$log"
    failed+=("$name (exit $status)")
  fi
  if grep -q '^\[       OK \] KernelTable.EnableFollowsTheProcessor' "$log"; then
    default_kept=1
  fi
done <<<"$programs"

if [ "$default_kept" -ne 1 ]; then
  failed+=("KernelTable.EnableFollowsTheProcessor did not pass: no proof that EnableStreamedVersion keeps the default kernels without AVX")
else
  echo "EnableStreamedVersion kept the default kernels on the processor without AVX (KernelTable.EnableFollowsTheProcessor)"
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'run-without-avx: FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "run-without-avx: every test program passed on ${emulator[*]}"

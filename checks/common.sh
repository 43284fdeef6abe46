# Sourced by the check scripts: a scratch directory, removed on exit, and a
# quiet step. Set check_name (the prefix of messages) before sourcing it.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# quietly COMMAND...: runs COMMAND with its output in $work/step.log; when it
# fails, prints that output and the command, and exits 1.
quietly() {
  if ! "$@" >"$work/step.log" 2>&1; then
    cat "$work/step.log" >&2
    echo "${check_name:?}: failed: $*" >&2
    exit 1
  fi
}

# Cross-built (preset aarch64), CMake hands the checks the toolchain file
# (OSTREL_TOOLCHAIN_FILE), the emulator that runs the target's programs
# (OSTREL_EMULATOR) and the target's flags for "every instruction of the
# processor" (OSTREL_NATIVE_FLAGS); natively these are empty and
# -march=native. cross_args go on every configure step, run_target starts a
# program built for the target.
cross_args=()
if [ -n "${OSTREL_TOOLCHAIN_FILE:-}" ]; then
  cross_args=(-DCMAKE_TOOLCHAIN_FILE="$OSTREL_TOOLCHAIN_FILE")
fi
read -r -a emulator <<<"${OSTREL_EMULATOR:-}"
native_flags=${OSTREL_NATIVE_FLAGS:--march=native}
run_target() { "${emulator[@]}" "$@"; }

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

#!/usr/bin/env bash
# Builds the library and runs the demo host (arguments go to it; --help lists
# them). Writes demo-scene.svg into the current directory unless --svg says
# otherwise. stdout carries only the demo's report: the setup and the build
# talk on stderr. With OSTREL_DEMO_CPU=N the demo (not the build) runs pinned
# to core N, which steadies its timings.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target ostrel-demo >&2
cd "$here"
demo="$root/build/default/examples/demo/ostrel-demo"
if [[ -n "${OSTREL_DEMO_CPU:-}" ]]; then
  exec taskset -c "$OSTREL_DEMO_CPU" "$demo" "$@"
fi
exec "$demo" "$@"

#!/usr/bin/env bash
# Builds the library and runs the demo host (arguments go to it; --help lists
# them). Writes demo-scene.svg into the current directory unless --svg says
# otherwise.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target ostrel-demo
cd "$here"
exec "$root/build/default/examples/demo/ostrel-demo" "$@"

#!/usr/bin/env bash
# Builds the library and runs the demo host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ -x build/default/examples/demo/ostrel-demo ]; then
  build/default/examples/demo/ostrel-demo "$@"
else
  cmake --install build/default --prefix build/default/install
  echo "Installed into build/default/install (the demo host comes later)."
fi

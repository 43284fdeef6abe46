#!/bin/sh
# Runs a Windows program under wine: wine-run.sh PREFIX RUNTIME-PATH PROGRAM ARGS...
# PREFIX is the wine prefix (made on first use, unattended, under a lock so
# that programs started at once make it once); RUNTIME-PATH is a
# :-separated list of folders (as PATH) with the DLLs the program needs. The
# program's exit code is this script's. With --prepare for PROGRAM it only
# makes the prefix (the build does, before it runs any test program).
set -eu
prefix=$1
runtime=$2
shift 2

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "wine-run.sh: wine not found (Debian package wine64, which scripts/setup.sh installs)" >&2
  exit 127
fi

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer on first start: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Folders are Unix paths; wine maps them through its Z: drive.
WINEPATH=$(printf '%s' "$runtime" | sed 's|:|;Z:|g; s|^|Z:|; s|/|\\|g')
export WINEPATH

wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
if [ ! -f "$prefix/.ostrel-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/.ostrel-ready" ]; then
      # The lock's descriptor stays out of wine's processes: the wine server
      # lives on after them and would hold the lock.
      "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
      "$wineserver" --wait 9>&- 2>/dev/null || true
      [ -d "$prefix/drive_c" ] || { echo "wine-run.sh: could not make the wine prefix $prefix" >&2; exit 1; }
      touch "$prefix/.ostrel-ready"
    fi
  ) 9>"$prefix.lock"
fi

# One wine server for the prefix that outlives each program by a few
# seconds: programs started one after another (CTest's) then never meet a
# server that is shutting down. Exit code 2: one runs already.
"$wineserver" -p15 9>&- 2>/dev/null || true
[ "${1:-}" != "--prepare" ] || exit 0
exec "$wine" "$@"

#!/usr/bin/env bash
# Builds the Debian packages from the working tree (its tracked and new
# files, in a copy, so that nothing is written beside the repository) with
# `dpkg-buildpackage -us -uc -b`, then runs lintian on them and fails on any
# error it reports. The package build runs the test suites unless
# DEB_BUILD_OPTIONS holds nocheck (CI passes nocheck: the same suites run
# in the presets).
#
#   scripts/debian-package.sh [--keep DIR]   DIR receives the .deb files
set -euo pipefail
cd "$(dirname "$0")/.."

keep=""
if [ "${1:-}" = "--keep" ]; then
  keep=$2
  mkdir -p "$keep"
fi

for tool in dpkg-buildpackage lintian dh; do
  command -v "$tool" >/dev/null || { echo "$tool not found (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ostrelmath"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$work/ostrelmath"

case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" ;;
esac
export DEB_BUILD_OPTIONS
echo "dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS# })"
if ! (cd "$work/ostrelmath" && dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1); then
  tail -n 60 "$work/build.log" >&2
  echo "dpkg-buildpackage failed" >&2
  exit 1
fi
grep -E "tests passed|No tests were found" "$work/build.log" || true
ls "$work"/*.deb | xargs -n1 basename

# lintian exits non-zero on errors; its warnings and notes are printed too.
changes=$(ls "$work"/*.changes)
if ! lintian --tag-display-limit 0 "$changes" | tee "$work/lintian.log"; then
  echo "lintian reports errors" >&2
  exit 1
fi
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings"
[ -z "$keep" ] || cp "$work"/*.deb "$keep"/

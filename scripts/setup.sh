#!/usr/bin/env bash
# Installs what building, testing, checking and benchmarking need on a fresh
# Debian machine (x86-64), from Debian's archive, the AArch64, RISC-V, POWER
# and s390x cross toolchains, Emscripten and node, MinGW-w64 and wine
# (presets mingw, mingw-static), the Debian packaging tools
# (scripts/debian-package.sh) and GoogleTest's sources (built for the target
# by the cross presets) included. Does nothing when nothing is missing: no apt-get, no sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev binutils python3 pkg-config git
  libgtest-dev libbenchmark-dev libeigen3-dev libglm-dev libcglm-dev
  qemu-user valgrind abigail-tools doxygen clang-format librsvg2-bin zlib1g-dev util-linux
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu libc6-dev-arm64-cross googletest
  # RISC-V, POWER and s390x (presets riscv64, ppc64le, s390x; qemu-user above)
  g++-riscv64-linux-gnu libc6-dev-riscv64-cross g++-powerpc64le-linux-gnu libc6-dev-ppc64el-cross
  g++-s390x-linux-gnu libc6-dev-s390x-cross
  # WebAssembly (preset wasm): emcc, and node to run the tests
  emscripten nodejs
  # Windows (presets mingw, mingw-static, under wine) and the Debian package
  g++-mingw-w64-x86-64-posix wine64
  dpkg-dev debhelper lintian fakeroot
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

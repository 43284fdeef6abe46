#!/usr/bin/env bash
# The installed package as a user meets it (CTest: checks.installed_package,
# checks.static_package).
#
#   checks/installed-package.sh [--static] SOURCE_DIR BUILD_DIR CXX
#
# Installs BUILD_DIR (a shared build) into a temporary prefix and checks the
# SONAMEs and that the stand-in's test seam is not installed; builds
# examples/consumer with find_package, plainly and with
# -O3 -march=native -ffp-contract=fast, and with a compiler call and
# pkg-config; runs each without LD_LIBRARY_PATH (an rpath finds the
# libraries; cross-built, under the emulator, common.sh) and compares the digest of their results, which must be the
# same bits every time.
# With --static it builds the libraries anew from SOURCE_DIR as static
# Debug libraries (BUILD_SHARED_LIBS=OFF, postfix d), installs them, and
# requires the same digest from consumers linked against them as from the
# plain consumer of the shared build.
set -euo pipefail

static=0
if [ "${1:-}" = "--static" ]; then
  static=1
  shift
fi
[ $# -eq 3 ] || { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
source_dir=$1
build_dir=$2
cxx=$3
consumer=$source_dir/examples/consumer

check_name=installed-package
# shellcheck source=checks/common.sh
source "$(dirname "$0")/common.sh"
failures=0
fail() {
  echo "installed-package: $*" >&2
  failures=$((failures + 1))
}

# digest NAME PROGRAM: runs PROGRAM with no loader path and prints its
# digest; fails (exit 1) when it does not run or reports a wrong result.
digest() {
  local name=$1 program=$2 output
  [ -x "$program" ] || { echo "installed-package: the $name consumer was not built" >&2; exit 1; }
  if ! output=$(env -u LD_LIBRARY_PATH "${emulator[@]}" "$program" 2>&1); then
    printf '%s\n' "$output" >&2
    echo "installed-package: the $name consumer failed" >&2
    exit 1
  fi
  printf '%s\n' "$output" | sed -n 's/^ostrel-consumer: results //p'
}

# same_bits NAME SUBJECT PROGRAM: PROGRAM's digest must be the plain
# consumer's; NAME labels the consumer in the log, SUBJECT in a failure.
same_bits() {
  local name=$1 subject=$2 result
  result=$(digest "$name" "$3") || exit 1
  echo "$name consumer: $result"
  [ "$result" = "$plain" ] || fail "$subject gets other bits ($result, not $plain)"
}

# cmake_consumer NAME PREFIX [CXX_FLAGS]: the find_package consumer.
cmake_consumer() {
  local name=$1 prefix=$2 flags=${3:-}
  quietly cmake -S "$consumer" -B "$work/$name" -G Ninja "${cross_args[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" ${OSTREL_TOOLCHAIN_FILE:+-DCMAKE_FIND_ROOT_PATH="$prefix"} \
    -DCMAKE_CXX_FLAGS="$flags"
  quietly cmake --build "$work/$name"
  echo "$work/$name/ostrel-consumer"
}

# pkg_config_consumer NAME PREFIX PACKAGE [CXX_FLAGS...]: a plain compiler call.
pkg_config_consumer() {
  local name=$1 prefix=$2 package=$3
  shift 3
  local pc_dir libdir cflags
  pc_dir=$(dirname "$(find "$prefix" -name "$package.pc" | head -1)")
  libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir "$package")
  cflags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags "$package")
  # The package asks nothing of the consumer's compilation but its headers.
  for flag in $cflags; do
    case "$flag" in
      -I*) ;;
      *) fail "pkg-config --cflags $package imposes $flag on the consumer" ;;
    esac
  done
  # shellcheck disable=SC2046
  quietly "$cxx" -std=c++17 "$@" "$consumer/main.cpp" $cflags $(PKG_CONFIG_PATH=$pc_dir pkg-config --libs "$package") \
    -Wl,-rpath,"$libdir" -o "$work/$name"
  echo "$work/$name"
}

# ---- the shared build, installed -------------------------------------------------
shared=$work/shared
quietly cmake --install "$build_dir" --prefix "$shared"
libdir=$(dirname "$(find "$shared" -name 'libOstrelMath.so' | head -1)")
version=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --modversion OstrelMath)
for library in OstrelMath OstrelKernel; do
  soname=$(objdump -p "$libdir/lib$library.so.$version" | awk '$1 == "SONAME" { print $2 }')
  [ "$soname" = "lib$library.so.${version%%.*}" ] || fail "the SONAME of lib$library is '$soname', not lib$library.so.${version%%.*}"
done
if find "$shared" -name TestSeam.h | grep -q .; then
  fail "the stand-in's test seam (OstrelKernel/TestSeam.h) is installed"
fi

plain=$(digest "find_package" "$(cmake_consumer plain "$shared")") || exit 1
echo "find_package consumer (shared): $plain"

if [ "$static" -eq 0 ]; then
  same_bits "find_package, -O3 $native_flags -ffp-contract=fast" \
    "built with -O3 $native_flags -ffp-contract=fast the consumer" \
    "$(cmake_consumer fast "$shared" "-O3 $native_flags -ffp-contract=fast")"
  same_bits "pkg-config" "the pkg-config consumer" "$(pkg_config_consumer pkg-config "$shared" OstrelMath -O2)"
  # A position-dependent program takes the kernels' addresses through its own
  # PLT; the table must still compare equal to them (the consumer checks).
  same_bits "pkg-config, -no-pie" "the position-dependent consumer" \
    "$(pkg_config_consumer no-pie "$shared" OstrelMath -O2 -fno-pie -no-pie)"
  [ "$failures" -eq 0 ] || exit 1
  echo "installed package: SONAMEs, no test seam; find_package and pkg-config consumers, plain, position-dependent and with fast flags, give the same bits"
  exit 0
fi

# ---- static Debug libraries from the sources --------------------------------------
quietly cmake -S "$source_dir" -B "$work/static-build" -G Ninja "${cross_args[@]}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DBUILD_SHARED_LIBS=OFF -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCHMARKS=OFF -DOSTREL_BUILD_EXAMPLES=OFF \
  -DOSTREL_BUILD_DOCS=OFF
quietly cmake --build "$work/static-build"
static_prefix=$work/static
quietly cmake --install "$work/static-build" --prefix "$static_prefix"
for archive in libOstrelMathd.a libOstrelKerneld.a; do
  find "$static_prefix" -name "$archive" | grep -q . || fail "the static Debug build installed no $archive"
done
if find "$static_prefix" -name '*.so*' | grep -q .; then
  fail "the static build installed a shared library: $(find "$static_prefix" -name '*.so*' | head -3)"
fi

from_cmake=$(cmake_consumer static "$static_prefix") || exit 1
if readelf -d "$from_cmake" | grep -q 'NEEDED.*libOstrel'; then
  fail "the static consumer still needs a shared libOstrel*"
fi
same_bits "static find_package" "linked statically the consumer" "$from_cmake"
same_bits "static pkg-config" "the static pkg-config consumer" \
  "$(pkg_config_consumer static-pkg-config "$static_prefix" OstrelMathd -O2)"

[ "$failures" -eq 0 ] || exit 1
echo "static package: libOstrelMathd.a and libOstrelKerneld.a link into the consumer; the same bits as with the shared libraries"

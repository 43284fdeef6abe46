# Cross-building for 64-bit little-endian POWER Linux (POWER8 and later) with
# Debian's powerpc64le-linux-gnu toolchain (g++-powerpc64le-linux-gnu,
# libc6-dev-ppc64el-cross); the kernels take the generic lanes (VSX), and the
# tests run under qemu-ppc64le (qemu-user).
#
#   cmake --preset ppc64le      (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_PROCESSOR powerpc64le)
set(OSTREL_TARGET_TRIPLE powerpc64le-linux-gnu)
set(OSTREL_TARGET_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Cross-building for 64-bit ARM Linux with Debian's aarch64-linux-gnu
# toolchain (g++-aarch64-linux-gnu, binutils-aarch64-linux-gnu,
# libc6-dev-arm64-cross); the tests run under qemu-aarch64 (qemu-user) with
# the target's libraries from the sysroot.
#
#   cmake --preset aarch64      (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(OSTREL_TARGET_TRIPLE aarch64-linux-gnu)
set(OSTREL_TARGET_SYSROOT /usr/${OSTREL_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${OSTREL_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OSTREL_TARGET_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;${OSTREL_TARGET_SYSROOT})

# Libraries and packages of the target only; programs of the build machine.
# Appended: a caller may name more roots (an installed package's prefix).
list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build machine's GoogleTest is for x86-64: the tests build GoogleTest
# for the target from Debian's sources (package googletest).
set(OSTREL_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

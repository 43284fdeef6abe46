# Cross-building for IBM Z Linux (s390x, big-endian) with Debian's
# s390x-linux-gnu toolchain (g++-s390x-linux-gnu, libc6-dev-s390x-cross); the
# kernels take the generic lanes, and the tests run under qemu-s390x
# (qemu-user). The golden digests are of values, so byte order changes none.
#
#   cmake --preset s390x      (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(OSTREL_TARGET_TRIPLE s390x-linux-gnu)
set(OSTREL_TARGET_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

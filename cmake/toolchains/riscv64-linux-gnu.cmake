# Cross-building for 64-bit RISC-V Linux (RV64GC) with Debian's
# riscv64-linux-gnu toolchain (g++-riscv64-linux-gnu, libc6-dev-riscv64-cross);
# the kernels take the generic lanes, and the tests run under qemu-riscv64
# (qemu-user).
#
#   cmake --preset riscv64      (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(OSTREL_TARGET_TRIPLE riscv64-linux-gnu)
set(OSTREL_TARGET_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

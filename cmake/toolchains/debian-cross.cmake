# What the cross toolchain files of the generic-architecture targets share:
# Debian's <triple>-g++ with libc6-dev-<arch>-cross, the target's programs
# run under qemu-user with the target's libraries from the sysroot, and
# GoogleTest built for the target from Debian's sources. The including file
# sets CMAKE_SYSTEM_PROCESSOR, OSTREL_TARGET_TRIPLE and OSTREL_TARGET_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

set(OSTREL_TARGET_SYSROOT /usr/${OSTREL_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${OSTREL_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OSTREL_TARGET_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_TARGET_QEMU};-L;${OSTREL_TARGET_SYSROOT})

# Libraries and packages of the target only; programs of the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(OSTREL_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

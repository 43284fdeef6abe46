# Cross-building for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread
# needs); the tests run under wine (wine64) through wine-run.sh, with a wine
# prefix of their own inside the build tree.
#
#   cmake --preset mingw      (or -DCMAKE_TOOLCHAIN_FILE=this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSTREL_TARGET_TRIPLE x86_64-w64-mingw32)
set(OSTREL_TARGET_SYSROOT /usr/${OSTREL_TARGET_TRIPLE})
set(CMAKE_C_COMPILER ${OSTREL_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREL_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREL_TARGET_TRIPLE}-windres)

# The DLLs the programs load, the runtime's (libstdc++, libgcc, winpthreads)
# and the build tree's own: wine finds them through WINEPATH, as a Windows
# user's PATH would.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE OSTREL_MINGW_STDCXX_DLL OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
get_filename_component(OSTREL_MINGW_RUNTIME_DIR "${OSTREL_MINGW_STDCXX_DLL}" DIRECTORY)
set(OSTREL_MINGW_RUNTIME_PATH "${OSTREL_MINGW_RUNTIME_DIR}:${OSTREL_TARGET_SYSROOT}/lib:${CMAKE_BINARY_DIR}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix;${OSTREL_MINGW_RUNTIME_PATH})

# Libraries and packages of the target only; programs of the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GoogleTest is built for the target from Debian's sources (package googletest).
set(OSTREL_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

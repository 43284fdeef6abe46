# Building for WebAssembly (wasm32) with Emscripten: Debian's emscripten
# package or an emsdk, whichever emcc is on the PATH. The kernels take the
# SIMD128 lanes (-msimd128, set by the project for this architecture); the
# library is static (Emscripten links no shared libraries into a program),
# and the tests run under node, which runs SIMD128, threads and WebAssembly
# exceptions as they are.
#
#   cmake --preset wasm      (or -DCMAKE_TOOLCHAIN_FILE=this file)
find_program(OSTREL_EMCC emcc REQUIRED)
# Emscripten's own toolchain file sits beside emcc's real location (the
# Debian package links /usr/bin/emcc to it).
get_filename_component(OSTREL_EMSCRIPTEN_ROOT "${OSTREL_EMCC}" REALPATH)
get_filename_component(OSTREL_EMSCRIPTEN_ROOT "${OSTREL_EMSCRIPTEN_ROOT}" DIRECTORY)
# The programs run under node. Emscripten 3.1.6 loads the .wasm with fetch()
# wherever fetch exists, and node 18 and later have one that takes no file
# path: without it the loader reads the file.
find_program(OSTREL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_NODE};--no-experimental-fetch)
include(${OSTREL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Threads (the concurrency suites) and exceptions (allocation failure) in
# every unit, as a program that uses them must be built; WebAssembly's own
# exceptions, not the JavaScript ones.
set(CMAKE_CXX_FLAGS_INIT "-pthread -fwasm-exceptions")
# The tests: the host's files (the golden digests) through node, main() on a
# worker so that the main thread can start the others, and a fixed 1 GiB of
# memory (growing shared memory needs a JavaScript pass that Debian's
# package cannot run without node-acorn).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -fwasm-exceptions -sNODERAWFS=1 -sPROXY_TO_PTHREAD=1 -sEXIT_RUNTIME=1 \
-sPTHREAD_POOL_SIZE=10 -sINITIAL_MEMORY=1073741824")
set(OSTREL_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources, built for the target")

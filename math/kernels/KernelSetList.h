// The kernel sets, one line each, per architecture: a set is a backend of
// the lane vocabulary (kernels/lanes/) and one line here.
//
//   SET(name, "Name", requiredFeatures, fixedColumn, "flags")
//     name             the set's namespace (QTR::kernels::name), in which
//                      every kernel unit compiled for it defines its kernels,
//                      and, in lower case, the test label kernels.<name>
//                      (from "Name"); "flags" are what CMake adds to the
//                      baseline flags to compile the units for it (CMake
//                      reads these lines: keep each on one line)
//     "Name"           what KernelSet::name says and tests print
//     requiredFeatures the bits of vCPUInfos::uFeatures its kernels execute
//     fixedColumn      DEFAULT or AVX: which of the kernels that a name fixes
//                      (the FIXED lines of KernelFamilies.h) the set binds
//
// The order is the order of preference: the switch binds the last set the
// processor runs, and the first is the load-time one, which every processor
// of the architecture runs.
#pragma once

// clang-format off
#define OSTREL_KERNEL_SETS_X86_64(SET) \
  SET(sse2, "default", 0, DEFAULT, "") \
  SET(avx, "AVX", kCPUFeatureAVX, AVX, "-mavx -mno-avx2 -mno-fma")
#define OSTREL_KERNEL_SETS_AARCH64(SET) \
  SET(neon, "NEON", 0, DEFAULT, "")
#define OSTREL_KERNEL_SETS_WASM32(SET) \
  SET(simd128, "SIMD128", 0, DEFAULT, "")
#define OSTREL_KERNEL_SETS_GENERIC(SET) \
  SET(generic, "generic", 0, DEFAULT, "")
// clang-format on

#if defined(__x86_64__) || defined(_M_X64)
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_X86_64(SET)
#elif defined(__aarch64__)
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_AARCH64(SET)
#elif defined(__wasm_simd128__)
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_WASM32(SET)
#else
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_GENERIC(SET)
#endif

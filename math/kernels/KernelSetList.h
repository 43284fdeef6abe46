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
//     requiredFeatures what its kernels execute (kernels::Features() of a
//                      processor that runs them has these bits)
//     fixedColumn      DEFAULT or AVX: which of the kernels that a name fixes
//                      (the FIXED lines of KernelFamilies.h) the set binds
//
// No set's flags enable FMA: Clang's -mno-fma would take AVX-512F away again,
// so the AVX-512 line relies on -ffp-contract=off (no fused product from the
// bodies) and on the instruction audit, which fails on any FMA instruction.
//
// The order is the order of preference: the switch binds the last set the
// processor runs, and the first is the load-time one, which every processor
// of the architecture runs.
#pragma once

// clang-format off
#define OSTREL_KERNEL_SETS_X86_64(SET) \
  SET(sse2, "default", 0, DEFAULT, "") \
  SET(avx, "AVX", kAVXFeatures, AVX, "-mavx -mno-avx2 -mno-fma") \
  SET(avx512, "AVX512", kAVX512Features, AVX, "-mavx512f -mavx512vl")
#define OSTREL_KERNEL_SETS_AARCH64(SET) \
  SET(neon, "NEON", 0, DEFAULT, "")
#define OSTREL_KERNEL_SETS_GENERIC(SET) \
  SET(generic, "generic", 0, DEFAULT, "")
// clang-format on

#if defined(__x86_64__) || defined(_M_X64)
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_X86_64(SET)
#elif defined(__aarch64__)
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_AARCH64(SET)
#else
#define OSTREL_KERNEL_SETS(SET) OSTREL_KERNEL_SETS_GENERIC(SET)
#endif

// The 128-bit lanes every baseline kernel is written over: four floats, two
// doubles or four 32-bit integers per value, with the operations the kernels
// use. On x86-64 each operation is one SSE or SSE2 intrinsic (LanesSse2.h), so
// the x86 code is what the intrinsics give; on AArch64 each is NEON with the
// x86 semantics (neon/LanesNeon.h), so a body gives the same bits on both;
// on WebAssembly each is a SIMD128 operation (simd128/LanesSimd128.h), and
// on any other processor a GCC/Clang vector-extension one
// (generic/LanesGeneric.h), both with the x86 semantics too.
//
// Where the two instruction sets differ, the x86 behaviour is the contract:
//   Min(a, b), Max(a, b)   a < b ? a : b and a > b ? a : b: the second operand
//                          on NaN and on a tie of zeros of either sign (not
//                          fmin/fminnm, which treat NaN and -0 otherwise)
//   SignMask(v)            bit k = sign of lane k (there is no movemask)
//   TruncateToInts(v)      0x80000000 for NaN and out-of-range lanes
//   Shuffle<order>(a, b)   lanes 0, 1 from a and 2, 3 from b, as shufps
//   Broadcast<k>(v)        lane k in every lane (pshufd on x86; on NEON a dup
//                          by lane, which a multiply takes as its operand)
// NaN sign and payload of a freshly made NaN are the architecture's (x86's
// default NaN is negative, ARM's positive); where NaNs appear is the same.
// Nothing here touches the floating-point environment.
//
//   const lanes::Float4 sum = lanes::Add(lanes::Load(a), lanes::Load(b));
//   lanes::Store(out, lanes::Mul(sum, lanes::SplatFloat(0.5f)));
//
// Included by the AVX units too: everything has internal linkage and is
// always inlined, so no copy with VEX encodings can stand in for a baseline
// one.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#include "kernels/LanesSse2.h"
#elif defined(__aarch64__)
#include "kernels/neon/LanesNeon.h"
#elif defined(__wasm_simd128__)
#include "kernels/simd128/LanesSimd128.h"
#else
#include "kernels/generic/LanesGeneric.h"
#endif

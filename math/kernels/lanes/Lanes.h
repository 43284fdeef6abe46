// The lane vocabulary: every kernel body is written once over these
// operations, which have the same names and the same semantics at every width
// and on every backend (as Highway's do). A body is a template over a
// descriptor D = Simd<lane type, lane count>; Vec<D> is its vector type,
// Mask<D> the type of a comparison's answer. Each kernel unit is compiled
// once per kernel set, and the set's flags pick the backends, so the same
// body gives 4, 8 or 16 floats per vector:
//
//   backend   widths (floats)  where
//   sse2      4                x86-64 (lanes/Sse2.h); VEX-encoded in AVX units
//   avx       8                x86-64 units built with -mavx (lanes/Avx.h)
//   avx512    16               x86-64 units built with AVX-512F + VL (lanes/Avx512.h)
//   neon      4                AArch64 (lanes/Neon.h)
//   simd128   4                WebAssembly with -msimd128 (lanes/Simd128.h)
//   generic   4                any other processor, or OSTREL_LANES_GENERIC:
//                              GCC/Clang vector extensions (lanes/Generic.h)
//
//   template <class D>
//   OSTREL_ALWAYS_INLINE void Scale(D d, float* p, float s) {  // Lanes(d) floats
//     lanes::Store(lanes::Mul(lanes::Load(d, p), lanes::Set(d, s)), p);
//   }
//   Scale(lanes::WidestFloats(), p, 0.5f);
//
// The semantics, for every backend (the x86 instructions' where processors
// differ; the NEON and generic backends build them from compares and
// selects, and tests/LanesTest.cpp holds each backend to these statements):
//   Load(d, p), LoadAligned(d, p)   Lanes(d) lanes from p (aligned: to the vector)
//   Store(v, p), StoreAligned(v, p) all lanes of v to p
//   Set(d, x), Zero(d), AllOnes(d)  x (or +0, or all bits set) in every lane
//   BitCast(d, v)                   v's bits as d's lanes (same vector size)
//   Add, Sub, Mul, Div              one IEEE operation per lane, rounded as the
//                                   control register says; never fused (no FMA)
//   Sqrt(v)                         the IEEE square root of each lane, rounded likewise
//   Min(a, b), Max(a, b)            a < b ? a : b and a > b ? a : b: the second
//                                   operand on NaN and on a tie of +0 and -0
//   Abs(v), Negate(v)               the sign bit cleared or flipped (NaN too)
//   Less, LessEqual, Equal          ordered comparisons: false where a lane is NaN
//   Ordered(a, b)                   true where neither lane is NaN
//   And, Or, AndNot, Xor            bitwise, on vectors and on masks; AndNot(a, b) = ~a & b
//   IfThenElse(m, yes, no)          yes where m, no elsewhere (bit for bit)
//   IfThenElseZero(m, v)            v where m, +0 elsewhere
//   IfThenZeroElse(m, v)            +0 where m, v elsewhere
//   VecFromMask(d, m)               all bits set where m, zero elsewhere
//   MaskBits(m)                     bit k set when lane k of m is true
//   SignMask(v)                     bit k = the sign bit of lane k
//   TruncateToInts(v)               toward zero; 0x80000000 for NaN and out-of-range lanes
//   StoreBytes(v, p)                Lanes int lanes, each saturated to 0..255, as bytes
//   DemoteToFloat(v)                doubles rounded to float (as the control register
//                                   says) in the low lanes of a vector of at least 4
//   GetLane(v)                      lane 0 as a scalar
// Per 128-bit block (the same in each block of a wider vector, as on x86):
//   Broadcast<k>(v)                 lane k of the block in each of its lanes
//   Shuffle<Order(o3, o2, o1, o0)>(a, b)  (a[o0], a[o1], b[o2], b[o3]) (floats)
//   InterleaveLow(a, b)             floats (a0, b0, a1, b1), doubles (a0, b0)
//   InterleaveHigh(a, b)            floats (a2, b2, a3, b3), doubles (a1, b1)
//   ConcatLowPairs(a, b)            (a0, a1, b0, b1) (floats)
//   ConcatHighPairs(a, b)           (a2, a3, b2, b3) (floats)
//   Transpose4x4(r0, r1, r2, r3)    the 4x4 floats of each block transposed
// Across blocks:
//   LoadBlocks(d, p, stride)        block j from p + j * stride (16 bytes each)
//   LoadBlocks(d, addresses)        block j from addresses[j]
//   StoreBlocks(v, p, stride)       block j to p + j * stride
//   LoadDupBlock(d, p)              the 16 bytes at p in every block
//   LowerHalf(v)                    the low half of a 256- or 512-bit vector
//   LoadInterleaved3(d, p, x, y, z) 3 * Lanes(d) floats x y z x y z ... at p into
//                                   one vector per coordinate (512 bits only)
//   StoreInterleaved3(x, y, z, p)   the reverse
// And:
//   Barrier(v)                      an empty statement that takes v in a register:
//                                   stops the compiler's scheduler from
//                                   interleaving past it (a no-op where no
//                                   register constraint serves)
// The 128-bit backends also keep a few 128-bit-only steps that the baseline
// bodies use (LoadLow, LoadLowPair, LoadHighPair, StoreLowPair, ShuffleInts,
// the packs, the low-lane double arithmetic AddLow, SubLow, MulLow, DivLow,
// and PromoteLowToDouble); they are stated where they are defined.
//
// NaN sign and payload of a freshly made NaN are the architecture's (x86's
// default NaN is negative, ARM's positive); where NaNs appear is the same.
// Whether a comparison with a quiet NaN raises the invalid flag is the
// instruction's: cmpltps does, the 256- and 512-bit backends use the quiet
// predicates. Nothing here reads or writes the floating-point environment.
//
// Everything has internal linkage and is always inlined (AlwaysInline.h):
// each unit compiled for a set gets its own copies, which no linker can merge
// with another set's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace lanes {

/// A descriptor: N lanes of T. Carries no data; bodies pass it to say the width.
template <typename T, int N>
struct Simd {
  using Lane = T;
  static constexpr int kLanes = N;
  static constexpr int kBlocks = static_cast<int>(N * sizeof(T) / 16);  ///< 128-bit blocks
};
template <int N>
using FloatLanes = Simd<float, N>;
template <int N>
using DoubleLanes = Simd<double, N>;
template <int N>
using IntLanes = Simd<std::int32_t, N>;

/// The lane count of a descriptor.
template <typename T, int N>
constexpr int Lanes(Simd<T, N>) {
  return N;
}

/// The order argument of Shuffle and ShuffleInts: result lane k takes source
/// lane lk (shufps's immediate, written high lane first).
constexpr int Order(int l3, int l2, int l1, int l0) { return (l3 << 6) | (l2 << 4) | (l1 << 2) | l0; }

}  // namespace lanes
}  // namespace QTR

#if defined(__wasm_simd128__) && !defined(OSTREL_LANES_GENERIC)
#include "kernels/lanes/Simd128.h"
#elif defined(OSTREL_LANES_GENERIC) || !(defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__))
#include "kernels/lanes/Generic.h"
#elif defined(__x86_64__) || defined(_M_X64)
#include "kernels/lanes/Sse2.h"
#if defined(__AVX__)
#include "kernels/lanes/Avx.h"
#endif
#if defined(__AVX512F__) && defined(__AVX512VL__)
#include "kernels/lanes/Avx512.h"
#endif
#else
#include "kernels/lanes/Neon.h"
#endif

namespace QTR {
namespace lanes {

// Where no backend has a half (128-bit lanes) or the interleaved loads
// (below 512 bits), the names are these deleted templates, so that a body
// may name them in a branch that width never takes.
namespace absent {
template <class V>
void LowerHalf(V) = delete;
template <class D, class V>
void LoadInterleaved3(D, const float*, V&, V&, V&) = delete;
template <class V>
void StoreInterleaved3(V, V, V, float*) = delete;
}  // namespace absent
using namespace absent;

/// The vector type of a descriptor, and the type of its comparisons' answer
/// (the vector itself at 128 and 256 bits, an opmask at 512).
template <class D>
using Vec = decltype(Zero(D()));
template <class D>
using Mask = decltype(Less(Zero(D()), Zero(D())));

/// The widest lanes of the unit being compiled: what a kernel set's unit
/// takes by default.
using WidestFloats = FloatLanes<kWidestFloatLanes>;
using WidestDoubles = DoubleLanes<kWidestFloatLanes / 2>;

/// Each 128-bit block's 4x4 floats transposed: rows r0..r3 become columns.
template <class V>
OSTREL_ALWAYS_INLINE void Transpose4x4(V& r0, V& r1, V& r2, V& r3) {
  const V t0 = InterleaveLow(r0, r1), t1 = InterleaveLow(r2, r3);
  const V t2 = InterleaveHigh(r0, r1), t3 = InterleaveHigh(r2, r3);
  r0 = ConcatLowPairs(t0, t1);
  r1 = ConcatHighPairs(t0, t1);
  r2 = ConcatLowPairs(t2, t3);
  r3 = ConcatHighPairs(t2, t3);
}

}  // namespace lanes
}  // namespace QTR

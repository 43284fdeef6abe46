// The lanes on WebAssembly: SIMD128 (wasm_simd128.h) with the x86 semantics
// of kernels/Lanes.h (read the contract there; include that). Where a SIMD128
// instruction behaves otherwise, the operation is built so that the bits are
// x86's: pmin/pmax are minps/maxps with the operands swapped (b < a ? b : a),
// i32x4.trunc_sat gives 0 for NaN where cvttps2dq gives 0x80000000, and
// i32x4.bitmask is movmskps. WebAssembly has one NaN rule (a fresh NaN is
// canonical, positive) and no rounding or flush modes to follow.
//
// The three lane types are Clang vector types over v128_t's bits, so that
// Add(Float4, Float4) and Add(Double2, Double2) stay two functions; every
// conversion between them is a reinterpretation of the 16 bytes.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace lanes {
namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

OSTREL_ALWAYS_INLINE v128_t V(Float4 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE v128_t V(Double2 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE v128_t V(Int4 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE Float4 F(v128_t v) { return (Float4)v; }
OSTREL_ALWAYS_INLINE Double2 D(v128_t v) { return (Double2)v; }
OSTREL_ALWAYS_INLINE Int4 I(v128_t v) { return (Int4)v; }

// A loaded vector, handed on through an empty statement (a WebAssembly
// local). Clang 14 folds a broadcast of a loaded lane into a load-and-splat
// of that address even where the load has other uses, and may execute it
// after a store to the same address: with out = M, a kernel read a value it
// had already overwritten. What comes out of here is no load any more.
OSTREL_ALWAYS_INLINE v128_t Loaded(v128_t v) {
  __asm__("" : "+r"(v));
  return v;
}

// Loads and stores: unaligned unless named Aligned.
OSTREL_ALWAYS_INLINE Float4 Load(const float* p) { return F(Loaded(wasm_v128_load(p))); }
OSTREL_ALWAYS_INLINE Double2 Load(const double* p) { return D(Loaded(wasm_v128_load(p))); }
OSTREL_ALWAYS_INLINE void Store(float* p, Float4 v) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void Store(double* p, Double2 v) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void StoreAligned(float* p, Float4 v) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void StoreAligned(double* p, Double2 v) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return F(Loaded(wasm_v128_load32_zero(p))); }
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return D(Loaded(wasm_v128_load64_zero(p))); }
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) {
  return F(Loaded(wasm_v128_load64_lane(p, V(a), 0)));
}
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) {
  return F(Loaded(wasm_v128_load64_lane(p, V(a), 1)));
}
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) { wasm_v128_store64_lane(p, V(v), 0); }

// Constants, lanes high first.
OSTREL_ALWAYS_INLINE Float4 SplatFloat(float x) { return F(wasm_f32x4_splat(x)); }
OSTREL_ALWAYS_INLINE Double2 SplatDouble(double x) { return D(wasm_f64x2_splat(x)); }
OSTREL_ALWAYS_INLINE Int4 SplatInt(int x) { return I(wasm_i32x4_splat(x)); }
OSTREL_ALWAYS_INLINE Float4 ZeroFloats() { return F(wasm_f32x4_const_splat(0.0f)); }
OSTREL_ALWAYS_INLINE Double2 ZeroDoubles() { return D(wasm_f64x2_const_splat(0.0)); }
OSTREL_ALWAYS_INLINE Int4 ZeroInts() { return I(wasm_i32x4_const_splat(0)); }
OSTREL_ALWAYS_INLINE Float4 SetFloats(float l3, float l2, float l1, float l0) {
  return F(wasm_f32x4_make(l0, l1, l2, l3));
}
OSTREL_ALWAYS_INLINE Double2 SetDoubles(double l1, double l0) { return D(wasm_f64x2_make(l0, l1)); }
OSTREL_ALWAYS_INLINE Int4 SetInts(int l3, int l2, int l1, int l0) { return I(wasm_i32x4_make(l0, l1, l2, l3)); }

// Arithmetic, lane by lane; the *Low forms compute lane 0 and keep a's others.
OSTREL_ALWAYS_INLINE Float4 Add(Float4 a, Float4 b) { return F(wasm_f32x4_add(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Double2 Add(Double2 a, Double2 b) { return D(wasm_f64x2_add(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Sub(Float4 a, Float4 b) { return F(wasm_f32x4_sub(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Double2 Sub(Double2 a, Double2 b) { return D(wasm_f64x2_sub(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Mul(Float4 a, Float4 b) { return F(wasm_f32x4_mul(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Double2 Mul(Double2 a, Double2 b) { return D(wasm_f64x2_mul(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Div(Float4 a, Float4 b) { return F(wasm_f32x4_div(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Double2 Div(Double2 a, Double2 b) { return D(wasm_f64x2_div(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) {
  return F(wasm_f32x4_replace_lane(V(a), 0, wasm_f32x4_extract_lane(V(a), 0) + wasm_f32x4_extract_lane(V(b), 0)));
}
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) {
  return D(wasm_f64x2_replace_lane(V(a), 0, wasm_f64x2_extract_lane(V(a), 0) + wasm_f64x2_extract_lane(V(b), 0)));
}
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) {
  return D(wasm_f64x2_replace_lane(V(a), 0, wasm_f64x2_extract_lane(V(a), 0) - wasm_f64x2_extract_lane(V(b), 0)));
}
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) {
  return D(wasm_f64x2_replace_lane(V(a), 0, wasm_f64x2_extract_lane(V(a), 0) * wasm_f64x2_extract_lane(V(b), 0)));
}
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) {
  return D(wasm_f64x2_replace_lane(V(a), 0, wasm_f64x2_extract_lane(V(a), 0) / wasm_f64x2_extract_lane(V(b), 0)));
}
// minps is a < b ? a : b, pmin(x, y) is y < x ? y : x: pmin(b, a) is minps.
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return F(wasm_f32x4_pmin(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return F(wasm_f32x4_pmax(V(b), V(a))); }

// Comparisons give all-ones lanes where true.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return F(wasm_f32x4_lt(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return F(wasm_f32x4_le(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return F(wasm_f32x4_eq(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) {
  return F(wasm_v128_and(wasm_f32x4_eq(V(a), V(a)), wasm_f32x4_eq(V(b), V(b))));
}
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return I(wasm_i32x4_lt(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return I(wasm_i32x4_gt(V(a), V(b))); }

// Bits. AndNot(a, b) is ~a & b (wasm's andnot is a & ~b).
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return F(wasm_v128_and(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return I(wasm_v128_and(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return F(wasm_v128_andnot(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return F(wasm_v128_or(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return F(wasm_v128_xor(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) { return D(wasm_v128_xor(V(a), V(b))); }
OSTREL_ALWAYS_INLINE int SignMask(Float4 v) { return static_cast<int>(wasm_i32x4_bitmask(V(v))); }

// The same bits seen as another lane type.
OSTREL_ALWAYS_INLINE Float4 AsFloats(Int4 v) { return F(V(v)); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int4 v) { return D(V(v)); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Float4 v) { return I(V(v)); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Double2 v) { return I(V(v)); }

// Lane 0 as a scalar.
OSTREL_ALWAYS_INLINE float LowFloat(Float4 v) { return wasm_f32x4_extract_lane(V(v), 0); }
OSTREL_ALWAYS_INLINE int LowInt(Int4 v) { return wasm_i32x4_extract_lane(V(v), 0); }
OSTREL_ALWAYS_INLINE long long LowInt64(Int4 v) { return wasm_i64x2_extract_lane(V(v), 0); }

// Round to nearest, as WebAssembly always rounds (cvtpd2ps under the default
// control register).
OSTREL_ALWAYS_INLINE Float4 NarrowToFloats(Double2 v) { return F(wasm_f32x4_demote_f64x2_zero(V(v))); }

// trunc_sat saturates and gives 0 for NaN; cvttps2dq gives 0x80000000 for both.
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) {
  const v128_t inRange = wasm_v128_and(wasm_f32x4_ge(V(v), wasm_f32x4_const_splat(-2147483648.0f)),
                                       wasm_f32x4_lt(V(v), wasm_f32x4_const_splat(2147483648.0f)));
  return I(wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(V(v)), wasm_i32x4_const_splat(INT32_MIN), inRange));
}
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) { return I(wasm_i16x8_narrow_i32x4(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) { return I(wasm_u8x16_narrow_i16x8(V(a), V(b))); }

/// The order argument of Shuffle and ShuffleInts: result lane k takes source
/// lane lk (shufps/pshufd's immediate; written high lane first).
constexpr int Order(int l3, int l2, int l1, int l0) { return (l3 << 6) | (l2 << 4) | (l1 << 2) | l0; }

// Rearrangements: each one i8x16.shuffle.
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 0, 2); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 1, 3); }
OSTREL_ALWAYS_INLINE Float4 MoveLowToHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
OSTREL_ALWAYS_INLINE Float4 MoveHighToLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 6, 7, 2, 3); }
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  return __builtin_shufflevector(v, v, k, k, k, k);
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return __builtin_shufflevector(v, v, k, k);
}
OSTREL_ALWAYS_INLINE void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Float4 t0 = InterleaveLow(r0, r1), t1 = InterleaveLow(r2, r3);
  const Float4 t2 = InterleaveHigh(r0, r1), t3 = InterleaveHigh(r2, r3);
  r0 = MoveLowToHigh(t0, t1);
  r1 = MoveHighToLow(t1, t0);
  r2 = MoveLowToHigh(t2, t3);
  r3 = MoveHighToLow(t3, t2);
}

}  // namespace
}  // namespace lanes
}  // namespace QTR

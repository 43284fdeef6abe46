// The lanes on AArch64: NEON with the x86 semantics of kernels/Lanes.h (read
// the contract there; include that). Where NEON's own instruction behaves
// otherwise (fmin/fmax, fcvtzs, no movemask), the operation is built from
// compares and selects instead, so the kernels' bits match x86's.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace lanes {
namespace {

using Float4 = float32x4_t;
using Double2 = float64x2_t;
using Int4 = int32x4_t;

// Loads and stores: unaligned unless named Aligned.
OSTREL_ALWAYS_INLINE Float4 Load(const float* p) { return vld1q_f32(p); }
OSTREL_ALWAYS_INLINE Double2 Load(const double* p) { return vld1q_f64(p); }
OSTREL_ALWAYS_INLINE void Store(float* p, Float4 v) { vst1q_f32(p, v); }
OSTREL_ALWAYS_INLINE void Store(double* p, Double2 v) { vst1q_f64(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(float* p, Float4 v) { vst1q_f32(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(double* p, Double2 v) { vst1q_f64(p, v); }
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return vsetq_lane_f32(*p, vdupq_n_f32(0.0f), 0); }
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return vsetq_lane_f64(*p, vdupq_n_f64(0.0), 0); }
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) {
  return vcombine_f32(vld1_f32(p), vget_high_f32(a));
}
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) {
  return vcombine_f32(vget_low_f32(a), vld1_f32(p));
}
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) { vst1_f32(p, vget_low_f32(v)); }

// Constants, lanes high first.
OSTREL_ALWAYS_INLINE Float4 SplatFloat(float x) { return vdupq_n_f32(x); }
OSTREL_ALWAYS_INLINE Double2 SplatDouble(double x) { return vdupq_n_f64(x); }
OSTREL_ALWAYS_INLINE Int4 SplatInt(int x) { return vdupq_n_s32(x); }
OSTREL_ALWAYS_INLINE Float4 ZeroFloats() { return vdupq_n_f32(0.0f); }
OSTREL_ALWAYS_INLINE Double2 ZeroDoubles() { return vdupq_n_f64(0.0); }
OSTREL_ALWAYS_INLINE Int4 ZeroInts() { return vdupq_n_s32(0); }
OSTREL_ALWAYS_INLINE Float4 SetFloats(float l3, float l2, float l1, float l0) { return Float4{l0, l1, l2, l3}; }
OSTREL_ALWAYS_INLINE Double2 SetDoubles(double l1, double l0) { return Double2{l0, l1}; }
OSTREL_ALWAYS_INLINE Int4 SetInts(int l3, int l2, int l1, int l0) { return Int4{l0, l1, l2, l3}; }

// Arithmetic. -ffp-contract=off keeps a Mul followed by an Add two roundings:
// GCC fuses even these intrinsics into fmla otherwise.
OSTREL_ALWAYS_INLINE Float4 Add(Float4 a, Float4 b) { return vaddq_f32(a, b); }
OSTREL_ALWAYS_INLINE Double2 Add(Double2 a, Double2 b) { return vaddq_f64(a, b); }
OSTREL_ALWAYS_INLINE Float4 Sub(Float4 a, Float4 b) { return vsubq_f32(a, b); }
OSTREL_ALWAYS_INLINE Double2 Sub(Double2 a, Double2 b) { return vsubq_f64(a, b); }
OSTREL_ALWAYS_INLINE Int4 Add(Int4 a, Int4 b) { return vaddq_s32(a, b); }
OSTREL_ALWAYS_INLINE Int4 Sub(Int4 a, Int4 b) { return vsubq_s32(a, b); }
OSTREL_ALWAYS_INLINE Float4 Mul(Float4 a, Float4 b) { return vmulq_f32(a, b); }
OSTREL_ALWAYS_INLINE Double2 Mul(Double2 a, Double2 b) { return vmulq_f64(a, b); }
OSTREL_ALWAYS_INLINE Float4 Div(Float4 a, Float4 b) { return vdivq_f32(a, b); }
OSTREL_ALWAYS_INLINE Double2 Div(Double2 a, Double2 b) { return vdivq_f64(a, b); }
OSTREL_ALWAYS_INLINE Float4 Sqrt(Float4 a) { return vsqrtq_f32(a); }
OSTREL_ALWAYS_INLINE Double2 Sqrt(Double2 a) { return vsqrtq_f64(a); }
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) {
  return vsetq_lane_f32(vgetq_lane_f32(a, 0) + vgetq_lane_f32(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) + vgetq_lane_f64(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) - vgetq_lane_f64(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) * vgetq_lane_f64(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) / vgetq_lane_f64(b, 0), a, 0);
}
// minps/maxps: the second operand unless the comparison holds (NaN, ±0 ties).
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return vbslq_f32(vcgtq_f32(a, b), a, b); }

// Comparisons: all-ones lanes where true.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return vreinterpretq_f32_u32(vcltq_f32(a, b)); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return vreinterpretq_f32_u32(vcleq_f32(a, b)); }
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return vreinterpretq_f32_u32(vceqq_f32(a, b)); }
// Lanes where neither a nor b is NaN: each compared with itself, quietly.
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) {
  return vreinterpretq_f32_u32(vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b)));
}
OSTREL_ALWAYS_INLINE Double2 Less(Double2 a, Double2 b) { return vreinterpretq_f64_u64(vcltq_f64(a, b)); }
OSTREL_ALWAYS_INLINE Double2 LessEqual(Double2 a, Double2 b) { return vreinterpretq_f64_u64(vcleq_f64(a, b)); }
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return vreinterpretq_s32_u32(vcltq_s32(a, b)); }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return vreinterpretq_s32_u32(vcgtq_s32(a, b)); }

// Bits. AndNot(a, b) is ~a & b.
OSTREL_ALWAYS_INLINE uint32x4_t Bits(Float4 v) { return vreinterpretq_u32_f32(v); }
OSTREL_ALWAYS_INLINE Float4 FromBits(uint32x4_t v) { return vreinterpretq_f32_u32(v); }
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return FromBits(vandq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return vandq_s32(a, b); }
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return FromBits(vbicq_u32(Bits(b), Bits(a))); }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return FromBits(vorrq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return FromBits(veorq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) {
  return vreinterpretq_f64_u64(veorq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
}
OSTREL_ALWAYS_INLINE Double2 And(Double2 a, Double2 b) {
  return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
}
OSTREL_ALWAYS_INLINE Double2 AndNot(Double2 a, Double2 b) {
  return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(b), vreinterpretq_u64_f64(a)));
}
OSTREL_ALWAYS_INLINE Double2 Or(Double2 a, Double2 b) {
  return vreinterpretq_f64_u64(vorrq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
}
// a where mask (all-ones lanes), b elsewhere.
OSTREL_ALWAYS_INLINE Float4 Select(Float4 mask, Float4 a, Float4 b) { return vbslq_f32(Bits(mask), a, b); }
OSTREL_ALWAYS_INLINE Double2 Select(Double2 mask, Double2 a, Double2 b) {
  return vbslq_f64(vreinterpretq_u64_f64(mask), a, b);
}
// No movemask: each lane's sign bit shifted to bit k, then summed.
OSTREL_ALWAYS_INLINE int SignMask(Float4 v) {
  const int32x4_t position = {0, 1, 2, 3};
  return static_cast<int>(vaddvq_u32(vshlq_u32(vshrq_n_u32(Bits(v), 31), position)));
}

// The same bits seen as another lane type.
OSTREL_ALWAYS_INLINE Float4 AsFloats(Int4 v) { return vreinterpretq_f32_s32(v); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int4 v) { return vreinterpretq_f64_s32(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Float4 v) { return vreinterpretq_s32_f32(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Double2 v) { return vreinterpretq_s32_f64(v); }

// Lane 0 as a scalar.
OSTREL_ALWAYS_INLINE float LowFloat(Float4 v) { return vgetq_lane_f32(v, 0); }
OSTREL_ALWAYS_INLINE int LowInt(Int4 v) { return vgetq_lane_s32(v, 0); }
OSTREL_ALWAYS_INLINE long long LowInt64(Int4 v) { return vgetq_lane_s64(vreinterpretq_s64_s32(v), 0); }

// fcvtn rounds as the control register says, as cvtpd2ps does.
OSTREL_ALWAYS_INLINE Float4 NarrowToFloats(Double2 v) { return vcombine_f32(vcvt_f32_f64(v), vdup_n_f32(0.0f)); }
// Lanes 0 and 1 as doubles (exact; a signalling NaN comes out quiet).
OSTREL_ALWAYS_INLINE Double2 WidenLowToDoubles(Float4 v) { return vcvt_f64_f32(vget_low_f32(v)); }

// fcvtzs saturates and gives 0 for NaN; cvttps2dq gives 0x80000000 for both.
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) {
  const uint32x4_t inRange =
      vandq_u32(vcgeq_f32(v, vdupq_n_f32(-2147483648.0f)), vcltq_f32(v, vdupq_n_f32(2147483648.0f)));
  return vbslq_s32(inRange, vcvtq_s32_f32(v), vdupq_n_s32(INT32_MIN));
}
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) {
  return vreinterpretq_s32_s16(vcombine_s16(vqmovn_s32(a), vqmovn_s32(b)));
}
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) {
  return vreinterpretq_s32_u8(
      vcombine_u8(vqmovun_s16(vreinterpretq_s16_s32(a)), vqmovun_s16(vreinterpretq_s16_s32(b))));
}

/// The order argument of Shuffle and ShuffleInts: result lane k takes source
/// lane lk (shufps/pshufd's immediate; written high lane first).
constexpr int Order(int l3, int l2, int l1, int l0) { return (l3 << 6) | (l2 << 4) | (l1 << 2) | l0; }

// Rearrangements.
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return vzip1q_f32(a, b); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return vzip2q_f32(a, b); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return vzip1q_f64(a, b); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return vzip2q_f64(a, b); }
OSTREL_ALWAYS_INLINE Float4 MoveLowToHigh(Float4 a, Float4 b) { return vcombine_f32(vget_low_f32(a), vget_low_f32(b)); }
OSTREL_ALWAYS_INLINE Float4 MoveHighToLow(Float4 a, Float4 b) {
  return vcombine_f32(vget_high_f32(b), vget_high_f32(a));
}
// dup by lane, which GCC folds into a multiply's by-element form (fmul v, v,
// v.s[k]): no broadcast register at all.
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  return vdupq_laneq_f32(v, k);
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return vdupq_laneq_f64(v, k);
}
OSTREL_ALWAYS_INLINE void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Float4 t0 = vzip1q_f32(r0, r2), t1 = vzip1q_f32(r1, r3);
  const Float4 t2 = vzip2q_f32(r0, r2), t3 = vzip2q_f32(r1, r3);
  r0 = vzip1q_f32(t0, t1);
  r1 = vzip2q_f32(t0, t1);
  r2 = vzip1q_f32(t2, t3);
  r3 = vzip2q_f32(t2, t3);
}

}  // namespace
}  // namespace lanes
}  // namespace QTR

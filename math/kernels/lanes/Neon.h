// The 128-bit lanes on AArch64: NEON with the x86 semantics of
// kernels/lanes/Lanes.h (read them there; include that, never this). Where
// NEON's own instruction behaves otherwise (fmin/fmax, fcvtzs, no movemask),
// the operation is built from compares and selects instead, so the kernels'
// bits match x86's. -ffp-contract=off keeps a Mul followed by an Add two
// roundings: GCC fuses even these intrinsics into fmla otherwise.
#pragma once

#include <arm_neon.h>

namespace QTR {
namespace lanes {
namespace neon {
namespace {

// Reinterpretations that change no bit: 1.0f becomes 0x3f800000 and comes back as 1.0f. NEON's
// bitwise operations and compares work on or return unsigned lanes, while these lanes carry masks
// as float vectors, so most operations below go through this pair. The argument's type picks the
// 32- or 64-bit form.
OSTREL_ALWAYS_INLINE uint32x4_t Bits(float32x4_t v) { return vreinterpretq_u32_f32(v); }
OSTREL_ALWAYS_INLINE float32x4_t FromBits(uint32x4_t v) { return vreinterpretq_f32_u32(v); }
OSTREL_ALWAYS_INLINE uint64x2_t Bits(float64x2_t v) { return vreinterpretq_u64_f64(v); }
OSTREL_ALWAYS_INLINE float64x2_t FromBits(uint64x2_t v) { return vreinterpretq_f64_u64(v); }

// Loads and stores.
OSTREL_ALWAYS_INLINE float32x4_t Load(FloatLanes<4>, const float* p) { return vld1q_f32(p); }
OSTREL_ALWAYS_INLINE float64x2_t Load(DoubleLanes<2>, const double* p) { return vld1q_f64(p); }
OSTREL_ALWAYS_INLINE int32x4_t Load(IntLanes<4>, const std::int32_t* p) { return vld1q_s32(p); }
// The same instruction as Load, so a pointer that breaks the alignment promise goes unnoticed
// here, though a backend with true aligned loads may fault on it.
OSTREL_ALWAYS_INLINE float32x4_t LoadAligned(FloatLanes<4>, const float* p) { return vld1q_f32(p); }
OSTREL_ALWAYS_INLINE float64x2_t LoadAligned(DoubleLanes<2>, const double* p) { return vld1q_f64(p); }
OSTREL_ALWAYS_INLINE void Store(float32x4_t v, float* p) { vst1q_f32(p, v); }
OSTREL_ALWAYS_INLINE void Store(float64x2_t v, double* p) { vst1q_f64(p, v); }
OSTREL_ALWAYS_INLINE void Store(int32x4_t v, std::int32_t* p) { vst1q_s32(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(float32x4_t v, float* p) { vst1q_f32(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(float64x2_t v, double* p) { vst1q_f64(p, v); }
// A 128-bit vector is a single block, and block 0 sits at p + 0 * stride, so the stride is ignored
// and just the 16 bytes at p are read.
OSTREL_ALWAYS_INLINE float32x4_t LoadBlocks(FloatLanes<4>, const float* p, std::ptrdiff_t) { return vld1q_f32(p); }
// Reads addresses[0] alone; an array of one entry is enough at this width.
OSTREL_ALWAYS_INLINE float32x4_t LoadBlocks(FloatLanes<4>, const float* const* addresses) {
  return vld1q_f32(addresses[0]);
}
OSTREL_ALWAYS_INLINE float64x2_t LoadBlocks(DoubleLanes<2>, const double* p, std::ptrdiff_t) { return vld1q_f64(p); }
// As with LoadBlocks, the single block goes to p whatever the stride.
OSTREL_ALWAYS_INLINE void StoreBlocks(float32x4_t v, float* p, std::ptrdiff_t) { vst1q_f32(p, v); }
OSTREL_ALWAYS_INLINE void StoreBlocks(float64x2_t v, double* p, std::ptrdiff_t) { vst1q_f64(p, v); }
// With one block there is nothing to repeat, so this is a plain load.
OSTREL_ALWAYS_INLINE float32x4_t LoadDupBlock(FloatLanes<4>, const float* p) { return vld1q_f32(p); }
OSTREL_ALWAYS_INLINE float64x2_t LoadDupBlock(DoubleLanes<2>, const double* p) { return vld1q_f64(p); }

// Constants.
OSTREL_ALWAYS_INLINE float32x4_t Set(FloatLanes<4>, float x) { return vdupq_n_f32(x); }
OSTREL_ALWAYS_INLINE float64x2_t Set(DoubleLanes<2>, double x) { return vdupq_n_f64(x); }
OSTREL_ALWAYS_INLINE int32x4_t Set(IntLanes<4>, std::int32_t x) { return vdupq_n_s32(x); }
OSTREL_ALWAYS_INLINE float32x4_t Zero(FloatLanes<4>) { return vdupq_n_f32(0.0f); }
OSTREL_ALWAYS_INLINE float64x2_t Zero(DoubleLanes<2>) { return vdupq_n_f64(0.0); }
OSTREL_ALWAYS_INLINE int32x4_t Zero(IntLanes<4>) { return vdupq_n_s32(0); }
// Built from integers because a float with all bits set is a NaN; reinterpreting keeps the exact
// pattern, so the result can serve as a mask that is true in every lane.
OSTREL_ALWAYS_INLINE float32x4_t AllOnes(FloatLanes<4>) { return FromBits(vdupq_n_u32(0xffffffffu)); }
OSTREL_ALWAYS_INLINE int32x4_t AllOnes(IntLanes<4>) { return vdupq_n_s32(-1); }

OSTREL_ALWAYS_INLINE float32x4_t BitCast(FloatLanes<4>, int32x4_t v) { return vreinterpretq_f32_s32(v); }
// The identity overloads here and for ints let a generic body cast without first checking whether
// the type already matches.
OSTREL_ALWAYS_INLINE float32x4_t BitCast(FloatLanes<4>, float32x4_t v) { return v; }
OSTREL_ALWAYS_INLINE float64x2_t BitCast(DoubleLanes<2>, int32x4_t v) { return vreinterpretq_f64_s32(v); }
OSTREL_ALWAYS_INLINE int32x4_t BitCast(IntLanes<4>, float32x4_t v) { return vreinterpretq_s32_f32(v); }
OSTREL_ALWAYS_INLINE int32x4_t BitCast(IntLanes<4>, float64x2_t v) { return vreinterpretq_s32_f64(v); }
OSTREL_ALWAYS_INLINE int32x4_t BitCast(IntLanes<4>, int32x4_t v) { return v; }

// Arithmetic.
OSTREL_ALWAYS_INLINE float32x4_t Add(float32x4_t a, float32x4_t b) { return vaddq_f32(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t Add(float64x2_t a, float64x2_t b) { return vaddq_f64(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t Sub(float32x4_t a, float32x4_t b) { return vsubq_f32(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t Sub(float64x2_t a, float64x2_t b) { return vsubq_f64(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t Mul(float32x4_t a, float32x4_t b) { return vmulq_f32(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t Mul(float64x2_t a, float64x2_t b) { return vmulq_f64(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t Div(float32x4_t a, float32x4_t b) { return vdivq_f32(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t Div(float64x2_t a, float64x2_t b) { return vdivq_f64(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t Sqrt(float32x4_t a) { return vsqrtq_f32(a); }
OSTREL_ALWAYS_INLINE float64x2_t Sqrt(float64x2_t a) { return vsqrtq_f64(a); }
// minps/maxps: the second operand unless the comparison holds (NaN, ±0 ties).
OSTREL_ALWAYS_INLINE float32x4_t Min(float32x4_t a, float32x4_t b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
// The order of the operands matters. Min(NaN, 1) fails the compare and gives 1, Min(1, NaN) gives
// NaN, and Min(-0, +0) gives +0 because the two compare equal. Swapping the arguments, or using
// vminq, would change these results.
OSTREL_ALWAYS_INLINE float64x2_t Min(float64x2_t a, float64x2_t b) { return vbslq_f64(vcltq_f64(a, b), a, b); }
// Max(x, 0) therefore turns a NaN in x into 0, while Max(0, x) lets the NaN through.
OSTREL_ALWAYS_INLINE float32x4_t Max(float32x4_t a, float32x4_t b) { return vbslq_f32(vcgtq_f32(a, b), a, b); }
OSTREL_ALWAYS_INLINE float64x2_t Max(float64x2_t a, float64x2_t b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }
// Bit operations, not fabs/fneg: the same on NaN as andnps/xorps.
OSTREL_ALWAYS_INLINE float32x4_t Abs(float32x4_t v) { return FromBits(vbicq_u32(Bits(v), vdupq_n_u32(0x80000000u))); }
OSTREL_ALWAYS_INLINE float64x2_t Abs(float64x2_t v) {
  // vbic(x, y) is x & ~y, so naming the sign bit as y clears that bit and keeps the rest: -1.0
  // goes from 0xbff0000000000000 to 0x3ff0000000000000.
  return FromBits(vbicq_u64(Bits(v), vdupq_n_u64(0x8000000000000000ull)));
}
// Flipping the bit turns +0 into -0, which subtracting from +0 would not do under the default
// rounding.
OSTREL_ALWAYS_INLINE float32x4_t Negate(float32x4_t v) {
  return FromBits(veorq_u32(Bits(v), vdupq_n_u32(0x80000000u)));
}
OSTREL_ALWAYS_INLINE float64x2_t Negate(float64x2_t v) {
  return FromBits(veorq_u64(Bits(v), vdupq_n_u64(0x8000000000000000ull)));
}

// Comparisons: all-ones lanes where true.
OSTREL_ALWAYS_INLINE float32x4_t Less(float32x4_t a, float32x4_t b) { return FromBits(vcltq_f32(a, b)); }
// The mask comes back in the operands' own vector type. A true lane, read as a number, is a NaN,
// so masks must be combined with the bitwise operations or the selects and never compared or added
// as floats.
OSTREL_ALWAYS_INLINE float64x2_t Less(float64x2_t a, float64x2_t b) { return FromBits(vcltq_f64(a, b)); }
OSTREL_ALWAYS_INLINE float32x4_t LessEqual(float32x4_t a, float32x4_t b) { return FromBits(vcleq_f32(a, b)); }
OSTREL_ALWAYS_INLINE float64x2_t LessEqual(float64x2_t a, float64x2_t b) { return FromBits(vcleq_f64(a, b)); }
OSTREL_ALWAYS_INLINE float32x4_t Equal(float32x4_t a, float32x4_t b) { return FromBits(vceqq_f32(a, b)); }
OSTREL_ALWAYS_INLINE float64x2_t Equal(float64x2_t a, float64x2_t b) { return FromBits(vceqq_f64(a, b)); }
// Each compared with itself, quietly.
OSTREL_ALWAYS_INLINE float32x4_t Ordered(float32x4_t a, float32x4_t b) {
  // A lane equals itself unless it is NaN, so the AND is true just where both are numbers: a = (1,
  // NaN, ...), b = (2, 2, ...) gives (true, false, ...).
  return FromBits(vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b)));
}
OSTREL_ALWAYS_INLINE float64x2_t Ordered(float64x2_t a, float64x2_t b) {
  return FromBits(vandq_u64(vceqq_f64(a, a), vceqq_f64(b, b)));
}
// Signed compares, so 0x80000000 counts as the smallest int. The answer stays in int lanes and
// combines with the int forms of And, Or, AndNot and Xor.
OSTREL_ALWAYS_INLINE int32x4_t Less(int32x4_t a, int32x4_t b) { return vreinterpretq_s32_u32(vcltq_s32(a, b)); }
OSTREL_ALWAYS_INLINE int32x4_t Greater(int32x4_t a, int32x4_t b) { return vreinterpretq_s32_u32(vcgtq_s32(a, b)); }

// Bits; masks are vectors here.
OSTREL_ALWAYS_INLINE float32x4_t And(float32x4_t a, float32x4_t b) { return FromBits(vandq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE float64x2_t And(float64x2_t a, float64x2_t b) { return FromBits(vandq_u64(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE int32x4_t And(int32x4_t a, int32x4_t b) { return vandq_s32(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t Or(float32x4_t a, float32x4_t b) { return FromBits(vorrq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE float64x2_t Or(float64x2_t a, float64x2_t b) { return FromBits(vorrq_u64(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE int32x4_t Or(int32x4_t a, int32x4_t b) { return vorrq_s32(a, b); }
// The arguments are swapped on purpose: vbic inverts its second operand, while AndNot inverts its
// first. With a = 1100 and b = 1010 in binary the result is 0010; passing them straight through
// would give 0100.
OSTREL_ALWAYS_INLINE float32x4_t AndNot(float32x4_t a, float32x4_t b) { return FromBits(vbicq_u32(Bits(b), Bits(a))); }
OSTREL_ALWAYS_INLINE float64x2_t AndNot(float64x2_t a, float64x2_t b) { return FromBits(vbicq_u64(Bits(b), Bits(a))); }
OSTREL_ALWAYS_INLINE int32x4_t AndNot(int32x4_t a, int32x4_t b) { return vbicq_s32(b, a); }
OSTREL_ALWAYS_INLINE float32x4_t Xor(float32x4_t a, float32x4_t b) { return FromBits(veorq_u32(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE float64x2_t Xor(float64x2_t a, float64x2_t b) { return FromBits(veorq_u64(Bits(a), Bits(b))); }
OSTREL_ALWAYS_INLINE int32x4_t Xor(int32x4_t a, int32x4_t b) { return veorq_s32(a, b); }
// vbsl chooses bit by bit, not lane by lane, so each lane of m must be all ones or all zeros, as
// the comparisons produce. A partly set lane would mix bits of yes and no.
OSTREL_ALWAYS_INLINE float32x4_t IfThenElse(float32x4_t m, float32x4_t yes, float32x4_t no) {
  return vbslq_f32(Bits(m), yes, no);
}
OSTREL_ALWAYS_INLINE float64x2_t IfThenElse(float64x2_t m, float64x2_t yes, float64x2_t no) {
  return vbslq_f64(Bits(m), yes, no);
}
// An all-ones lane keeps v's bits and a zero lane leaves the pattern of +0, so no select is
// needed. This and IfThenZeroElse rely on whole-lane masks just as IfThenElse does.
OSTREL_ALWAYS_INLINE float32x4_t IfThenElseZero(float32x4_t m, float32x4_t v) { return And(m, v); }
OSTREL_ALWAYS_INLINE float64x2_t IfThenElseZero(float64x2_t m, float64x2_t v) { return And(m, v); }
OSTREL_ALWAYS_INLINE float32x4_t IfThenZeroElse(float32x4_t m, float32x4_t v) { return AndNot(m, v); }
OSTREL_ALWAYS_INLINE float64x2_t IfThenZeroElse(float64x2_t m, float64x2_t v) { return AndNot(m, v); }
OSTREL_ALWAYS_INLINE float32x4_t VecFromMask(FloatLanes<4>, float32x4_t m) { return m; }
OSTREL_ALWAYS_INLINE float64x2_t VecFromMask(DoubleLanes<2>, float64x2_t m) { return m; }
// No movemask: each lane's sign bit shifted to bit k, then summed.
OSTREL_ALWAYS_INLINE int SignMask(float32x4_t v) {
  // The per-lane left shift takes signed counts; lane k holds k.
  const int32x4_t position = {0, 1, 2, 3};
  // The right shift leaves 0 or 1 in each lane. Signs (-, +, -, -) give 1, 0, 1, 1, shifted to 1,
  // 0, 4, 8, and the sum is 13. Each lane owns a different bit, so the addition never carries and
  // acts as an OR.
  return static_cast<int>(vaddvq_u32(vshlq_u32(vshrq_n_u32(Bits(v), 31), position)));
}
// The same with two lanes, so the answer is 0 to 3.
OSTREL_ALWAYS_INLINE int SignMask(float64x2_t v) {
  const int64x2_t position = {0, 1};
  return static_cast<int>(vaddvq_u64(vshlq_u64(vshrq_n_u64(Bits(v), 63), position)));
}
// Reading the sign alone is enough, because a mask lane has all its bits equal.
OSTREL_ALWAYS_INLINE unsigned MaskBits(float32x4_t m) { return static_cast<unsigned>(SignMask(m)); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(float64x2_t m) { return static_cast<unsigned>(SignMask(m)); }
// Viewed as floats, int lanes keep bit 31 in place, so the float SignMask serves unchanged.
OSTREL_ALWAYS_INLINE unsigned MaskBits(int32x4_t m) {
  return static_cast<unsigned>(SignMask(vreinterpretq_f32_s32(m)));
}

// fcvtzs saturates and gives 0 for NaN; cvttps2dq gives 0x80000000 for both.
OSTREL_ALWAYS_INLINE int32x4_t TruncateToInts(float32x4_t v) {
  // The lower bound is inclusive since -2^31 is a valid int; the upper is exclusive since 2^31 is
  // one past INT32_MAX. Both are exact as floats, and the largest float below the upper one is
  // 2147483520. NaN fails both compares.
  const uint32x4_t inRange =
      vandq_u32(vcgeq_f32(v, vdupq_n_f32(-2147483648.0f)), vcltq_f32(v, vdupq_n_f32(2147483648.0f)));
  // Without the select, 3e9f would give 0x7fffffff and NaN would give 0; both now give INT32_MIN.
  // In-range lanes keep the converted value: -1.7f becomes -1.
  return vbslq_s32(inRange, vcvtq_s32_f32(v), vdupq_n_s32(INT32_MIN));
}
OSTREL_ALWAYS_INLINE void StoreBytes(int32x4_t v, std::uint8_t* p) {
  // Two saturating steps give the same answer as one clamp to 0..255: 70000 goes to 32767 and then
  // 255, 300 stays 300 and then becomes 255, and -5 stays -5 and then becomes 0. The zero half
  // only fills the eight lanes the second step takes.
  const uint8x8_t bytes = vqmovun_s16(vcombine_s16(vqmovn_s32(v), vdup_n_s16(0)));
  // The four wanted bytes are taken as one 32-bit lane so that exactly 4 bytes are written and
  // p[4] onwards is left alone.
  const std::uint32_t four = vget_lane_u32(vreinterpret_u32_u8(bytes), 0);
  // memcpy puts no alignment demand on p.
  __builtin_memcpy(p, &four, 4);
}
// fcvtn rounds as the control register says, as cvtpd2ps does.
OSTREL_ALWAYS_INLINE float32x4_t DemoteToFloat(float64x2_t v) {
  // The two floats land in lanes 0 and 1; lanes 2 and 3 are +0.
  return vcombine_f32(vcvt_f32_f64(v), vdup_n_f32(0.0f));
}
// Floats 0 and 1 as doubles (exact; a signalling NaN comes out quiet). 128 bits only.
OSTREL_ALWAYS_INLINE float64x2_t PromoteLowToDouble(float32x4_t v) { return vcvt_f64_f32(vget_low_f32(v)); }
OSTREL_ALWAYS_INLINE float GetLane(float32x4_t v) { return vgetq_lane_f32(v, 0); }
OSTREL_ALWAYS_INLINE double GetLane(float64x2_t v) { return vgetq_lane_f64(v, 0); }
OSTREL_ALWAYS_INLINE std::int32_t GetLane(int32x4_t v) { return vgetq_lane_s32(v, 0); }

// Rearrangements. A dup by lane, which GCC folds into a multiply's
// by-element form (fmul v, v, v.s[k]): no broadcast register at all.
template <int k>
OSTREL_ALWAYS_INLINE float32x4_t Broadcast(float32x4_t v) {
  // k is an instruction field, so it must be a compile-time constant from 0 to 3; the double form
  // below takes 0 or 1.
  return vdupq_laneq_f32(v, k);
}
template <int k>
OSTREL_ALWAYS_INLINE float64x2_t Broadcast(float64x2_t v) {
  return vdupq_laneq_f64(v, k);
}
template <int order>
OSTREL_ALWAYS_INLINE float32x4_t Shuffle(float32x4_t a, float32x4_t b) {
  // Indices 0..3 name lanes of a and 4..7 lanes of b, hence the 4 added for the upper two results.
  // Order(1, 0, 3, 2) is 78, which decodes to indices 2, 3, 4, 5: (a2, a3, b0, b1).
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
OSTREL_ALWAYS_INLINE float32x4_t InterleaveLow(float32x4_t a, float32x4_t b) { return vzip1q_f32(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t InterleaveHigh(float32x4_t a, float32x4_t b) { return vzip2q_f32(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t InterleaveLow(float64x2_t a, float64x2_t b) { return vzip1q_f64(a, b); }
OSTREL_ALWAYS_INLINE float64x2_t InterleaveHigh(float64x2_t a, float64x2_t b) { return vzip2q_f64(a, b); }
OSTREL_ALWAYS_INLINE float32x4_t ConcatLowPairs(float32x4_t a, float32x4_t b) {
  return vcombine_f32(vget_low_f32(a), vget_low_f32(b));
}
OSTREL_ALWAYS_INLINE float32x4_t ConcatHighPairs(float32x4_t a, float32x4_t b) {
  return vcombine_f32(vget_high_f32(a), vget_high_f32(b));
}

// The empty statement claims to read and rewrite v in a SIMD register ("+w"), so v must be
// computed before this point and later uses depend on it. That is why v is a reference; no
// instruction is emitted.
OSTREL_ALWAYS_INLINE void Barrier(float32x4_t& v) { __asm__ volatile("" : "+w"(v)); }
OSTREL_ALWAYS_INLINE void Barrier(float64x2_t& v) { __asm__ volatile("" : "+w"(v)); }

// ---- 128-bit only (see lanes/Sse2.h) ------------------------------------------------
OSTREL_ALWAYS_INLINE float32x4_t LoadLow(const float* p) { return vsetq_lane_f32(*p, vdupq_n_f32(0.0f), 0); }
// Reads one scalar and leaves the upper lane +0, so nothing past *p is touched.
OSTREL_ALWAYS_INLINE float64x2_t LoadLow(const double* p) { return vsetq_lane_f64(*p, vdupq_n_f64(0.0), 0); }
// Replaces lanes 0 and 1 with the 8 bytes at p and keeps a's upper pair. Followed by LoadHighPair,
// it fills one vector from two separate addresses.
OSTREL_ALWAYS_INLINE float32x4_t LoadLowPair(float32x4_t a, const float* p) {
  return vcombine_f32(vld1_f32(p), vget_high_f32(a));
}
OSTREL_ALWAYS_INLINE float32x4_t LoadHighPair(float32x4_t a, const float* p) {
  return vcombine_f32(vget_low_f32(a), vld1_f32(p));
}
// Writes 8 bytes only. The pointer comes first here, unlike in Store.
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, float32x4_t v) { vst1_f32(p, vget_low_f32(v)); }
// Both inputs are v, so all four indices stay in 0..3. Order(0, 1, 2, 3) is 27 and reverses the
// lanes: lane 0 takes v3 and lane 3 takes v0.
template <int order>
OSTREL_ALWAYS_INLINE int32x4_t ShuffleInts(int32x4_t v) {
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
// a fills the low four 16-bit lanes and b the high four, clamped to the signed range (40000
// becomes 32767). The result is eight 16-bit values despite its int32x4_t type, ready for
// PackSaturatedUnsigned8.
OSTREL_ALWAYS_INLINE int32x4_t PackSaturated16(int32x4_t a, int32x4_t b) {
  return vreinterpretq_s32_s16(vcombine_s16(vqmovn_s32(a), vqmovn_s32(b)));
}
// Reads its inputs as signed 16-bit lanes, so ints must go through PackSaturated16 first; passed
// directly, each would be split into two halves. Two rounds of packing turn sixteen ints into
// sixteen bytes in their original order.
OSTREL_ALWAYS_INLINE int32x4_t PackSaturatedUnsigned8(int32x4_t a, int32x4_t b) {
  return vreinterpretq_s32_u8(
      vcombine_u8(vqmovun_s16(vreinterpretq_s16_s32(a)), vqmovun_s16(vreinterpretq_s16_s32(b))));
}
// Only lane 0 is computed; the other lanes are copied from a, and b's are ignored. The same holds
// for the double versions below.
OSTREL_ALWAYS_INLINE float32x4_t AddLow(float32x4_t a, float32x4_t b) {
  return vsetq_lane_f32(vgetq_lane_f32(a, 0) + vgetq_lane_f32(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE float64x2_t AddLow(float64x2_t a, float64x2_t b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) + vgetq_lane_f64(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE float64x2_t SubLow(float64x2_t a, float64x2_t b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) - vgetq_lane_f64(b, 0), a, 0);
}
// These low-lane steps use plain C++ operators, so a MulLow feeding an AddLow also depends on
// contraction being off to keep its two roundings.
OSTREL_ALWAYS_INLINE float64x2_t MulLow(float64x2_t a, float64x2_t b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) * vgetq_lane_f64(b, 0), a, 0);
}
OSTREL_ALWAYS_INLINE float64x2_t DivLow(float64x2_t a, float64x2_t b) {
  return vsetq_lane_f64(vgetq_lane_f64(a, 0) / vgetq_lane_f64(b, 0), a, 0);
}
// Lanes 0 and 1 as one 64-bit value with lane 0 in the low half: lanes (1, 2, ...) give
// 0x0000000200000001.
OSTREL_ALWAYS_INLINE long long GetLane64(int32x4_t v) { return vgetq_lane_s64(vreinterpretq_s64_s32(v), 0); }

}  // namespace
}  // namespace neon
using namespace neon;
// Lanes.h reads this after including the backend: WidestFloats becomes 4 lanes and WidestDoubles,
// at half the count, 2.
inline constexpr int kWidestFloatLanes = 4;
}  // namespace lanes
}  // namespace QTR

// The 128-bit lanes on x86-64: each operation is the SSE or SSE2 intrinsic
// beside it, so the kernels compile to the instructions they were written
// for (VEX-encoded in a unit built for AVX). The semantics are stated once,
// in kernels/lanes/Lanes.h; include that, never this.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

namespace QTR {
namespace lanes {
namespace sse2 {
namespace {

// Loads and stores.
OSTREL_ALWAYS_INLINE __m128 Load(FloatLanes<4>, const float* p) { return _mm_loadu_ps(p); }
OSTREL_ALWAYS_INLINE __m128d Load(DoubleLanes<2>, const double* p) { return _mm_loadu_pd(p); }
// Four ints, 16 bytes, are read from an address with no alignment requirement beyond that of an
// int; the cast only gives the intrinsic the pointer type it asks for.
OSTREL_ALWAYS_INLINE __m128i Load(IntLanes<4>, const std::int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// p must be a multiple of 16 here and in the double overload, since an aligned load may fault on
// any other address. Use Load where the caller cannot promise that.
OSTREL_ALWAYS_INLINE __m128 LoadAligned(FloatLanes<4>, const float* p) { return _mm_load_ps(p); }
OSTREL_ALWAYS_INLINE __m128d LoadAligned(DoubleLanes<2>, const double* p) { return _mm_load_pd(p); }
OSTREL_ALWAYS_INLINE void Store(__m128 v, float* p) { _mm_storeu_ps(p, v); }
OSTREL_ALWAYS_INLINE void Store(__m128d v, double* p) { _mm_storeu_pd(p, v); }
OSTREL_ALWAYS_INLINE void Store(__m128i v, std::int32_t* p) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// The same 16-byte rule as LoadAligned, this time for the destination.
OSTREL_ALWAYS_INLINE void StoreAligned(__m128 v, float* p) { _mm_store_ps(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(__m128d v, double* p) { _mm_store_pd(p, v); }
// One block: the same as Load and Store.
OSTREL_ALWAYS_INLINE __m128 LoadBlocks(FloatLanes<4>, const float* p, std::ptrdiff_t) { return _mm_loadu_ps(p); }
// A 128-bit vector holds one block, so only addresses[0] is read and the array needs no second
// entry. For the same reason the overloads that take a stride leave it unnamed and ignore it.
OSTREL_ALWAYS_INLINE __m128 LoadBlocks(FloatLanes<4>, const float* const* addresses) {
  return _mm_loadu_ps(addresses[0]);
}
OSTREL_ALWAYS_INLINE __m128d LoadBlocks(DoubleLanes<2>, const double* p, std::ptrdiff_t) { return _mm_loadu_pd(p); }
OSTREL_ALWAYS_INLINE void StoreBlocks(__m128 v, float* p, std::ptrdiff_t) { _mm_storeu_ps(p, v); }
OSTREL_ALWAYS_INLINE void StoreBlocks(__m128d v, double* p, std::ptrdiff_t) { _mm_storeu_pd(p, v); }
// With a single block there is nothing to repeat, so this is a plain unaligned load of four
// floats.
OSTREL_ALWAYS_INLINE __m128 LoadDupBlock(FloatLanes<4>, const float* p) { return _mm_loadu_ps(p); }
OSTREL_ALWAYS_INLINE __m128d LoadDupBlock(DoubleLanes<2>, const double* p) { return _mm_loadu_pd(p); }

// Constants.
OSTREL_ALWAYS_INLINE __m128 Set(FloatLanes<4>, float x) { return _mm_set1_ps(x); }
OSTREL_ALWAYS_INLINE __m128d Set(DoubleLanes<2>, double x) { return _mm_set1_pd(x); }
OSTREL_ALWAYS_INLINE __m128i Set(IntLanes<4>, std::int32_t x) { return _mm_set1_epi32(x); }
OSTREL_ALWAYS_INLINE __m128 Zero(FloatLanes<4>) { return _mm_setzero_ps(); }
OSTREL_ALWAYS_INLINE __m128d Zero(DoubleLanes<2>) { return _mm_setzero_pd(); }
OSTREL_ALWAYS_INLINE __m128i Zero(IntLanes<4>) { return _mm_setzero_si128(); }
// Built from integers because all-ones is a NaN pattern as a float; the result is meant for the
// bitwise operations and as a mask, not for arithmetic.
OSTREL_ALWAYS_INLINE __m128 AllOnes(FloatLanes<4>) { return _mm_castsi128_ps(_mm_set1_epi32(-1)); }
OSTREL_ALWAYS_INLINE __m128i AllOnes(IntLanes<4>) { return _mm_set1_epi32(-1); }

// The same bits as other lanes.
OSTREL_ALWAYS_INLINE __m128 BitCast(FloatLanes<4>, __m128i v) { return _mm_castsi128_ps(v); }
OSTREL_ALWAYS_INLINE __m128 BitCast(FloatLanes<4>, __m128 v) { return v; }
OSTREL_ALWAYS_INLINE __m128d BitCast(DoubleLanes<2>, __m128i v) { return _mm_castsi128_pd(v); }
// No value is converted: 1.0f comes out as 0x3F800000, not 1. TruncateToInts is the one that
// converts values.
OSTREL_ALWAYS_INLINE __m128i BitCast(IntLanes<4>, __m128 v) { return _mm_castps_si128(v); }
OSTREL_ALWAYS_INLINE __m128i BitCast(IntLanes<4>, __m128d v) { return _mm_castpd_si128(v); }
OSTREL_ALWAYS_INLINE __m128i BitCast(IntLanes<4>, __m128i v) { return v; }

// Arithmetic.
OSTREL_ALWAYS_INLINE __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Div(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Sqrt(__m128 a) { return _mm_sqrt_ps(a); }
OSTREL_ALWAYS_INLINE __m128d Sqrt(__m128d a) { return _mm_sqrt_pd(a); }
// Each lane is a < b ? a : b, so operand order matters: a NaN in either operand, or two zeros of
// different sign, gives b. Min(NaN, 1) is 1 but Min(1, NaN) is NaN. Max follows the same rule with
// a > b.
OSTREL_ALWAYS_INLINE __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Min(__m128d a, __m128d b) { return _mm_min_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Max(__m128d a, __m128d b) { return _mm_max_pd(a, b); }
// -0.0f has only the sign bit set, and andnot clears that bit in v. The other bits pass through,
// so -0 becomes +0 and a NaN keeps its payload.
OSTREL_ALWAYS_INLINE __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m128d Abs(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
// Flips the sign bit instead of subtracting from zero: 0 - (+0) would give +0 under the default
// rounding, where this gives -0.
OSTREL_ALWAYS_INLINE __m128 Negate(__m128 v) { return _mm_xor_ps(_mm_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m128d Negate(__m128d v) { return _mm_xor_pd(_mm_set1_pd(-0.0), v); }

// Comparisons: all-ones lanes where true.
OSTREL_ALWAYS_INLINE __m128 Less(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Less(__m128d a, __m128d b) { return _mm_cmplt_pd(a, b); }
// A NaN in either operand makes a lane false, here as in Less and Equal. The complement of Less(a,
// b) is therefore not LessEqual(b, a): with a NaN both comparisons are false, while the complement
// is true.
OSTREL_ALWAYS_INLINE __m128 LessEqual(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d LessEqual(__m128d a, __m128d b) { return _mm_cmple_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 Equal(__m128 a, __m128 b) { return _mm_cmpeq_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Equal(__m128d a, __m128d b) { return _mm_cmpeq_pd(a, b); }
// True where neither operand is NaN; Ordered(v, v) thus marks the lanes of v that hold numbers.
OSTREL_ALWAYS_INLINE __m128 Ordered(__m128 a, __m128 b) { return _mm_cmpord_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Ordered(__m128d a, __m128d b) { return _mm_cmpord_pd(a, b); }
// Signed comparison: 0x80000000 counts as the smallest int, not as a large unsigned value.
OSTREL_ALWAYS_INLINE __m128i Less(__m128i a, __m128i b) { return _mm_cmplt_epi32(a, b); }
OSTREL_ALWAYS_INLINE __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }

// Bits; masks are vectors here.
OSTREL_ALWAYS_INLINE __m128 And(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d And(__m128d a, __m128d b) { return _mm_and_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128i And(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
OSTREL_ALWAYS_INLINE __m128 Or(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Or(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
// The first operand is the one complemented: ~a & b. With a = 1100 and b = 1010 in binary the
// result is 0010; swapping the arguments gives 0100.
OSTREL_ALWAYS_INLINE __m128 AndNot(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d AndNot(__m128d a, __m128d b) { return _mm_andnot_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128i AndNot(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
OSTREL_ALWAYS_INLINE __m128 Xor(__m128 a, __m128 b) { return _mm_xor_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d Xor(__m128d a, __m128d b) { return _mm_xor_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
// SSE2 has no blend instruction, so the choice is made bit by bit from m. Each lane of m must be
// all ones or all zeros, as the comparisons produce; a partly set lane would mix bits of yes and
// no into an unrelated number.
OSTREL_ALWAYS_INLINE __m128 IfThenElse(__m128 m, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(m, yes), _mm_andnot_ps(m, no));
}
OSTREL_ALWAYS_INLINE __m128d IfThenElse(__m128d m, __m128d yes, __m128d no) {
  return _mm_or_pd(_mm_and_pd(m, yes), _mm_andnot_pd(m, no));
}
OSTREL_ALWAYS_INLINE __m128 IfThenElseZero(__m128 m, __m128 v) { return _mm_and_ps(m, v); }
OSTREL_ALWAYS_INLINE __m128d IfThenElseZero(__m128d m, __m128d v) { return _mm_and_pd(m, v); }
OSTREL_ALWAYS_INLINE __m128 IfThenZeroElse(__m128 m, __m128 v) { return _mm_andnot_ps(m, v); }
OSTREL_ALWAYS_INLINE __m128d IfThenZeroElse(__m128d m, __m128d v) { return _mm_andnot_pd(m, v); }
OSTREL_ALWAYS_INLINE __m128 VecFromMask(FloatLanes<4>, __m128 m) { return m; }
OSTREL_ALWAYS_INLINE __m128d VecFromMask(DoubleLanes<2>, __m128d m) { return m; }
// Bit k is the top bit of lane k: a mask true in lanes 0 and 2 gives binary 0101, which is 5. Four
// floats give 0 to 15, two doubles 0 to 3.
OSTREL_ALWAYS_INLINE unsigned MaskBits(__m128 m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(__m128d m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
// Viewed as floats to get one bit per 32-bit lane; the byte movemask for integers would give four
// bits per lane.
OSTREL_ALWAYS_INLINE unsigned MaskBits(__m128i m) {
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(m)));
}
OSTREL_ALWAYS_INLINE int SignMask(__m128 v) { return _mm_movemask_ps(v); }
OSTREL_ALWAYS_INLINE int SignMask(__m128d v) { return _mm_movemask_pd(v); }

// Conversions.
OSTREL_ALWAYS_INLINE __m128i TruncateToInts(__m128 v) { return _mm_cvttps_epi32(v); }
// Each int is clamped to 0..255 in two saturating steps and written with lane 0 at p[0]. The lanes
// 300, -5, 7, 70000 become the words 300, -5, 7, 32767 and then the bytes 255, 0, 7, 255.
OSTREL_ALWAYS_INLINE void StoreBytes(__m128i v, std::uint8_t* p) {
  const __m128i words = _mm_packs_epi32(v, _mm_setzero_si128());
  // Packing puts the four wanted bytes lowest, so the low 32 bits of the register hold them all;
  // the copies and zeros above are dropped.
  const unsigned four = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  __builtin_memcpy(p, &four, 4);  // any alignment; a plain store, no call
}
// The two results land in lanes 0 and 1, and lanes 2 and 3 become zero. Rounding follows the
// current MXCSR mode.
OSTREL_ALWAYS_INLINE __m128 DemoteToFloat(__m128d v) { return _mm_cvtpd_ps(v); }
// Floats 0 and 1 as doubles (exact; a signalling NaN comes out quiet). 128 bits only.
OSTREL_ALWAYS_INLINE __m128d PromoteLowToDouble(__m128 v) { return _mm_cvtps_pd(v); }
OSTREL_ALWAYS_INLINE float GetLane(__m128 v) { return _mm_cvtss_f32(v); }
OSTREL_ALWAYS_INLINE double GetLane(__m128d v) { return _mm_cvtsd_f64(v); }
OSTREL_ALWAYS_INLINE std::int32_t GetLane(__m128i v) { return _mm_cvtsi128_si32(v); }

// Rearrangements within the block.
/// (v[o0], v[o1], v[o2], v[o3]) of four 32-bit lanes, into a fresh register.
template <int order>
OSTREL_ALWAYS_INLINE __m128i ShuffleInts(__m128i v) {
  // order holds two bits per result lane, lowest bits for lane 0, and must be a compile-time
  // constant because it is encoded in the instruction. Binary 00011011 reverses the lanes: result
  // lane 0 takes v[3], lane 3 takes v[0].
  return _mm_shuffle_epi32(v, order);
}
// pshufd writes a fresh register, so a
// broadcast needs no copy of v first (shufps or unpcklpd would overwrite
// their first operand), and each use of a broadcast gets its own: mulps and
// mulpd overwrite theirs.
template <int k>
OSTREL_ALWAYS_INLINE __m128 Broadcast(__m128 v) {
  return _mm_castsi128_ps(ShuffleInts<Order(k, k, k, k)>(_mm_castps_si128(v)));
}
template <int k>
OSTREL_ALWAYS_INLINE __m128d Broadcast(__m128d v) {
  // A double spans two 32-bit lanes, so it is moved as a pair: ints 0, 1 twice for k = 0, ints 2,
  // 3 twice for any other k.
  return _mm_castsi128_pd(ShuffleInts < k == 0 ? Order(1, 0, 1, 0) : Order(3, 2, 3, 2) > (_mm_castpd_si128(v)));
}
template <int order>
OSTREL_ALWAYS_INLINE __m128 Shuffle(__m128 a, __m128 b) {
  // Result lanes 0 and 1 come from a, lanes 2 and 3 from b, each picked by two bits of order.
  // Binary 11100100 gives a[0], a[1], b[2], b[3].
  return _mm_shuffle_ps(a, b, order);
}
OSTREL_ALWAYS_INLINE __m128 InterleaveLow(__m128 a, __m128 b) { return _mm_unpacklo_ps(a, b); }
// Gives a[2], b[2], a[3], b[3], the half that InterleaveLow leaves out.
OSTREL_ALWAYS_INLINE __m128 InterleaveHigh(__m128 a, __m128 b) { return _mm_unpackhi_ps(a, b); }
OSTREL_ALWAYS_INLINE __m128d InterleaveLow(__m128d a, __m128d b) { return _mm_unpacklo_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128d InterleaveHigh(__m128d a, __m128d b) { return _mm_unpackhi_pd(a, b); }
OSTREL_ALWAYS_INLINE __m128 ConcatLowPairs(__m128 a, __m128 b) { return _mm_movelh_ps(a, b); }
// movhlps places the high pair of its second operand lowest, so the arguments are swapped to get
// a[2], a[3], b[2], b[3], with a first as in ConcatLowPairs.
OSTREL_ALWAYS_INLINE __m128 ConcatHighPairs(__m128 a, __m128 b) { return _mm_movehl_ps(b, a); }

// Emits no instruction. The constraint makes the compiler finish v in a register here and treat it
// as changed, so work on v before this point cannot be merged with work on it after; volatile
// keeps the empty statement from being removed.
OSTREL_ALWAYS_INLINE void Barrier(__m128& v) { __asm__ volatile("" : "+x"(v)); }
OSTREL_ALWAYS_INLINE void Barrier(__m128d& v) { __asm__ volatile("" : "+x"(v)); }

// ---- 128-bit only ---------------------------------------------------------------
/// p[0] in lane 0, zeros above (movss, movsd).
OSTREL_ALWAYS_INLINE __m128 LoadLow(const float* p) { return _mm_load_ss(p); }
OSTREL_ALWAYS_INLINE __m128d LoadLow(const double* p) { return _mm_load_sd(p); }
/// p[0], p[1] into lanes 0, 1 (LoadLowPair) or 2, 3 (LoadHighPair) of a.
OSTREL_ALWAYS_INLINE __m128 LoadLowPair(__m128 a, const float* p) {
  // Only 8 bytes are read, with no 16-byte alignment needed; __m64 is just the pointer type the
  // intrinsic takes.
  return _mm_loadl_pi(a, reinterpret_cast<const __m64*>(p));
}
OSTREL_ALWAYS_INLINE __m128 LoadHighPair(__m128 a, const float* p) {
  return _mm_loadh_pi(a, reinterpret_cast<const __m64*>(p));
}
/// Lanes 0, 1 of v to p[0], p[1].
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }
/// Eight 16-bit words: a's four ints then b's, saturated.
OSTREL_ALWAYS_INLINE __m128i PackSaturated16(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
/// Sixteen bytes: a's eight 16-bit words then b's, saturated to 0..255.
OSTREL_ALWAYS_INLINE __m128i PackSaturatedUnsigned8(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
/// Lane 0 computed, a's other lanes kept.
OSTREL_ALWAYS_INLINE __m128 AddLow(__m128 a, __m128 b) { return _mm_add_ss(a, b); }
OSTREL_ALWAYS_INLINE __m128d AddLow(__m128d a, __m128d b) { return _mm_add_sd(a, b); }
OSTREL_ALWAYS_INLINE __m128d SubLow(__m128d a, __m128d b) { return _mm_sub_sd(a, b); }
OSTREL_ALWAYS_INLINE __m128d MulLow(__m128d a, __m128d b) { return _mm_mul_sd(a, b); }
// Lane 1 of b takes no part, so a zero there causes no division by zero: (6, 9) by (2, 0) gives
// (3, 9).
OSTREL_ALWAYS_INLINE __m128d DivLow(__m128d a, __m128d b) { return _mm_div_sd(a, b); }
// Joins int lanes 0 and 1 into one 64-bit value with lane 0 as the low half: lanes 1, 2 give 2 *
// 2^32 + 1 = 8589934593.
OSTREL_ALWAYS_INLINE long long GetLane64(__m128i v) { return _mm_cvtsi128_si64(v); }

}  // namespace
}  // namespace sse2
using namespace sse2;
}  // namespace lanes
}  // namespace QTR

#if !defined(__AVX__)
namespace QTR {
namespace lanes {
// Defined here only when the unit is built without AVX, where these four-float vectors are the
// widest; an AVX build gets no definition from this header.
inline constexpr int kWidestFloatLanes = 4;
}
}  // namespace QTR
#endif

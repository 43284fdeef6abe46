// The 256-bit lanes of units built with -mavx (not AVX2, not FMA): eight
// floats, four doubles, eight ints per vector, each operation the AVX
// intrinsic beside it. AVX has no 256-bit integer arithmetic, so the int
// lanes only load, store, convert and combine bits. The semantics are stated
// once, in kernels/lanes/Lanes.h; include that, never this.
#pragma once

// GCC 12 warns that the AVX-512 intrinsics read an undefined operand
// (_mm512_undefined_ps, which is meant to be undefined) wherever they are
// inlined; the warning is placed in the intrinsics' header, so it is
// silenced there alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace QTR {
namespace lanes {
namespace avx {
namespace {

// Loads and stores.
OSTREL_ALWAYS_INLINE __m256 Load(FloatLanes<8>, const float* p) { return _mm256_loadu_ps(p); }
// The lanes argument is unnamed and unread: it picks the overload, because the pointer type is the
// same at every vector width and a return type cannot select one.
OSTREL_ALWAYS_INLINE __m256d Load(DoubleLanes<4>, const double* p) { return _mm256_loadu_pd(p); }
// p must be 32-byte aligned; the aligned load may trap on any other address, where Load accepts
// it.
OSTREL_ALWAYS_INLINE __m256 LoadAligned(FloatLanes<8>, const float* p) { return _mm256_load_ps(p); }
OSTREL_ALWAYS_INLINE __m256d LoadAligned(DoubleLanes<4>, const double* p) { return _mm256_load_pd(p); }
// The stores take the vector first and the pointer second, the reverse of the intrinsics they
// call.
OSTREL_ALWAYS_INLINE void Store(__m256 v, float* p) { _mm256_storeu_ps(p, v); }
OSTREL_ALWAYS_INLINE void Store(__m256d v, double* p) { _mm256_storeu_pd(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(__m256 v, float* p) { _mm256_store_ps(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(__m256d v, double* p) { _mm256_store_pd(p, v); }
// Fills the low half from p[0..3] and the high half from p[stride..stride + 3]. The stride counts
// floats, not bytes, so 4 gives the same lanes as Load. Neither address needs alignment.
OSTREL_ALWAYS_INLINE __m256 LoadBlocks(FloatLanes<8>, const float* p, std::ptrdiff_t stride) {
  // The cast leaves the upper half undefined; the insert overwrites all of it, so nothing
  // undefined reaches the result.
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + stride), 1);
}
// Reads two entries of addresses, the first for lanes 0 to 3 and the second for 4 to 7; each must
// have four readable floats behind it.
OSTREL_ALWAYS_INLINE __m256 LoadBlocks(FloatLanes<8>, const float* const* addresses) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(addresses[0])), _mm_loadu_ps(addresses[1]), 1);
}
// A block is two doubles here and the stride counts doubles: with stride 6 the lanes are p[0],
// p[1], p[6], p[7].
OSTREL_ALWAYS_INLINE __m256d LoadBlocks(DoubleLanes<4>, const double* p, std::ptrdiff_t stride) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p)), _mm_loadu_pd(p + stride), 1);
}
// Undoes LoadBlocks for the same stride and leaves the floats between the blocks untouched. The
// high half is written last, so it wins where a stride under 4 makes the blocks overlap.
OSTREL_ALWAYS_INLINE void StoreBlocks(__m256 v, float* p, std::ptrdiff_t stride) {
  _mm_storeu_ps(p, _mm256_castps256_ps128(v));
  _mm_storeu_ps(p + stride, _mm256_extractf128_ps(v, 1));
}
// Two doubles per block: stride 2 writes four consecutive doubles, as Store does.
OSTREL_ALWAYS_INLINE void StoreBlocks(__m256d v, double* p, std::ptrdiff_t stride) {
  _mm_storeu_pd(p, _mm256_castpd256_pd128(v));
  _mm_storeu_pd(p + stride, _mm256_extractf128_pd(v, 1));
}
// Reads just four floats and repeats them in both halves, so p needs 16 readable bytes, not 32.
// The pointer cast serves the intrinsic's signature and asks for no alignment.
OSTREL_ALWAYS_INLINE __m256 LoadDupBlock(FloatLanes<8>, const float* p) {
  return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p));
}
// Two doubles are read, giving p[0], p[1], p[0], p[1].
OSTREL_ALWAYS_INLINE __m256d LoadDupBlock(DoubleLanes<4>, const double* p) {
  return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
}

// Constants.
OSTREL_ALWAYS_INLINE __m256 Set(FloatLanes<8>, float x) { return _mm256_set1_ps(x); }
OSTREL_ALWAYS_INLINE __m256d Set(DoubleLanes<4>, double x) { return _mm256_set1_pd(x); }
OSTREL_ALWAYS_INLINE __m256i Set(IntLanes<8>, std::int32_t x) { return _mm256_set1_epi32(x); }
OSTREL_ALWAYS_INLINE __m256 Zero(FloatLanes<8>) { return _mm256_setzero_ps(); }
OSTREL_ALWAYS_INLINE __m256d Zero(DoubleLanes<4>) { return _mm256_setzero_pd(); }
OSTREL_ALWAYS_INLINE __m256i Zero(IntLanes<8>) { return _mm256_setzero_si256(); }
// Read as floats, every lane is a NaN, so this is for the bitwise operations, where it serves as
// an all-true mask; Equal of it with itself is false.
OSTREL_ALWAYS_INLINE __m256 AllOnes(FloatLanes<8>) { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }

// Reinterprets, does not convert: an int lane of 1 becomes the smallest denormal float, not 1.0f.
// TruncateToInts is the numeric conversion in the other direction.
OSTREL_ALWAYS_INLINE __m256 BitCast(FloatLanes<8>, __m256i v) { return _mm256_castsi256_ps(v); }
OSTREL_ALWAYS_INLINE __m256 BitCast(FloatLanes<8>, __m256 v) { return v; }
// Each double takes two neighbouring ints, the lower-numbered one as its low word: 0 and
// 0x3FF00000 together make 1.0.
OSTREL_ALWAYS_INLINE __m256d BitCast(DoubleLanes<4>, __m256i v) { return _mm256_castsi256_pd(v); }
OSTREL_ALWAYS_INLINE __m256i BitCast(IntLanes<8>, __m256 v) { return _mm256_castps_si256(v); }
OSTREL_ALWAYS_INLINE __m256i BitCast(IntLanes<8>, __m256d v) { return _mm256_castpd_si256(v); }

// Arithmetic.
OSTREL_ALWAYS_INLINE __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Sqrt(__m256 a) { return _mm256_sqrt_ps(a); }
OSTREL_ALWAYS_INLINE __m256d Sqrt(__m256d a) { return _mm256_sqrt_pd(a); }
// The second operand is returned when either lane is NaN or both are zeros: Min(NaN, 1) is 1 but
// Min(1, NaN) is NaN. Swapping the arguments therefore changes results.
OSTREL_ALWAYS_INLINE __m256 Min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Min(__m256d a, __m256d b) { return _mm256_min_pd(a, b); }
// The same rule holds as for Min: Max(x, low) turns a NaN in x into low, while Max(low, x) lets it
// through.
OSTREL_ALWAYS_INLINE __m256 Max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Max(__m256d a, __m256d b) { return _mm256_max_pd(a, b); }
// -0.0f has the sign bit alone set, and andnot clears that bit in v: -2.5 becomes 2.5, -0 becomes
// +0, and a NaN stays a NaN.
OSTREL_ALWAYS_INLINE __m256 Abs(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m256d Abs(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
// Flipping the sign bit turns +0 into -0, which subtracting from zero would not do under the
// default rounding.
OSTREL_ALWAYS_INLINE __m256 Negate(__m256 v) { return _mm256_xor_ps(_mm256_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m256d Negate(__m256d v) { return _mm256_xor_pd(_mm256_set1_pd(-0.0), v); }

// Comparisons (quiet predicates): all-ones lanes where true.
OSTREL_ALWAYS_INLINE __m256 Less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
OSTREL_ALWAYS_INLINE __m256d Less(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
// Not the complement of Less(b, a): with a NaN both are false.
OSTREL_ALWAYS_INLINE __m256 LessEqual(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
OSTREL_ALWAYS_INLINE __m256d LessEqual(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
// Compares values, not bits: +0 equals -0, and a NaN does not equal itself.
OSTREL_ALWAYS_INLINE __m256 Equal(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
OSTREL_ALWAYS_INLINE __m256d Equal(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
// True where neither side is NaN, so Ordered(v, v) tests v alone.
OSTREL_ALWAYS_INLINE __m256 Ordered(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_ORD_Q); }
OSTREL_ALWAYS_INLINE __m256d Ordered(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_ORD_Q); }

// Bits; masks are vectors here.
OSTREL_ALWAYS_INLINE __m256 And(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d And(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Or(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Or(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
// The first operand is the one complemented: bits 1100 and 1010 give 0010.
OSTREL_ALWAYS_INLINE __m256 AndNot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d AndNot(__m256d a, __m256d b) { return _mm256_andnot_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 Xor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256d Xor(__m256d a, __m256d b) { return _mm256_xor_pd(a, b); }
// blendv selects by each lane's sign bit: the whole lane for a mask.
OSTREL_ALWAYS_INLINE __m256 IfThenElse(__m256 m, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, m); }
OSTREL_ALWAYS_INLINE __m256d IfThenElse(__m256d m, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, m); }
// This ands whole lanes instead of reading the sign, so m must be all ones or all zeros per lane;
// any other pattern would leave a mix of v's bits. False lanes become +0.
OSTREL_ALWAYS_INLINE __m256 IfThenElseZero(__m256 m, __m256 v) { return _mm256_and_ps(m, v); }
OSTREL_ALWAYS_INLINE __m256d IfThenElseZero(__m256d m, __m256d v) { return _mm256_and_pd(m, v); }
OSTREL_ALWAYS_INLINE __m256 IfThenZeroElse(__m256 m, __m256 v) { return _mm256_andnot_ps(m, v); }
OSTREL_ALWAYS_INLINE __m256d IfThenZeroElse(__m256d m, __m256d v) { return _mm256_andnot_pd(m, v); }
// A mask already is a full vector here; the 512-bit version has to expand its opmask.
OSTREL_ALWAYS_INLINE __m256 VecFromMask(FloatLanes<8>, __m256 m) { return m; }
OSTREL_ALWAYS_INLINE __m256d VecFromMask(DoubleLanes<4>, __m256d m) { return m; }
// Lane k gives bit k: true in lanes 0 and 2 is 5, true everywhere 0xFF, nowhere 0.
OSTREL_ALWAYS_INLINE unsigned MaskBits(__m256 m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
// Four lanes, so all true is 0xF, not 0xFF.
OSTREL_ALWAYS_INLINE unsigned MaskBits(__m256d m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
// Takes any values, not just masks, and reads raw sign bits: -0.0 counts as set, and so does a NaN
// whose sign bit is set.
OSTREL_ALWAYS_INLINE int SignMask(__m256 v) { return _mm256_movemask_ps(v); }
OSTREL_ALWAYS_INLINE int SignMask(__m256d v) { return _mm256_movemask_pd(v); }

// Conversions.
OSTREL_ALWAYS_INLINE __m256i TruncateToInts(__m256 v) { return _mm256_cvttps_epi32(v); }
// No 256-bit packs in AVX: the halves packed at 128 bits.
OSTREL_ALWAYS_INLINE void StoreBytes(__m256i v, std::uint8_t* p) {
  // The low half goes first so that word k comes from lane k. Values are clamped to 16 signed bits
  // here, which keeps large ones large: 70000 becomes 32767.
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extractf128_si256(v, 1));
  // The second clamp, to 0..255, turns that 32767 into 255 and a -5 into 0. The pack wants sixteen
  // words, so the eight are given twice and just the low eight bytes are written.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
}
// Four doubles make four floats, so the result is a 128-bit vector. Rounding follows the current
// mode.
OSTREL_ALWAYS_INLINE __m128 DemoteToFloat(__m256d v) { return _mm256_cvtpd_ps(v); }
OSTREL_ALWAYS_INLINE float GetLane(__m256 v) { return _mm256_cvtss_f32(v); }
OSTREL_ALWAYS_INLINE double GetLane(__m256d v) { return _mm256_cvtsd_f64(v); }

// Rearrangements within each block (vpermilps and vshufps: AVX has no
// 256-bit pshufd).
template <int order>
OSTREL_ALWAYS_INLINE __m256 PermuteWithinBlocks(__m256 v) {
  // order holds four two-bit selectors, lane 0 in the lowest bits: 0x1B gives lanes 3, 2, 1, 0 of
  // each half. No selector can reach into the other half.
  return _mm256_permute_ps(v, order);  // a template argument: an immediate even at -O0
}
// k runs from 0 to 3 and counts within a half: with k = 1, lanes 1 and 5 fill their own halves.
template <int k>
OSTREL_ALWAYS_INLINE __m256 Broadcast(__m256 v) {
  return PermuteWithinBlocks<Order(k, k, k, k)>(v);
}
template <int k>
OSTREL_ALWAYS_INLINE __m256d Broadcast(__m256d v) {
  // One selector bit per double: 0xF picks the upper double of each half for both its lanes. Any k
  // other than 0 acts as 1.
  return _mm256_permute_pd(v, k == 0 ? 0x0 : 0xF);
}
template <int order>
OSTREL_ALWAYS_INLINE __m256 Shuffle(__m256 a, __m256 b) {
  // In each half, lanes 0 and 1 come from a and lanes 2 and 3 from b: 0xE4 gives a0, a1, b2, b3,
  // then a4, a5, b6, b7.
  return _mm256_shuffle_ps(a, b, order);
}
// Works per half: a0 b0 a1 b1, then a4 b4 a5 b5, not the first four lanes of each operand.
OSTREL_ALWAYS_INLINE __m256 InterleaveLow(__m256 a, __m256 b) { return _mm256_unpacklo_ps(a, b); }
OSTREL_ALWAYS_INLINE __m256 InterleaveHigh(__m256 a, __m256 b) { return _mm256_unpackhi_ps(a, b); }
// Gives a0 b0 a2 b2; InterleaveHigh gives a1 b1 a3 b3.
OSTREL_ALWAYS_INLINE __m256d InterleaveLow(__m256d a, __m256d b) { return _mm256_unpacklo_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256d InterleaveHigh(__m256d a, __m256d b) { return _mm256_unpackhi_pd(a, b); }
OSTREL_ALWAYS_INLINE __m256 ConcatLowPairs(__m256 a, __m256 b) {
  // Gives a0 a1 b0 b1, then a4 a5 b4 b5.
  return _mm256_shuffle_ps(a, b, 0x44);
}  // Order(1, 0, 1, 0)
OSTREL_ALWAYS_INLINE __m256 ConcatHighPairs(__m256 a, __m256 b) {
  return _mm256_shuffle_ps(a, b, 0xEE);
}  // Order(3, 2, 3, 2)

// The low 128 bits: no instruction.
OSTREL_ALWAYS_INLINE __m128 LowerHalf(__m256 v) { return _mm256_castps256_ps128(v); }
OSTREL_ALWAYS_INLINE __m128d LowerHalf(__m256d v) { return _mm256_castpd256_pd128(v); }

// The empty assembly claims to read and rewrite v, so the compiler cannot combine the arithmetic
// before it with the arithmetic after it through v. It adds no instruction of its own.
OSTREL_ALWAYS_INLINE void Barrier(__m256& v) { __asm__ volatile("" : "+x"(v)); }
OSTREL_ALWAYS_INLINE void Barrier(__m256d& v) { __asm__ volatile("" : "+x"(v)); }

}  // namespace
}  // namespace avx
using namespace avx;
}  // namespace lanes
}  // namespace QTR

#if !(defined(__AVX512F__) && defined(__AVX512VL__))
namespace QTR {
namespace lanes {
// The 512-bit header defines the same name as 16 in the same namespace, so this definition must
// stay out of units built with both F and VL.
inline constexpr int kWidestFloatLanes = 8;
}
}  // namespace QTR
#endif

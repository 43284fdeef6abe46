// The lanes on x86-64: each operation is the SSE or SSE2 intrinsic named
// beside it, nothing more, so the kernels compile to the instructions they
// were written for. Read kernels/Lanes.h for the contract; include that.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace lanes {
namespace {

using Float4 = __m128;
using Double2 = __m128d;
using Int4 = __m128i;

// Loads and stores: unaligned unless named Aligned.
OSTREL_ALWAYS_INLINE Float4 Load(const float* p) { return _mm_loadu_ps(p); }
OSTREL_ALWAYS_INLINE Double2 Load(const double* p) { return _mm_loadu_pd(p); }
OSTREL_ALWAYS_INLINE void Store(float* p, Float4 v) { _mm_storeu_ps(p, v); }
OSTREL_ALWAYS_INLINE void Store(double* p, Double2 v) { _mm_storeu_pd(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(float* p, Float4 v) { _mm_store_ps(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(double* p, Double2 v) { _mm_store_pd(p, v); }
/// p[0] in lane 0, zeros above (movss, movsd).
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return _mm_load_ss(p); }
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return _mm_load_sd(p); }
/// p[0], p[1] into lanes 0, 1 (LoadLowPair) or 2, 3 (LoadHighPair) of a.
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) {
  return _mm_loadl_pi(a, reinterpret_cast<const __m64*>(p));
}
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) {
  return _mm_loadh_pi(a, reinterpret_cast<const __m64*>(p));
}
/// Lanes 0, 1 of v to p[0], p[1].
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }

// Constants. Set* take the lanes high first, as _mm_set_*.
OSTREL_ALWAYS_INLINE Float4 SplatFloat(float x) { return _mm_set1_ps(x); }
OSTREL_ALWAYS_INLINE Double2 SplatDouble(double x) { return _mm_set1_pd(x); }
OSTREL_ALWAYS_INLINE Int4 SplatInt(int x) { return _mm_set1_epi32(x); }
OSTREL_ALWAYS_INLINE Float4 ZeroFloats() { return _mm_setzero_ps(); }
OSTREL_ALWAYS_INLINE Double2 ZeroDoubles() { return _mm_setzero_pd(); }
OSTREL_ALWAYS_INLINE Int4 ZeroInts() { return _mm_setzero_si128(); }
OSTREL_ALWAYS_INLINE Float4 SetFloats(float l3, float l2, float l1, float l0) { return _mm_set_ps(l3, l2, l1, l0); }
OSTREL_ALWAYS_INLINE Double2 SetDoubles(double l1, double l0) { return _mm_set_pd(l1, l0); }
OSTREL_ALWAYS_INLINE Int4 SetInts(int l3, int l2, int l1, int l0) { return _mm_set_epi32(l3, l2, l1, l0); }

// Arithmetic, lane by lane; the *Low forms compute lane 0 and keep a's others.
OSTREL_ALWAYS_INLINE Float4 Add(Float4 a, Float4 b) { return _mm_add_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Add(Double2 a, Double2 b) { return _mm_add_pd(a, b); }
OSTREL_ALWAYS_INLINE Float4 Sub(Float4 a, Float4 b) { return _mm_sub_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Sub(Double2 a, Double2 b) { return _mm_sub_pd(a, b); }
OSTREL_ALWAYS_INLINE Int4 Add(Int4 a, Int4 b) { return _mm_add_epi32(a, b); }
OSTREL_ALWAYS_INLINE Int4 Sub(Int4 a, Int4 b) { return _mm_sub_epi32(a, b); }
OSTREL_ALWAYS_INLINE Float4 Mul(Float4 a, Float4 b) { return _mm_mul_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Mul(Double2 a, Double2 b) { return _mm_mul_pd(a, b); }
OSTREL_ALWAYS_INLINE Float4 Div(Float4 a, Float4 b) { return _mm_div_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Div(Double2 a, Double2 b) { return _mm_div_pd(a, b); }
OSTREL_ALWAYS_INLINE Float4 Sqrt(Float4 a) { return _mm_sqrt_ps(a); }
OSTREL_ALWAYS_INLINE Double2 Sqrt(Double2 a) { return _mm_sqrt_pd(a); }
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) { return _mm_add_ss(a, b); }
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) { return _mm_add_sd(a, b); }
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) { return _mm_sub_sd(a, b); }
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) { return _mm_mul_sd(a, b); }
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) { return _mm_div_sd(a, b); }
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return _mm_min_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return _mm_max_ps(a, b); }

// Comparisons give all-ones lanes where true.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return _mm_cmplt_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return _mm_cmple_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return _mm_cmpeq_ps(a, b); }
// Lanes where neither a nor b is NaN.
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) { return _mm_cmpord_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Less(Double2 a, Double2 b) { return _mm_cmplt_pd(a, b); }
OSTREL_ALWAYS_INLINE Double2 LessEqual(Double2 a, Double2 b) { return _mm_cmple_pd(a, b); }
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return _mm_cmplt_epi32(a, b); }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return _mm_cmpgt_epi32(a, b); }

// Bits. AndNot(a, b) is ~a & b.
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return _mm_and_ps(a, b); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return _mm_and_si128(a, b); }
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return _mm_andnot_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return _mm_or_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return _mm_xor_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) { return _mm_xor_pd(a, b); }
OSTREL_ALWAYS_INLINE Double2 And(Double2 a, Double2 b) { return _mm_and_pd(a, b); }
OSTREL_ALWAYS_INLINE Double2 AndNot(Double2 a, Double2 b) { return _mm_andnot_pd(a, b); }
OSTREL_ALWAYS_INLINE Double2 Or(Double2 a, Double2 b) { return _mm_or_pd(a, b); }
// a where mask (all-ones lanes), b elsewhere.
OSTREL_ALWAYS_INLINE Float4 Select(Float4 mask, Float4 a, Float4 b) { return Or(And(mask, a), AndNot(mask, b)); }
OSTREL_ALWAYS_INLINE Double2 Select(Double2 mask, Double2 a, Double2 b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
OSTREL_ALWAYS_INLINE int SignMask(Float4 v) { return _mm_movemask_ps(v); }

// The same bits seen as another lane type.
OSTREL_ALWAYS_INLINE Float4 AsFloats(Int4 v) { return _mm_castsi128_ps(v); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int4 v) { return _mm_castsi128_pd(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Float4 v) { return _mm_castps_si128(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Double2 v) { return _mm_castpd_si128(v); }

// Lane 0 as a scalar.
OSTREL_ALWAYS_INLINE float LowFloat(Float4 v) { return _mm_cvtss_f32(v); }
OSTREL_ALWAYS_INLINE int LowInt(Int4 v) { return _mm_cvtsi128_si32(v); }
OSTREL_ALWAYS_INLINE long long LowInt64(Int4 v) { return _mm_cvtsi128_si64(v); }

/// Lanes 0, 1: the two doubles rounded to float (as the control register
/// rounds); lanes 2, 3: zero.
OSTREL_ALWAYS_INLINE Float4 NarrowToFloats(Double2 v) { return _mm_cvtpd_ps(v); }
// Lanes 0 and 1 as doubles (exact; a signalling NaN comes out quiet).
OSTREL_ALWAYS_INLINE Double2 WidenLowToDoubles(Float4 v) { return _mm_cvtps_pd(v); }

// Conversions and narrowing with saturation.
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) { return _mm_cvttps_epi32(v); }
/// Eight 16-bit words: a's four ints then b's, saturated.
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) { return _mm_packs_epi32(a, b); }
/// Sixteen bytes: a's eight 16-bit words then b's, saturated to 0..255.
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) { return _mm_packus_epi16(a, b); }

/// The order argument of Shuffle and ShuffleInts: result lane k takes source
/// lane lk (shufps/pshufd's immediate; written high lane first).
constexpr int Order(int l3, int l2, int l1, int l0) { return (l3 << 6) | (l2 << 4) | (l1 << 2) | l0; }

// Rearrangements.
/// (a[o0], a[o1], b[o2], b[o3]) for order = Order(o3, o2, o1, o0).
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  return _mm_shuffle_ps(a, b, order);
}
/// (v[o0], v[o1], v[o2], v[o3]) of four 32-bit lanes, into a fresh register.
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  return _mm_shuffle_epi32(v, order);
}
/// (a0, b0, a1, b1) and (a2, b2, a3, b3); for doubles (a0, b0) and (a1, b1).
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return _mm_unpacklo_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return _mm_unpackhi_ps(a, b); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return _mm_unpacklo_pd(a, b); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return _mm_unpackhi_pd(a, b); }
/// (a0, a1, b0, b1) (movlhps) and (b2, b3, a2, a3) (movhlps).
OSTREL_ALWAYS_INLINE Float4 MoveLowToHigh(Float4 a, Float4 b) { return _mm_movelh_ps(a, b); }
OSTREL_ALWAYS_INLINE Float4 MoveHighToLow(Float4 a, Float4 b) { return _mm_movehl_ps(a, b); }
/// Lane k of v in every lane. pshufd writes a fresh register, so v needs
/// no copy first (shufps or unpcklpd would overwrite their first operand),
/// and each use of a broadcast gets its own: mulps/mulpd overwrite theirs.
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  return AsFloats(ShuffleInts<Order(k, k, k, k)>(AsInts(v)));
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return AsDoubles(ShuffleInts < k == 0 ? Order(1, 0, 1, 0) : Order(3, 2, 3, 2) > (AsInts(v)));
}
/// Rows r0..r3 become the columns.
OSTREL_ALWAYS_INLINE void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
}

}  // namespace
}  // namespace lanes
}  // namespace QTR

// The 512-bit lanes of units built with AVX-512F and VL (no FMA, no DQ or
// BW): sixteen floats, eight doubles, sixteen ints per vector. Comparisons
// give opmasks (Mask16, Mask8), and the selects are masked moves; everything
// else is the AVX-512F intrinsic beside it. The semantics are stated once,
// in kernels/lanes/Lanes.h; include that, never this.
#pragma once

#include <immintrin.h>

namespace QTR {
namespace lanes {
namespace avx512 {
namespace {

/// The answer of a comparison of sixteen floats or ints (bit k: lane k).
struct Mask16 {
  // The wrapper makes the two mask widths distinct types. Raw opmasks are plain integers that
  // convert into each other, so overloads such as And and IfThenElse could take a mask of the
  // wrong width unnoticed.
  __mmask16 bits;
};
/// The answer of a comparison of eight doubles.
struct Mask8 {
  // Eight bits, one per double, so the complement of a full mask is exactly zero once cast back to
  // this width.
  __mmask8 bits;
};

// Loads and stores.
OSTREL_ALWAYS_INLINE __m512 Load(FloatLanes<16>, const float* p) { return _mm512_loadu_ps(p); }
OSTREL_ALWAYS_INLINE __m512d Load(DoubleLanes<8>, const double* p) { return _mm512_loadu_pd(p); }
OSTREL_ALWAYS_INLINE __m512i Load(IntLanes<16>, const std::int32_t* p) { return _mm512_loadu_si512(p); }
// p must be 64-byte aligned, twice what the 256-bit lanes ask: a buffer aligned to 32 bytes for
// those may trap here.
OSTREL_ALWAYS_INLINE __m512 LoadAligned(FloatLanes<16>, const float* p) { return _mm512_load_ps(p); }
OSTREL_ALWAYS_INLINE __m512d LoadAligned(DoubleLanes<8>, const double* p) { return _mm512_load_pd(p); }
OSTREL_ALWAYS_INLINE void Store(__m512 v, float* p) { _mm512_storeu_ps(p, v); }
OSTREL_ALWAYS_INLINE void Store(__m512d v, double* p) { _mm512_storeu_pd(p, v); }
OSTREL_ALWAYS_INLINE void Store(__m512i v, std::int32_t* p) { _mm512_storeu_si512(p, v); }
// The same 64-byte rule applies to the address written.
OSTREL_ALWAYS_INLINE void StoreAligned(__m512 v, float* p) { _mm512_store_ps(p, v); }
OSTREL_ALWAYS_INLINE void StoreAligned(__m512d v, double* p) { _mm512_store_pd(p, v); }
// Block b, lanes 4b to 4b + 3, is read from p + b * stride, with the stride in floats: stride 4
// gives the lanes of a plain Load, and stride 10 starts the last block at p[30].
OSTREL_ALWAYS_INLINE __m512 LoadBlocks(FloatLanes<16>, const float* p, std::ptrdiff_t stride) {
  // The upper 384 bits are undefined after the cast; the three inserts below fill all of them, so
  // none may be dropped.
  __m512 v = _mm512_castps128_ps512(_mm_loadu_ps(p));
  v = _mm512_insertf32x4(v, _mm_loadu_ps(p + stride), 1);
  v = _mm512_insertf32x4(v, _mm_loadu_ps(p + 2 * stride), 2);
  return _mm512_insertf32x4(v, _mm_loadu_ps(p + 3 * stride), 3);
}
// Four pointers are read, where the 256-bit version reads two, so the array behind addresses must
// grow with the vector width.
OSTREL_ALWAYS_INLINE __m512 LoadBlocks(FloatLanes<16>, const float* const* addresses) {
  __m512 v = _mm512_castps128_ps512(_mm_loadu_ps(addresses[0]));
  v = _mm512_insertf32x4(v, _mm_loadu_ps(addresses[1]), 1);
  v = _mm512_insertf32x4(v, _mm_loadu_ps(addresses[2]), 2);
  return _mm512_insertf32x4(v, _mm_loadu_ps(addresses[3]), 3);
}
OSTREL_ALWAYS_INLINE __m512d LoadBlocks(DoubleLanes<8>, const double* p, std::ptrdiff_t stride) {
  // Inserting a pair of doubles is a DQ instruction, so each pair travels as four floats with its
  // bits unchanged. The stride doubles with the change of unit: 5 doubles are 10 floats, 40 bytes
  // either way.
  return _mm512_castps_pd(LoadBlocks(FloatLanes<16>(), reinterpret_cast<const float*>(p), 2 * stride));
}
// Writes the blocks in ascending order, so a stride smaller than 4 lets later blocks overwrite
// parts of earlier ones. With larger strides the gaps are left alone.
OSTREL_ALWAYS_INLINE void StoreBlocks(__m512 v, float* p, std::ptrdiff_t stride) {
  _mm_storeu_ps(p, _mm512_castps512_ps128(v));
  _mm_storeu_ps(p + stride, _mm512_extractf32x4_ps(v, 1));
  _mm_storeu_ps(p + 2 * stride, _mm512_extractf32x4_ps(v, 2));
  _mm_storeu_ps(p + 3 * stride, _mm512_extractf32x4_ps(v, 3));
}
OSTREL_ALWAYS_INLINE void StoreBlocks(__m512d v, double* p, std::ptrdiff_t stride) {
  // The same change of unit as in LoadBlocks: a pair of doubles is stored as four floats, at twice
  // the stride.
  StoreBlocks(_mm512_castpd_ps(v), reinterpret_cast<float*>(p), 2 * stride);
}
// Just four floats are read, and all four blocks receive them, so p needs 16 readable bytes and no
// alignment.
OSTREL_ALWAYS_INLINE __m512 LoadDupBlock(FloatLanes<16>, const float* p) {
  return _mm512_broadcast_f32x4(_mm_loadu_ps(p));
}
OSTREL_ALWAYS_INLINE __m512d LoadDupBlock(DoubleLanes<8>, const double* p) {
  // Repeating a pair of doubles is DQ's, while repeating four floats is F's; both copy the same
  // 128 bits, so the casts change nothing in the result.
  return _mm512_castps_pd(_mm512_broadcast_f32x4(_mm_loadu_ps(reinterpret_cast<const float*>(p))));
}

// Constants.
OSTREL_ALWAYS_INLINE __m512 Set(FloatLanes<16>, float x) { return _mm512_set1_ps(x); }
OSTREL_ALWAYS_INLINE __m512d Set(DoubleLanes<8>, double x) { return _mm512_set1_pd(x); }
OSTREL_ALWAYS_INLINE __m512i Set(IntLanes<16>, std::int32_t x) { return _mm512_set1_epi32(x); }
OSTREL_ALWAYS_INLINE __m512 Zero(FloatLanes<16>) { return _mm512_setzero_ps(); }
OSTREL_ALWAYS_INLINE __m512d Zero(DoubleLanes<8>) { return _mm512_setzero_pd(); }
OSTREL_ALWAYS_INLINE __m512i Zero(IntLanes<16>) { return _mm512_setzero_si512(); }
// Every lane is a NaN when read as a float. Comparisons here give opmasks, so this is a bit
// pattern for And, Xor and the like, not something the selects accept as a mask.
OSTREL_ALWAYS_INLINE __m512 AllOnes(FloatLanes<16>) { return _mm512_castsi512_ps(_mm512_set1_epi32(-1)); }
OSTREL_ALWAYS_INLINE __m512i AllOnes(IntLanes<16>) { return _mm512_set1_epi32(-1); }

// Bits are kept and values are not: an int lane of 1 does not become 1.0f.
OSTREL_ALWAYS_INLINE __m512 BitCast(FloatLanes<16>, __m512i v) { return _mm512_castsi512_ps(v); }
OSTREL_ALWAYS_INLINE __m512 BitCast(FloatLanes<16>, __m512 v) { return v; }
// Sixteen ints make eight doubles, ints 2k and 2k + 1 being the low and high words of double k.
OSTREL_ALWAYS_INLINE __m512d BitCast(DoubleLanes<8>, __m512i v) { return _mm512_castsi512_pd(v); }
OSTREL_ALWAYS_INLINE __m512i BitCast(IntLanes<16>, __m512 v) { return _mm512_castps_si512(v); }
OSTREL_ALWAYS_INLINE __m512i BitCast(IntLanes<16>, __m512d v) { return _mm512_castpd_si512(v); }
// The identity overload lets code written for several vector types cast without first asking which
// one it holds.
OSTREL_ALWAYS_INLINE __m512i BitCast(IntLanes<16>, __m512i v) { return v; }

// Arithmetic. The bitwise float operations are DQ's; F has them for ints.
OSTREL_ALWAYS_INLINE __m512 Add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Add(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512 Sub(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Sub(__m512d a, __m512d b) { return _mm512_sub_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512 Mul(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Mul(__m512d a, __m512d b) { return _mm512_mul_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512 Div(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Div(__m512d a, __m512d b) { return _mm512_div_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512 Sqrt(__m512 a) { return _mm512_sqrt_ps(a); }
OSTREL_ALWAYS_INLINE __m512d Sqrt(__m512d a) { return _mm512_sqrt_pd(a); }
// As at 256 bits, a NaN on either side or a pair of zeros yields the second operand, so the
// arguments are not interchangeable.
OSTREL_ALWAYS_INLINE __m512 Min(__m512 a, __m512 b) { return _mm512_min_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Min(__m512d a, __m512d b) { return _mm512_min_pd(a, b); }
// Max(NaN, 0) is 0 and Max(0, NaN) is NaN: put the value to be cleaned of NaN first.
OSTREL_ALWAYS_INLINE __m512 Max(__m512 a, __m512 b) { return _mm512_max_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512d Max(__m512d a, __m512d b) { return _mm512_max_pd(a, b); }

// Bits.
OSTREL_ALWAYS_INLINE __m512i And(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
OSTREL_ALWAYS_INLINE __m512i Or(__m512i a, __m512i b) { return _mm512_or_si512(a, b); }
// Complements a, not b; Abs depends on this order.
OSTREL_ALWAYS_INLINE __m512i AndNot(__m512i a, __m512i b) { return _mm512_andnot_si512(a, b); }
OSTREL_ALWAYS_INLINE __m512i Xor(__m512i a, __m512i b) { return _mm512_xor_si512(a, b); }
OSTREL_ALWAYS_INLINE __m512 And(__m512 a, __m512 b) {
  // The casts emit no instruction and alter no bits, so zeros keep their sign and NaNs their
  // payload.
  return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512 Or(__m512 a, __m512 b) {
  return _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512 AndNot(__m512 a, __m512 b) {
  return _mm512_castsi512_ps(_mm512_andnot_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512 Xor(__m512 a, __m512 b) {
  return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512d And(__m512d a, __m512d b) {
  return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512d Or(__m512d a, __m512d b) {
  return _mm512_castsi512_pd(_mm512_or_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512d AndNot(__m512d a, __m512d b) {
  return _mm512_castsi512_pd(_mm512_andnot_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}
OSTREL_ALWAYS_INLINE __m512d Xor(__m512d a, __m512d b) {
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}
// Clears the sign bit that -0.0f isolates. The float overloads of AndNot and Xor must stay
// declared above this point, since these functions are not templates and see just what precedes
// them.
OSTREL_ALWAYS_INLINE __m512 Abs(__m512 v) { return AndNot(_mm512_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m512d Abs(__m512d v) { return AndNot(_mm512_set1_pd(-0.0), v); }
// Flips the sign even of zeros and NaNs, so applying it twice restores the original bits.
OSTREL_ALWAYS_INLINE __m512 Negate(__m512 v) { return Xor(_mm512_set1_ps(-0.0f), v); }
OSTREL_ALWAYS_INLINE __m512d Negate(__m512d v) { return Xor(_mm512_set1_pd(-0.0), v); }

// Comparisons (quiet predicates) into opmasks.
OSTREL_ALWAYS_INLINE Mask16 Less(__m512 a, __m512 b) { return {_mm512_cmp_ps_mask(a, b, _CMP_LT_OQ)}; }
OSTREL_ALWAYS_INLINE Mask8 Less(__m512d a, __m512d b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)}; }
// A NaN makes this 0 and Less(b, a) 0 as well, so neither can replace the complement of the other.
OSTREL_ALWAYS_INLINE Mask16 LessEqual(__m512 a, __m512 b) { return {_mm512_cmp_ps_mask(a, b, _CMP_LE_OQ)}; }
OSTREL_ALWAYS_INLINE Mask8 LessEqual(__m512d a, __m512d b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LE_OQ)}; }
OSTREL_ALWAYS_INLINE Mask16 Equal(__m512 a, __m512 b) { return {_mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ)}; }
OSTREL_ALWAYS_INLINE Mask8 Equal(__m512d a, __m512d b) { return {_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)}; }
// Ordered(v, v) has a 0 bit exactly where v is NaN.
OSTREL_ALWAYS_INLINE Mask16 Ordered(__m512 a, __m512 b) { return {_mm512_cmp_ps_mask(a, b, _CMP_ORD_Q)}; }
OSTREL_ALWAYS_INLINE Mask8 Ordered(__m512d a, __m512d b) { return {_mm512_cmp_pd_mask(a, b, _CMP_ORD_Q)}; }
// Signed: 0x80000000 is the smallest value, below 0. Ints have no NaN, so Less, Greater and
// equality exclude each other and cover every case.
OSTREL_ALWAYS_INLINE Mask16 Less(__m512i a, __m512i b) { return {_mm512_cmplt_epi32_mask(a, b)}; }
OSTREL_ALWAYS_INLINE Mask16 Greater(__m512i a, __m512i b) { return {_mm512_cmpgt_epi32_mask(a, b)}; }

// Masks.
OSTREL_ALWAYS_INLINE Mask16 And(Mask16 a, Mask16 b) { return {_mm512_kand(a.bits, b.bits)}; }
OSTREL_ALWAYS_INLINE Mask16 Or(Mask16 a, Mask16 b) { return {_mm512_kor(a.bits, b.bits)}; }
// kandn complements its first operand, which matches the vector AndNot.
OSTREL_ALWAYS_INLINE Mask16 AndNot(Mask16 a, Mask16 b) { return {_mm512_kandn(a.bits, b.bits)}; }
OSTREL_ALWAYS_INLINE Mask16 Xor(Mask16 a, Mask16 b) { return {_mm512_kxor(a.bits, b.bits)}; }
// Opmask instructions on eight bits belong to DQ, so these masks are combined as ordinary
// integers. Promotion makes the result an int, and the braces would reject it without the cast.
OSTREL_ALWAYS_INLINE Mask8 And(Mask8 a, Mask8 b) { return {static_cast<__mmask8>(a.bits & b.bits)}; }
OSTREL_ALWAYS_INLINE Mask8 Or(Mask8 a, Mask8 b) { return {static_cast<__mmask8>(a.bits | b.bits)}; }
// ~ works on the promoted int: for a = 0x0F it yields 0xFFFFFFF0, and the and with b, whose upper
// bits are zero, removes everything above bit 7.
OSTREL_ALWAYS_INLINE Mask8 AndNot(Mask8 a, Mask8 b) { return {static_cast<__mmask8>(~a.bits & b.bits)}; }
OSTREL_ALWAYS_INLINE Mask8 Xor(Mask8 a, Mask8 b) { return {static_cast<__mmask8>(a.bits ^ b.bits)}; }
OSTREL_ALWAYS_INLINE __m512 IfThenElse(Mask16 m, __m512 yes, __m512 no) {
  // The blend takes its last operand where the bit is set, so yes comes last.
  return _mm512_mask_blend_ps(m.bits, no, yes);
}
OSTREL_ALWAYS_INLINE __m512d IfThenElse(Mask8 m, __m512d yes, __m512d no) {
  return _mm512_mask_blend_pd(m.bits, no, yes);
}
// Lanes with a 0 bit become +0.
OSTREL_ALWAYS_INLINE __m512 IfThenElseZero(Mask16 m, __m512 v) { return _mm512_maskz_mov_ps(m.bits, v); }
OSTREL_ALWAYS_INLINE __m512d IfThenElseZero(Mask8 m, __m512d v) { return _mm512_maskz_mov_pd(m.bits, v); }
OSTREL_ALWAYS_INLINE __m512 IfThenZeroElse(Mask16 m, __m512 v) {
  // The complement is an int, and the cast keeps its low 16 bits: 0x0005 becomes 0xFFFA, which
  // zeroes lanes 0 and 2 and keeps the others.
  return _mm512_maskz_mov_ps(static_cast<__mmask16>(~m.bits), v);
}
OSTREL_ALWAYS_INLINE __m512d IfThenZeroElse(Mask8 m, __m512d v) {
  return _mm512_maskz_mov_pd(static_cast<__mmask8>(~m.bits), v);
}
OSTREL_ALWAYS_INLINE __m512 VecFromMask(FloatLanes<16>, Mask16 m) {
  // A direct move from opmask to vector is DQ's. Moving -1 under a zeroing mask gives the same:
  // bits 0x0003 make lanes 0 and 1 all ones and the rest zero.
  return _mm512_castsi512_ps(_mm512_maskz_mov_epi32(m.bits, _mm512_set1_epi32(-1)));
}
OSTREL_ALWAYS_INLINE __m512d VecFromMask(DoubleLanes<8>, Mask8 m) {
  return _mm512_castsi512_pd(_mm512_maskz_mov_epi64(m.bits, _mm512_set1_epi64(-1)));
}
// All true is 0xFFFF here and 0xFF at eight lanes, so a test for "every lane" must use the width
// of the mask at hand.
OSTREL_ALWAYS_INLINE unsigned MaskBits(Mask16 m) { return m.bits; }
OSTREL_ALWAYS_INLINE unsigned MaskBits(Mask8 m) { return m.bits; }
// movmsk's zmm form is DQ's: a signed compare with zero instead.
OSTREL_ALWAYS_INLINE int SignMask(__m512 v) {
  // A set sign bit makes the lane negative as an int, -0.0f included, since its bits are the
  // smallest int. The mask type is unsigned, so the result lies between 0 and 65535.
  return _mm512_cmplt_epi32_mask(_mm512_castps_si512(v), _mm512_setzero_si512());
}
OSTREL_ALWAYS_INLINE int SignMask(__m512d v) {
  // Compares 64 bits at a time, so bit k is the sign of double k and the result has eight bits at
  // most.
  return _mm512_cmplt_epi64_mask(_mm512_castpd_si512(v), _mm512_setzero_si512());
}

// Conversions.
OSTREL_ALWAYS_INLINE __m512i TruncateToInts(__m512 v) { return _mm512_cvttps_epi32(v); }
// Negative lanes to 0 first: vpmovusdb saturates as unsigned.
OSTREL_ALWAYS_INLINE void StoreBytes(__m512i v, std::uint8_t* p) {
  // Writes 16 bytes: 300 becomes 255 and -7 becomes 0. Without the max, -7 would be read as
  // 4294967289 and saturate to 255.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtusepi32_epi8(_mm512_max_epi32(v, _mm512_setzero_si512())));
}
// Eight doubles fill a 256-bit vector of floats, so the result continues with the 256-bit
// operations.
OSTREL_ALWAYS_INLINE __m256 DemoteToFloat(__m512d v) { return _mm512_cvtpd_ps(v); }
OSTREL_ALWAYS_INLINE float GetLane(__m512 v) { return _mm512_cvtss_f32(v); }
OSTREL_ALWAYS_INLINE double GetLane(__m512d v) { return _mm512_cvtsd_f64(v); }

// Rearrangements within each block. The broadcasts are vshufps/vshufpd of
// v with itself: GCC 12's vpermilps intrinsics warn of an undefined operand.
template <int order>
OSTREL_ALWAYS_INLINE __m512 ShuffleWithinBlocks(__m512 v) {
  // vshufps takes two lanes of each block from its first operand and two from its second; giving v
  // twice lets all four selectors draw on v. 0x1B reverses the lanes of every block.
  return _mm512_shuffle_ps(v, v, order);  // a template argument: an immediate even at -O0
}
template <int k>
OSTREL_ALWAYS_INLINE __m512 Broadcast(__m512 v) {
  // Lane k of each block fills that block: with k = 2 the sources are lanes 2, 6, 10 and 14. k
  // must be from 0 to 3.
  return ShuffleWithinBlocks<Order(k, k, k, k)>(v);
}
template <int k>
OSTREL_ALWAYS_INLINE __m512d Broadcast(__m512d v) {
  // One selector bit for each of the eight doubles; all ones takes the upper double of every pair.
  return _mm512_shuffle_pd(v, v, k == 0 ? 0x00 : 0xFF);
}
template <int order>
OSTREL_ALWAYS_INLINE __m512 Shuffle(__m512 a, __m512 b) {
  // In every block the two low lanes come from a and the two high ones from b, each chosen by two
  // bits of order.
  return _mm512_shuffle_ps(a, b, order);
}
// The result starts a0 b0 a1 b1 and continues a4 b4 a5 b5: blocks are not crossed.
OSTREL_ALWAYS_INLINE __m512 InterleaveLow(__m512 a, __m512 b) { return _mm512_unpacklo_ps(a, b); }
OSTREL_ALWAYS_INLINE __m512 InterleaveHigh(__m512 a, __m512 b) { return _mm512_unpackhi_ps(a, b); }
// Takes the even-numbered doubles, a0 b0 a2 b2 a4 b4 a6 b6; InterleaveHigh takes the odd ones.
OSTREL_ALWAYS_INLINE __m512d InterleaveLow(__m512d a, __m512d b) { return _mm512_unpacklo_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512d InterleaveHigh(__m512d a, __m512d b) { return _mm512_unpackhi_pd(a, b); }
OSTREL_ALWAYS_INLINE __m512 ConcatLowPairs(__m512 a, __m512 b) {
  // Each block becomes the low pair of a followed by the low pair of b.
  return _mm512_shuffle_ps(a, b, 0x44);
}  // Order(1, 0, 1, 0)
OSTREL_ALWAYS_INLINE __m512 ConcatHighPairs(__m512 a, __m512 b) {
  return _mm512_shuffle_ps(a, b, 0xEE);
}  // Order(3, 2, 3, 2)

// Three-way interleaved floats (x y z x y z ...): 16 points in three
// vectors, deinterleaved into one vector per coordinate and back, two
// vpermt2ps per vector (a permute across the whole register, which the
// 128- and 256-bit backends do not have).
constexpr int DeinterleaveFirst(int c, int k) { return 3 * k + c <= 31 ? 3 * k + c : 0; }
// Coordinate c of point k is float 3k + c of the 48. Up to 31 it was fetched by the first permute,
// so index k keeps that lane; beyond, it lies in the third vector, whose lanes count from 16. For
// c = 0, k = 10 is float 30 and is kept, while k = 11 is float 33, index 17, lane 1 of that
// vector.
constexpr int DeinterleaveSecond(int c, int k) { return 3 * k + c <= 31 ? k : 3 * k + c - 16; }
// Lane e of output vector j is float n = 16j + e of the stream, and n % 3 names its coordinate. x
// lanes are indexed from 0 and y lanes from 16: j = 1, e = 0 is n = 16, remainder 1, index 21,
// which is y5. A z position gets a placeholder 0 that the second permute replaces.
constexpr int InterleaveFirst(int j, int e) {
  return (16 * j + e) % 3 == 0 ? (16 * j + e) / 3 : (16 * j + e) % 3 == 1 ? 16 + (16 * j + e) / 3 : 0;
}
// Fills the z positions and keeps the others by their own index e: j = 0, e = 2 gives 16, which is
// z0.
constexpr int InterleaveSecond(int j, int e) { return (16 * j + e) % 3 == 2 ? 16 + (16 * j + e) / 3 : e; }
// setr lists lane 0 first, so F(a, k) steers lane k; the order matters to every index function
// above.
#define OSTREL_SIXTEEN_INDICES(F, a)                                                                          \
  _mm512_setr_epi32(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), F(a, 8), F(a, 9), \
                    F(a, 10), F(a, 11), F(a, 12), F(a, 13), F(a, 14), F(a, 15))
template <int c>
OSTREL_ALWAYS_INLINE __m512 Deinterleave3(__m512 l0, __m512 l1, __m512 l2) {
  // The two sources act as one array of 32 floats, l0 then l1. Lanes whose float lies in l2 hold a
  // copy of l0's first float until the next step.
  const __m512 t = _mm512_permutex2var_ps(l0, OSTREL_SIXTEEN_INDICES(DeinterleaveFirst, c), l1);
  // For c = 2, lanes 0 to 9 pass through from t and lanes 10 to 15 come from l2.
  return _mm512_permutex2var_ps(t, OSTREL_SIXTEEN_INDICES(DeinterleaveSecond, c), l2);
}
template <int j>
OSTREL_ALWAYS_INLINE __m512 Interleave3(__m512 x, __m512 y, __m512 z) {
  // Places the x and y values; the z positions are still placeholders.
  const __m512 t = _mm512_permutex2var_ps(x, OSTREL_SIXTEEN_INDICES(InterleaveFirst, j), y);
  return _mm512_permutex2var_ps(t, OSTREL_SIXTEEN_INDICES(InterleaveSecond, j), z);
}
#undef OSTREL_SIXTEEN_INDICES
// Reads p[0] to p[47], at any alignment, and gives x, y and z the coordinates of points 0 to 15 in
// lane order.
OSTREL_ALWAYS_INLINE void LoadInterleaved3(FloatLanes<16>, const float* p, __m512& x, __m512& y, __m512& z) {
  const __m512 l0 = _mm512_loadu_ps(p), l1 = _mm512_loadu_ps(p + 16), l2 = _mm512_loadu_ps(p + 32);
  x = Deinterleave3<0>(l0, l1, l2);
  y = Deinterleave3<1>(l0, l1, l2);
  z = Deinterleave3<2>(l0, l1, l2);
}
// Writes 48 floats and reverses LoadInterleaved3 bit for bit, since both just move lanes.
OSTREL_ALWAYS_INLINE void StoreInterleaved3(__m512 x, __m512 y, __m512 z, float* p) {
  // This vector ends with x5, so the next one starts with y5 and the last with z10.
  _mm512_storeu_ps(p, Interleave3<0>(x, y, z));
  _mm512_storeu_ps(p + 16, Interleave3<1>(x, y, z));
  _mm512_storeu_ps(p + 32, Interleave3<2>(x, y, z));
}

// The low 256 bits: no instruction.
OSTREL_ALWAYS_INLINE __m256 LowerHalf(__m512 v) { return _mm512_castps512_ps256(v); }
OSTREL_ALWAYS_INLINE __m256d LowerHalf(__m512d v) { return _mm512_castpd512_pd256(v); }

// "v": any register EVEX can name (zmm0-31). Opmasks need no barrier: with
// 32 vector registers nothing spills.
OSTREL_ALWAYS_INLINE void Barrier(__m512& v) { __asm__ volatile("" : "+v"(v)); }
// Making v an input and output of the empty assembly hides its value from the optimiser, so
// operations on either side are not merged through it.
OSTREL_ALWAYS_INLINE void Barrier(__m512d& v) { __asm__ volatile("" : "+v"(v)); }
// An empty overload lets code that handles masks of either kind make the same call.
OSTREL_ALWAYS_INLINE void Barrier(Mask16&) {}
OSTREL_ALWAYS_INLINE void Barrier(Mask8&) {}

}  // namespace
}  // namespace avx512
using namespace avx512;
// The 256-bit header omits this name when F and VL are both on; its condition and the units that
// use this definition must agree.
inline constexpr int kWidestFloatLanes = 16;
}  // namespace lanes
}  // namespace QTR

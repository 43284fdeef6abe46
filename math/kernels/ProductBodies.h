// The product bodies of the baseline code: the 4x4 product (the single and
// the array product) and a matrix applied to a box (the box's operator*= and
// the box array kernels), so that each pair computes with the same
// instructions. SSE and SSE2 only. Internal linkage and always inlined
// (AlwaysInline.h), so a unit in avx/ may compile these bodies too, with VEX
// encodings and the same bits: its box-transform tail does.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "SseLanes.h"
#include "kernels/AlwaysInline.h"

namespace QTR {
namespace product {
namespace {

template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreColumn(float* p, __m128 v) {
  if (Aligned)
    _mm_store_ps(p, v);
  else
    _mm_storeu_ps(p, v);
}

template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreHalfColumn(double* p, __m128d v) {
  if (Aligned)
    _mm_store_pd(p, v);
  else
    _mm_storeu_pd(p, v);
}

// One column of A*B in float: ((a0*b0 + a1*b1) + a2*b2) + a3*b3, lane r being
// row r and b_k element k of B's column, broadcast from the column loaded
// whole (one load and four register shuffles instead of four loads and four
// shuffles: the product is bound by the vector pipes, not by the loads).
OSTREL_ALWAYS_INLINE __m128 ProductColumn(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b) {
  const __m128 s01 = _mm_add_ps(_mm_mul_ps(a0, sse::Broadcast<0>(b)), _mm_mul_ps(a1, sse::Broadcast<1>(b)));
  return _mm_add_ps(_mm_add_ps(s01, _mm_mul_ps(a2, sse::Broadcast<2>(b))), _mm_mul_ps(a3, sse::Broadcast<3>(b)));
}

/// out = A*B in float; every read of A and B comes before the first write,
/// so out may be A or B.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void Product(float* out, const float* A, const float* B) {
  const __m128 a0 = _mm_loadu_ps(A), a1 = _mm_loadu_ps(A + 4), a2 = _mm_loadu_ps(A + 8), a3 = _mm_loadu_ps(A + 12);
  const __m128 b0 = _mm_loadu_ps(B), b1 = _mm_loadu_ps(B + 4), b2 = _mm_loadu_ps(B + 8), b3 = _mm_loadu_ps(B + 12);
  const __m128 c0 = ProductColumn(a0, a1, a2, a3, b0);
  const __m128 c1 = ProductColumn(a0, a1, a2, a3, b1);
  const __m128 c2 = ProductColumn(a0, a1, a2, a3, b2);
  const __m128 c3 = ProductColumn(a0, a1, a2, a3, b3);
  StoreColumn<Aligned>(out, c0);
  StoreColumn<Aligned>(out + 4, c1);
  StoreColumn<Aligned>(out + 8, c2);
  StoreColumn<Aligned>(out + 12, c3);
}

// Half a column of A*B in double (rows 0-1 or rows 2-3), from the matching
// halves of A's columns and the four broadcast elements of B's column.
OSTREL_ALWAYS_INLINE __m128d ProductHalf(__m128d a0, __m128d a1, __m128d a2, __m128d a3, __m128d b0, __m128d b1,
                                         __m128d b2, __m128d b3) {
  return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a0, b0), _mm_mul_pd(a1, b1)), _mm_mul_pd(a2, b2)),
                    _mm_mul_pd(a3, b3));
}

// Element 0 or 1 of a pair in both lanes. pshufd writes a fresh register, so
// the pair needs no copy first (unpcklpd would overwrite it), and each use of
// a broadcast gets its own: mulpd overwrites its first operand.
template <int k>
OSTREL_ALWAYS_INLINE __m128d BroadcastPair(__m128d pair) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(pair), k == 0 ? 0x44 : 0xEE));
}

struct DoubleColumns {
  __m128d a0l, a0h, a1l, a1h, a2l, a2h, a3l, a3h;
};

// Column c of A*B: B's column as two 16-byte pair loads, each element
// broadcast by a shuffle (two loads and eight shuffles instead of four loads,
// four shuffles and four copies).
OSTREL_ALWAYS_INLINE void ProductColumn(const DoubleColumns& a, const double* b, __m128d& lo, __m128d& hi) {
  const __m128d b01 = _mm_loadu_pd(b), b23 = _mm_loadu_pd(b + 2);
  lo = ProductHalf(a.a0l, a.a1l, a.a2l, a.a3l, BroadcastPair<0>(b01), BroadcastPair<1>(b01), BroadcastPair<0>(b23),
                   BroadcastPair<1>(b23));
  hi = ProductHalf(a.a0h, a.a1h, a.a2h, a.a3h, BroadcastPair<0>(b01), BroadcastPair<1>(b01), BroadcastPair<0>(b23),
                   BroadcastPair<1>(b23));
}

OSTREL_ALWAYS_INLINE DoubleColumns LoadColumns(const double* A) {
  return {_mm_loadu_pd(A),     _mm_loadu_pd(A + 2),  _mm_loadu_pd(A + 4),  _mm_loadu_pd(A + 6),
          _mm_loadu_pd(A + 8), _mm_loadu_pd(A + 10), _mm_loadu_pd(A + 12), _mm_loadu_pd(A + 14)};
}

/// out = A*B in double; every read of A and B comes before the first write,
/// so out may be A or B.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void Product(double* out, const double* A, const double* B) {
  const DoubleColumns a = LoadColumns(A);
  __m128d c0l, c0h, c1l, c1h, c2l, c2h, c3l, c3h;
  ProductColumn(a, B, c0l, c0h);
  ProductColumn(a, B + 4, c1l, c1h);
  ProductColumn(a, B + 8, c2l, c2h);
  ProductColumn(a, B + 12, c3l, c3h);
  StoreHalfColumn<Aligned>(out, c0l);
  StoreHalfColumn<Aligned>(out + 2, c0h);
  StoreHalfColumn<Aligned>(out + 4, c1l);
  StoreHalfColumn<Aligned>(out + 6, c1h);
  StoreHalfColumn<Aligned>(out + 8, c2l);
  StoreHalfColumn<Aligned>(out + 10, c2h);
  StoreHalfColumn<Aligned>(out + 12, c3l);
  StoreHalfColumn<Aligned>(out + 14, c3h);
}

// Column c of A*B computed and stored at once.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreProductColumn(double* out, const DoubleColumns& a, const double* b) {
  __m128d lo, hi;
  ProductColumn(a, b, lo, hi);
  StoreHalfColumn<Aligned>(out, lo);
  StoreHalfColumn<Aligned>(out + 2, hi);
}

/// out = A*B in double, the same bits, each column stored as soon as it is
/// done, which keeps a loop of products in registers (about 10 % faster in
/// cache than holding all eight halves). out may still be A, B or both: all
/// of A is in registers before the first store, and column c's stores
/// overwrite only column c of out, which (when out is B) is B's column c,
/// read completely before them.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void ProductStoringEachColumn(double* out, const double* A, const double* B) {
  const DoubleColumns a = LoadColumns(A);
  StoreProductColumn<Aligned>(out, a, B);
  StoreProductColumn<Aligned>(out + 4, a, B + 4);
  StoreProductColumn<Aligned>(out + 8, a, B + 8);
  StoreProductColumn<Aligned>(out + 12, a, B + 12);
}

// A box [cx cy cz hx hy hz] at `from` (read as 8 + 16 bytes, nothing past
// the object) transformed by the columns: c = (col0*cx + col1*cy) +
// (col2*cz + col3), h = (|col0|*hx + |col1|*hy) + |col2|*hz, the centre as
// two independent pairs (three dependent steps, not four). Stored at `to`
// in the same two widths; lane 3 is never stored, so its contents are the
// caller's choice. Both blocks are read before either is written: to may be
// from.
OSTREL_ALWAYS_INLINE void TransformBox(float* to, const float* from, __m128 col0, __m128 col1, __m128 col2,
                                       __m128 col3) {
  const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(from));  // cx cy
  const __m128 rest = _mm_loadu_ps(from + 2);                                              // cz hx hy hz
  const __m128 cxy = _mm_add_ps(_mm_mul_ps(col0, sse::Broadcast<0>(xy)), _mm_mul_ps(col1, sse::Broadcast<1>(xy)));
  const __m128 czt = _mm_add_ps(_mm_mul_ps(col2, sse::Broadcast<0>(rest)), col3);
  const __m128 c = _mm_add_ps(cxy, czt);
  __m128 h = _mm_add_ps(_mm_mul_ps(_mm_and_ps(col0, abs), sse::Broadcast<1>(rest)),
                        _mm_mul_ps(_mm_and_ps(col1, abs), sse::Broadcast<2>(rest)));
  h = _mm_add_ps(h, _mm_mul_ps(_mm_and_ps(col2, abs), sse::Broadcast<3>(rest)));
  const __m128 zx = _mm_shuffle_ps(c, h, _MM_SHUFFLE(0, 0, 2, 2));    // cz cz hx hx
  const __m128 out = _mm_shuffle_ps(zx, h, _MM_SHUFFLE(2, 1, 2, 0));  // cz hx hy hz
  _mm_storel_pi(reinterpret_cast<__m64*>(to), c);
  _mm_storeu_ps(to + 2, out);
}

}  // namespace
}  // namespace product
}  // namespace QTR

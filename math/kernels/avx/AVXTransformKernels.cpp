// AVX point batch of the two float matrix types, a unit in avx/: built with
// -mavx and under the rules of every unit there: intrinsics, the kernel
// definitions and file-local always-inline helpers only; no standard-library
// call, no shared inline or template function, no global data, no dynamic
// initialiser.
//
// The arithmetic is that of the default kernel (PointBatchBody.h): four
// points are three 16-byte blocks x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3,
// and lane j of result block k is ((m(r,0)*x + m(r,1)*y) + m(r,2)*z) +
// m(r,3) for its row r and point, each product and sum rounded on its own.
// Here each 128-bit half of a ymm register carries one group of four points,
// so eight points take one pass; the tail runs the same steps in xmm
// registers and then in scalars (points::Row of the default body). Its own
// sequence, not the default body's: the eight points arrive as three 32-byte
// loads regrouped across the halves, which the 128-bit body has no step for.
#include <immintrin.h>

#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/PointBatchBody.h"

namespace QTR {
namespace {

// The matrix in the lane orders of the three blocks (rows 0 1 2 0 | 1 2 0 1 |
// 2 0 1 2), in both halves.
struct BlockMatrix {
  __m256 column[3][3];  // [block][k]: m(row of lane, k)
  __m256 translation[3];
};

OSTREL_ALWAYS_INLINE void SpreadColumn(__m128 column, __m256 (&out)[3]) {
  const __m128 b0 = _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 2, 1, 0));
  const __m128 b1 = _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 b2 = _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 1, 0, 2));
  out[0] = _mm256_insertf128_ps(_mm256_castps128_ps256(b0), b0, 1);
  out[1] = _mm256_insertf128_ps(_mm256_castps128_ps256(b1), b1, 1);
  out[2] = _mm256_insertf128_ps(_mm256_castps128_ps256(b2), b2, 1);
}

OSTREL_ALWAYS_INLINE BlockMatrix LayOut(const float* m) {
  BlockMatrix b;
  __m256 spread[3];
  for (int c = 0; c < 3; ++c) {
    SpreadColumn(_mm_loadu_ps(m + 4 * c), spread);
    for (int k = 0; k < 3; ++k) b.column[k][c] = spread[k];
  }
  SpreadColumn(_mm_loadu_ps(m + 12), b.translation);
  return b;
}

OSTREL_ALWAYS_INLINE __m256 Block(const BlockMatrix& b, int k, __m256 x, __m256 y, __m256 z) {
  __m256 s = _mm256_add_ps(_mm256_mul_ps(b.column[k][0], x), _mm256_mul_ps(b.column[k][1], y));
  s = _mm256_add_ps(s, _mm256_mul_ps(b.column[k][2], z));
  return _mm256_add_ps(s, b.translation[k]);
}

// Three result blocks from the three input blocks p, q, r, lane by lane in
// each half (the shuffles of the default kernel).
OSTREL_ALWAYS_INLINE void ThreeBlocks(const BlockMatrix& b, __m256 p, __m256 q, __m256 r, __m256& o0, __m256& o1,
                                      __m256& o2) {
  const __m256 y01 = _mm256_shuffle_ps(p, q, _MM_SHUFFLE(0, 0, 1, 1));
  const __m256 z01 = _mm256_shuffle_ps(p, q, _MM_SHUFFLE(1, 1, 2, 2));
  o0 =
      Block(b, 0, _mm256_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 0, 0)),
            _mm256_shuffle_ps(y01, y01, _MM_SHUFFLE(2, 0, 0, 0)), _mm256_shuffle_ps(z01, z01, _MM_SHUFFLE(2, 0, 0, 0)));
  o1 = Block(b, 1, _mm256_shuffle_ps(p, q, _MM_SHUFFLE(2, 2, 3, 3)), _mm256_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 0, 0)),
             _mm256_shuffle_ps(q, r, _MM_SHUFFLE(0, 0, 1, 1)));
  const __m256 x23 = _mm256_shuffle_ps(q, r, _MM_SHUFFLE(1, 1, 2, 2));
  const __m256 y23 = _mm256_shuffle_ps(q, r, _MM_SHUFFLE(2, 2, 3, 3));
  o2 = Block(b, 2, _mm256_shuffle_ps(x23, x23, _MM_SHUFFLE(2, 2, 2, 0)),
             _mm256_shuffle_ps(y23, y23, _MM_SHUFFLE(2, 2, 2, 0)), _mm256_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 0)));
}

OSTREL_ALWAYS_INLINE void TransformPoints(const float* m, const float* in, float* out, std::size_t n) {
  const BlockMatrix b = LayOut(m);  // copied first: out may overlap M
  std::size_t i = 0;
  // Eight points: 24 floats as three 32-byte loads, regrouped so that the
  // low halves hold points 0-3 and the high halves points 4-7.
  for (; i + 8 <= n; i += 8) {
    const float* f = in + 3 * i;
    const __m256 l0 = _mm256_loadu_ps(f), l1 = _mm256_loadu_ps(f + 8), l2 = _mm256_loadu_ps(f + 16);
    const __m256 p = _mm256_blend_ps(l0, l1, 0xF0);         // f0-3  | f12-15
    const __m256 q = _mm256_permute2f128_ps(l0, l2, 0x21);  // f4-7  | f16-19
    const __m256 r = _mm256_blend_ps(l1, l2, 0xF0);         // f8-11 | f20-23
    __m256 o0, o1, o2;
    ThreeBlocks(b, p, q, r, o0, o1, o2);
    // All eight points were read above: out may be in.
    float* g = out + 3 * i;
    _mm256_storeu_ps(g, _mm256_permute2f128_ps(o0, o1, 0x20));       // o0 | o1 of points 0-3
    _mm256_storeu_ps(g + 8, _mm256_blend_ps(o2, o0, 0xF0));          // o2 of 0-3 | o0 of 4-7
    _mm256_storeu_ps(g + 16, _mm256_permute2f128_ps(o1, o2, 0x31));  // o1 | o2 of points 4-7
  }
  // Four points: the low halves only.
  if (i + 4 <= n) {
    const float* f = in + 3 * i;
    __m256 o0, o1, o2;
    // Zeros in the high halves: no stray values go through the arithmetic.
    const __m256 zero = _mm256_setzero_ps();
    ThreeBlocks(b, _mm256_insertf128_ps(zero, _mm_loadu_ps(f), 0), _mm256_insertf128_ps(zero, _mm_loadu_ps(f + 4), 0),
                _mm256_insertf128_ps(zero, _mm_loadu_ps(f + 8), 0), o0, o1, o2);
    float* g = out + 3 * i;
    _mm_storeu_ps(g, _mm256_castps256_ps128(o0));
    _mm_storeu_ps(g + 4, _mm256_castps256_ps128(o1));
    _mm_storeu_ps(g + 8, _mm256_castps256_ps128(o2));
    i += 4;
  }
  for (; i < n; ++i) {
    const float x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
    out[3 * i] = points::Row<true>(m, 0, x, y, z);
    out[3 * i + 1] = points::Row<true>(m, 1, x, y, z);
    out[3 * i + 2] = points::Row<true>(m, 2, x, y, z);
  }
}

}  // namespace

template <>
void vTMatrix44<float, false>::_TransformPointsAVX(const vTMatrix44<float, false>& M, const vTPoint3<float>* in,
                                                   vTPoint3<float>* out, std::size_t n) {
  TransformPoints(M.m, reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out), n);
}

template <>
void vTMatrix44<float, true>::_TransformPointsAVX(const vTMatrix44<float, true>& M, const vTPoint3<float>* in,
                                                  vTPoint3<float>* out, std::size_t n) {
  TransformPoints(M.m, reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out), n);
}

}  // namespace QTR

// The float point batch of the baseline code: a matrix applied to an array
// of points (with the translation) or of vectors (without it), four at a
// time in SSE registers, each lane computing exactly the scalar sums, so the
// bits are those of the single forms. The default TransformPoints kernel
// (PointKernels.cpp) and the vector array forms (types/VectorTransforms.cpp)
// compile it, and the AVX kernel its scalar tail (Row). Internal linkage and
// always inlined (AlwaysInline.h); SSE and SSE2 only.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace points {
namespace {

// Row r of M applied to (x, y, z, 1) or, without the translation, to
// (x, y, z, 0): ((m(r,0)*x + m(r,1)*y) + m(r,2)*z) [+ m(r,3)].
template <bool Translate, typename T>
OSTREL_ALWAYS_INLINE T Row(const T* m, int r, T x, T y, T z) {
  const T s = (m[r] * x + m[4 + r] * y) + m[8 + r] * z;
  return Translate ? s + m[12 + r] : s;
}

// Four consecutive points are three 16-byte blocks, x0 y0 z0 x1 | y1 z1 x2
// y2 | z2 x3 y3 z3, and so are their results. Each result block is computed
// in place: lane j of block k holds row r of point i, and is
// ((m(r,0)*x_i + m(r,1)*y_i) + m(r,2)*z_i) + m(r,3), with the matrix elements
// laid out once per block (rows 0 1 2 0 | 1 2 0 1 | 2 0 1 2) and the point
// coordinates spread to match (points 0 0 0 1 | 1 1 2 2 | 2 3 3 3). No
// transposition, 13 shuffles per four points.
struct BlockMatrix {
  __m128 column[3][3];  // [block][k]: m(row of lane, k) for k = 0, 1, 2
  __m128 translation[3];
};

// A column's rows in the orders of the three blocks: 0 1 2 0, 1 2 0 1, 2 0 1 2.
OSTREL_ALWAYS_INLINE void Spread(__m128 column, __m128 (&out)[3]) {
  out[0] = _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 2, 1, 0));
  out[1] = _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 0, 2, 1));
  out[2] = _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 1, 0, 2));
}

OSTREL_ALWAYS_INLINE BlockMatrix LayOut(const float* m, bool translate) {
  BlockMatrix b;
  __m128 spread[3];
  for (int c = 0; c < 3; ++c) {
    Spread(_mm_loadu_ps(m + 4 * c), spread);
    for (int k = 0; k < 3; ++k) b.column[k][c] = spread[k];
  }
  Spread(translate ? _mm_loadu_ps(m + 12) : _mm_setzero_ps(), b.translation);
  return b;
}

template <bool Translate>
OSTREL_ALWAYS_INLINE __m128 Block(const BlockMatrix& b, int k, __m128 x, __m128 y, __m128 z) {
  __m128 s = _mm_add_ps(_mm_mul_ps(b.column[k][0], x), _mm_mul_ps(b.column[k][1], y));
  s = _mm_add_ps(s, _mm_mul_ps(b.column[k][2], z));
  if (Translate) s = _mm_add_ps(s, b.translation[k]);
  return s;
}

// Left to the compiler, which keeps it one local function for the kernel
// and the vector forms: forced into each, the main loop takes an
// instruction more.
template <bool Translate, typename In, typename Out>
inline void ThroughFloat(const float* m, const In* in, Out* out, std::size_t n) {
  const BlockMatrix b = LayOut(m, Translate);  // copied first: out may overlap M
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const float* f = &in[i].x;
    const __m128 p = _mm_loadu_ps(f), q = _mm_loadu_ps(f + 4), r = _mm_loadu_ps(f + 8);
    // Block 0: points 0 0 0 1.
    const __m128 y01 = _mm_shuffle_ps(p, q, _MM_SHUFFLE(0, 0, 1, 1));  // y0 y0 y1 y1
    const __m128 z01 = _mm_shuffle_ps(p, q, _MM_SHUFFLE(1, 1, 2, 2));  // z0 z0 z1 z1
    const __m128 o0 = Block<Translate>(b, 0, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 0, 0, 0)),
                                       _mm_shuffle_ps(y01, y01, _MM_SHUFFLE(2, 0, 0, 0)),
                                       _mm_shuffle_ps(z01, z01, _MM_SHUFFLE(2, 0, 0, 0)));
    // Block 1: points 1 1 2 2.
    const __m128 o1 =
        Block<Translate>(b, 1, _mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 2, 3, 3)),
                         _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 0, 0)), _mm_shuffle_ps(q, r, _MM_SHUFFLE(0, 0, 1, 1)));
    // Block 2: points 2 3 3 3.
    const __m128 x23 = _mm_shuffle_ps(q, r, _MM_SHUFFLE(1, 1, 2, 2));  // x2 x2 x3 x3
    const __m128 y23 = _mm_shuffle_ps(q, r, _MM_SHUFFLE(2, 2, 3, 3));  // y2 y2 y3 y3
    const __m128 o2 = Block<Translate>(b, 2, _mm_shuffle_ps(x23, x23, _MM_SHUFFLE(2, 2, 2, 0)),
                                       _mm_shuffle_ps(y23, y23, _MM_SHUFFLE(2, 2, 2, 0)),
                                       _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 0)));
    // All four points were read above: out may be in.
    float* g = &out[i].x;
    _mm_storeu_ps(g, o0);
    _mm_storeu_ps(g + 4, o1);
    _mm_storeu_ps(g + 8, o2);
  }
  for (; i < n; ++i) {
    const float x = in[i].x, y = in[i].y, z = in[i].z;
    out[i].x = Row<Translate>(m, 0, x, y, z);
    out[i].y = Row<Translate>(m, 1, x, y, z);
    out[i].z = Row<Translate>(m, 2, x, y, z);
  }
}

}  // namespace
}  // namespace points
}  // namespace QTR

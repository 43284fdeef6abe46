// The part the float inverse transpose and the float normal matrix share:
// from the three columns of the inverse's transposed 3x3 block and the
// translation, the bottom row and the stores. Internal linkage and always
// inlined, so the AVX unit may compile it too (see NormalMatrixBody.h).
#pragma once

#include <xmmintrin.h>

namespace QTR {
namespace affine {
namespace {

/// Writes out = [q0 q1 q2 e] with out(3, j) = -d_j, d_j = (q_j0*t_0 +
/// q_j1*t_1) + q_j2*t_2, where q_j holds column j of the 3x3 block in lanes
/// 0-2 and 0 in lane 3, and t the translation with 0 in lane 3. The minus
/// flips the sign bit, so +0 gives -0. e = (0, 0, 0, 1).
__attribute__((always_inline)) inline void StoreWithBottomRow(float* out, __m128 q0, __m128 q1, __m128 q2, __m128 t) {
  // Lane r of p_j: q_jr*t_r; lane 3 is 0. Transposed, the three sums
  // d_j = (p_j0 + p_j1) + p_j2 become lane-wise additions.
  const __m128 p0 = _mm_mul_ps(q0, t), p1 = _mm_mul_ps(q1, t), p2 = _mm_mul_ps(q2, t);
  const __m128 zero = _mm_setzero_ps();
  const __m128 lo01 = _mm_unpacklo_ps(p0, p1), hi01 = _mm_unpackhi_ps(p0, p1);
  const __m128 lo2 = _mm_unpacklo_ps(p2, zero), hi2 = _mm_unpackhi_ps(p2, zero);
  const __m128 row0 = _mm_movelh_ps(lo01, lo2), row1 = _mm_movehl_ps(lo2, lo01), row2 = _mm_movelh_ps(hi01, hi2);
  const __m128 d = _mm_add_ps(_mm_add_ps(row0, row1), row2);
  const __m128 negd = _mm_xor_ps(d, _mm_set1_ps(-0.0f));

  // Column j = (q_j0, q_j1, q_j2, -d_j).
  const __m128 x0 = _mm_shuffle_ps(q0, negd, _MM_SHUFFLE(0, 0, 2, 2));
  const __m128 x1 = _mm_shuffle_ps(q1, negd, _MM_SHUFFLE(1, 1, 2, 2));
  const __m128 x2 = _mm_shuffle_ps(q2, negd, _MM_SHUFFLE(2, 2, 2, 2));
  _mm_storeu_ps(out, _mm_shuffle_ps(q0, x0, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(out + 4, _mm_shuffle_ps(q1, x1, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(out + 8, _mm_shuffle_ps(q2, x2, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(out + 12, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace affine
}  // namespace QTR

// The part the inverse transpose and the normal matrix share, per element
// type:
// from the three columns of the inverse's transposed 3x3 block and the
// translation, the bottom row and the stores. Internal linkage and always
// inlined, so the units in avx/ may compile it too (see NormalMatrixBody.h).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace affine {
namespace {

/// Writes out = [q0 q1 q2 e] with out(3, j) = -d_j, d_j = (q_j0*t_0 +
/// q_j1*t_1) + q_j2*t_2, where q_j holds column j of the 3x3 block in lanes
/// 0-2 and 0 in lane 3, and t the translation with 0 in lane 3. The minus
/// flips the sign bit, so +0 gives -0. e = (0, 0, 0, 1).
OSTREL_ALWAYS_INLINE void StoreWithBottomRow(float* out, __m128 q0, __m128 q1, __m128 q2, __m128 t) {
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

/// The same for double, rows 0-1 of a column in one vector and row 2 on its
/// own: q_j = (out(0,j), out(1,j)), r2 = (out(2,0), out(2,1)), r22 =
/// (out(2,2), -), t01 = (t_0, t_1), t2 = (t_2, -). Writes the whole of out.
OSTREL_ALWAYS_INLINE void StoreWithBottomRow(double* out, __m128d q0, __m128d q1, __m128d q2, __m128d r2, __m128d r22,
                                             __m128d t01, __m128d t2) {
  // (d_0, d_1) lane-wise from the rows of out, d_2 on its own; each is
  // (out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2. Broadcasts by pshufd, which
  // writes a fresh register.
  const __m128d t0b = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(t01), _MM_SHUFFLE(1, 0, 1, 0)));
  const __m128d t1b = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(t01), _MM_SHUFFLE(3, 2, 3, 2)));
  const __m128d t2b = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(t2), _MM_SHUFFLE(1, 0, 1, 0)));
  const __m128d row0 = _mm_unpacklo_pd(q0, q1), row1 = _mm_unpackhi_pd(q0, q1);
  const __m128d d01 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(row0, t0b), _mm_mul_pd(row1, t1b)), _mm_mul_pd(r2, t2b));
  const __m128d p2 = _mm_mul_pd(q2, t01);
  const __m128d p2high = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(p2), _MM_SHUFFLE(3, 2, 3, 2)));
  const __m128d d2 = _mm_add_sd(_mm_add_sd(p2, p2high), _mm_mul_sd(r22, t2));
  const __m128d sign = _mm_set1_pd(-0.0);  // sign flip, so +0 gives -0
  const __m128d negd01 = _mm_xor_pd(d01, sign), negd2 = _mm_xor_pd(d2, sign);

  _mm_storeu_pd(out, q0);
  _mm_storeu_pd(out + 2, _mm_unpacklo_pd(r2, negd01));
  _mm_storeu_pd(out + 4, q1);
  _mm_storeu_pd(out + 6, _mm_unpackhi_pd(r2, negd01));
  _mm_storeu_pd(out + 8, q2);
  _mm_storeu_pd(out + 10, _mm_unpacklo_pd(r22, negd2));
  _mm_storeu_pd(out + 12, _mm_setzero_pd());
  _mm_storeu_pd(out + 14, _mm_set_pd(1.0, 0.0));
}

}  // namespace
}  // namespace affine
}  // namespace QTR

// Default kernels: SSE (float) and SSE2 (double) only, so they run on every
// x86-64 processor. Each vector lane computes exactly the stated sum for one
// element, so the bits are those of scalar code in the same order.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "OstrelMath/Matrix44.h"
#include "kernels/AffineInverseBodies.h"
#include "kernels/ProductBodies.h"

namespace QTR {
namespace {

// ---- affine inverse transpose ----------------------------------------------------

// float: one column per vector, lane r = row r. Lane 3 (M's bottom row) is
// masked so that it never raises a floating-point exception or reaches a
// result: it becomes 1 in column 0 and 0 elsewhere, so lane 3 of the squared
// lengths is 1 and its divisions are 1/1 and 0/1.
inline void InverseTranspose(float* out, const float* M) {
  const __m128 rows012 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 e = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  const __m128 m0 = _mm_or_ps(_mm_and_ps(_mm_loadu_ps(M), rows012), e);
  const __m128 m1 = _mm_and_ps(_mm_loadu_ps(M + 4), rows012);
  const __m128 m2 = _mm_and_ps(_mm_loadu_ps(M + 8), rows012);
  const __m128 t = _mm_and_ps(_mm_loadu_ps(M + 12), rows012);  // translation read before any write: out may be M

  // s_r = (M(r,0)^2 + M(r,1)^2) + M(r,2)^2 in lane r.
  const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, m0), _mm_mul_ps(m1, m1)), _mm_mul_ps(m2, m2));
  // The nine true divisions in three packed divisions.
  const __m128 q0 = _mm_div_ps(m0, s), q1 = _mm_div_ps(m1, s), q2 = _mm_div_ps(m2, s);

  affine::StoreWithBottomRow(out, q0, q1, q2, t);
}

// double: rows 0-1 of a column in one vector; row 2 is loaded on its own, so
// M's bottom row is never read. The nine divisions are three packed ones for
// rows 0-1, one packed for M(2,0), M(2,1) and one scalar for M(2,2).
inline void InverseTranspose(double* out, const double* M) {
  const __m128d lo0 = _mm_loadu_pd(M), lo1 = _mm_loadu_pd(M + 4), lo2 = _mm_loadu_pd(M + 8);
  const __m128d m20 = _mm_load_sd(M + 2), m21 = _mm_load_sd(M + 6), m22 = _mm_load_sd(M + 10);
  const __m128d t01 = _mm_loadu_pd(M + 12), t2 = _mm_load_sd(M + 14);  // read before any write: out may be M

  // (s_0, s_1) and s_2, each (M(r,0)^2 + M(r,1)^2) + M(r,2)^2.
  const __m128d s01 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(lo0, lo0), _mm_mul_pd(lo1, lo1)), _mm_mul_pd(lo2, lo2));
  const __m128d s2 = _mm_add_sd(_mm_add_sd(_mm_mul_sd(m20, m20), _mm_mul_sd(m21, m21)), _mm_mul_sd(m22, m22));

  const __m128d q0 = _mm_div_pd(lo0, s01), q1 = _mm_div_pd(lo1, s01), q2 = _mm_div_pd(lo2, s01);
  const __m128d r2 = _mm_div_pd(_mm_unpacklo_pd(m20, m21), _mm_unpacklo_pd(s2, s2));  // (out(2,0), out(2,1))
  const __m128d r22 = _mm_div_sd(m22, s2);                                            // (out(2,2), 0)

  affine::StoreWithBottomRow(out, q0, q1, q2, r2, r22, t01, t2);
}

}  // namespace

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyABDefault(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  product::Product<Aligned>(out.m, A.m, B.m);
}

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_ComputeInverseTransposeTransformDefault(vTMatrix44& out, const vTMatrix44& M) {
  InverseTranspose(out.m, M.m);
}

template void vTMatrix44<float, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);

}  // namespace QTR

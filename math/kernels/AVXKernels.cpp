// AVX kernels of the double matrix types: a first, plain version.
#include <immintrin.h>

#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace {

template <typename M>
__attribute__((always_inline)) inline void Product(const M& A, const M& B, M& out) {
  const __m256d a0 = _mm256_loadu_pd(A.m), a1 = _mm256_loadu_pd(A.m + 4), a2 = _mm256_loadu_pd(A.m + 8),
                a3 = _mm256_loadu_pd(A.m + 12);
  __m256d r[4];
  for (int c = 0; c < 4; ++c) {
    const double* b = B.m + 4 * c;
    r[c] = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(b), a0),
                                                     _mm256_mul_pd(_mm256_broadcast_sd(b + 1), a1)),
                                       _mm256_mul_pd(_mm256_broadcast_sd(b + 2), a2)),
                         _mm256_mul_pd(_mm256_broadcast_sd(b + 3), a3));
  }
  for (int c = 0; c < 4; ++c) _mm256_storeu_pd(out.m + 4 * c, r[c]);
}

template <typename M>
__attribute__((always_inline)) inline void InverseTranspose(M& out, const M& in) {
  const __m256d e = _mm256_set_pd(1, 0, 0, 0), u = _mm256_set_pd(0, 1, 1, 1);
  const __m256d m0 = _mm256_loadu_pd(in.m), m1 = _mm256_loadu_pd(in.m + 4), m2 = _mm256_loadu_pd(in.m + 8),
                m3 = _mm256_loadu_pd(in.m + 12);
  const __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m1, m1), e),
                                                _mm256_add_pd(_mm256_mul_pd(m0, m0), e)),
                                  _mm256_add_pd(_mm256_mul_pd(m2, m2), e));
  const __m256d w = _mm256_div_pd(u, s);
  const __m256d c[3] = {_mm256_mul_pd(w, m0), _mm256_mul_pd(w, m1), _mm256_mul_pd(w, m2)};
  double bottom[3];
  for (int j = 0; j < 3; ++j) {
    const __m256d p = _mm256_mul_pd(c[j], m3);
    const __m128d lo = _mm256_castpd256_pd128(p), hi = _mm256_extractf128_pd(p, 1);
    const __m128d sum = _mm_add_sd(_mm_add_sd(hi, _mm_unpackhi_pd(hi, hi)), _mm_add_sd(lo, _mm_unpackhi_pd(lo, lo)));
    bottom[j] = _mm_cvtsd_f64(_mm_xor_pd(sum, _mm_set_sd(-0.0)));
  }
  for (int j = 0; j < 3; ++j) _mm256_storeu_pd(out.m + 4 * j, c[j]);
  _mm256_storeu_pd(out.m + 12, e);
  for (int j = 0; j < 3; ++j) out.m[4 * j + 3] = bottom[j];
}

}  // namespace

template <>
void vTMatrix44<double, false>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  Product(A, B, out);
}
template <>
void vTMatrix44<double, true>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  Product(A, B, out);
}
template <>
void vTMatrix44<double, false>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  InverseTranspose(out, M);
}
template <>
void vTMatrix44<double, true>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  InverseTranspose(out, M);
}

}  // namespace QTR

// AVX normal-matrix kernels of the two double matrix types, built with -mavx
// in the OstrelMathAVX object library. Intrinsics, the kernel definitions and
// file-local always_inline helpers only: no standard-library call, no shared
// inline or template function, no global data, no dynamic initialiser.
//
// 128-bit vectors on purpose: a 256-bit form (a column of L per register,
// cofactors as rotated cross products) needs cross-lane shuffles on the
// critical path and measured slower than the default kernel on the machines
// we time. This is the default kernel's computation with VEX encodings.
#include <immintrin.h>

#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace {

// Lanes of one vector rearranged (vpshufd), as in the default kernel.
template <int order>
__attribute__((always_inline)) inline __m128d Lanes(__m128d x) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(x), order));
}
constexpr int kLowDouble = _MM_SHUFFLE(1, 0, 1, 0), kHighDouble = _MM_SHUFFLE(3, 2, 3, 2);

// True when det is neither zero nor infinite nor NaN: the magnitude's bits
// lie in [1, largest finite]. Integer compare, so a NaN raises nothing.
__attribute__((always_inline)) inline bool UsableDeterminant(__m128d det) {
  const unsigned long long magnitude =
      static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_castpd_si128(det))) & 0x7FFFFFFFFFFFFFFFull;
  return magnitude - 1u < 0x7FEFFFFFFFFFFFFFull;
}

// The kernel body: that of the default double kernel
// (NormalMatrixKernels.cpp), operation for operation, built with VEX
// encodings (three operands, no register copies). Keep the two in step. Rows
// 0-1 of a cofactor column in one vector, row 2
// on its own: C(0..1, j) = x(1,2)*y(2,0) - x(2,0)*y(1,2) and
// C(2, j) = x0*y1 - x1*y0, with x(1,2) = (x1, x2) and x(2,0) = (x2, x0).
// M's bottom row is never loaded. Reused by the array kernels: returns
// false before any store.
__attribute__((always_inline)) inline bool NormalMatrixBodyAVX(double* out, const double* M) {
  const __m128d a01 = _mm_loadu_pd(M), b01 = _mm_loadu_pd(M + 4), c01 = _mm_loadu_pd(M + 8);
  const __m128d a2 = _mm_load_sd(M + 2), b2 = _mm_load_sd(M + 6), c2 = _mm_load_sd(M + 10);
  const __m128d a12 = _mm_loadu_pd(M + 1), b12 = _mm_loadu_pd(M + 5), c12 = _mm_loadu_pd(M + 9);
  const __m128d t01 = _mm_loadu_pd(M + 12), t2 = _mm_load_sd(M + 14);  // every read of M is here: out may be M
  const __m128d a20 = _mm_unpacklo_pd(a2, a01), b20 = _mm_unpacklo_pd(b2, b01), c20 = _mm_unpacklo_pd(c2, c01);
  const __m128d a1 = Lanes<kHighDouble>(a01), b1 = Lanes<kHighDouble>(b01), c1 = Lanes<kHighDouble>(c01);

  // (x, y) = (b, c), (c, a), (a, b).
  const __m128d k0 = _mm_sub_pd(_mm_mul_pd(b12, c20), _mm_mul_pd(b20, c12));
  const __m128d k1 = _mm_sub_pd(_mm_mul_pd(c12, a20), _mm_mul_pd(c20, a12));
  const __m128d k2 = _mm_sub_pd(_mm_mul_pd(a12, b20), _mm_mul_pd(a20, b12));
  const __m128d k02 = _mm_sub_sd(_mm_mul_sd(b01, c1), _mm_mul_sd(b1, c01));  // C(2,0)
  const __m128d k12 = _mm_sub_sd(_mm_mul_sd(c01, a1), _mm_mul_sd(c1, a01));  // C(2,1)
  const __m128d k22 = _mm_sub_sd(_mm_mul_sd(a01, b1), _mm_mul_sd(a1, b01));  // C(2,2)

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0).
  const __m128d p01 = _mm_mul_pd(a01, k0);
  const __m128d det1 = _mm_add_sd(_mm_add_sd(p01, Lanes<kHighDouble>(p01)), _mm_mul_sd(a2, k02));
  if (!UsableDeterminant(det1)) return false;

  // The nine true divisions: three packed for rows 0-1, one packed for
  // (C(2,0), C(2,1)), one scalar for C(2,2).
  const __m128d det = Lanes<kLowDouble>(det1);
  const __m128d q0 = _mm_div_pd(k0, det), q1 = _mm_div_pd(k1, det), q2 = _mm_div_pd(k2, det);
  const __m128d r2 = _mm_div_pd(_mm_unpacklo_pd(k02, k12), det);  // (out(2,0), out(2,1))
  const __m128d r22 = _mm_div_sd(k22, det);                       // out(2,2)

  // (d_0, d_1) lane-wise from the rows of out, d_2 on its own; each is
  // (out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2.
  const __m128d t0b = Lanes<kLowDouble>(t01), t1b = Lanes<kHighDouble>(t01), t2b = Lanes<kLowDouble>(t2);
  const __m128d row0 = _mm_unpacklo_pd(q0, q1), row1 = _mm_unpackhi_pd(q0, q1);
  const __m128d d01 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(row0, t0b), _mm_mul_pd(row1, t1b)), _mm_mul_pd(r2, t2b));
  const __m128d p2 = _mm_mul_pd(q2, t01);
  const __m128d d2 = _mm_add_sd(_mm_add_sd(p2, Lanes<kHighDouble>(p2)), _mm_mul_sd(r22, t2));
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
  return true;
}

}  // namespace

// The array kernels can loop over NormalMatrixBodyAVX.
template <>
bool vTMatrix44<double, false>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBodyAVX(out.m, M.m);
}

template <>
bool vTMatrix44<double, true>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBodyAVX(out.m, M.m);
}

}  // namespace QTR

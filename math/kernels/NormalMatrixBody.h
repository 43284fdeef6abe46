// The bodies of the normal matrix, one float and one double matrix at a
// time: the default kernels (NormalMatrixKernels.cpp) and the AVX kernels
// (avx/AVXNormalMatrix.cpp, built with -mavx, where the same operations get VEX
// encodings) both compile them, so every kernel gives the same bits by
// construction, and the batch kernels loop over them.
//
// Included by a unit in avx/ too, which is safe only because everything here
// has internal linkage and is always inlined: no function of this header is
// ever emitted as a symbol that the linker could merge across units (an AVX
// copy standing in for a baseline one). Keep it so: intrinsics, constants and
// anonymous-namespace always_inline functions only; no standard-library
// header.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "kernels/AffineInverseBodies.h"
#include "kernels/AlwaysInline.h"

namespace QTR {
namespace normal {
namespace {

// True when det is normal and finite (not zero, subnormal, infinite or NaN):
// the magnitude's bits lie in [smallest normal, largest finite]. A subnormal
// det has lost bits, and every element is divided by it. Integer compare,
// so a NaN raises nothing.
OSTREL_ALWAYS_INLINE bool UsableDeterminant(__m128 det) {
  const unsigned magnitude = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_castps_si128(det))) & 0x7FFFFFFFu;
  return magnitude - 0x00800000u < 0x7F000000u;
}
OSTREL_ALWAYS_INLINE bool UsableDeterminant(__m128d det) {
  const unsigned long long magnitude =
      static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_castpd_si128(det))) & 0x7FFFFFFFFFFFFFFFull;
  return magnitude - 0x0010000000000000ull < 0x7FE0000000000000ull;
}

// A bit per lane whose det is normal and finite: the magnitude's bits in
// [smallest normal, largest finite], as UsableDeterminant. Integer
// compares, so a NaN raises nothing.
OSTREL_ALWAYS_INLINE int UsableDeterminants(__m128 det) {
  const __m128i magnitude = _mm_and_si128(_mm_castps_si128(det), _mm_set1_epi32(0x7FFFFFFF));
  const __m128i usable = _mm_and_si128(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x007FFFFF)),
                                       _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x7F800000)));
  return _mm_movemask_ps(_mm_castsi128_ps(usable));
}

// Lanes of one vector rearranged by pshufd, which writes a fresh register:
// no copy first, as shufps or unpck of a vector with itself would need.
template <int order>
OSTREL_ALWAYS_INLINE __m128 Lanes(__m128 x) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(x), order));
}
template <int order>
OSTREL_ALWAYS_INLINE __m128d Lanes(__m128d x) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(x), order));
}
constexpr int kLowDouble = _MM_SHUFFLE(1, 0, 1, 0), kHighDouble = _MM_SHUFFLE(3, 2, 3, 2);

// (x1, x2, x0, x3) and (x2, x0, x1, x3) of x = (x0, x1, x2, x3).
OSTREL_ALWAYS_INLINE __m128 RotateYZX(__m128 x) { return Lanes<_MM_SHUFFLE(3, 0, 2, 1)>(x); }
OSTREL_ALWAYS_INLINE __m128 RotateZXY(__m128 x) { return Lanes<_MM_SHUFFLE(3, 1, 0, 2)>(x); }

// The float kernel body, one column per vector, lane r = row r. Lane 3 (M's
// bottom row) is cleared on load, so that it raises nothing and reaches no
// result: it stays 0 through the cofactors and the products. Reused by the
// batch kernels: returns false before any store.
OSTREL_ALWAYS_INLINE bool NormalMatrixBody(float* out, const float* M) {
  const __m128 rows012 = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 a = _mm_and_ps(_mm_loadu_ps(M), rows012);
  const __m128 b = _mm_and_ps(_mm_loadu_ps(M + 4), rows012);
  const __m128 c = _mm_and_ps(_mm_loadu_ps(M + 8), rows012);
  const __m128 t = _mm_and_ps(_mm_loadu_ps(M + 12), rows012);  // every read of M is here: out may be M

  // Cofactor columns C_j = x_yzx*y_zxy - x_zxy*y_yzx for (x, y) = (b, c),
  // (c, a), (a, b): lane r is x_{r+1}y_{r+2} - x_{r+2}y_{r+1}.
  const __m128 aYZX = RotateYZX(a), aZXY = RotateZXY(a);
  const __m128 bYZX = RotateYZX(b), bZXY = RotateZXY(b);
  const __m128 cYZX = RotateYZX(c), cZXY = RotateZXY(c);
  const __m128 c0 = _mm_sub_ps(_mm_mul_ps(bYZX, cZXY), _mm_mul_ps(bZXY, cYZX));
  const __m128 c1 = _mm_sub_ps(_mm_mul_ps(cYZX, aZXY), _mm_mul_ps(cZXY, aYZX));
  const __m128 c2 = _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0), in every lane.
  const __m128 p = _mm_mul_ps(a, c0);
  const __m128 det = _mm_add_ps(
      _mm_add_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1))),
      _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)));
  if (!UsableDeterminant(det)) return false;

  // Nine true divisions in three packed ones; lane 3 is 0/det.
  const __m128 q0 = _mm_div_ps(c0, det), q1 = _mm_div_ps(c1, det), q2 = _mm_div_ps(c2, det);

  affine::StoreWithBottomRow(out, q0, q1, q2, t);
  return true;
}

// The double kernel body. Rows 0-1 of a cofactor column in one vector, row 2
// on its own: C(0..1, j) = x(1,2)*y(2,0) - x(2,0)*y(1,2) and
// C(2, j) = x0*y1 - x1*y0, with x(1,2) = (x1, x2) and x(2,0) = (x2, x0).
// M's bottom row is never loaded. Reused by the batch kernels: returns
// false before any store.
OSTREL_ALWAYS_INLINE bool NormalMatrixBody(double* out, const double* M) {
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

  affine::StoreWithBottomRow(out, q0, q1, q2, r2, r22, t01, t2);
  return true;
}

// Delivers one batch answer: into invertible[i] when the caller asked for
// the answers, otherwise a refused element's out becomes sixteen quiet NaN,
// so that the refusal still shows (a NaN in any element is the sign).
template <typename T>
OSTREL_ALWAYS_INLINE void Deliver(bool ok, T* out, bool* invertible, __SIZE_TYPE__ i) {
  if (invertible) {
    invertible[i] = ok;
  } else if (!ok) {
    for (int k = 0; k < 16; ++k) out[k] = __builtin_nan("");
  }
}

}  // namespace
}  // namespace normal
}  // namespace QTR

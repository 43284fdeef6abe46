// The 256-bit product bodies of the units in avx/: the double product (the
// single and the array kernels) and the float product of two columns per
// vector (the array kernels). Internal linkage and always inlined
// (AlwaysInline.h); included only by units in avx/, which are built with
// -mavx. Every lane performs the steps of the default bodies
// (ProductBodies.h), so the bits are theirs.
#pragma once

#include <immintrin.h>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace product256 {
namespace {

// Column c of A*B in double: ((B(0,c)*a0 + B(1,c)*a1) + B(2,c)*a2) +
// B(3,c)*a3, lane r being row r, with each element of B broadcast from
// memory (a whole column per register: no pair halves as in 128 bits).
OSTREL_ALWAYS_INLINE __m256d ProductColumn(__m256d a0, __m256d a1, __m256d a2, __m256d a3, const double* b) {
  const __m256d s01 =
      _mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(b), a0), _mm256_mul_pd(_mm256_broadcast_sd(b + 1), a1));
  return _mm256_add_pd(_mm256_add_pd(s01, _mm256_mul_pd(_mm256_broadcast_sd(b + 2), a2)),
                       _mm256_mul_pd(_mm256_broadcast_sd(b + 3), a3));
}

// out = A*B in double, each column stored as soon as it is done. out may be
// A, B or both: all of A is in registers before the first store, and the
// store of column c overwrites only column c of out, which (when out is B)
// is B's column c, read completely before; B's later columns lie elsewhere.
OSTREL_ALWAYS_INLINE void Product(double* out, const double* A, const double* B) {
  const __m256d a0 = _mm256_loadu_pd(A), a1 = _mm256_loadu_pd(A + 4), a2 = _mm256_loadu_pd(A + 8),
                a3 = _mm256_loadu_pd(A + 12);
  _mm256_storeu_pd(out, ProductColumn(a0, a1, a2, a3, B));
  _mm256_storeu_pd(out + 4, ProductColumn(a0, a1, a2, a3, B + 4));
  _mm256_storeu_pd(out + 8, ProductColumn(a0, a1, a2, a3, B + 8));
  _mm256_storeu_pd(out + 12, ProductColumn(a0, a1, a2, a3, B + 12));
}

// float: columns c and c + 1 of A*B in one vector; A's columns in both
// halves, B's elements broadcast within each half. Not the 128-bit body's
// sequence because two columns share a register, and AVX has no 256-bit
// pshufd: the broadcasts are vpermilps.
OSTREL_ALWAYS_INLINE __m256 ProductColumnPair(__m256 a0, __m256 a1, __m256 a2, __m256 a3, __m256 b) {
  const __m256 s01 =
      _mm256_add_ps(_mm256_mul_ps(a0, _mm256_permute_ps(b, 0x00)), _mm256_mul_ps(a1, _mm256_permute_ps(b, 0x55)));
  return _mm256_add_ps(_mm256_add_ps(s01, _mm256_mul_ps(a2, _mm256_permute_ps(b, 0xAA))),
                       _mm256_mul_ps(a3, _mm256_permute_ps(b, 0xFF)));
}

// out = A*B in float, two columns per vector. Every read of A and B comes
// before the first store: out may be A or B.
OSTREL_ALWAYS_INLINE void Product(float* out, const float* A, const float* B) {
  const __m256 a0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A)),
               a1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 4)),
               a2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 8)),
               a3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 12));
  const __m256 b01 = _mm256_loadu_ps(B), b23 = _mm256_loadu_ps(B + 8);
  const __m256 c01 = ProductColumnPair(a0, a1, a2, a3, b01), c23 = ProductColumnPair(a0, a1, a2, a3, b23);
  _mm256_storeu_ps(out, c01);
  _mm256_storeu_ps(out + 8, c23);
}

}  // namespace
}  // namespace product256
}  // namespace QTR

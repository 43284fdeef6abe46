// AVX kernels of the two double matrix types, the only code of the library
// built with -mavx. Intrinsics, the kernel definitions and file-local helpers
// only: no standard-library call, no shared inline or template function that
// another unit could also emit (the linker might keep this copy), no global
// data, no dynamic initialiser.
#include <immintrin.h>

#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace {

// Column c of A*B: ((B(0,c)*a0 + B(1,c)*a1) + B(2,c)*a2) + B(3,c)*a3, lane r
// being row r, with each element of B broadcast from memory.
__attribute__((always_inline)) inline __m256d ProductColumn(__m256d a0, __m256d a1, __m256d a2, __m256d a3,
                                                            const double* b) {
  const __m256d s01 =
      _mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(b), a0), _mm256_mul_pd(_mm256_broadcast_sd(b + 1), a1));
  return _mm256_add_pd(_mm256_add_pd(s01, _mm256_mul_pd(_mm256_broadcast_sd(b + 2), a2)),
                       _mm256_mul_pd(_mm256_broadcast_sd(b + 3), a3));
}

// The inverse transpose up to the stores: the three columns of R's part (lane
// 3 provisional) and the bottom-row elements -d_0, -d_1 and -d_2.
struct InverseTransposeResult {
  __m256d c0, c1, c2;
  __m128d negd01, negd2;
};

__attribute__((always_inline)) inline InverseTransposeResult InverseTranspose(const double* M) {
  const __m256d e = _mm256_set_pd(1.0, 0.0, 0.0, 0.0);
  const __m256d u = _mm256_set_pd(0.0, 1.0, 1.0, 1.0);
  // Every read of M happens here: out may be M.
  const __m256d m0 = _mm256_loadu_pd(M), m1 = _mm256_loadu_pd(M + 4), m2 = _mm256_loadu_pd(M + 8),
                m3 = _mm256_loadu_pd(M + 12);
  // s = ((q1 + e) + (q0 + e)) + (q2 + e): lanes 0-2 the squared row lengths,
  // lane 3 at least 3 for a finite bottom row.
  const __m256d s =
      _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m1, m1), e), _mm256_add_pd(_mm256_mul_pd(m0, m0), e)),
                    _mm256_add_pd(_mm256_mul_pd(m2, m2), e));
  const __m256d w = _mm256_div_pd(u, s);  // 1/s_r in lanes 0-2, 0 in lane 3
  InverseTransposeResult r;
  r.c0 = _mm256_mul_pd(w, m0);
  r.c1 = _mm256_mul_pd(w, m1);
  r.c2 = _mm256_mul_pd(w, m2);
  const __m256d p0 = _mm256_mul_pd(r.c0, m3), p1 = _mm256_mul_pd(r.c1, m3), p2 = _mm256_mul_pd(r.c2, m3);
  // d_j = (p_j2 + p_j3) + (p_j0 + p_j1), on 128-bit halves: the pair sums of
  // the lower and of the upper half, then their sum. Shorter than a 256-bit
  // horizontal sum followed by a lane swap.
  const __m128d low0 = _mm256_castpd256_pd128(p0), low1 = _mm256_castpd256_pd128(p1), low2 = _mm256_castpd256_pd128(p2);
  const __m128d high0 = _mm256_extractf128_pd(p0, 1), high1 = _mm256_extractf128_pd(p1, 1),
                high2 = _mm256_extractf128_pd(p2, 1);
  const __m128d sign = _mm_set1_pd(-0.0);  // sign flip, so +0 gives -0
  r.negd01 = _mm_xor_pd(_mm_add_pd(_mm_hadd_pd(high0, high1), _mm_hadd_pd(low0, low1)), sign);
  r.negd2 = _mm_xor_pd(_mm_add_sd(_mm_hadd_pd(high2, high2), _mm_hadd_pd(low2, low2)), sign);
  return r;
}

__attribute__((always_inline)) inline void StoreBottomRow(double* out, const InverseTransposeResult& r) {
  _mm_storel_pd(out + 3, r.negd01);
  _mm_storeh_pd(out + 7, r.negd01);
  _mm_storel_pd(out + 11, r.negd2);
}

// The whole product, every read of A and B before the first store, so that
// out may be A or B; the running sums stay in registers.
__attribute__((always_inline)) inline void Product(const double* A, const double* B, double* out) {
  const __m256d a0 = _mm256_loadu_pd(A), a1 = _mm256_loadu_pd(A + 4), a2 = _mm256_loadu_pd(A + 8),
                a3 = _mm256_loadu_pd(A + 12);
  const __m256d c0 = ProductColumn(a0, a1, a2, a3, B);
  const __m256d c1 = ProductColumn(a0, a1, a2, a3, B + 4);
  const __m256d c2 = ProductColumn(a0, a1, a2, a3, B + 8);
  const __m256d c3 = ProductColumn(a0, a1, a2, a3, B + 12);
  _mm256_storeu_pd(out, c0);
  _mm256_storeu_pd(out + 4, c1);
  _mm256_storeu_pd(out + 8, c2);
  _mm256_storeu_pd(out + 12, c3);
}

}  // namespace

template <>
void vTMatrix44<double, false>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  Product(A.m, B.m, out.m);
}

// The same code for the aligned type: with its running sums in registers
// rather than in out, it too accepts an out that is A or B.
template <>
void vTMatrix44<double, true>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  Product(A.m, B.m, out.m);
}

// The entries that the table binds: the pointer's order (out, A, B), with the
// kernel's body in place, so that a call through MultiplyAB reaches the
// arithmetic without a register shuffle or a jump. They are reached only
// through a pointer bound after AVX was found.
template <>
void vTMatrix44<double, false>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  Product(A.m, B.m, out.m);
}
template <>
void vTMatrix44<double, true>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  Product(A.m, B.m, out.m);
}

// Columns as unaligned 32-byte stores, then the bottom row over their
// provisional lane 3.
template <>
void vTMatrix44<double, false>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  const InverseTransposeResult r = InverseTranspose(M.m);
  _mm256_storeu_pd(out.m, r.c0);
  _mm256_storeu_pd(out.m + 4, r.c1);
  _mm256_storeu_pd(out.m + 8, r.c2);
  _mm256_storeu_pd(out.m + 12, _mm256_set_pd(1.0, 0.0, 0.0, 0.0));
  StoreBottomRow(out.m, r);
}

// The same computation; the last column is stored first.
template <>
void vTMatrix44<double, true>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  const InverseTransposeResult r = InverseTranspose(M.m);
  _mm256_storeu_pd(out.m + 12, _mm256_set_pd(1.0, 0.0, 0.0, 0.0));
  _mm256_storeu_pd(out.m, r.c0);
  _mm256_storeu_pd(out.m + 4, r.c1);
  _mm256_storeu_pd(out.m + 8, r.c2);
  StoreBottomRow(out.m, r);
}

}  // namespace QTR

// AVX product and inverse transpose of the two double matrix types, a unit in
// avx/: the units there are the only code of the library built with -mavx.
// Intrinsics, the kernel definitions and bodies of internal linkage, always
// inlined (AlwaysInline.h; the product is ProductBodies.h's at four doubles,
// which the array kernels share): no standard-library call, no inline or template
// function with external linkage that another unit could also emit (the
// linker might keep this copy), no global data, no dynamic initialiser.
#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/ProductBodies.h"
#include "kernels/lanes/Lanes.h"  // first: it includes the intrinsics

namespace QTR {
namespace {

// The inverse transpose: the three columns of R's part with the bottom-row
// element -d_j of out in lane 3, ready for four non-overlapping stores. Not
// the default body: this kernel's stated order multiplies by the rounded
// reciprocal of s_r (Matrix44.h), where the default one divides.
struct InverseTransposeResult {
  __m256d c0, c1, c2;
};

OSTREL_ALWAYS_INLINE InverseTransposeResult InverseTranspose(const double* M) {
  const __m256d e = _mm256_set_pd(1.0, 0.0, 0.0, 0.0);
  const __m256d u = _mm256_set_pd(0.0, 1.0, 1.0, 1.0);
  // Every read of M happens here: out may be M.
  const __m256d m0 = _mm256_loadu_pd(M), m1 = _mm256_loadu_pd(M + 4), m2 = _mm256_loadu_pd(M + 8),
                m3 = _mm256_loadu_pd(M + 12);
  // s = (q0 + q1) + (q2 + e): lanes 0-2 the squared row lengths (adding +0
  // to a square changes nothing), lane 3 at least 1 for a finite bottom row,
  // so that w's lane 3 is 0 there. One dependent add fewer than summing
  // first and adding e last.
  const __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m0, m0), _mm256_mul_pd(m1, m1)),
                                  _mm256_add_pd(_mm256_mul_pd(m2, m2), e));
  const __m256d w = _mm256_div_pd(u, s);  // 1/s_r in lanes 0-2, 0 in lane 3
  const __m256d c0 = _mm256_mul_pd(w, m0), c1 = _mm256_mul_pd(w, m1), c2 = _mm256_mul_pd(w, m2);
  const __m256d p0 = _mm256_mul_pd(c0, m3), p1 = _mm256_mul_pd(c1, m3), p2 = _mm256_mul_pd(c2, m3);
  // d_j = (p_j2 + p_j3) + (p_j0 + p_j1) as one transpose and add: the pair
  // sums h01 = (a_0, a_1 | b_0, b_1) and h2 = (a_2, a_2 | b_2, b_2), with
  // a_j = p_j0 + p_j1 and b_j = p_j2 + p_j3; their upper halves plus their
  // lower halves give (d_0, d_1, d_2, d_2).
  const __m256d h01 = _mm256_hadd_pd(p0, p1), h2 = _mm256_hadd_pd(p2, p2);
  const __m256d d = _mm256_add_pd(_mm256_permute2f128_pd(h01, h2, 0x31), _mm256_permute2f128_pd(h01, h2, 0x20));
  const __m256d negd = _mm256_xor_pd(d, _mm256_set1_pd(-0.0));  // sign flip, so +0 gives -0
  // -d_2 is in lane 3 already; the swapped halves (-d_2, -d_2, -d_0, -d_1)
  // put -d_1 there, and duplicating their element 2 puts -d_0 there.
  const __m256d swapped = _mm256_permute2f128_pd(negd, negd, 0x01);
  InverseTransposeResult r;
  r.c0 = _mm256_blend_pd(c0, _mm256_permute_pd(swapped, 0x0), 0x8);
  r.c1 = _mm256_blend_pd(c1, swapped, 0x8);
  r.c2 = _mm256_blend_pd(c2, negd, 0x8);
  return r;
}

OSTREL_ALWAYS_INLINE void StoreInverseTranspose(double* out, const InverseTransposeResult& r) {
  _mm256_storeu_pd(out, r.c0);
  _mm256_storeu_pd(out + 4, r.c1);
  _mm256_storeu_pd(out + 8, r.c2);
  _mm256_storeu_pd(out + 12, _mm256_set_pd(1.0, 0.0, 0.0, 0.0));
}

}  // namespace

template <>
void vTMatrix44<double, false>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  product::Product(lanes::DoubleLanes<4>(), out.m, A.m, B.m);
}

// The same code for the aligned type, with the same aliasing.
template <>
void vTMatrix44<double, true>::_MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out) {
  product::Product(lanes::DoubleLanes<4>(), out.m, A.m, B.m);
}

// The entries that the table binds: the pointer's order (out, A, B), with the
// kernel's body in place, so that a call through MultiplyAB reaches the
// arithmetic without a register shuffle or a jump. They are reached only
// through a pointer bound after AVX was found.
template <>
void vTMatrix44<double, false>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  product::Product(lanes::DoubleLanes<4>(), out.m, A.m, B.m);
}
template <>
void vTMatrix44<double, true>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  product::Product(lanes::DoubleLanes<4>(), out.m, A.m, B.m);
}

// Four column stores, the bottom row in their lane 3. The same code for
// both types: the unaligned stores cost nothing extra on aligned addresses.
template <>
void vTMatrix44<double, false>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  StoreInverseTranspose(out.m, InverseTranspose(M.m));
}
template <>
void vTMatrix44<double, true>::_ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M) {
  StoreInverseTranspose(out.m, InverseTranspose(M.m));
}

}  // namespace QTR

// Default normal-matrix kernels: SSE (float) and SSE2 (double) only. Each
// vector lane computes exactly one step of the order stated with
// ComputeNormalMatrix in Matrix44.h, so the bits are those of scalar code.
// The one-matrix bodies live in NormalMatrixBody.h, which the AVX kernels
// compile too: the same operations, so the same bits.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "kernels/NormalMatrixBody.h"

namespace QTR {
namespace {

using normal::Deliver;
using normal::Lanes;
using normal::NormalMatrixBody;
using normal::UsableDeterminant;

// ---- four float matrices, one per lane (the float batch kernels) ------------
//
// The float body spends most of its instructions on shuffles (rotations,
// broadcasts, the transposes of step 4). With the four matrices' columns
// transposed on load, lane k of every vector belongs to matrix k and every
// step of the order is one vertical operation for all four: the shuffles
// are the two transposes only. Each lane sees exactly the scalar steps, so
// the bits are the body's.

// Rows 0-2 of the column at `offset` of the four matrices W, X, Y, Z: lane k
// of r_r is element r of matrix k's column. Row 3 (M's bottom row) is
// loaded but never used.
__attribute__((always_inline)) inline void LoadRows(const float* W, const float* X, const float* Y, const float* Z,
                                                    int offset, __m128& r0, __m128& r1, __m128& r2) {
  const __m128 w = _mm_loadu_ps(W + offset), x = _mm_loadu_ps(X + offset);
  const __m128 y = _mm_loadu_ps(Y + offset), z = _mm_loadu_ps(Z + offset);
  const __m128 wx01 = _mm_unpacklo_ps(w, x), yz01 = _mm_unpacklo_ps(y, z);
  r0 = _mm_movelh_ps(wx01, yz01);
  r1 = _mm_movehl_ps(yz01, wx01);
  r2 = _mm_movelh_ps(_mm_unpackhi_ps(w, x), _mm_unpackhi_ps(y, z));
}

// The column at `offset` of W, X, Y, Z from rows r0..r3 (lane k: matrix k).
__attribute__((always_inline)) inline void StoreColumns(float* W, float* X, float* Y, float* Z, int offset, __m128 r0,
                                                        __m128 r1, __m128 r2, __m128 r3) {
  const __m128 wx01 = _mm_unpacklo_ps(r0, r1), wx23 = _mm_unpacklo_ps(r2, r3);
  const __m128 yz01 = _mm_unpackhi_ps(r0, r1), yz23 = _mm_unpackhi_ps(r2, r3);
  _mm_storeu_ps(W + offset, _mm_movelh_ps(wx01, wx23));
  _mm_storeu_ps(X + offset, _mm_movehl_ps(wx23, wx01));
  _mm_storeu_ps(Y + offset, _mm_movelh_ps(yz01, yz23));
  _mm_storeu_ps(Z + offset, _mm_movehl_ps(yz23, yz01));
}

// C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1}, step 1, for one r.
__attribute__((always_inline)) inline __m128 Cofactor(__m128 x1, __m128 y2, __m128 x2, __m128 y1) {
  return _mm_sub_ps(_mm_mul_ps(x1, y2), _mm_mul_ps(x2, y1));
}

// A bit per lane whose det is normal and finite: the magnitude's bits in
// [smallest normal, largest finite], as UsableDeterminant. Integer
// compares, so a NaN raises nothing.
__attribute__((always_inline)) inline int UsableDeterminants(__m128 det) {
  const __m128i magnitude = _mm_and_si128(_mm_castps_si128(det), _mm_set1_epi32(0x7FFFFFFF));
  const __m128i usable = _mm_and_si128(_mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x007FFFFF)),
                                       _mm_cmplt_epi32(magnitude, _mm_set1_epi32(0x7F800000)));
  return _mm_movemask_ps(_mm_castsi128_ps(usable));
}

// Normal matrices of the four float matrices at M, M + 16, M + 32, M + 48
// into the same places from out; the answers in invertible[0..3] when it is
// not null. Reads all four before any store, so out may be M. If any is
// refused, all four go through the body.
__attribute__((always_inline)) inline void NormalMatrixQuad(float* out, const float* M, bool* invertible) {
  const float *W = M, *X = M + 16, *Y = M + 32, *Z = M + 48;
  __m128 a0, a1, a2, b0, b1, b2, c0, c1, c2;
  LoadRows(W, X, Y, Z, 0, a0, a1, a2);
  LoadRows(W, X, Y, Z, 4, b0, b1, b2);
  LoadRows(W, X, Y, Z, 8, c0, c1, c2);

  // Column j of C from (x, y) = (b, c), (c, a), (a, b).
  const __m128 C00 = Cofactor(b1, c2, b2, c1), C10 = Cofactor(b2, c0, b0, c2), C20 = Cofactor(b0, c1, b1, c0);
  const __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, C00), _mm_mul_ps(a1, C10)), _mm_mul_ps(a2, C20));
  if (UsableDeterminants(det) != 0xF) {
    for (int k = 0; k < 4; ++k) {
      Deliver(NormalMatrixBody(out + 16 * k, M + 16 * k), out + 16 * k, invertible, k);
    }
    return;
  }
  const __m128 C01 = Cofactor(c1, a2, c2, a1), C11 = Cofactor(c2, a0, c0, a2), C21 = Cofactor(c0, a1, c1, a0);
  const __m128 C02 = Cofactor(a1, b2, a2, b1), C12 = Cofactor(a2, b0, a0, b2), C22 = Cofactor(a0, b1, a1, b0);
  __m128 t0, t1, t2;
  LoadRows(W, X, Y, Z, 12, t0, t1, t2);

  const __m128 q00 = _mm_div_ps(C00, det), q10 = _mm_div_ps(C10, det), q20 = _mm_div_ps(C20, det);
  const __m128 q01 = _mm_div_ps(C01, det), q11 = _mm_div_ps(C11, det), q21 = _mm_div_ps(C21, det);
  const __m128 q02 = _mm_div_ps(C02, det), q12 = _mm_div_ps(C12, det), q22 = _mm_div_ps(C22, det);

  // out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2).
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 n0 =
      _mm_xor_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(q00, t0), _mm_mul_ps(q10, t1)), _mm_mul_ps(q20, t2)), sign);
  const __m128 n1 =
      _mm_xor_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(q01, t0), _mm_mul_ps(q11, t1)), _mm_mul_ps(q21, t2)), sign);
  const __m128 n2 =
      _mm_xor_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(q02, t0), _mm_mul_ps(q12, t1)), _mm_mul_ps(q22, t2)), sign);

  float *oW = out, *oX = out + 16, *oY = out + 32, *oZ = out + 48;
  StoreColumns(oW, oX, oY, oZ, 0, q00, q10, q20, n0);
  StoreColumns(oW, oX, oY, oZ, 4, q01, q11, q21, n1);
  StoreColumns(oW, oX, oY, oZ, 8, q02, q12, q22, n2);
  const __m128 last = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  _mm_storeu_ps(oW + 12, last);
  _mm_storeu_ps(oX + 12, last);
  _mm_storeu_ps(oY + 12, last);
  _mm_storeu_ps(oZ + 12, last);
  if (invertible) {
    for (int k = 0; k < 4; ++k) invertible[k] = true;
  }
}

}  // namespace

template <typename T, bool Aligned>
bool vTMatrix44<T, Aligned>::_ComputeNormalMatrixDefault(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

// The batch kernels. float: fours of matrices one per lane, the rest through
// the body. double: the body in a loop, one matrix at a time; it is bound by
// the divider, which takes two lanes per division however the matrices are
// arranged. Element i is read whole before it is written, so out may be M.
template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_ComputeNormalMatricesDefault(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                           bool* invertible) {
  if constexpr (std::is_same<T, float>::value) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) NormalMatrixQuad(out[i].m, M[i].m, invertible ? invertible + i : nullptr);
    for (; i < n; ++i) Deliver(NormalMatrixBody(out[i].m, M[i].m), out[i].m, invertible, i);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) Deliver(NormalMatrixBody(out[i].m, M[i].m), out[i].m, invertible, i);
}

template bool vTMatrix44<float, false>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<float, true>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<double, false>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<double, true>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, false>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                      bool*);
template void vTMatrix44<float, true>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                     bool*);
template void vTMatrix44<double, false>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                       bool*);
template void vTMatrix44<double, true>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                      bool*);

}  // namespace QTR

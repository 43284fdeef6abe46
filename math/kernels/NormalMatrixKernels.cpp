// Default normal-matrix kernels: SSE (float) and SSE2 (double) only. Each
// vector lane computes exactly one step of the order stated with
// ComputeNormalMatrix in Matrix44.h, so the bits are those of scalar code.
// The one-matrix bodies live in NormalMatrixBody.h and the lane-per-matrix
// body in NormalMatrixLanes.h, which the AVX kernels compile too: the same
// operations, so the same bits.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/NormalMatrixBody.h"
#include "kernels/NormalMatrixLanes.h"

namespace QTR {
namespace {

using normal::NormalMatrixBody;
using normal::UsableDeterminant;
using normal::UsableDeterminants;

// ---- four float matrices, one per lane (the float batch kernels) ------------
//
// The float body spends most of its instructions on shuffles (rotations,
// broadcasts, the transposes of step 4). With the four matrices' columns
// transposed on load, lane k of every vector belongs to matrix k and every
// step of the order is one vertical operation for all four: the shuffles
// are the two transposes only. The steps are NormalMatrixLanes.h, shared
// with the AVX set's wider forms; this is its four-float lane-width trait.
struct FourFloatLanes {
  using Vector = __m128;
  using Element = float;
  static constexpr int kMatrices = 4;

  // Rows 0-2 of the column at `offset` of the four matrices at M, M + 16,
  // M + 32, M + 48: lane k of r_r is element r of matrix k's column. Row 3
  // (M's bottom row) is loaded but never used.
  static OSTREL_ALWAYS_INLINE void LoadRows(const float* M, int offset, __m128& r0, __m128& r1, __m128& r2) {
    const __m128 w = _mm_loadu_ps(M + offset), x = _mm_loadu_ps(M + 16 + offset);
    const __m128 y = _mm_loadu_ps(M + 32 + offset), z = _mm_loadu_ps(M + 48 + offset);
    const __m128 wx01 = _mm_unpacklo_ps(w, x), yz01 = _mm_unpacklo_ps(y, z);
    r0 = _mm_movelh_ps(wx01, yz01);
    r1 = _mm_movehl_ps(yz01, wx01);
    r2 = _mm_movelh_ps(_mm_unpackhi_ps(w, x), _mm_unpackhi_ps(y, z));
  }
  // The column at `offset` of the four matrices from rows r0..r3.
  static OSTREL_ALWAYS_INLINE void StoreColumns(float* out, int offset, __m128 r0, __m128 r1, __m128 r2, __m128 r3) {
    const __m128 wx01 = _mm_unpacklo_ps(r0, r1), wx23 = _mm_unpacklo_ps(r2, r3);
    const __m128 yz01 = _mm_unpackhi_ps(r0, r1), yz23 = _mm_unpackhi_ps(r2, r3);
    _mm_storeu_ps(out + offset, _mm_movelh_ps(wx01, wx23));
    _mm_storeu_ps(out + 16 + offset, _mm_movehl_ps(wx23, wx01));
    _mm_storeu_ps(out + 32 + offset, _mm_movelh_ps(yz01, yz23));
    _mm_storeu_ps(out + 48 + offset, _mm_movehl_ps(yz23, yz01));
  }
  static OSTREL_ALWAYS_INLINE void StoreLastColumns(float* out) {
    const __m128 last = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < kMatrices; ++k) _mm_storeu_ps(out + 16 * k + 12, last);
  }
  static OSTREL_ALWAYS_INLINE bool AllUsable(__m128 det) { return UsableDeterminants(det) == 0xF; }
};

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
    if (n != 0)
      normal::NormalMatricesOneByOne(
          out->m, M->m, normal::NormalMatrixGroups<FourFloatLanes>(out->m, M->m, n, invertible), n, invertible);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) normal::Deliver(NormalMatrixBody(out[i].m, M[i].m), out[i].m, invertible, i);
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

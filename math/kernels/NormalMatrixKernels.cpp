// Default normal-matrix kernels: SSE (float) and SSE2 (double) only. Each
// vector lane computes exactly one step of the order stated with
// ComputeNormalMatrix in Matrix44.h, so the bits are those of scalar code.
// The one-matrix bodies live in NormalMatrixBody.h and the lane-per-matrix
// body in NormalMatrixLanes.h, which the AVX kernels compile too: the same
// operations, so the same bits.
#include <cstdint>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"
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
  using Vector = lanes::Float4;
  using Element = float;
  static constexpr int kMatrices = 4;

  // Rows 0-2 of the column at `offset` of the four matrices at M, M + 16,
  // M + 32, M + 48: lane k of r_r is element r of matrix k's column. Row 3
  // (M's bottom row) is loaded but never used.
  static OSTREL_ALWAYS_INLINE void LoadRows(const float* M, int offset, lanes::Float4& r0, lanes::Float4& r1,
                                            lanes::Float4& r2) {
    const lanes::Float4 w = lanes::Load(M + offset), x = lanes::Load(M + 16 + offset);
    const lanes::Float4 y = lanes::Load(M + 32 + offset), z = lanes::Load(M + 48 + offset);
    const lanes::Float4 wx01 = lanes::InterleaveLow(w, x), yz01 = lanes::InterleaveLow(y, z);
    r0 = lanes::MoveLowToHigh(wx01, yz01);
    r1 = lanes::MoveHighToLow(yz01, wx01);
    r2 = lanes::MoveLowToHigh(lanes::InterleaveHigh(w, x), lanes::InterleaveHigh(y, z));
  }
  // The column at `offset` of the four matrices from rows r0..r3.
  static OSTREL_ALWAYS_INLINE void StoreColumns(float* out, int offset, lanes::Float4 r0, lanes::Float4 r1,
                                                lanes::Float4 r2, lanes::Float4 r3) {
    const lanes::Float4 wx01 = lanes::InterleaveLow(r0, r1), wx23 = lanes::InterleaveLow(r2, r3);
    const lanes::Float4 yz01 = lanes::InterleaveHigh(r0, r1), yz23 = lanes::InterleaveHigh(r2, r3);
    lanes::Store(out + offset, lanes::MoveLowToHigh(wx01, wx23));
    lanes::Store(out + 16 + offset, lanes::MoveHighToLow(wx23, wx01));
    lanes::Store(out + 32 + offset, lanes::MoveLowToHigh(yz01, yz23));
    lanes::Store(out + 48 + offset, lanes::MoveHighToLow(yz23, yz01));
  }
  static OSTREL_ALWAYS_INLINE void StoreLastColumns(float* out) {
    const lanes::Float4 last = lanes::SetFloats(1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < kMatrices; ++k) lanes::Store(out + 16 * k + 12, last);
  }
  static OSTREL_ALWAYS_INLINE bool AllUsable(lanes::Float4 det) { return UsableDeterminants(det) == 0xF; }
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

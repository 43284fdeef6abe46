// Default normal-matrix kernels: SSE (float) and SSE2 (double) only. Each
// vector lane computes exactly one step of the order stated with
// ComputeNormalMatrix in Matrix44.h, so the bits are those of scalar code.
// The one-matrix bodies live in NormalMatrixBody.h, which the AVX kernels
// compile too: the same operations, so the same bits.
#include <cstdint>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "kernels/Lanes.h"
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
                                                    int offset, lanes::Float4& r0, lanes::Float4& r1,
                                                    lanes::Float4& r2) {
  const lanes::Float4 w = lanes::Load(W + offset), x = lanes::Load(X + offset);
  const lanes::Float4 y = lanes::Load(Y + offset), z = lanes::Load(Z + offset);
  const lanes::Float4 wx01 = lanes::InterleaveLow(w, x), yz01 = lanes::InterleaveLow(y, z);
  r0 = lanes::MoveLowToHigh(wx01, yz01);
  r1 = lanes::MoveHighToLow(yz01, wx01);
  r2 = lanes::MoveLowToHigh(lanes::InterleaveHigh(w, x), lanes::InterleaveHigh(y, z));
}

// The column at `offset` of W, X, Y, Z from rows r0..r3 (lane k: matrix k).
__attribute__((always_inline)) inline void StoreColumns(float* W, float* X, float* Y, float* Z, int offset,
                                                        lanes::Float4 r0, lanes::Float4 r1, lanes::Float4 r2,
                                                        lanes::Float4 r3) {
  const lanes::Float4 wx01 = lanes::InterleaveLow(r0, r1), wx23 = lanes::InterleaveLow(r2, r3);
  const lanes::Float4 yz01 = lanes::InterleaveHigh(r0, r1), yz23 = lanes::InterleaveHigh(r2, r3);
  lanes::Store(W + offset, lanes::MoveLowToHigh(wx01, wx23));
  lanes::Store(X + offset, lanes::MoveHighToLow(wx23, wx01));
  lanes::Store(Y + offset, lanes::MoveLowToHigh(yz01, yz23));
  lanes::Store(Z + offset, lanes::MoveHighToLow(yz23, yz01));
}

// C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1}, step 1, for one r.
__attribute__((always_inline)) inline lanes::Float4 Cofactor(lanes::Float4 x1, lanes::Float4 y2, lanes::Float4 x2,
                                                             lanes::Float4 y1) {
  return lanes::Sub(lanes::Mul(x1, y2), lanes::Mul(x2, y1));
}

// A bit per lane whose det is normal and finite: the magnitude's bits in
// [smallest normal, largest finite], as UsableDeterminant. Integer
// compares, so a NaN raises nothing.
__attribute__((always_inline)) inline int UsableDeterminants(lanes::Float4 det) {
  const lanes::Int4 magnitude = lanes::And(lanes::AsInts(det), lanes::SplatInt(0x7FFFFFFF));
  const lanes::Int4 usable = lanes::And(lanes::Greater(magnitude, lanes::SplatInt(0x007FFFFF)),
                                        lanes::Less(magnitude, lanes::SplatInt(0x7F800000)));
  return lanes::SignMask(lanes::AsFloats(usable));
}

// Normal matrices of the four float matrices at M, M + 16, M + 32, M + 48
// into the same places from out; the answers in invertible[0..3] when it is
// not null. Reads all four before any store, so out may be M. If any is
// refused, all four go through the body.
__attribute__((always_inline)) inline void NormalMatrixQuad(float* out, const float* M, bool* invertible) {
  const float *W = M, *X = M + 16, *Y = M + 32, *Z = M + 48;
  lanes::Float4 a0, a1, a2, b0, b1, b2, c0, c1, c2;
  LoadRows(W, X, Y, Z, 0, a0, a1, a2);
  LoadRows(W, X, Y, Z, 4, b0, b1, b2);
  LoadRows(W, X, Y, Z, 8, c0, c1, c2);

  // Column j of C from (x, y) = (b, c), (c, a), (a, b).
  const lanes::Float4 C00 = Cofactor(b1, c2, b2, c1), C10 = Cofactor(b2, c0, b0, c2), C20 = Cofactor(b0, c1, b1, c0);
  const lanes::Float4 det = lanes::Add(lanes::Add(lanes::Mul(a0, C00), lanes::Mul(a1, C10)), lanes::Mul(a2, C20));
  if (UsableDeterminants(det) != 0xF) {
    for (int k = 0; k < 4; ++k) {
      Deliver(NormalMatrixBody(out + 16 * k, M + 16 * k), out + 16 * k, invertible, k);
    }
    return;
  }
  const lanes::Float4 C01 = Cofactor(c1, a2, c2, a1), C11 = Cofactor(c2, a0, c0, a2), C21 = Cofactor(c0, a1, c1, a0);
  const lanes::Float4 C02 = Cofactor(a1, b2, a2, b1), C12 = Cofactor(a2, b0, a0, b2), C22 = Cofactor(a0, b1, a1, b0);
  lanes::Float4 t0, t1, t2;
  LoadRows(W, X, Y, Z, 12, t0, t1, t2);

  const lanes::Float4 q00 = lanes::Div(C00, det), q10 = lanes::Div(C10, det), q20 = lanes::Div(C20, det);
  const lanes::Float4 q01 = lanes::Div(C01, det), q11 = lanes::Div(C11, det), q21 = lanes::Div(C21, det);
  const lanes::Float4 q02 = lanes::Div(C02, det), q12 = lanes::Div(C12, det), q22 = lanes::Div(C22, det);

  // out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2).
  const lanes::Float4 sign = lanes::SplatFloat(-0.0f);
  const lanes::Float4 n0 =
      lanes::Xor(lanes::Add(lanes::Add(lanes::Mul(q00, t0), lanes::Mul(q10, t1)), lanes::Mul(q20, t2)), sign);
  const lanes::Float4 n1 =
      lanes::Xor(lanes::Add(lanes::Add(lanes::Mul(q01, t0), lanes::Mul(q11, t1)), lanes::Mul(q21, t2)), sign);
  const lanes::Float4 n2 =
      lanes::Xor(lanes::Add(lanes::Add(lanes::Mul(q02, t0), lanes::Mul(q12, t1)), lanes::Mul(q22, t2)), sign);

  float *oW = out, *oX = out + 16, *oY = out + 32, *oZ = out + 48;
  StoreColumns(oW, oX, oY, oZ, 0, q00, q10, q20, n0);
  StoreColumns(oW, oX, oY, oZ, 4, q01, q11, q21, n1);
  StoreColumns(oW, oX, oY, oZ, 8, q02, q12, q22, n2);
  const lanes::Float4 last = lanes::SetFloats(1.0f, 0.0f, 0.0f, 0.0f);
  lanes::Store(oW + 12, last);
  lanes::Store(oX + 12, last);
  lanes::Store(oY + 12, last);
  lanes::Store(oZ + 12, last);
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

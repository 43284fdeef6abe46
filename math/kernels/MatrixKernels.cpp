// Default kernels: SSE (float) and SSE2 (double) only, so they run on every
// x86-64 processor. Each vector lane computes exactly the stated sum for one
// element, so the bits are those of scalar code in the same order.
#include "OstrelMath/Matrix44.h"
#include "kernels/AffineInverseBodies.h"
#include "kernels/Lanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {
namespace {

// ---- affine inverse transpose ----------------------------------------------------

// float: one column per vector, lane r = row r. Lane 3 (M's bottom row) is
// masked so that it never raises a floating-point exception or reaches a
// result: it becomes 1 in column 0 and 0 elsewhere, so lane 3 of the squared
// lengths is 1 and its divisions are 1/1 and 0/1.
inline void InverseTranspose(float* out, const float* M) {
  const lanes::Float4 rows012 = lanes::AsFloats(lanes::SetInts(0, -1, -1, -1));
  const lanes::Float4 e = lanes::SetFloats(1.0f, 0.0f, 0.0f, 0.0f);
  const lanes::Float4 m0 = lanes::Or(lanes::And(lanes::Load(M), rows012), e);
  const lanes::Float4 m1 = lanes::And(lanes::Load(M + 4), rows012);
  const lanes::Float4 m2 = lanes::And(lanes::Load(M + 8), rows012);
  const lanes::Float4 t = lanes::And(lanes::Load(M + 12), rows012);  // translation read before any write: out may be M

  // s_r = (M(r,0)^2 + M(r,1)^2) + M(r,2)^2 in lane r.
  const lanes::Float4 s = lanes::Add(lanes::Add(lanes::Mul(m0, m0), lanes::Mul(m1, m1)), lanes::Mul(m2, m2));
  // The nine true divisions in three packed divisions.
  const lanes::Float4 q0 = lanes::Div(m0, s), q1 = lanes::Div(m1, s), q2 = lanes::Div(m2, s);

  affine::StoreWithBottomRow(out, q0, q1, q2, t);
}

// double: rows 0-1 of a column in one vector; row 2 is loaded on its own, so
// M's bottom row is never read. The nine divisions are three packed ones for
// rows 0-1, one packed for M(2,0), M(2,1) and one scalar for M(2,2).
inline void InverseTranspose(double* out, const double* M) {
  const lanes::Double2 lo0 = lanes::Load(M), lo1 = lanes::Load(M + 4), lo2 = lanes::Load(M + 8);
  const lanes::Double2 m20 = lanes::LoadLow(M + 2), m21 = lanes::LoadLow(M + 6), m22 = lanes::LoadLow(M + 10);
  const lanes::Double2 t01 = lanes::Load(M + 12), t2 = lanes::LoadLow(M + 14);  // read before any write: out may be M

  // (s_0, s_1) and s_2, each (M(r,0)^2 + M(r,1)^2) + M(r,2)^2.
  const lanes::Double2 s01 = lanes::Add(lanes::Add(lanes::Mul(lo0, lo0), lanes::Mul(lo1, lo1)), lanes::Mul(lo2, lo2));
  const lanes::Double2 s2 =
      lanes::AddLow(lanes::AddLow(lanes::MulLow(m20, m20), lanes::MulLow(m21, m21)), lanes::MulLow(m22, m22));

  const lanes::Double2 q0 = lanes::Div(lo0, s01), q1 = lanes::Div(lo1, s01), q2 = lanes::Div(lo2, s01);
  const lanes::Double2 r2 =
      lanes::Div(lanes::InterleaveLow(m20, m21), lanes::InterleaveLow(s2, s2));  // (out(2,0), out(2,1))
  const lanes::Double2 r22 = lanes::DivLow(m22, s2);                             // (out(2,2), 0)

  affine::StoreWithBottomRow(out, q0, q1, q2, r2, r22, t01, t2);
}

}  // namespace

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyABDefault(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  product::Product<Aligned>(out.m, A.m, B.m);
}

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_ComputeInverseTransposeTransformDefault(vTMatrix44& out, const vTMatrix44& M) {
  InverseTranspose(out.m, M.m);
}

template void vTMatrix44<float, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);

}  // namespace QTR

// The AVX one-matrix normal-matrix kernel of the two double types, a unit
// in avx/, built with -mavx: the name fixes it (ComputeNormalMatrix keeps it
// on every set from AVX up). It keeps 128-bit vectors on purpose: a 256-bit
// form (a column of L per register, cofactors as rotated cross products)
// needs cross-lane shuffles on the critical path and measured slower than
// the default kernel on the machines we time. Its body is that of the
// default kernels (NormalMatrixBody.h), compiled here with VEX encodings;
// always-inline functions of internal linkage only. The batch kernels of
// every set are a unit (units/NormalMatrixKernels.cpp).
#include "OstrelMath/Matrix44.h"
#include "kernels/NormalMatrixBody.h"

namespace QTR {

using normal::NormalMatrixBody;

// The one-matrix kernel is the body.
template <>
bool vTMatrix44<double, false>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

template <>
bool vTMatrix44<double, true>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

}  // namespace QTR

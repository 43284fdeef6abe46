// The default one-matrix normal-matrix kernels: SSE (float) and SSE2
// (double) only. Each vector lane computes exactly one step of the order
// stated with ComputeNormalMatrix in Matrix44.h, so the bits are those of
// scalar code. The body is NormalMatrixBody.h, which the AVX double kernel
// and every set's batch (units/NormalMatrixKernels.cpp) compile too: the
// same operations, so the same bits.
#include "OstrelMath/Matrix44.h"
#include "kernels/NormalMatrixBody.h"

namespace QTR {

using normal::NormalMatrixBody;

template <typename T, bool Aligned>
bool vTMatrix44<T, Aligned>::_ComputeNormalMatrixDefault(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

template bool vTMatrix44<float, false>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<float, true>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<double, false>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);
template bool vTMatrix44<double, true>::_ComputeNormalMatrixDefault(vTMatrix44&, const vTMatrix44&);

}  // namespace QTR

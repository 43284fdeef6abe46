// The point batch of every kernel set, behind the float types'
// _TransformPoints: the body of kernels/PointBatchBody.h at the set's widest
// lanes (4, 8 or 16 points per pass), then at half the width down to four,
// the last points in scalars. Every lane computes the single transform's
// sums in its order: the bits are those of operator* on one point.
#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"
#include "kernels/PointBatchBody.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

void TransformPoints(const vMatrix44f& M, const vTPoint3<float>* in, vTPoint3<float>* out, std::size_t n) {
  if (n != 0) points::Transform<true>(lanes::WidestFloats(), M.m, &in->x, &out->x, n);  // in, out may be null at n = 0
}

void TransformPoints(const vMatrix44fA& M, const vTPoint3<float>* in, vTPoint3<float>* out, std::size_t n) {
  if (n != 0) points::Transform<true>(lanes::WidestFloats(), M.m, &in->x, &out->x, n);  // in, out may be null at n = 0
}

// The float vector batch of TransformVectors and TransformNormals, which no
// pointer of the table binds: types/Transforms.cpp (baseline code) calls
// the load-time set's, at four lanes as the point batch's tail. Only the
// load-time sets (128-bit lanes) define it: no other set's copy is called.
#if !defined(__AVX__)
void TransformVectors(const vMatrix44f& M, const vTVector3<float>* in, vTVector3<float>* out, std::size_t n) {
  if (n != 0) points::Transform<false>(lanes::FloatLanes<4>(), M.m, &in->x, &out->x, n);  // null at n = 0
}

void TransformVectors(const vMatrix44fA& M, const vTVector3<float>* in, vTVector3<float>* out, std::size_t n) {
  if (n != 0) points::Transform<false>(lanes::FloatLanes<4>(), M.m, &in->x, &out->x, n);  // null at n = 0
}
#endif

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

// The float rotation arrays of every kernel set: ComposeTRS, the quaternion
// product and Rotate of vectors and points, in the bodies of
// kernels/RotationArrayBody.h at the set's widest float lanes (4, 8 or 16
// objects per step), each element the per-call bits.
#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "kernels/RotationArrayBody.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

using Widest = lanes::WidestFloats;

void ComposeTRS(vTMatrix44<float, false>* out, const vTVector3<float>* t, const vTQuaternion<float>* r,
                const vTVector3<float>* s, std::size_t n) {
  rotation_arrays::ComposeAll(Widest(), out, t, r, s, n);
}

void ComposeTRS(vTMatrix44<float, true>* out, const vTVector3<float>* t, const vTQuaternion<float>* r,
                const vTVector3<float>* s, std::size_t n) {
  rotation_arrays::ComposeAll(Widest(), out, t, r, s, n);
}

void MultiplyQuaternions(const vTQuaternion<float>* a, const vTQuaternion<float>* b, vTQuaternion<float>* out,
                         std::size_t n) {
  rotation_arrays::OverArrays<Widest, 4, 4, 4>(Widest(), reinterpret_cast<const float*>(a),
                                               reinterpret_cast<const float*>(b), reinterpret_cast<float*>(out), n,
                                               rotation_arrays::MultiplyGroups<Widest>());
}

void RotateVectors(const vTQuaternion<float>* q, const vTVector3<float>* in, vTVector3<float>* out, std::size_t n) {
  rotation_arrays::OverArrays<Widest, 4, 3, 3>(Widest(), reinterpret_cast<const float*>(q),
                                               reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out), n,
                                               rotation_arrays::RotateGroups<Widest>());
}

void RotatePoints(const vTQuaternion<float>* q, const vTPoint3<float>* in, vTPoint3<float>* out, std::size_t n) {
  rotation_arrays::OverArrays<Widest, 4, 3, 3>(Widest(), reinterpret_cast<const float*>(q),
                                               reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out), n,
                                               rotation_arrays::RotateGroups<Widest>());
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

// ComposeTRS of the float matrix types for every kernel set: the body of
// kernels/ComposeBody.h at the set's widest float lanes (4, 8 or 16 nodes
// per step), each node FromTRS's bits.
#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "kernels/ComposeBody.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

void ComposeTRS(vTMatrix44<float, false>* out, const vTVector3<float>* t, const vTQuaternion<float>* r,
                const vTVector3<float>* s, std::size_t n) {
  compose::ComposeAll(lanes::WidestFloats(), out, t, r, s, n);
}

void ComposeTRS(vTMatrix44<float, true>* out, const vTVector3<float>* t, const vTQuaternion<float>* r,
                const vTVector3<float>* s, std::size_t n) {
  compose::ComposeAll(lanes::WidestFloats(), out, t, r, s, n);
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

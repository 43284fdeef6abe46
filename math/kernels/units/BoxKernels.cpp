// The box array transforms of every kernel set, behind vBoxVolume's
// _TransformArray and _TransformArrayEach: the body of the box's operator*=
// (kernels/ProductBodies.h), one box per 128-bit block (1, 2 or 4 per
// vector), the rest at half the width. The bits are operator*='s.
#include <cstddef>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/ProductBodies.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {
namespace {
// The boxes' spacing in floats: array elements, whatever else they hold.
constexpr std::ptrdiff_t kBoxStride = sizeof(vBoxVolume) / sizeof(float);
static_assert(sizeof(vBoxVolume) % sizeof(float) == 0, "boxes a whole number of floats apart");
}  // namespace

void TransformArray(vBoxVolume* out, const vBoxVolume* in, std::size_t n, const vTMatrix44<float, false>& M) {
  if (n != 0) product::TransformBoxes(lanes::WidestFloats(), &out->center.x, &in->center.x, kBoxStride, n, M.m);
}

void TransformArrayEach(vBoxVolume* out, const vBoxVolume* in, std::size_t n, const vTMatrix44<float, false>* M) {
  if (n != 0) product::TransformBoxesEach(lanes::WidestFloats(), &out->center.x, &in->center.x, kBoxStride, n, M->m);
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

// The eye-relative array kernel of every kernel set: each world matrix
// times the view in double, each result rounded to float, in the single
// call's order of steps (the bits of ComputeEyeRelative). Where the set has
// 256-bit lanes a column per vector, the product of kernels/ProductBodies.h.
#include <cstddef>

#include "OstrelMath/EyeRelative.h"
#include "kernels/ProductBodies.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

void ComputeEyeRelativeArray(vTMatrix44<float, false>* modelView, const vTMatrix44<double, false>* world, std::size_t n,
                             const vTMatrix44<double, false>& view) {
#if defined(__AVX__) && !defined(OSTREL_LANES_GENERIC)
  const lanes::DoubleLanes<4> d;
  const lanes::Vec<lanes::DoubleLanes<4> > v0 = lanes::Load(d, view.m), v1 = lanes::Load(d, view.m + 4),
                                           v2 = lanes::Load(d, view.m + 8), v3 = lanes::Load(d, view.m + 12);
  for (std::size_t i = 0; i < n; ++i) {
    const double* w = world[i].m;
    float* out = modelView[i].m;
    for (int c = 0; c < 4; ++c)
      lanes::Store(lanes::DemoteToFloat(product::ProductColumn(d, v0, v1, v2, v3, w + 4 * c)), out + 4 * c);
  }
#else
  // Per width, as the double product: at 128 bits a column takes two vectors.
  const product::DoubleColumns v = product::LoadColumns(view.m);
  for (std::size_t i = 0; i < n; ++i) product::EyeRelative(modelView[i].m, v, world[i].m);
#endif
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

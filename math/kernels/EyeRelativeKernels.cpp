// The one-matrix eye-relative call and the array call's checks: the double
// product of ProductBodies.h, each column of the result rounded to float by
// cvtpd2ps (fcvtn on NEON; round to nearest). The array kernels of every
// set are in units/EyeRelativeKernels.cpp.
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/detail/Layout.h"
#include "kernels/Lanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {
void ComputeEyeRelative(vTMatrix44<float, false>& modelView, const vTMatrix44<double, false>& world,
                        const vTMatrix44<double, false>& view) {
  product::EyeRelative(modelView.m, product::LoadColumns(view.m), world.m);
}

struct detail::EyeRelativeEntry {
  static void Call(vTMatrix44<float, false>* modelView, const vTMatrix44<double, false>* world, std::size_t n,
                   const vTMatrix44<double, false>& view) {
    vEyeRelativeKernels::_ComputeEyeRelativeArray(modelView, world, n, view);
  }
};

void ComputeEyeRelativeArray(vTMatrix44<float, false>* modelView, const vTMatrix44<double, false>* world, std::size_t n,
                             const vTMatrix44<double, false>& view) {
  detail::AssertDisjoint(modelView, n * sizeof *modelView, world, n * sizeof *world);
  detail::AssertDisjoint(modelView, n * sizeof *modelView, &view, sizeof view);
  detail::EyeRelativeEntry::Call(modelView, world, n, view);
}

}  // namespace QTR

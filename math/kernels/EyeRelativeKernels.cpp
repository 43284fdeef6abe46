// The eye-relative model-view matrices, default kernel (SSE2, or NEON on
// AArch64) and the one-matrix call: the double product of ProductBodies.h,
// view's columns loaded once, each column of the result rounded to float by
// cvtpd2ps (fcvtn on NEON; round to nearest, as the AVX kernel's vcvtpd2ps)
// and stored as soon as it is done, half a column at a time.
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/detail/Layout.h"
#include "kernels/Lanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {
namespace {

// Column c of view * world (world's column at w), rounded and stored at out.
inline void StoreRoundedColumn(float* out, const product::DoubleColumns& view, const double* w) {
  lanes::Double2 lo, hi;
  product::ProductColumn(view, w, lo, hi);
  // Two 8-byte stores instead of a shuffle and one store: the shuffle
  // would compete with the broadcasts for the same pipes.
  lanes::StoreLowPair(out, lanes::NarrowToFloats(lo));
  lanes::StoreLowPair(out + 2, lanes::NarrowToFloats(hi));
}

inline void EyeRelativeOne(float* out, const product::DoubleColumns& view, const double* world) {
  StoreRoundedColumn(out, view, world);
  StoreRoundedColumn(out + 4, view, world + 4);
  StoreRoundedColumn(out + 8, view, world + 8);
  StoreRoundedColumn(out + 12, view, world + 12);
}

}  // namespace

void vEyeRelativeKernels::_ComputeEyeRelativeArrayDefault(vTMatrix44<float, false>* modelView,
                                                          const vTMatrix44<double, false>* world, std::size_t n,
                                                          const vTMatrix44<double, false>& view) {
  const product::DoubleColumns v = product::LoadColumns(view.m);
  for (std::size_t i = 0; i < n; ++i) EyeRelativeOne(modelView[i].m, v, world[i].m);
}

void ComputeEyeRelative(vTMatrix44<float, false>& modelView, const vTMatrix44<double, false>& world,
                        const vTMatrix44<double, false>& view) {
  EyeRelativeOne(modelView.m, product::LoadColumns(view.m), world.m);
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

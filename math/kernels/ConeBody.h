// The normal-cone test (ClassifyCones, Culling.h), written once over the lane
// vocabulary (CullingLanes.h): the kernel unit of every set compiles this
// body at the set's widest float lanes, so their bits agree lane for lane.
// Internal linkage and always inlined only; no standard-library call.
//
// A cone is seven floats (apex, axis, cutoff). A group of cones is read as
// two rows per cone, floats 0-3 and 3-6 (no read past the last cone), and
// transposed to lanes. A tail of fewer than a group repeats its last cone in
// the spare lanes and stores only its own bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/Culling.h"
#include "kernels/AlwaysInline.h"
#include "kernels/CullingLanes.h"

namespace QTR {
namespace cones {
namespace {

// The back-facing mask of one group: `group` points at kLanes cone pointers.
template <class W, class Ops>
OSTREL_ALWAYS_INLINE unsigned Group(const float* const* group, typename W::V ex, typename W::V ey, typename W::V ez) {
  typedef typename W::V V;
  V first[4], second[4];  // apex x, y, z, axis x / axis x, y, z, cutoff
  culling_lanes::Transpose<W>(W::Row(group, 0, 0), W::Row(group, 1, 0), W::Row(group, 2, 0), W::Row(group, 3, 0),
                              first);
  culling_lanes::Transpose<W>(W::Row(group, 0, 3), W::Row(group, 1, 3), W::Row(group, 2, 3), W::Row(group, 3, 3),
                              second);
  const V wx = Ops::Sub(first[0], ex), wy = Ops::Sub(first[1], ey), wz = Ops::Sub(first[2], ez);
  const V along = W::Add(W::Add(W::Mul(wx, second[0]), W::Mul(wy, second[1])), W::Mul(wz, second[2]));
  const V l1 = W::Add(W::Add(Ops::Abs(wx), Ops::Abs(wy)), Ops::Abs(wz));
  const V margin = W::Add(W::Mul(W::Set1(0x1p-18f), l1), W::Set1(0x1p-100f));
  const V excess = Ops::Sub(along, margin);
  const V length2 = W::Add(W::Add(W::Mul(wx, wx), W::Mul(wy, wy)), W::Mul(wz, wz));
  const V bound = W::Mul(W::Mul(second[3], second[3]), length2);
  const V back = W::And(W::Less(W::Zero(), excess), W::Less(bound, W::Mul(excess, excess)));
  return W::Signs(back);
}

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void ClassifyConesBody(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                            std::uint8_t* out) {
  constexpr std::size_t kLanes = W::kLanes;
  const typename W::V ex = W::Set1(eye.x), ey = W::Set1(eye.y), ez = W::Set1(eye.z);
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &cones[i + k].apex.x;
    const unsigned mask = Group<W, Ops>(group, ex, ey, ez);
    for (std::size_t k = 0; k < kLanes; ++k) out[i + k] = static_cast<std::uint8_t>((mask >> k) & 1u);
  }
  if (i < n) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &cones[i + k < n ? i + k : n - 1].apex.x;
    const unsigned mask = Group<W, Ops>(group, ex, ey, ez);
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = static_cast<std::uint8_t>((mask >> k) & 1u);
  }
}

}  // namespace
}  // namespace cones
}  // namespace QTR

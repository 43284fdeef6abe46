// Oriented boxes against a frustum (vFrustum::Classify of a vOrientedBox and
// ClassifyOrientedBoxes, Culling.h), written once over the lane vocabulary
// (CullingLanes.h): the kernel unit of every set compiles this body at the
// set's widest float lanes, and the per-object call runs a kernel with one
// box, so every answer has the same bits. Internal linkage and always
// inlined only; no standard-library call.
//
// A box is ten floats (centre, half extents, quaternion), read as three rows
// per box, floats 0-3, 4-7 and 6-9 (no read past the last box), and
// transposed to lanes. A tail of fewer than a group repeats its last box in
// the spare lanes and stores only its own bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/Culling.h"
#include "kernels/AlwaysInline.h"
#include "kernels/CullingLanes.h"

namespace QTR {
namespace oriented {
namespace {

// A plane's values, the same in every lane.
template <class W>
struct Plane {
  typename W::V nx, ny, nz, d, largest, ad;  // largest of |nx|, |ny|, |nz|; ad = |d|
};

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void Group(const float* const* group, const Plane<W>* planes, unsigned& outsideBits,
                                unsigned& insideBits) {
  typedef typename W::V V;
  V first[4], second[4], third[4];
  culling_lanes::Transpose<W>(W::Row(group, 0, 0), W::Row(group, 1, 0), W::Row(group, 2, 0), W::Row(group, 3, 0),
                              first);
  culling_lanes::Transpose<W>(W::Row(group, 0, 4), W::Row(group, 1, 4), W::Row(group, 2, 4), W::Row(group, 3, 4),
                              second);
  culling_lanes::Transpose<W>(W::Row(group, 0, 6), W::Row(group, 1, 6), W::Row(group, 2, 6), W::Row(group, 3, 6),
                              third);
  const V cx = first[0], cy = first[1], cz = first[2];
  const V h0 = Ops::Abs(first[3]), h1 = Ops::Abs(second[0]), h2 = Ops::Abs(second[1]);
  const V x = third[0], y = third[1], z = third[2], w = third[3];
  // The rotation of q / |q|: with s = 2 / |q|^2, the columns of
  // 1 - s (yy + zz), s xy + s wz, ... as in the per-object description.
  const V n2 = W::Add(W::Add(W::Add(W::Mul(x, x), W::Mul(y, y)), W::Mul(z, z)), W::Mul(w, w));
  const V valid = W::And(W::Less(W::Set1(0x1p-100f), n2), W::Less(n2, W::Set1(0x1p127f)));
  const V s = Ops::Div(W::Set1(2.0f), n2);
  const V xx = W::Mul(W::Mul(x, x), s), yy = W::Mul(W::Mul(y, y), s), zz = W::Mul(W::Mul(z, z), s);
  const V xy = W::Mul(W::Mul(x, y), s), xz = W::Mul(W::Mul(x, z), s), yz = W::Mul(W::Mul(y, z), s);
  const V wx = W::Mul(W::Mul(w, x), s), wy = W::Mul(W::Mul(w, y), s), wz = W::Mul(W::Mul(w, z), s);
  const V one = W::Set1(1.0f);
  const V a0x = Ops::Sub(one, W::Add(yy, zz)), a0y = W::Add(xy, wz), a0z = Ops::Sub(xz, wy);
  const V a1x = Ops::Sub(xy, wz), a1y = Ops::Sub(one, W::Add(xx, zz)), a1z = W::Add(yz, wx);
  const V a2x = W::Add(xz, wy), a2y = Ops::Sub(yz, wx), a2z = Ops::Sub(one, W::Add(xx, yy));
  // The box's magnitude, once for all planes.
  const V A = W::Add(W::Add(W::Add(Ops::Abs(cx), Ops::Abs(cy)), Ops::Abs(cz)), W::Add(W::Add(h0, h1), h2));
  V outside = W::Zero(), inside = W::AllOnes();
  for (int p = 0; p < 6; ++p) {
    const Plane<W>& q = planes[p];
    const V side = W::Add(W::Add(W::Add(W::Mul(cx, q.nx), W::Mul(cy, q.ny)), W::Mul(cz, q.nz)), q.d);
    const V d0 = W::Add(W::Add(W::Mul(q.nx, a0x), W::Mul(q.ny, a0y)), W::Mul(q.nz, a0z));
    const V d1 = W::Add(W::Add(W::Mul(q.nx, a1x), W::Mul(q.ny, a1y)), W::Mul(q.nz, a1z));
    const V d2 = W::Add(W::Add(W::Mul(q.nx, a2x), W::Mul(q.ny, a2y)), W::Mul(q.nz, a2z));
    const V reach = W::Add(W::Add(W::Mul(h0, Ops::Abs(d0)), W::Mul(h1, Ops::Abs(d1))), W::Mul(h2, Ops::Abs(d2)));
    const V t = W::Add(W::Mul(W::Set1(0x1p-16f), W::Add(W::Mul(A, q.largest), q.ad)), W::Set1(0x1p-100f));
    outside = W::Or(outside, W::Less(W::Add(side, reach), Ops::Sub(W::Zero(), t)));
    inside = W::And(inside, W::Less(t, Ops::Sub(side, reach)));
  }
  outsideBits = W::Signs(W::And(outside, valid));
  insideBits = W::Signs(W::And(inside, valid));
}

template <class W>
OSTREL_ALWAYS_INLINE void Prepare(const vFrustum& frustum, Plane<W>* planes) {
  for (int p = 0; p < 6; ++p) {
    const vTPlane<float>& source = frustum.planes[p];
    const float ax = __builtin_fabsf(source.normal.x), ay = __builtin_fabsf(source.normal.y),
                az = __builtin_fabsf(source.normal.z);
    planes[p].nx = W::Set1(source.normal.x);
    planes[p].ny = W::Set1(source.normal.y);
    planes[p].nz = W::Set1(source.normal.z);
    planes[p].d = W::Set1(source.d);
    const float largest = ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az);
    planes[p].largest = W::Set1(largest);
    planes[p].ad = W::Set1(__builtin_fabsf(source.d));
  }
}

OSTREL_ALWAYS_INLINE std::uint8_t Class(unsigned outsideBits, unsigned insideBits, std::size_t k) {
  return static_cast<std::uint8_t>(((outsideBits >> k) & 1u) ? 0 : (((insideBits >> k) & 1u) ? 2 : 1));
}

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void ClassifyOrientedBoxesBody(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n,
                                                    std::uint8_t* out) {
  constexpr std::size_t kLanes = W::kLanes;
  Plane<W> planes[6];
  Prepare<W>(frustum, planes);
  std::size_t i = 0;
  unsigned outsideBits, insideBits;
  for (; i + kLanes <= n; i += kLanes) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &boxes[i + k].center.x;
    Group<W, Ops>(group, planes, outsideBits, insideBits);
    for (std::size_t k = 0; k < kLanes; ++k) out[i + k] = Class(outsideBits, insideBits, k);
  }
  if (i < n) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &boxes[i + k < n ? i + k : n - 1].center.x;
    Group<W, Ops>(group, planes, outsideBits, insideBits);
    for (std::size_t k = 0; i + k < n; ++k) out[i + k] = Class(outsideBits, insideBits, k);
  }
}

}  // namespace
}  // namespace oriented
}  // namespace QTR

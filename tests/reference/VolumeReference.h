// Plain scalar references of the bounding-volume operations, one float
// operation per step in the order the library documents. They use only the
// value types (no library code), so tests and fuzzers can compare the
// library's volumes with them bit for bit. Build with -ffp-contract=off.
#pragma once

#include <array>
#include <cmath>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace ostrel_test {

using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;

/// A box as centre and half extents, like vBoxVolume without the interface.
struct ReferenceBox {
  vTPoint3<float> center;
  vTPoint3<float> dimensions;
};

/// Sphere against a plane: ((((cx*nx + cy*ny) + cz*nz) + d) + r).
inline float ReferenceSphereClassify(const vTSphere<float>& sphere, const vTPlane<float>& plane) {
  float s = sphere.center.x * plane.normal.x;
  const float y = sphere.center.y * plane.normal.y;
  s = s + y;
  const float z = sphere.center.z * plane.normal.z;
  s = s + z;
  s = s + plane.d;
  s = s + sphere.radius;
  return s;
}

/// One axis of growth by a point.
inline void ReferenceGrowAxis(float& c, float& h, float p) {
  float lo = c - h;
  float hi = c + h;
  if (p < lo) lo = p;
  if (p > hi) hi = p;
  h = (hi - lo) * 0.5f;
  c = h + lo;
}

/// Growth by a point, axis by axis. The point is taken by value: growth
/// reads before it writes.
inline void ReferenceGrowByPoint(ReferenceBox& box, vTPoint3<float> p) {
  for (unsigned axis = 0; axis < 3; ++axis) ReferenceGrowAxis(box.center[axis], box.dimensions[axis], p[axis]);
}

/// Growth by eight points in index order.
inline void ReferenceGrowByPoints(ReferenceBox& box, const std::array<vTPoint3<float>, 8>& points) {
  for (const vTPoint3<float>& p : points) ReferenceGrowByPoint(box, p);
}

/// The box around eight points: point 0 with zero extents, grown by 1 to 7.
inline ReferenceBox ReferenceBoxFromPoints(const std::array<vTPoint3<float>, 8>& points) {
  ReferenceBox box{points[0], vTPoint3<float>(0.0f, 0.0f, 0.0f)};
  for (unsigned i = 1; i < 8; ++i) ReferenceGrowByPoint(box, points[i]);
  return box;
}

/// Growth by another box; `other` is a copy, so growing by oneself is covered.
inline void ReferenceGrowByBox(ReferenceBox& box, ReferenceBox other) {
  for (unsigned axis = 0; axis < 3; ++axis) {
    const float otherLo = other.center[axis] - other.dimensions[axis];
    const float otherHi = other.center[axis] + other.dimensions[axis];
    float lo = box.center[axis] - box.dimensions[axis];
    float hi = box.center[axis] + box.dimensions[axis];
    if (otherLo < lo) lo = otherLo;
    if (otherHi > hi) hi = otherHi;
    const float h = (hi - lo) * 0.5f;
    box.dimensions[axis] = h;
    box.center[axis] = h + lo;
  }
}

/// The sphere of a box: its centre and its largest half extent.
inline vTSphere<float> ReferenceBoxSphere(const ReferenceBox& box) {
  const float hx = box.dimensions.x, hy = box.dimensions.y, hz = box.dimensions.z;
  float radius;
  if (hx > hy) {
    radius = hx > hz ? hx : hz;
  } else {
    radius = hy > hz ? hy : hz;
  }
  return vTSphere<float>(box.center, radius);
}

/// Corner i: c + h on an axis whose bit of i is set (x: 4, y: 2, z: 1).
inline std::array<vTPoint3<float>, 8> ReferenceCorners(const ReferenceBox& box) {
  std::array<vTPoint3<float>, 8> corners;
  for (unsigned i = 0; i < 8; ++i) {
    for (unsigned axis = 0; axis < 3; ++axis) {
      const bool plus = (i >> (2 - axis)) & 1u;
      corners[i][axis] = plus ? box.center[axis] + box.dimensions[axis] : box.center[axis] - box.dimensions[axis];
    }
  }
  return corners;
}

/// Box against a plane: s = ((cx*nx + cy*ny) + cz*nz) + d,
/// e = (|nx|*hx + |ny|*hy) + |nz|*hz, result s + e.
inline float ReferenceBoxClassify(const ReferenceBox& box, const vTPlane<float>& plane) {
  float s = box.center.x * plane.normal.x;
  s = s + box.center.y * plane.normal.y;
  s = s + box.center.z * plane.normal.z;
  s = s + plane.d;
  float e = std::fabs(plane.normal.x) * box.dimensions.x;
  e = e + std::fabs(plane.normal.y) * box.dimensions.y;
  e = e + std::fabs(plane.normal.z) * box.dimensions.z;
  return s + e;
}

/// The box around the image under M: per row r,
/// c_r = (R(r,0)*cx + R(r,1)*cy) + (R(r,2)*cz + t_r) and
/// h_r = (|R(r,0)|*hx + |R(r,1)|*hy) + |R(r,2)|*hz, R(r, k) = M.m[4k + r].
inline ReferenceBox ReferenceBoxTransform(const ReferenceBox& box, const vTMatrix44<float, false>& M) {
  ReferenceBox out;
  for (unsigned r = 0; r < 3; ++r) {
    const float cxy = M.m[r] * box.center.x + M.m[4 + r] * box.center.y;
    const float czt = M.m[8 + r] * box.center.z + M.m[12 + r];
    const float c = cxy + czt;
    float h = std::fabs(M.m[r]) * box.dimensions.x;
    h = h + std::fabs(M.m[4 + r]) * box.dimensions.y;
    h = h + std::fabs(M.m[8 + r]) * box.dimensions.z;
    out.center[r] = c;
    out.dimensions[r] = h;
  }
  return out;
}

}  // namespace ostrel_test

// The steps of a quaternion's rotation block and of FromTRS's block, as
// templates over the component type only: RotationBodies.h runs them on T
// for one object, the array forms and every kernel set's units on lanes, so
// that all of them perform exactly these operations. No include and no
// function that is not a template: safe in a unit of every kernel set (an
// instantiation over a lane type of an anonymous namespace has internal
// linkage).
#pragma once

namespace QTR {
namespace detail {
namespace rotation {

// The components of quaternions and vectors one by one: V is T for one
// object, or a lane type with +, - and * for as many objects as it has lanes
// (the array forms), so that both run exactly these steps.
template <typename V>
struct QuaternionParts {
  V x, y, z, w;
};
template <typename V>
struct VectorParts {
  V x, y, z;
};

// The 3x3 rotation block of a unit quaternion in the order of operations
// Matrix44.h states for Rotation(q): element (row, column) is
// m<row><column>. V as for RotateParts; one and two are 1 and 2 as a V.
template <typename V>
struct BlockParts {
  V m00, m10, m20, m01, m11, m21, m02, m12, m22;
};
template <typename V>
inline BlockParts<V> RotationBlock(const QuaternionParts<V>& q, const V& one, const V& two) {
  const V xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const V xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const V wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {one - two * (yy + zz), two * (xy + wz), two * (xz - wy), two * (xy - wz),      one - two * (xx + zz),
          two * (yz + wx),       two * (xz + wy), two * (yz - wx), one - two * (xx + yy)};
}

// The rotation-and-scale block of Translation t * Rotation(r) * Scaling(s)
// as Matrix44.h states FromTRS: the rotation block's column k times s's k.
template <typename V>
inline BlockParts<V> ScaledBlock(const QuaternionParts<V>& r, const VectorParts<V>& s, const V& one, const V& two) {
  const BlockParts<V> m = RotationBlock(r, one, two);
  return {m.m00 * s.x, m.m10 * s.x, m.m20 * s.x, m.m01 * s.y, m.m11 * s.y,
          m.m21 * s.y, m.m02 * s.z, m.m12 * s.z, m.m22 * s.z};
}

// Rotate(q, v) of Quaternion.h: t = 2 Cross(u, v), v + w t + Cross(u, t)
// for u = (q.x, q.y, q.z); two is 2 as a V.
template <typename V>
inline VectorParts<V> RotateParts(const QuaternionParts<V>& q, const VectorParts<V>& v, const V& two) {
  const V cx = q.y * v.z - q.z * v.y, cy = q.z * v.x - q.x * v.z, cz = q.x * v.y - q.y * v.x;
  const V tx = two * cx, ty = two * cy, tz = two * cz;
  const V dx = q.y * tz - q.z * ty, dy = q.z * tx - q.x * tz, dz = q.x * ty - q.y * tx;
  return {(v.x + q.w * tx) + dx, (v.y + q.w * ty) + dy, (v.z + q.w * tz) + dz};
}

// The Hamilton product a * b in the order Quaternion.h states.
template <typename V>
inline QuaternionParts<V> ProductParts(const QuaternionParts<V>& a, const QuaternionParts<V>& b) {
  return {((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y - a.x * b.z) + a.y * b.w) + a.z * b.x,
          ((a.w * b.z + a.x * b.y) - a.y * b.x) + a.z * b.w, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

}  // namespace rotation
}  // namespace detail
}  // namespace QTR

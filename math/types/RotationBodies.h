// Bodies shared by the quaternion and the matrix units: one spelling of
// each computation, so Rotation(q), ToMatrix(q), FromTRS and ComposeTRS
// cannot drift apart.
#pragma once

#include <cmath>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Trigonometry.h"
#include "types/RotationSteps.h"
#include "types/SinCosInternal.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace detail {
namespace rotation {

inline float SquareRoot(float x) { return std::sqrt(x); }
inline double SquareRoot(double x) { return std::sqrt(x); }

// The same block, element (r, c) at b[r][c].
template <typename T>
inline void Block(const vTQuaternion<T>& q, T (&b)[3][3]) {
  const BlockParts<T> m = RotationBlock<T>({q.x, q.y, q.z, q.w}, T(1), T(2));
  b[0][0] = m.m00, b[0][1] = m.m01, b[0][2] = m.m02;
  b[1][0] = m.m10, b[1][1] = m.m11, b[1][2] = m.m12;
  b[2][0] = m.m20, b[2][1] = m.m21, b[2][2] = m.m22;
}

// Nlerp of Quaternion.h from a and e, the nearer of b and -b:
// Normalized(a * (1 - t) + e * t).
template <typename V>
inline QuaternionParts<V> NlerpParts(const QuaternionParts<V>& a, const QuaternionParts<V>& e, const V& t,
                                     const V& one) {
  const V u = one - t;
  const QuaternionParts<V> q = {a.x * u + e.x * t, a.y * u + e.y * t, a.z * u + e.z * t, a.w * u + e.w * t};
  const V length = SquareRoot(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Translation t * Rotation(r) * Scaling(s) as Matrix44.h states FromTRS.
// Every element a named value, stored once in order: a block array here
// made GCC spill it and reload it misaligned, stalling every node.
template <typename M, typename T>
inline void ComposeInto(M& out, const vTVector3<T>& t, const vTQuaternion<T>& r, const vTVector3<T>& s) {
  const BlockParts<T> b = ScaledBlock<T>({r.x, r.y, r.z, r.w}, {s.x, s.y, s.z}, T(1), T(2));
  T* m = out.m;
  m[0] = b.m00;
  m[1] = b.m10;
  m[2] = b.m20;
  m[3] = 0;
  m[4] = b.m01;
  m[5] = b.m11;
  m[6] = b.m21;
  m[7] = 0;
  m[8] = b.m02;
  m[9] = b.m12;
  m[10] = b.m22;
  m[11] = 0;
  m[12] = t.x;
  m[13] = t.y;
  m[14] = t.z;
  m[15] = 1;
}

// The identity of matrix type M.
template <typename M>
inline M Identity() {
  return M(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// The rotation by angle that turns axis i towards axis j (x to y for
// RotationZ, y to z for X, z to x for Y): c on both diagonals, -s at (i, j),
// s at (j, i). Written lower axis first, as each builder wrote it by hand:
// GCC then folds the identity's overwritten stores as before.
template <typename M, typename T>
inline M PlaneRotation(T angle, unsigned i, unsigned j) {
  T s, c;
  detail::SinCosOf(angle, s, c);
  M r = Identity<M>();
  const unsigned lo = i < j ? i : j, hi = i < j ? j : i;
  r(lo, lo) = c;
  r(lo, hi) = i < j ? -s : s;
  r(hi, lo) = i < j ? s : -s;
  r(hi, hi) = c;
  return r;
}

// RotationX, RotationY or RotationZ (axis 0, 1, 2) by angle, their bits.
template <typename M, typename T>
inline M AxisRotation(unsigned axis, T angle) {
  return axis == 0   ? PlaneRotation<M>(angle, 1, 2)
         : axis == 1 ? PlaneRotation<M>(angle, 2, 0)
                     : PlaneRotation<M>(angle, 0, 1);
}

// Rotation(q) of Matrix44.h.
template <typename M, typename T>
inline M RotationMatrix(const vTQuaternion<T>& q) {
  T b[3][3];
  Block(q, b);
  return M(b[0][0], b[1][0], b[2][0], 0, b[0][1], b[1][1], b[2][1], 0, b[0][2], b[1][2], b[2][2], 0, 0, 0, 0, 1);
}

// Rotate(q, v) of Quaternion.h.
template <typename T>
inline vTVector3<T> RotateVector(const vTQuaternion<T>& q, const vTVector3<T>& v) {
  const VectorParts<T> r = RotateParts<T>({q.x, q.y, q.z, q.w}, {v.x, v.y, v.z}, T(2));
  return {r.x, r.y, r.z};
}

// The Hamilton product a * b in the order Quaternion.h states.
template <typename T>
inline vTQuaternion<T> Product(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  const QuaternionParts<T> p = ProductParts<T>({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w});
  return {p.x, p.y, p.z, p.w};
}

// The quaternion of a rotation block given by element (r, c) = at(r, c):
// the largest of 4w^2 = 1 + trace, 4x^2 = 1 + m00 - m11 - m22 and so on
// decides which component comes from a square root, so none is found by
// cancellation; then normalised.
template <typename T, typename At>
inline vTQuaternion<T> FromBlock(const At& at) {
  const T m00 = at(0, 0), m11 = at(1, 1), m22 = at(2, 2);
  const T trace = (m00 + m11) + m22;
  vTQuaternion<T> q;
  if (trace >= m00 && trace >= m11 && trace >= m22) {
    const T f = std::sqrt(1 + trace) * 2;  // 4 |w|
    q = {(at(2, 1) - at(1, 2)) / f, (at(0, 2) - at(2, 0)) / f, (at(1, 0) - at(0, 1)) / f, f / 4};
  } else if (m00 >= m11 && m00 >= m22) {
    const T f = std::sqrt(((1 + m00) - m11) - m22) * 2;  // 4 |x|
    q = {f / 4, (at(0, 1) + at(1, 0)) / f, (at(0, 2) + at(2, 0)) / f, (at(2, 1) - at(1, 2)) / f};
  } else if (m11 >= m22) {
    const T f = std::sqrt(((1 + m11) - m00) - m22) * 2;  // 4 |y|
    q = {(at(0, 1) + at(1, 0)) / f, f / 4, (at(1, 2) + at(2, 1)) / f, (at(0, 2) - at(2, 0)) / f};
  } else {
    const T f = std::sqrt(((1 + m22) - m00) - m11) * 2;  // 4 |z|
    q = {(at(0, 2) + at(2, 0)) / f, (at(1, 2) + at(2, 1)) / f, f / 4, (at(1, 0) - at(0, 1)) / f};
  }
  const T length = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace rotation
}  // namespace detail
}  // namespace QTR

// View-projection matrices built by hand for the frustum suites and the
// fuzzer: a right-handed look-at (the camera looks down -z) and a perspective
// for each depth range, column-major, computed in double.
#pragma once

#include <cmath>

#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Matrix44.h"

namespace ostrel_test {

struct Vec3d {
  double x, y, z;
};

inline Vec3d Sub(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3d Add(Vec3d a, Vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3d Scale(Vec3d a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3d Cross(Vec3d a, Vec3d b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3d Normalize(Vec3d a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }

/// A camera: the view basis and the projection's parameters.
struct Camera {
  Vec3d eye, target, up;
  double fovY, aspect, zNear, zFar;
  QTR::EDepthRange range;

  Vec3d Forward() const { return Normalize(Sub(target, eye)); }
  Vec3d Right() const { return Normalize(Cross(Forward(), up)); }
  Vec3d Up() const { return Cross(Right(), Forward()); }
  /// The world point at `distance` along the view axis, offset by (x, y)
  /// times the half extent of the view at that distance.
  Vec3d PointInView(double distance, double x, double y) const {
    const double halfHeight = distance * std::tan(fovY / 2);
    return Add(Add(Add(eye, Scale(Forward(), distance)), Scale(Right(), x * halfHeight * aspect)),
               Scale(Up(), y * halfHeight));
  }
};

/// view: rows (s, -s.eye), (u, -u.eye), (-f, f.eye), (0, 0, 0, 1).
inline QTR::vTMatrix44<double, false> LookAt(const Camera& c) {
  const Vec3d f = c.Forward(), s = c.Right(), u = c.Up();
  QTR::vTMatrix44<double, false> m = QTR::vTMatrix44<double, false>(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const Vec3d rows[3] = {s, u, Scale(f, -1.0)};
  for (unsigned r = 0; r < 3; ++r) {
    m(r, 0) = rows[r].x;
    m(r, 1) = rows[r].y;
    m(r, 2) = rows[r].z;
    m(r, 3) = -Dot(rows[r], c.eye);
  }
  return m;
}

/// Perspective: x' = x * g / aspect, y' = y * g, w' = -z, and z' mapping
/// -near and -far to the ends of the depth range (g = 1 / tan(fovY / 2)).
inline QTR::vTMatrix44<double, false> Perspective(const Camera& c) {
  const double g = 1.0 / std::tan(c.fovY / 2), n = c.zNear, f = c.zFar;
  QTR::vTMatrix44<double, false> m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  m(0, 0) = g / c.aspect;
  m(1, 1) = g;
  m(3, 2) = -1;
  switch (c.range) {
    case QTR::eMinusOneToOne:
      m(2, 2) = (f + n) / (n - f);
      m(2, 3) = 2 * f * n / (n - f);
      break;
    case QTR::eZeroToOne:
      m(2, 2) = f / (n - f);
      m(2, 3) = f * n / (n - f);
      break;
    case QTR::eOneToZero:
      m(2, 2) = n / (f - n);
      m(2, 3) = f * n / (f - n);
      break;
  }
  return m;
}

/// projection * view, in double.
inline QTR::vTMatrix44<double, false> ViewProjection(const Camera& c) {
  const QTR::vTMatrix44<double, false> p = Perspective(c), v = LookAt(c);
  QTR::vTMatrix44<double, false> out;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned col = 0; col < 4; ++col) {
      double s = 0;
      for (unsigned k = 0; k < 4; ++k) s += p(r, k) * v(k, col);
      out(r, col) = s;
    }
  return out;
}

inline QTR::vTMatrix44<float, false> ToFloat(const QTR::vTMatrix44<double, false>& m) {
  QTR::vTMatrix44<float, false> out;
  for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(m.m[i]);
  return out;
}

}  // namespace ostrel_test

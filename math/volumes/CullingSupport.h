// What the culling units share: outward rounding from double to float, the
// axes of a quaternion in double, and finiteness tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "OstrelMath/Culling.h"

namespace QTR {
namespace culling {

constexpr double kMargin = kCullingMargin;
constexpr double kTiny = 0x1p-100;  // absolute floor of every margin: underflow
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The float next to f toward +infinity (up) or -infinity, by its bits:
// no library call. NaN and the infinity in that direction stay.
inline float Next(float f, bool up) {
  if (f != f || f == (up ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity())) return f;
  if (f == 0.0f) return up ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  b = ((b >> 31) != 0) == up ? b - 1 : b + 1;  // toward zero when moving against the sign
  std::memcpy(&f, &b, sizeof f);
  return f;
}
// The least float >= v (NaN stays NaN), under any rounding mode.
inline float Up(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? Next(f, true) : f;
}
// The greatest float <= v.
inline float Down(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? Next(f, false) : f;
}

inline bool Finite(double a) { return std::isfinite(a); }
template <typename V>
bool Finite3(const V& v) {
  return Finite(static_cast<double>(v.x)) && Finite(static_cast<double>(v.y)) && Finite(static_cast<double>(v.z));
}
inline bool FiniteMatrix(const vMatrix44f& M) {
  for (float e : M.m)
    if (!Finite(static_cast<double>(e))) return false;
  return true;
}

// axes[i] = column i of the rotation of q / |q|, each entry within 2^-49 of
// the exact one for any non-zero finite q; NaN for a zero or NaN q.
inline void AxesOf(const vQuatf& q, double axes[3][3]) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double n = ((x * x + y * y) + z * z) + w * w;
  const double s = 2.0 / n;
  const double xx = x * x * s, yy = y * y * s, zz = z * z * s;
  const double xy = x * y * s, xz = x * z * s, yz = y * z * s;
  const double wx = w * x * s, wy = w * y * s, wz = w * z * s;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad = (n > 0.0 && n <= std::numeric_limits<double>::max()) ? 0.0 : nan;
  axes[0][0] = 1.0 - (yy + zz) + bad;
  axes[0][1] = xy + wz + bad;
  axes[0][2] = xz - wy + bad;
  axes[1][0] = xy - wz + bad;
  axes[1][1] = 1.0 - (xx + zz) + bad;
  axes[1][2] = yz + wx + bad;
  axes[2][0] = xz + wy + bad;
  axes[2][1] = yz - wx + bad;
  axes[2][2] = 1.0 - (xx + yy) + bad;
}

inline double Dot(const double* a, const double* b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
inline double AbsDot(const double* a, const double* b) {
  return (std::fabs(a[0] * b[0]) + std::fabs(a[1] * b[1])) + std::fabs(a[2] * b[2]);
}

// The quaternion (float) of an orthonormal, right-handed frame given by its
// columns (frame[i] = axis i), from the largest of w, x, y, z (Shepperd).
vQuatf QuaternionOfFrame(const double frame[3][3]);

// The centre c and half extents h of the box holding the float corners
// lo and hi (lo <= hi): c their midpoint rounded to nearest, h the larger
// distance to either, rounded up. NaN corners give NaN.
inline void CentreAndExtents(const double lo[3], const double hi[3], vPoint3f& c, vPoint3f& h) {
  for (unsigned k = 0; k < 3; ++k) {
    const double l = Down(lo[k]), u = Up(hi[k]);
    c[k] = static_cast<float>(0.5 * l + 0.5 * u);
    h[k] = Up(std::max(u - c[k], c[k] - l) * (1.0 + 0x1p-52));
    if (!(l <= u)) c[k] = h[k] = std::numeric_limits<float>::quiet_NaN();
  }
}
// The same into a box, field by field: the box's exported members would be
// called through the PLT.
inline void BoxAround(vBoxVolume& out, const double lo[3], const double hi[3]) {
  vPoint3f c, h;
  CentreAndExtents(lo, hi, c, h);
  out.center = c;
  out.dimensions = h;
}

}  // namespace culling
}  // namespace QTR

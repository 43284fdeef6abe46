// References of the frustum: the classification steps one float operation
// at a time (what every kernel must answer, bit for bit in its decisions),
// and exact signs of plane values (what no answer may contradict). Value
// types only, no library code. Build with -ffp-contract=off.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "OstrelMath/Vectors.h"

namespace ostrel_test {

using QTR::vTPlane;
using QTR::vTSphere;

/// The smallest power of two >= x for finite x >= 0 (the smallest normal
/// power for subnormals, 0 for 0, infinity above 2^127), as the margin uses
/// it. From the bits, so that neither denormals-are-zero nor a directed
/// rounding of an overflow changes it.
inline float PowerOfTwoAtLeast(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if (bits == 0) return 0.0f;
  if (bits < 0x00800000u) return 0x1p-126f;
  if ((bits & 0x007FFFFFu) != 0) bits = (bits & 0xFF800000u) + 0x00800000u;  // next exponent
  float power;
  std::memcpy(&power, &bits, sizeof power);
  return power;
}

/// The margin steps: eOutside (0) when s < -(e + t) on a plane, eInside (2)
/// when s > e + t on all, else 1. `sphere` selects e = |r| (ex holds it).
inline int ReferenceContainment(const vTPlane<float>* planes, float cx, float cy, float cz, float hx, float hy,
                                float hz, bool sphere) {
  float largest = 0.0f;
  bool finite = true;
  for (int i = 0; i < 6; ++i) {
    for (float n : {planes[i].normal.x, planes[i].normal.y, planes[i].normal.z}) {
      const float a = std::fabs(n);
      if (!std::isfinite(a)) finite = false;
      std::uint32_t ab, lb;
      std::memcpy(&ab, &a, 4);
      std::memcpy(&lb, &largest, 4);
      if (ab > lb) largest = a;  // by the bits: a subnormal counts under denormals-are-zero too
    }
  }
  float power = PowerOfTwoAtLeast(largest);
  if (power < 0x1p-100f) power = 0x1p-100f;
  const float scale = finite ? 0x1p-20f * power : INFINITY;
  const float floor = 0x1p-100f + 0x1p-120f * power;
  hx = std::fabs(hx);
  hy = std::fabs(hy);
  hz = std::fabs(hz);
  float a = std::fabs(cx) + std::fabs(cy);
  a = a + std::fabs(cz);
  a = a + hx;
  if (!sphere) {
    a = a + hy;
    a = a + hz;
  }
  float tb = scale * a;
  if (!(a < 0x1p126f) || !(tb < 0x1p100f)) tb = INFINITY;  // a step could overflow: no decision
  bool outside = false, inside = true;
  for (int i = 0; i < 6; ++i) {
    const vTPlane<float>& p = planes[i];
    float s = cx * p.normal.x;
    s = s + cy * p.normal.y;
    s = s + cz * p.normal.z;
    s = s + p.d;
    float e = hx;
    if (!sphere) {
      e = hx * std::fabs(p.normal.x);
      e = e + hy * std::fabs(p.normal.y);
      e = e + hz * std::fabs(p.normal.z);
    }
    float md = 0x1p-20f * std::fabs(p.d);
    md = md + floor;
    if (!(md < 0x1p100f)) md = INFINITY;
    const float t = tb + md;
    const float reach = e + t;
    if (s < -reach) outside = true;
    if (!(reach < s)) inside = false;
  }
  return outside ? 0 : (inside ? 2 : 1);
}

// ---- exact signs ---------------------------------------------------------------

/// The exact sign (-1, 0, +1) of the sum of n finite doubles, by expansion
/// arithmetic: the sum is kept as non-overlapping components (each step an
/// error-free two-sum), whose largest non-zero component has the sign of the
/// whole.
inline int ExactSumSign(const double* terms, int n) {
  double expansion[64];
  int length = 0;
  for (int k = 0; k < n; ++k) {
    double q = terms[k];
    int kept = 0;
    for (int j = 0; j < length; ++j) {
      const double a = q, b = expansion[j];
      const double sum = a + b;
      const double bv = sum - a;
      const double error = (a - (sum - bv)) + (b - bv);
      q = sum;
      if (error != 0.0) expansion[kept++] = error;
    }
    if (q != 0.0) expansion[kept++] = q;
    length = kept;
  }
  // Components grow in magnitude; the last one decides.
  return length == 0 ? 0 : (expansion[length - 1] > 0.0 ? 1 : -1);
}

/// Sign of the exact max (upper = true) or min of n.p + d over the box
/// |p - c| <= |h| per axis, for finite floats: every product of two floats
/// is exact in double.
inline int ExactBoxPlaneSign(const vTPlane<float>& p, float cx, float cy, float cz, float hx, float hy, float hz,
                             bool upper) {
  const double sign = upper ? 1.0 : -1.0;
  const double terms[7] = {double(cx) * p.normal.x,
                           double(cy) * p.normal.y,
                           double(cz) * p.normal.z,
                           double(p.d),
                           sign * std::fabs(double(hx)) * std::fabs(double(p.normal.x)),
                           sign * std::fabs(double(hy)) * std::fabs(double(p.normal.y)),
                           sign * std::fabs(double(hz)) * std::fabs(double(p.normal.z))};
  return ExactSumSign(terms, 7);
}

/// The same for a sphere: n.c + d +- |r| * |n|, with |n| the normal's
/// length. |n| is irrational in general, so the sign comes from bounds:
/// |n| lies in [lo, hi] (square root of the exact squared length, rounded
/// both ways); returns 2 when the bounds leave the sign open.
inline int ExactSpherePlaneSign(const vTPlane<float>& p, const vTSphere<float>& s, bool upper) {
  const double nx = p.normal.x, ny = p.normal.y, nz = p.normal.z;
  const double squared = (nx * nx + ny * ny) + nz * nz;  // within 2 ulps of exact
  const double length = std::sqrt(squared);
  const double lo = length * (1.0 - 0x1p-50), hi = length * (1.0 + 0x1p-50);
  const double r = std::fabs(double(s.radius)) * (upper ? 1.0 : -1.0);
  int signs[2];
  const double bounds[2] = {lo, hi};
  for (int k = 0; k < 2; ++k) {
    const double product = r * bounds[k];
    const double terms[5] = {double(s.center.x) * nx, double(s.center.y) * ny, double(s.center.z) * nz, double(p.d),
                             product};
    signs[k] = ExactSumSign(terms, 5);
  }
  // r * lo and r * hi bracket r * |n| with room for their own rounding
  // (2^-50 relative is far more than one rounding of 2^-53).
  return signs[0] == signs[1] ? signs[0] : 2;
}

}  // namespace ostrel_test

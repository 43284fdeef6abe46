// The box from two corners or from any number of points, and the sphere
// that encloses it. Non-virtual members: the vtable is untouched.
#include <cmath>
#include <cstdint>
#include <limits>

#include "Bits.h"
#include "OstrelMath/BoundingVolumes.h"

namespace QTR {
namespace {

// The float above x (x finite, >= 0).
inline float NextUp(float x) { return bits::FromBits(bits::Bits(x) + 1); }

// The largest distance, on one axis, from the centre c to the faces of the
// box as GetCorners computes them (c - h and c + h rounded to float), in
// double: exact unless the two differ by more than 2^29 in size, and never
// more than 2^-53 below the exact value.
inline double CornerReach(float c, float h) {
  const float lo = c - h, hi = c + h;
  const double below = std::fabs(static_cast<double>(c) - static_cast<double>(lo));
  const double above = std::fabs(static_cast<double>(hi) - static_cast<double>(c));
  return below > above ? below : above;
}

inline double SumOfSquares(double x, double y, double z) { return (x * x + y * y) + z * z; }

}  // namespace

vBoxVolume vBoxVolume::FromMinMax(const vTPoint3<float>& lo, const vTPoint3<float>& hi) {
  const vTPoint3<float> h((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f);
  return vBoxVolume(vTPoint3<float>(h.x + lo.x, h.y + lo.y, h.z + lo.z), h);
}

vBoxVolume vBoxVolume::FromPoints(const vTPoint3<float>* points, std::size_t n) {
  if (n == 0) return vBoxVolume();
  const float inf = std::numeric_limits<float>::infinity();
  float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
  for (std::size_t i = 0; i < n; ++i) {
    for (unsigned k = 0; k < 3; ++k) {
      const float p = points[i][k];
      lo[k] = p < lo[k] ? p : lo[k];
      hi[k] = p > hi[k] ? p : hi[k];
    }
  }
  for (unsigned k = 0; k < 3; ++k)
    if (lo[k] > hi[k]) lo[k] = hi[k] = std::numeric_limits<float>::quiet_NaN();  // no number on this axis
  return FromMinMax(vTPoint3<float>(lo[0], lo[1], lo[2]), vTPoint3<float>(hi[0], hi[1], hi[2]));
}

void vBoxVolume::ComputeEnclosingSphere(vTSphere<float>& sphere) const {
  const float hx = dimensions.x, hy = dimensions.y, hz = dimensions.z;
  if (hx != hx || hy != hy || hz != hz) {  // NaN half extent: NaN radius
    sphere.center = center;
    sphere.radius = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  // The farther of the exact box's corners (the half diagonal) and the
  // rounded corners of GetCorners, squared.
  const double exactBox = SumOfSquares(hx, hy, hz);
  const double rounded = SumOfSquares(CornerReach(center.x, hx), CornerReach(center.y, hy), CornerReach(center.z, hz));
  // Each product, sum and the root rounds once in double (below 2^-50
  // relative in all, with the differences above); the margin of 2^-49
  // covers that before the radius is rounded up to float.
  const double reach = std::sqrt(exactBox > rounded ? exactBox : rounded);
  float radius = static_cast<float>(reach);
  if (std::isfinite(radius) && static_cast<double>(radius) < reach * (1 + 0x1p-49)) radius = NextUp(radius);
  sphere.center = center;
  sphere.radius = radius;
}

}  // namespace QTR

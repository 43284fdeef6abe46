// Frustum corners and shadow cascades: the practical split scheme with the
// library's own logarithm and exponential (so the splits have the same bits
// everywhere), and each slice's box in light space, rounded outward.
#include <algorithm>
#include <cmath>

#include "OstrelMath/Culling.h"
#include "OstrelMath/Trigonometry.h"
#include "types/SinCosInternal.h"
#include "types/TransformsInternal.h"
#include "volumes/CullingSupport.h"

namespace QTR {

using namespace culling;

namespace {

// The last eleven significand bits are zero, leaving room for any integer up to 2^11 in size,
// which covers every exponent of a double.
constexpr double kLn2High = 0x1.62e42fefa3800p-1;  // ln 2 split so that k * kLn2High is exact
constexpr double kLn2Low = 0x1.ef35793c76730p-45;

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its series.
double Log(double x) {
  int e;
  double m = std::frexp(x, &e);
  // frexp gives m in [1/2, 1); doubling the low part centres m around 1 and keeps s small. For x =
  // 10, m = 0.625 and e = 4 become 1.25 and 3, so s = 0.25 / 2.25 = 0.111.
  if (m < 0.70710678118654752) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double sum = 0.0;
  // Horner's rule in s^2, from 1/23 down to 1. The first term left out is below 1e-19, under
  // double rounding.
  for (int k = 23; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
  return (static_cast<double>(e) * kLn2High + 2.0 * s * sum) + static_cast<double>(e) * kLn2Low;
}

// e^y for |y| < 700: y = k ln 2 + r, |r| <= ln 2 / 2, e^r by its series.
double Exp(double y) {
  // The nearest integer, which keeps r small: y = 2 gives k = 3 and r = -0.079.
  const double k = std::floor(y / 0.69314718055994531 + 0.5);
  const double r = (y - k * kLn2High) - k * kLn2Low;
  double sum = 1.0;
  for (int i = 22; i >= 1; --i) sum = 1.0 + sum * r / i;
  return std::ldexp(sum, static_cast<int>(k));
}

struct Homogeneous {
  double x, y, z, w;
};

// Applies M to (x, y, z, 1) and leaves out the division, because the caller must look at the size
// and sign of w first.
Homogeneous Through(const vMatrix44d& M, double x, double y, double z) {
  return {((M(0, 0) * x + M(0, 1) * y) + M(0, 2) * z) + M(0, 3), ((M(1, 0) * x + M(1, 1) * y) + M(1, 2) * z) + M(1, 3),
          ((M(2, 0) * x + M(2, 1) * y) + M(2, 2) * z) + M(2, 3), ((M(3, 0) * x + M(3, 1) * y) + M(3, 2) * z) + M(3, 3)};
}

}  // namespace

// Bit 0 of a corner's index picks +x, bit 1 picks +y, and adding 4 moves from the near to the far
// plane. On failure corners is left unwritten.
bool FrustumCorners(const vMatrix44f& viewProjection, EDepthRange range, vPoint3f corners[8]) {
  if (!FiniteMatrix(viewProjection)) return false;
  vMatrix44d inverse;
  if (!detail::InverseOfDouble(inverse, vMatrix44d(viewProjection))) return false;
  const double nearZ = range == eMinusOneToOne ? -1.0 : (range == eOneToZero ? 1.0 : 0.0);
  const double farZ = range == eOneToZero ? 0.0 : 1.0;
  vPoint3f result[8];
  for (int i = 0; i < 4; ++i) {
    const double x = (i & 1) ? 1.0 : -1.0, y = (i & 2) ? 1.0 : -1.0;
    const Homogeneous n = Through(inverse, x, y, nearZ);
    // Written as a negation so that a NaN w is refused along with zero.
    if (!(std::fabs(n.w) > 0.0)) return false;
    const double near[3] = {n.x / n.w, n.y / n.w, n.z / n.w};
    result[i] = vPoint3f(static_cast<float>(near[0]), static_cast<float>(near[1]), static_cast<float>(near[2]));
    const Homogeneous f = Through(inverse, x, y, farZ);
    const double size = std::max({std::fabs(f.x), std::fabs(f.y), std::fabs(f.z)});
    // w is judged against the numerators, as its absolute size depends on the matrix's scale. A
    // sign unlike the near corner's means the ray passed through infinity before reaching this
    // depth.
    if (std::fabs(f.w) > 0x1p-40 * size && f.w * n.w > 0.0) {
      result[i + 4] =
          vPoint3f(static_cast<float>(f.x / f.w), static_cast<float>(f.y / f.w), static_cast<float>(f.z / f.w));
      continue;
    }
    // At infinity: the limit along the corner's ray, found from a point
    // halfway in depth (always in front for a projective camera).
    const Homogeneous m = Through(inverse, x, y, 0.5 * nearZ + 0.5 * farZ);
    const double mid[3] = {m.x / m.w, m.y / m.w, m.z / m.w};
    double direction[3], largest = 0.0;
    for (int k = 0; k < 3; ++k) {
      direction[k] = mid[k] - near[k];
      largest = std::max(largest, std::fabs(direction[k]));
    }
    const float inf = std::numeric_limits<float>::infinity();
    // An axis with a negligible share of the direction keeps its near coordinate, so rounding
    // noise does not become an infinity: direction (0, 0, -5) gives (near x, near y, -inf).
    for (unsigned k = 0; k < 3; ++k)
      result[i + 4][k] = std::fabs(direction[k]) <= 0x1p-30 * largest ? result[i][k] : (direction[k] > 0 ? inf : -inf);
  }
  for (int i = 0; i < 8; ++i) corners[i] = result[i];
  return true;
}

// Writes count + 1 values, all of them NaN when the range or lambda is unusable. Lambda 0 spaces
// the splits evenly, 1 by equal ratios. For 1 to 100 with two cascades the middle split is 50.5 or
// 10, and 30.25 at lambda 0.5.
void CascadeSplits(float zNear, float zFar, std::size_t count, float lambda, float* splits) {
  const double n = zNear, f = zFar;
  if (!(n > 0.0 && n < f && Finite(f)) || lambda != lambda) {
    for (std::size_t i = 0; i <= count; ++i) splits[i] = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const double l = std::min(1.0, std::max(0.0, static_cast<double>(lambda)));
  const double logRatio = Log(f / n);
  splits[0] = zNear;
  for (std::size_t i = 1; i < count; ++i) {
    const double fraction = static_cast<double>(i) / static_cast<double>(count);
    const double logarithmic = n * Exp(logRatio * fraction), uniform = n + (f - n) * fraction;
    const float s = static_cast<float>(l * logarithmic + (1.0 - l) * uniform);
    // Rounding to float could step back or pass zFar; the clamp keeps the splits non-decreasing.
    // Neighbours may still be equal in a very narrow range, which CascadeBounds refuses.
    splits[i] = std::min(zFar, std::max(splits[i - 1], s));
  }
  if (count > 0) splits[count] = zFar;
}

// Reads count + 1 strictly increasing, positive splits and writes count boxes. All checks come
// before the first write, so a false return leaves the boxes untouched.
bool CascadeBounds(const vMatrix44f& view, float fovY, float aspect, const float* splits, std::size_t count,
                   const vMatrix44f& lightView, vBoxVolume* lightSpaceBoxes) {
  if (!FiniteMatrix(view) || !FiniteMatrix(lightView) || !(fovY > 0.0f && fovY < 3.14159265f) || !(aspect > 0.0f) ||
      !Finite(aspect))
    return false;
  for (std::size_t i = 0; i <= count; ++i)
    if (!(splits[i] > 0.0f) || !Finite(splits[i]) || (i > 0 && !(splits[i] > splits[i - 1]))) return false;
  vMatrix44d inverseView, toLight;
  if (!detail::InverseOfDouble(inverseView, vMatrix44d(view))) return false;
  const vMatrix44d light(lightView);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) {
      // View space to world to light space, combined once in double for all slices.
      double s = 0.0;
      for (unsigned k = 0; k < 4; ++k) s += light(r, k) * inverseView(k, c);
      toLight(r, c) = s;
    }
  double sine, cosine;
  detail::SinCosOf(0.5 * static_cast<double>(fovY), sine, cosine);
  // Half the view's height at unit depth: 1 for a vertical angle of 90 degrees.
  const double slope = sine / cosine;
  for (std::size_t i = 0; i < count; ++i) {
    double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    for (int corner = 0; corner < 8; ++corner) {
      // Bit 2 picks the slice's far split, which is also the next slice's near one, so
      // neighbouring slices meet without a gap.
      const double z = splits[i + ((corner & 4) ? 1 : 0)];
      const double y = ((corner & 2) ? 1.0 : -1.0) * z * slope;
      const double x = ((corner & 1) ? 1.0 : -1.0) * z * slope * static_cast<double>(aspect);
      // The camera looks along -z, so positive split distances are negated.
      const double p[3] = {x, y, -z};
      for (unsigned r = 0; r < 3; ++r) {
        const double v = ((toLight(r, 0) * p[0] + toLight(r, 1) * p[1]) + toLight(r, 2) * p[2]) + toLight(r, 3);
        // Rounding error follows the size of the terms, not of their sum: 1000 - 999 leaves 1, but
        // the margin must be scaled by 1999.
        const double size =
            ((std::fabs(toLight(r, 0) * p[0]) + std::fabs(toLight(r, 1) * p[1])) + std::fabs(toLight(r, 2) * p[2])) +
            std::fabs(toLight(r, 3));
        lo[r] = std::min(lo[r], v - kMargin * size);
        hi[r] = std::max(hi[r], v + kMargin * size);
      }
    }
    // Narrowing to float rounds lo down, hi up and the half extents up, so the margin survives the
    // conversion.
    BoxAround(lightSpaceBoxes[i], lo, hi);
  }
  return true;
}

}  // namespace QTR

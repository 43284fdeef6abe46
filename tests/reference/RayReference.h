// Plain scalar references of the ray queries: the slab test of a box in the
// stated order of steps, written from the statement, not from the kernels.
#pragma once

#include <cmath>
#include <limits>

#include "OstrelMath/Ray.h"

namespace ostrel_test {

/// The box slab test as stated: per axis x, y, z lo = c - h, hi = c + h,
/// tl = (lo - o) * (1 / d), th = (hi - o) * (1 / d); on an axis where
/// 1 / d is infinite, a face through the origin is crossed at -(1 / d)
/// (lo) and +(1 / d) (hi); enter = max(min(tl, th), enter) and exit =
/// min(max(tl, th), exit), from tMin and tMax, with SSE's operand order (the
/// second when unordered or equal); a hit when no tl, th was NaN, no axis
/// with an infinite 1 / d had tl == th (the origin outside that slab), no
/// direction component is infinite, and enter <= exit.
template <typename T>
bool ReferenceBox(const QTR::vTRay<T>& ray, const QTR::vBoxVolume& box, T tMin, T tMax, T& t) {
  const T o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const T d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const T c[3] = {box.center.x, box.center.y, box.center.z};
  const T h[3] = {box.dimensions.x, box.dimensions.y, box.dimensions.z};
  auto min = [](T a, T b) { return a < b ? a : b; };
  auto max = [](T a, T b) { return a > b ? a : b; };
  T enter = tMin, exit = tMax;
  bool nan = std::isinf(d[0]) || std::isinf(d[1]) || std::isinf(d[2]);
  for (int k = 0; k < 3; ++k) {
    const T inverse = T(1) / d[k];
    const T lo = c[k] - h[k], hi = c[k] + h[k];
    T tl = (lo - o[k]) * inverse, th = (hi - o[k]) * inverse;
    if (std::isinf(inverse) && lo - o[k] == 0) tl = -inverse;
    if (std::isinf(inverse) && hi - o[k] == 0) th = inverse;
    nan = nan || std::isnan(tl) || std::isnan(th) || (std::isinf(inverse) && tl == th);
    enter = max(min(tl, th), enter);
    exit = min(max(tl, th), exit);
  }
  t = enter;
  return !nan && enter <= exit;
}

}  // namespace ostrel_test

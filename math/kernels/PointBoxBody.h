// The box of transformed points (vBoxVolume::FromPoints with a matrix,
// BoundingVolumes.h), written once over the lane vocabulary (CullingLanes.h):
// the kernel unit of every set compiles this body at the set's widest float
// lanes. Minimum and maximum are exact, so the lanes' partial answers,
// folded in any order, give the same bits on every set; a NaN is carried by
// its own flag. Internal linkage and always inlined only; no
// standard-library call.
//
// In float, every step rounded on its own, per point p and row r of M:
//   v = ((m0 px + m1 py) + m2 pz) + m3,
//   e = 2^-19 (((|m0 px| + |m1 py|) + |m2 pz|) + |m3|) + 2^-100
// (within e of the exact value under any rounding mode); lo = min(v - e),
// hi = max(v + e) over the points, then the centre (lo * 0.5 + hi * 0.5) and
// the half extent max(hi - c, c - lo) raised to the next float, so that
// [c - h, c + h] holds [lo, hi] exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "kernels/AlwaysInline.h"
#include "kernels/CullingLanes.h"

namespace QTR {
namespace point_box {
namespace {

OSTREL_ALWAYS_INLINE float MinOf(float a, float b) { return a < b ? a : b; }
OSTREL_ALWAYS_INLINE float MaxOf(float a, float b) { return a > b ? a : b; }
OSTREL_ALWAYS_INLINE float NextUp(float f) {
  unsigned bits;
  __builtin_memcpy(&bits, &f, sizeof bits);
  if (f != f || bits == 0x7f800000u) return f;
  if (f == 0.0f) return 0x1p-149f;
  bits = (bits >> 31) != 0 ? bits - 1 : bits + 1;
  __builtin_memcpy(&f, &bits, sizeof f);
  return f;
}

template <class W>
OSTREL_ALWAYS_INLINE void BoxOfTransformedPoints(vBoxVolume& out, const float* m, const vTPoint3<float>* points,
                                                 std::size_t n) {
  typedef typename W::V V;
  constexpr std::size_t kLanes = W::kLanes;
  if (n == 0) {
    out.center = vPoint3f(0.0f, 0.0f, 0.0f);
    out.dimensions = vPoint3f(0.0f, 0.0f, 0.0f);
    return;
  }
  V row[3][4], absolute[3][4];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      row[r][c] = W::Set1(m[4 * c + r]);
      absolute[r][c] = W::Set1(__builtin_fabsf(m[4 * c + r]));
    }
  const float infinity = __builtin_inff();
  V lo[3], hi[3], nan[3];
  for (int r = 0; r < 3; ++r) {
    lo[r] = W::Set1(infinity);
    hi[r] = W::Set1(-infinity);
    nan[r] = W::Zero();
  }
  float x[kLanes], y[kLanes], z[kLanes];
  for (std::size_t i = 0; i < n; i += kLanes) {
    for (std::size_t k = 0; k < kLanes; ++k) {
      const vTPoint3<float>& p = points[i + k < n ? i + k : n - 1];  // a tail repeats its last point
      x[k] = p.x, y[k] = p.y, z[k] = p.z;
    }
    const V px = lanes::Load(typename W::D(), x), py = lanes::Load(typename W::D(), y),
            pz = lanes::Load(typename W::D(), z);
    for (int r = 0; r < 3; ++r) {
      const V a = W::Mul(row[r][0], px), b = W::Mul(row[r][1], py), c = W::Mul(row[r][2], pz);
      const V v = W::Add(W::Add(W::Add(a, b), c), row[r][3]);
      const V size = W::Add(W::Add(W::Add(W::Abs(a), W::Abs(b)), W::Abs(c)), absolute[r][3]);
      const V e = W::Add(W::Mul(W::Set1(0x1p-19f), size), W::Set1(0x1p-100f));
      // NaN where v is NaN: v < v is false, so flag the lanes that are not
      // below +infinity and not above -infinity.
      nan[r] =
          W::Or(nan[r], W::AndNot(W::Or(W::Less(v, W::Set1(infinity)), W::Less(W::Set1(-infinity), v)), W::AllOnes()));
      lo[r] = W::Min(W::Sub(v, e), lo[r]);
      hi[r] = W::Max(W::Add(v, e), hi[r]);
    }
  }
  float l[kLanes], h[kLanes], centre[3], half[3];
  for (int r = 0; r < 3; ++r) {
    W::Store(l, lo[r]);
    W::Store(h, hi[r]);
    float low = l[0], high = h[0];
    for (std::size_t k = 1; k < kLanes; ++k) {
      low = MinOf(l[k], low);
      high = MaxOf(h[k], high);
    }
    const float c = low * 0.5f + high * 0.5f;
    const float extent = NextUp(MaxOf(high - c, c - low));
    const bool isNaN = W::Signs(nan[r]) != 0;
    centre[r] = isNaN ? __builtin_nanf("") : c;
    half[r] = isNaN ? __builtin_nanf("") : extent;
  }
  out.center = vPoint3f(centre[0], centre[1], centre[2]);
  out.dimensions = vPoint3f(half[0], half[1], half[2]);
}

}  // namespace
}  // namespace point_box
}  // namespace QTR

// Screen rectangles of boxes (ProjectBounds of a vBoxVolume, Culling.h),
// written once over the lane vocabulary (CullingLanes.h): the kernel unit of
// every set compiles this body at the set's widest float lanes, and the
// per-object call runs a kernel with one box, so every answer has the same
// bits. Internal linkage and always inlined only; no standard-library call.
//
// In float, every step rounded on its own. Per clip row r (x, y, z, w):
//   C = ((m0 cx + m1 cy) + m2 cz) + m3, E_k = m_k |h_k|,
//   S = (((|m0 cx| + |m1 cy|) + |m2 cz|) + |m3|) + ((|E_0| + |E_1|) + |E_2|),
//   a corner's value ((C +- E_0) +- E_1) +- E_2, within e = 2^-19 S + 2^-100
//   of the exact one (twelve roundings at most, under any rounding mode).
// In front of the eye when every corner's w exceeds 9 e_w; then per corner
// q = v * (1 / w), and over the corners lo, hi and K = max(|lo|, |hi|); the
// quotient's error is at most E = ((e + K e_w) / (min w - e_w)) * 1.25 +
// 2^-21 K + 2^-100, and the interval grows by E + 2^-20 (K + 1). The window
// mapping's own error is covered by 2^-20 (|origin| + (K' + 1) |size|).
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/Culling.h"
#include "kernels/AlwaysInline.h"
#include "kernels/CullingLanes.h"

namespace QTR {
namespace screen {
namespace {

// The matrix entries and viewport, the same in every lane.
template <class W>
struct Camera {
  typename W::V m[4][4], absolute[4][4];  // m[row][column]
  typename W::V vx, vy, width, height, absVx, absVy, absWidth, absHeight;
  typename W::V finite;  // all ones when the viewport is finite
};

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void Group(const float* const* group, const Camera<W>& cam, EDepthRange range,
                                typename W::V* result, unsigned& reachBits) {
  typedef typename W::V V;
  const auto box = frustum::LoadBoxFields(typename W::D(), group);
  const V c[3] = {box.cx, box.cy, box.cz};
  const V h[3] = {Ops::Abs(box.ex), Ops::Abs(box.ey), Ops::Abs(box.ez)};
  V corner[4][8], error[4];
  for (int r = 0; r < 4; ++r) {
    const V centre = W::Add(
        W::Add(W::Add(W::Mul(cam.m[r][0], c[0]), W::Mul(cam.m[r][1], c[1])), W::Mul(cam.m[r][2], c[2])), cam.m[r][3]);
    const V e0 = W::Mul(cam.m[r][0], h[0]), e1 = W::Mul(cam.m[r][1], h[1]), e2 = W::Mul(cam.m[r][2], h[2]);
    const V size =
        W::Add(W::Add(W::Add(W::Add(Ops::Abs(W::Mul(cam.m[r][0], c[0])), Ops::Abs(W::Mul(cam.m[r][1], c[1]))),
                             Ops::Abs(W::Mul(cam.m[r][2], c[2]))),
                      cam.absolute[r][3]),
               W::Add(W::Add(Ops::Abs(e0), Ops::Abs(e1)), Ops::Abs(e2)));
    error[r] = W::Add(W::Mul(W::Set1(0x1p-19f), size), W::Set1(0x1p-100f));
    for (int k = 0; k < 8; ++k) {
      const V a = (k & 4) ? W::Add(centre, e0) : Ops::Sub(centre, e0);
      const V b = (k & 2) ? W::Add(a, e1) : Ops::Sub(a, e1);
      corner[r][k] = (k & 1) ? W::Add(b, e2) : Ops::Sub(b, e2);
    }
  }
  V front = cam.finite, least = corner[3][0], inverse[8];
  const V limit = W::Mul(W::Set1(9.0f), error[3]);
  for (int k = 0; k < 8; ++k) {
    front = W::And(front, W::Less(limit, corner[3][k]));
    least = Ops::Min(least, corner[3][k]);
    inverse[k] = Ops::Div(W::Set1(1.0f), corner[3][k]);
  }
  const V low = Ops::Sub(least, error[3]);
  V lo[3], hi[3];
  for (int r = 0; r < 3; ++r) {
    V a = W::Mul(corner[r][0], inverse[0]), b = a;
    for (int k = 1; k < 8; ++k) {
      const V q = W::Mul(corner[r][k], inverse[k]);
      a = Ops::Min(a, q);
      b = W::Max(b, q);
    }
    const V K = W::Max(Ops::Abs(a), Ops::Abs(b));
    const V E = W::Add(W::Add(W::Mul(Ops::Div(W::Add(error[r], W::Mul(K, error[3])), low), W::Set1(1.25f)),
                              W::Mul(W::Set1(0x1p-21f), K)),
                       W::Set1(0x1p-100f));
    const V grow = W::Add(E, W::Mul(W::Set1(0x1p-20f), W::Add(K, W::Set1(1.0f))));
    lo[r] = Ops::Sub(a, grow);
    hi[r] = W::Add(b, grow);
  }
  const V one = W::Set1(1.0f), half = W::Set1(0.5f);
  // x = vx + ((n + 1) * 0.5) * width; y = vy + ((1 - n) * 0.5) * height.
  const V xa = W::Add(cam.vx, W::Mul(W::Mul(W::Add(lo[0], one), half), cam.width));
  const V xb = W::Add(cam.vx, W::Mul(W::Mul(W::Add(hi[0], one), half), cam.width));
  const V ya = W::Add(cam.vy, W::Mul(W::Mul(Ops::Sub(one, hi[1]), half), cam.height));
  const V yb = W::Add(cam.vy, W::Mul(W::Mul(Ops::Sub(one, lo[1]), half), cam.height));
  const V kx = W::Add(W::Max(Ops::Abs(lo[0]), Ops::Abs(hi[0])), one);
  const V ky = W::Add(W::Max(Ops::Abs(lo[1]), Ops::Abs(hi[1])), one);
  const V ex = W::Add(W::Mul(W::Set1(0x1p-20f), W::Add(cam.absVx, W::Mul(kx, cam.absWidth))), W::Set1(0x1p-100f));
  const V ey = W::Add(W::Mul(W::Set1(0x1p-20f), W::Add(cam.absVy, W::Mul(ky, cam.absHeight))), W::Set1(0x1p-100f));
  V rect[5];
  rect[0] = Ops::Sub(Ops::Min(xa, xb), ex);
  rect[1] = Ops::Sub(Ops::Min(ya, yb), ey);
  rect[2] = W::Add(W::Max(xa, xb), ex);
  rect[3] = W::Add(W::Max(ya, yb), ey);
  const V ez = W::Mul(W::Set1(0x1p-20f), W::Add(W::Max(Ops::Abs(lo[2]), Ops::Abs(hi[2])), one));
  if (range == eOneToZero) {
    rect[4] = Ops::Min(W::Add(hi[2], ez), one);
  } else {
    const V depth = range == eMinusOneToOne ? W::Add(W::Mul(lo[2], half), half) : lo[2];
    rect[4] = W::Max(Ops::Sub(depth, ez), W::Zero());  // the second operand, 0, where depth is NaN
  }
  // The whole viewport where a corner may reach the eye plane.
  const V wx0 = Ops::Min(cam.vx, W::Add(cam.vx, cam.width)), wx1 = W::Max(cam.vx, W::Add(cam.vx, cam.width));
  const V wy0 = Ops::Min(cam.vy, W::Add(cam.vy, cam.height)), wy1 = W::Max(cam.vy, W::Add(cam.vy, cam.height));
  const V wex = W::Mul(W::Set1(0x1p-22f), W::Add(cam.absVx, cam.absWidth));
  const V wey = W::Mul(W::Set1(0x1p-22f), W::Add(cam.absVy, cam.absHeight));
  const V whole[5] = {Ops::Sub(wx0, wex), Ops::Sub(wy0, wey), W::Add(wx1, wex), W::Add(wy1, wey),
                      W::Set1(range == eOneToZero ? 1.0f : 0.0f)};
  for (int i = 0; i < 5; ++i) result[i] = W::Or(W::And(front, rect[i]), W::AndNot(front, whole[i]));
  reachBits = ~W::Signs(front) & ((1u << W::kLanes) - 1u);
}

template <class W>
OSTREL_ALWAYS_INLINE void Prepare(const vMatrix44f& M, const vViewport& vp, Camera<W>& cam) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) {
      cam.m[r][c] = W::Set1(M(r, c));
      cam.absolute[r][c] = W::Set1(__builtin_fabsf(M(r, c)));
    }
  cam.vx = W::Set1(vp.x), cam.vy = W::Set1(vp.y), cam.width = W::Set1(vp.width), cam.height = W::Set1(vp.height);
  cam.absVx = W::Set1(__builtin_fabsf(vp.x)), cam.absVy = W::Set1(__builtin_fabsf(vp.y));
  cam.absWidth = W::Set1(__builtin_fabsf(vp.width)), cam.absHeight = W::Set1(__builtin_fabsf(vp.height));
  cam.finite =
      W::Less(W::Add(W::Add(cam.absVx, cam.absVy), W::Add(cam.absWidth, cam.absHeight)), W::Set1(__builtin_inff()));
}

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void Write(const typename W::V* result, unsigned reachBits, std::size_t count, vScreenBounds* out,
                                std::uint8_t* reachesEye) {
  float lanes[5][W::kLanes];
  for (int i = 0; i < 5; ++i) Ops::Store(lanes[i], result[i]);
  for (std::size_t k = 0; k < count; ++k) {
    out[k].x0 = lanes[0][k];
    out[k].y0 = lanes[1][k];
    out[k].x1 = lanes[2][k];
    out[k].y1 = lanes[3][k];
    out[k].depth = lanes[4][k];
    if (reachesEye) reachesEye[k] = static_cast<std::uint8_t>((reachBits >> k) & 1u);
  }
}

template <class W, class Ops>
OSTREL_ALWAYS_INLINE void ProjectBoxesBody(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& M,
                                           const vViewport& vp, EDepthRange range, vScreenBounds* out,
                                           std::uint8_t* reachesEye) {
  constexpr std::size_t kLanes = W::kLanes;
  Camera<W> cam;
  Prepare<W>(M, vp, cam);
  typename W::V result[5];
  unsigned reachBits;
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &boxes[i + k].center.x;
    Group<W, Ops>(group, cam, range, result, reachBits);
    Write<W, Ops>(result, reachBits, kLanes, out + i, reachesEye ? reachesEye + i : nullptr);
  }
  if (i < n) {
    const float* group[kLanes];
    for (std::size_t k = 0; k < kLanes; ++k) group[k] = &boxes[i + k < n ? i + k : n - 1].center.x;
    Group<W, Ops>(group, cam, range, result, reachBits);
    Write<W, Ops>(result, reachBits, n - i, out + i, reachesEye ? reachesEye + i : nullptr);
  }
}

}  // namespace
}  // namespace screen
}  // namespace QTR

// The ray bodies over several lanes: the slab test of kWidth boxes and the
// watertight test of kWidth triangles, and the batch kernels built on them,
// over a lane trait Ops that each kernel unit defines for its vectors
// (RayKernels.cpp on the 128-bit lanes, AVXRayKernels.cpp for AVX), each
// the frustum body's width trait extended by what these bodies use: the vector type V,
// kWidth, and Set, Load, Store, Add, Sub, Mul, Div, Or, And, AndNot, Less,
// LessEqual, Equal, Ordered, Min and Max (minps/maxps operand order),
// Select(mask, a, b), All(bool), Mask (movemask) and LoadBoxes(boxes, c,
// h). Every lane performs exactly the steps of the scalar bodies of
// RayBodies.h, which decide the tails and the lanes they hand back.
//
// The same rules as RayBodies.h: internal linkage, always inlined, no
// standard-library header, no data.
#pragma once

#include "kernels/FrustumBody.h"
#include "kernels/RayBodies.h"

namespace QTR {
namespace ray {
namespace {

// Centres and half extents of W::kLanes boxes, one box per lane, through
// the frustum body's box loads (W is one of its lane-width traits).
static_assert(sizeof(vBoxVolume) == sizeof(void*) + 6 * sizeof(float), "a box is a vtable pointer and six floats");
template <typename W>
OSTREL_ALWAYS_INLINE void LoadBoxLanes(const vBoxVolume* b, typename W::V* c, typename W::V* h) {
  const float* p[W::kLanes];
  for (int k = 0; k < W::kLanes; ++k) p[k] = &b[k].center.x;
  const auto v = frustum::LoadBoxFields<W>(p);
  c[0] = v.cx;
  c[1] = v.cy;
  c[2] = v.cz;
  h[0] = v.ex;
  h[1] = v.ey;
  h[2] = v.ez;
}

// ---- boxes, several lanes at a time ---------------------------------------------------
// Over a lane trait Ops (see the triangles below; for boxes also Min and Max
// with minps/maxps semantics, Select(mask, a, b), Ordered(a, b), All(bool),
// and LoadBoxes(boxes, c, h): centres and half extents of kWidth boxes, one
// box per lane); every lane performs exactly the steps of BoxHit.

template <typename Ops>
struct BoxLanes {
  typename Ops::V origin[3], inverse[3], negative[3], flat[3];
  OSTREL_ALWAYS_INLINE explicit BoxLanes(const BoxRay<float>& r) {
    for (int k = 0; k < 3; ++k) {
      origin[k] = Ops::Set(r.origin[k]);
      inverse[k] = Ops::Set(r.inverse[k]);
      negative[k] = Ops::Set(-r.inverse[k]);
      flat[k] = Ops::All(r.flat[k]);
    }
  }
};

// BoxHit on the boxes of c, h: the entry t in `t`, the hit lanes' mask
// returned.
template <typename Ops, bool Flat>
OSTREL_ALWAYS_INLINE typename Ops::V BoxHits(const BoxLanes<Ops>& r, const typename Ops::V* c, const typename Ops::V* h,
                                             typename Ops::V tMin, typename Ops::V tMax, typename Ops::V& t) {
  typedef typename Ops::V V;
  V enter = tMin, exit = tMax, ordered = Ops::All(true);
  const V zero = Ops::Set(0.0f);
  for (int k = 0; k < 3; ++k) {
    const V lo = Ops::Sub(c[k], h[k]), hi = Ops::Add(c[k], h[k]);
    const V dl = Ops::Sub(lo, r.origin[k]), dh = Ops::Sub(hi, r.origin[k]);
    V tl = Ops::Mul(dl, r.inverse[k]), th = Ops::Mul(dh, r.inverse[k]);
    if (Flat) {
      tl = Ops::Select(Ops::And(r.flat[k], Ops::Equal(dl, zero)), r.negative[k], tl);
      th = Ops::Select(Ops::And(r.flat[k], Ops::Equal(dh, zero)), r.inverse[k], th);
    }
    ordered = Ops::And(ordered, Ops::Ordered(tl, th));  // neither is NaN
    enter = Ops::Max(Ops::Min(tl, th), enter);
    exit = Ops::Min(Ops::Max(tl, th), exit);
  }
  t = enter;
  return Ops::And(ordered, Ops::LessEqual(enter, exit));
}

// Box `box` by the scalar body (the tails).
OSTREL_ALWAYS_INLINE bool OneBox(const BoxRay<float>& r, const vBoxVolume& box, float tMin, float tMax, float& t) {
  const float values[6] = {box.center.x,     box.center.y,     box.center.z,
                           box.dimensions.x, box.dimensions.y, box.dimensions.z};
  return BoxHit(r, values, tMin, tMax, t);
}

template <typename Ops, bool Flat>
OSTREL_ALWAYS_INLINE bool ClosestBoxes(const BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                       float tMax, vTRayHit<float>& hit) {
  typedef typename Ops::V V;
  const BoxLanes<Ops> lanes(r);
  const V lo = Ops::Set(tMin), hi = Ops::Set(tMax);
  auto block = [&](std::size_t i, bool found, float bestT, float* out) {
    V c[3], h[3], t;
    Ops::LoadBoxes(boxes + i, c, h);
    V take = BoxHits<Ops, Flat>(lanes, c, h, lo, hi, t);
    if (found) take = Ops::And(take, Ops::Less(t, Ops::Set(bestT)));
    Ops::Store(out, t);
    return Ops::Mask(take);
  };
  auto single = [&](std::size_t i, float& t) { return OneBox(r, boxes[i], tMin, tMax, t); };
  std::size_t best = 0;
  float bestT = 0.0f;
  if (!NearestOver<Ops::kWidth>(n, block, single, best, bestT)) return false;
  hit = {best, bestT, 0.0f, 0.0f};
  return true;
}

template <typename Ops, bool Flat>
OSTREL_ALWAYS_INLINE void IntersectAll(const BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                       float tMax, float* out) {
  typedef typename Ops::V V;
  const BoxLanes<Ops> lanes(r);
  const V lo = Ops::Set(tMin), hi = Ops::Set(tMax), infinity = Ops::Set(1.0f / 0.0f);
  std::size_t i = 0;
  for (; i + Ops::kWidth <= n; i += Ops::kWidth) {
    V c[3], h[3], t;
    Ops::LoadBoxes(boxes + i, c, h);
    const V hits = BoxHits<Ops, Flat>(lanes, c, h, lo, hi, t);
    Ops::Store(out + i, Ops::Select(hits, t, infinity));
  }
  for (; i < n; ++i) {
    float t;
    out[i] = OneBox(r, boxes[i], tMin, tMax, t) ? t : 1.0f / 0.0f;
  }
}

// The two box kernels: a ray with no flat axis needs no face-plane selects
// (the common case), which leave every lane unchanged for it.
template <typename Ops>
OSTREL_ALWAYS_INLINE bool ClosestBoxKernel(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                           float tMax, vTRayHit<float>& hit) {
  const BoxRay<float> r = PrepareBoxRay(ray);
  return r.flat[0] || r.flat[1] || r.flat[2] ? ClosestBoxes<Ops, true>(r, boxes, n, tMin, tMax, hit)
                                             : ClosestBoxes<Ops, false>(r, boxes, n, tMin, tMax, hit);
}
template <typename Ops>
OSTREL_ALWAYS_INLINE void IntersectBoxesKernel(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                               float tMax, float* out) {
  const BoxRay<float> r = PrepareBoxRay(ray);
  if (r.flat[0] || r.flat[1] || r.flat[2])
    IntersectAll<Ops, true>(r, boxes, n, tMin, tMax, out);
  else
    IntersectAll<Ops, false>(r, boxes, n, tMin, tMax, out);
}

// ---- triangles, several lanes at a time --------------------------------------------
// Over a lane trait Ops (the vector type V, kWidth lanes, and Set, Load,
// Store, Add, Sub, Mul, Div, Or, And, AndNot, Less, LessEqual, Equal, Mask
// with the instructions' semantics) that each kernel unit defines for its
// vectors; every lane performs exactly the steps of TriangleHit.

// TriangleRay broadcast, the origin in the ray's axis order.
template <typename Ops>
struct TriangleLanes {
  typename Ops::V ox, oy, oz, sx, sy, sz;
  OSTREL_ALWAYS_INLINE explicit TriangleLanes(const TriangleRay<float>& r)
      : ox(Ops::Set(r.origin[r.kx])),
        oy(Ops::Set(r.origin[r.ky])),
        oz(Ops::Set(r.origin[r.kz])),
        sx(Ops::Set(r.sx)),
        sy(Ops::Set(r.sy)),
        sz(Ops::Set(r.sz)) {}
};

template <typename Ops>
struct ShearedLanes {
  typename Ops::V x, y, z;
};

// Shear on vertex `corner` of triangles i to i + kWidth - 1, one per lane:
// each vertex is read once, its coordinates taken in the ray's axis order.
template <typename Ops>
OSTREL_ALWAYS_INLINE ShearedLanes<Ops> ShearLanes(const TriangleRay<float>& r, const TriangleLanes<Ops>& l,
                                                  const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                                  std::size_t i, int corner) {
  float x[Ops::kWidth], y[Ops::kWidth], z[Ops::kWidth];
  for (int j = 0; j < Ops::kWidth; ++j) {
    const float* p = &Corner(vertices, indices, i + j, corner).x;
    x[j] = p[r.kx];
    y[j] = p[r.ky];
    z[j] = p[r.kz];
  }
  const typename Ops::V qx = Ops::Sub(Ops::Load(x), l.ox);
  const typename Ops::V qy = Ops::Sub(Ops::Load(y), l.oy);
  const typename Ops::V qz = Ops::Sub(Ops::Load(z), l.oz);
  return {Ops::Sub(qx, Ops::Mul(l.sx, qz)), Ops::Sub(qy, Ops::Mul(l.sy, qz)), qz};
}

// TriangleHit on triangles i to i + kWidth - 1: the mask of the lanes that
// hit with t in [tMin, tMax], their t in `lanes`. A lane with an edge
// function of 0 is decided again by the scalar body (its double
// recomputation).
template <typename Ops>
OSTREL_ALWAYS_INLINE int TriangleHits(const TriangleRay<float>& r, const TriangleLanes<Ops>& l,
                                      const vTPoint3<float>* vertices, const std::uint32_t* indices, std::size_t i,
                                      float tMin, float tMax, bool cullBackFaces, float* lanes) {
  typedef typename Ops::V V;
  const ShearedLanes<Ops> A = ShearLanes(r, l, vertices, indices, i, 0), B = ShearLanes(r, l, vertices, indices, i, 1),
                          C = ShearLanes(r, l, vertices, indices, i, 2);
  auto edge = [](V px, V py, V qx, V qy) { return Ops::Sub(Ops::Mul(px, qy), Ops::Mul(py, qx)); };
  const V U = edge(C.x, C.y, B.x, B.y), Vv = edge(A.x, A.y, C.x, C.y), W = edge(B.x, B.y, A.x, A.y);
  const V zero = Ops::Set(0.0f);
  const V negative = Ops::Or(Ops::Or(Ops::Less(U, zero), Ops::Less(Vv, zero)), Ops::Less(W, zero));
  const V positive = Ops::Or(Ops::Or(Ops::Less(zero, U), Ops::Less(zero, Vv)), Ops::Less(zero, W));
  const V det = Ops::Add(Ops::Add(U, Vv), W);
  V miss = Ops::Or(Ops::And(negative, positive), Ops::Equal(det, zero));
  if (cullBackFaces) miss = Ops::Or(miss, Ops::Less(det, zero));
  const V depth = Ops::Add(Ops::Add(Ops::Mul(U, Ops::Mul(l.sz, A.z)), Ops::Mul(Vv, Ops::Mul(l.sz, B.z))),
                           Ops::Mul(W, Ops::Mul(l.sz, C.z)));
  const V t = Ops::Mul(depth, Ops::Div(Ops::Set(1.0f), det));
  const V inRange = Ops::And(Ops::LessEqual(Ops::Set(tMin), t), Ops::LessEqual(t, Ops::Set(tMax)));
  int mask = Ops::Mask(Ops::AndNot(miss, inRange));
  Ops::Store(lanes, t);
  const int edgeZero = Ops::Mask(Ops::Or(Ops::Or(Ops::Equal(U, zero), Ops::Equal(Vv, zero)), Ops::Equal(W, zero)));
  if (edgeZero != 0) {
    for (int j = 0; j < Ops::kWidth; ++j) {
      if (!(edgeZero >> j & 1)) continue;
      float u, v;
      const bool hit =
          OneTriangle(r, vertices, indices, i + static_cast<std::size_t>(j), tMin, tMax, cullBackFaces, lanes[j], u, v);
      mask = hit ? (mask | 1 << j) : (mask & ~(1 << j));
    }
  }
  return mask;
}

// The triangle kernel, kWidth triangles per vector.
template <typename Ops>
OSTREL_ALWAYS_INLINE bool ClosestTriangleKernel(const vRayf& ray, const vTPoint3<float>* vertices,
                                                const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                                vTRayHit<float>& hit, bool cullBackFaces) {
  const TriangleRay<float> r = PrepareTriangleRay(ray);
  const TriangleLanes<Ops> lanes(r);
  auto block = [&](std::size_t i, bool found, float bestT, float* t) {
    return TriangleHits(r, lanes, vertices, indices, i, tMin, found ? bestT : tMax, cullBackFaces, t);
  };
  return ClosestTriangleOver<Ops::kWidth>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces, block);
}

}  // namespace
}  // namespace ray
}  // namespace QTR

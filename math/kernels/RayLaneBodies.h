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
static_assert(sizeof(vBoxVolume) == 32, "a box is a vtable pointer and six floats");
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
      ordered = Ops::AndNot(Ops::And(r.flat[k], Ops::Equal(tl, th)), ordered);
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
  if (!r.finite) return false;
  return r.flat[0] || r.flat[1] || r.flat[2] ? ClosestBoxes<Ops, true>(r, boxes, n, tMin, tMax, hit)
                                             : ClosestBoxes<Ops, false>(r, boxes, n, tMin, tMax, hit);
}
template <typename Ops>
OSTREL_ALWAYS_INLINE void IntersectBoxesKernel(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                               float tMax, float* out) {
  const BoxRay<float> r = PrepareBoxRay(ray);
  if (!r.finite) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 1.0f / 0.0f;
    return;
  }
  if (r.flat[0] || r.flat[1] || r.flat[2])
    IntersectAll<Ops, true>(r, boxes, n, tMin, tMax, out);
  else
    IntersectAll<Ops, false>(r, boxes, n, tMin, tMax, out);
}

// ---- triangles, several lanes at a time --------------------------------------------
// Over the lane trait Ops (Set, Load, Store, Add, Sub, Mul, Div, Or, And,
// AndNot, Xor, Less, LessEqual, Max, Mask, and the frustum trait's Row,
// UnpackLo, UnpackHi, LowPairs, HighPairs for the transpose); every lane
// performs exactly the steps of TriangleHit's float path, and the lanes
// those leave undecided go to the scalar body (its exact path). The axis
// permutation of the ray is a template argument: one instance per
// permutation, so the vertices' coordinates are picked by name.

// TriangleRay broadcast, the origin in world axis order.
template <typename Ops>
struct TriangleLanes {
  typename Ops::V origin[3], sx, sy, sz, tScale;
  OSTREL_ALWAYS_INLINE explicit TriangleLanes(const TriangleRay<float>& r)
      : sx(Ops::Set(r.sx)), sy(Ops::Set(r.sy)), sz(Ops::Set(r.sz)), tScale(Ops::Set(r.tScale)) {
    for (int k = 0; k < 3; ++k) origin[k] = Ops::Set(r.origin[k]);
  }
};

template <typename Ops>
struct ShearedLanes {
  typename Ops::V x, y, z, m, n;
};

// The 16 bytes that end with vertex v's z (the 4 bytes before it are read
// and ignored), or the 16 that start at its x.
OSTREL_ALWAYS_INLINE const float* EndingAt(const vTPoint3<float>& v) {
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(&v) - sizeof(float));
}
OSTREL_ALWAYS_INLINE const float* StartingAt(const vTPoint3<float>& v) {
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(&v));
}

// Shear on kWidth vertices: rows[j] holds 16 bytes of vertex j, its x, y, z
// at [0..2] (Backward false) or [1..3] (Backward true); the transpose is in
// registers.
template <typename Ops, int KX, int KY, int KZ, bool Backward>
OSTREL_ALWAYS_INLINE ShearedLanes<Ops> ShearRows(const TriangleLanes<Ops>& l, const float* const* rows) {
  typedef typename Ops::V V;
  const V r0 = Ops::Row(rows, 0, 0), r1 = Ops::Row(rows, 1, 0), r2 = Ops::Row(rows, 2, 0), r3 = Ops::Row(rows, 3, 0);
  const V t0 = Ops::UnpackLo(r0, r1), t1 = Ops::UnpackLo(r2, r3);
  const V u0 = Ops::UnpackHi(r0, r1), u1 = Ops::UnpackHi(r2, r3);
  V p[3];
  if (Backward) {  // t: w w x x, u: y y z z
    p[0] = Ops::HighPairs(t0, t1);
    p[1] = Ops::LowPairs(u0, u1);
    p[2] = Ops::HighPairs(u0, u1);
  } else {  // t: x x y y, u: z z w w
    p[0] = Ops::LowPairs(t0, t1);
    p[1] = Ops::HighPairs(t0, t1);
    p[2] = Ops::LowPairs(u0, u1);
  }
  const V qx = Ops::Sub(p[KX], l.origin[KX]), qy = Ops::Sub(p[KY], l.origin[KY]), qz = Ops::Sub(p[KZ], l.origin[KZ]);
  const V sign = Ops::Set(-0.0f);
  const V m = Ops::Add(Ops::Mul(Ops::Add(Ops::Add(Ops::AndNot(sign, qx), Ops::AndNot(sign, qy)), Ops::AndNot(sign, qz)),
                                Ops::Set(0x1p-19f)),
                       Ops::Set(0x1p-120f));
  const V x = Ops::Sub(qx, Ops::Mul(l.sx, qz)), y = Ops::Sub(qy, Ops::Mul(l.sy, qz));
  return {x, y, qz, m, Ops::Add(Ops::AndNot(sign, x), Ops::AndNot(sign, y))};
}

// Corner `corner` of triangles i to i + kWidth - 1. Indexed: every vertex by
// the 16 bytes ending at it, vertex 0 (which may have nothing before it) from
// a padded copy. A soup: corners 0 and 1 by the 16 bytes starting at them
// (the next corner follows), corner 2 by those ending at it.
template <typename Ops, int KX, int KY, int KZ>
OSTREL_ALWAYS_INLINE ShearedLanes<Ops> ShearCorner(const TriangleLanes<Ops>& l, const vTPoint3<float>* vertices,
                                                   const std::uint32_t* indices, const float* padded, std::size_t i,
                                                   int corner) {
  const float* rows[Ops::kWidth];
  if (indices) {
    for (int j = 0; j < Ops::kWidth; ++j) {
      const std::uint32_t k = indices[3 * (i + static_cast<std::size_t>(j)) + static_cast<std::size_t>(corner)];
      rows[j] = k != 0 ? EndingAt(vertices[k]) : padded;
    }
    return ShearRows<Ops, KX, KY, KZ, true>(l, rows);
  }
  const vTPoint3<float>* first = vertices + 3 * i + static_cast<std::size_t>(corner);
  if (corner == 2) {
    for (int j = 0; j < Ops::kWidth; ++j) rows[j] = EndingAt(first[3 * j]);
    return ShearRows<Ops, KX, KY, KZ, true>(l, rows);
  }
  for (int j = 0; j < Ops::kWidth; ++j) rows[j] = StartingAt(first[3 * j]);
  return ShearRows<Ops, KX, KY, KZ, false>(l, rows);
}

// EdgeBound over lanes: m_p n_q + m_q n_p, NaN (all bits set) below 2^-60.
template <typename Ops>
OSTREL_ALWAYS_INLINE typename Ops::V EdgeBounds(const ShearedLanes<Ops>& p, const ShearedLanes<Ops>& q) {
  const typename Ops::V b = Ops::Add(Ops::Mul(p.m, q.n), Ops::Mul(q.m, p.n));
  return Ops::Or(b, Ops::Less(b, Ops::Set(0x1p-60f)));
}

// TriangleHit's float path on triangles i to i + kWidth - 1: the mask of the
// lanes that hit with t in [tMin, tMax], their t in `lanes`; the lanes it
// leaves undecided are decided again by the scalar body.
template <typename Ops, int KX, int KY, int KZ>
OSTREL_ALWAYS_INLINE int TriangleHits(const TriangleRay<float>& r, const TriangleLanes<Ops>& l,
                                      const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      const float* padded, std::size_t i, float tMin, float tMax, bool cullBackFaces,
                                      float* lanes) {
  typedef typename Ops::V V;
  const ShearedLanes<Ops> A = ShearCorner<Ops, KX, KY, KZ>(l, vertices, indices, padded, i, 0);
  const ShearedLanes<Ops> B = ShearCorner<Ops, KX, KY, KZ>(l, vertices, indices, padded, i, 1);
  const ShearedLanes<Ops> C = ShearCorner<Ops, KX, KY, KZ>(l, vertices, indices, padded, i, 2);
  auto edge = [](V px, V py, V qx, V qy) { return Ops::Sub(Ops::Mul(px, qy), Ops::Mul(py, qx)); };
  const V U = edge(C.x, C.y, B.x, B.y), Vv = edge(A.x, A.y, C.x, C.y), W = edge(B.x, B.y, A.x, A.y);
  const V bU = EdgeBounds(C, B), bV = EdgeBounds(A, C), bW = EdgeBounds(B, A);
  const V sign = Ops::Set(-0.0f);
  const V pU = Ops::Less(bU, U), pV = Ops::Less(bV, Vv), pW = Ops::Less(bW, W);
  const V nU = Ops::Less(U, Ops::Xor(bU, sign)), nV = Ops::Less(Vv, Ops::Xor(bV, sign)),
          nW = Ops::Less(W, Ops::Xor(bW, sign));
  const V certain = Ops::And(Ops::And(Ops::Or(pU, nU), Ops::Or(pV, nV)), Ops::Or(pW, nW));
  const V mixed = Ops::And(Ops::Or(Ops::Or(pU, pV), pW), Ops::Or(Ops::Or(nU, nV), nW));
  const V det = Ops::Add(Ops::Add(U, Vv), W);
  V take = Ops::AndNot(mixed, certain);
  if (cullBackFaces) take = Ops::AndNot(Ops::Less(det, Ops::Set(0.0f)), take);
  const V depth = Ops::Add(Ops::Add(Ops::Mul(U, Ops::Mul(l.sz, A.z)), Ops::Mul(Vv, Ops::Mul(l.sz, B.z))),
                           Ops::Mul(W, Ops::Mul(l.sz, C.z)));
  const V t = Ops::Mul(Ops::Mul(depth, Ops::Div(Ops::Set(1.0f), det)), l.tScale);
  const V inRange = Ops::And(Ops::LessEqual(Ops::Set(tMin), t), Ops::LessEqual(t, Ops::Set(tMax)));
  int mask = Ops::Mask(Ops::And(take, inRange));
  Ops::Store(lanes, t);
  // Undecided: neither certain nor a certain miss, or a t that overflowed.
  const V finite = Ops::LessEqual(Ops::AndNot(sign, t), Ops::Set(0x1.fffffep127f));
  const int undecided =
      (~Ops::Mask(Ops::Or(certain, mixed)) | Ops::Mask(Ops::AndNot(finite, take))) & ((1 << Ops::kWidth) - 1);
  if (undecided != 0) {
    for (int j = 0; j < Ops::kWidth; ++j) {
      if (!(undecided >> j & 1)) continue;
      float u, v;
      const bool hit =
          OneTriangle(r, vertices, indices, i + static_cast<std::size_t>(j), tMin, tMax, cullBackFaces, lanes[j], u, v);
      mask = hit ? (mask | 1 << j) : (mask & ~(1 << j));
    }
  }
  return mask;
}

// The triangle kernel for one axis permutation, kWidth triangles per
// vector.
template <typename Ops, int KX, int KY, int KZ>
OSTREL_ALWAYS_INLINE bool ClosestTrianglePermuted(const TriangleRay<float>& r, const vTPoint3<float>* vertices,
                                                  const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                                  vTRayHit<float>& hit, bool cullBackFaces) {
  const TriangleLanes<Ops> lanes(r);
  float padded[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (indices && n != 0) {
    padded[1] = vertices[0].x;
    padded[2] = vertices[0].y;
    padded[3] = vertices[0].z;
  }
  auto block = [&](std::size_t i, bool found, float bestT, float* t) {
    return TriangleHits<Ops, KX, KY, KZ>(r, lanes, vertices, indices, padded, i, tMin, found ? bestT : tMax,
                                         cullBackFaces, t);
  };
  return ClosestTriangleOver<Ops::kWidth>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces, block);
}

// The triangle kernel: the instance of the ray's permutation; a ray the
// float steps cannot take (a direction beyond 2^16 or zero) goes through
// the scalar body alone.
template <typename Ops>
OSTREL_ALWAYS_INLINE bool ClosestTriangleKernel(const vRayf& ray, const vTPoint3<float>* vertices,
                                                const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                                vTRayHit<float>& hit, bool cullBackFaces) {
  const TriangleRay<float> r = PrepareTriangleRay(ray);
  if (!r.fast) {
    auto one = [&](std::size_t i, bool found, float bestT, float* t) {
      float u, v;
      return OneTriangle(r, vertices, indices, i, tMin, found ? bestT : tMax, cullBackFaces, t[0], u, v) ? 1 : 0;
    };
    return ClosestTriangleOver<1>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces, one);
  }
  switch (r.kz * 4 + r.kx) {
    case 0 * 4 + 1:
      return ClosestTrianglePermuted<Ops, 1, 2, 0>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 0 * 4 + 2:
      return ClosestTrianglePermuted<Ops, 2, 1, 0>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 1 * 4 + 2:
      return ClosestTrianglePermuted<Ops, 2, 0, 1>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 1 * 4 + 0:
      return ClosestTrianglePermuted<Ops, 0, 2, 1>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 2 * 4 + 0:
      return ClosestTrianglePermuted<Ops, 0, 1, 2>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    default:
      return ClosestTrianglePermuted<Ops, 1, 0, 2>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
  }
}

}  // namespace
}  // namespace ray
}  // namespace QTR

// The ray bodies over the lane vocabulary (kernels/lanes/), written once
// and compiled per kernel set at the set's widest float lanes
// (units/RayKernels.cpp): the slab test of Lanes(d) boxes and the watertight
// test of Lanes(d) triangles, and the batch kernels built on them. Every lane
// performs exactly the steps of the scalar bodies of RayBodies.h, which
// decide the tails and the lanes they hand back.
//
// The same rules as RayBodies.h: internal linkage, always inlined, no
// standard-library header, no data.
#pragma once

#include <cstdint>

#include "kernels/FrustumBody.h"
#include "kernels/RayBodies.h"
#include "kernels/lanes/Lanes.h"

namespace QTR {
namespace ray {
namespace {

// A mask of every lane (set) or none.
template <class D>
OSTREL_ALWAYS_INLINE lanes::Mask<D> AllLanes(D d, bool set) {
  return set ? lanes::Equal(lanes::Zero(d), lanes::Zero(d)) : lanes::Less(lanes::Zero(d), lanes::Zero(d));
}

// ---- boxes, several lanes at a time ---------------------------------------------------

// Centres and half extents of Lanes(d) boxes, one box per lane, through the
// frustum body's box loads.
static_assert(sizeof(vBoxVolume) == sizeof(void*) + 6 * sizeof(float), "a box is a vtable pointer and six floats");
template <class D>
OSTREL_ALWAYS_INLINE void LoadBoxLanes(D d, const vBoxVolume* b, lanes::Vec<D>* c, lanes::Vec<D>* h) {
  const float* p[D::kLanes];
  for (int k = 0; k < D::kLanes; ++k) p[k] = &b[k].center.x;
  const frustum::VolumeLanes<D> v = frustum::LoadBoxFields(d, p);
  c[0] = v.cx;
  c[1] = v.cy;
  c[2] = v.cz;
  h[0] = v.ex;
  h[1] = v.ey;
  h[2] = v.ez;
}

// BoxRay broadcast.
template <class D>
struct BoxLanes {
  lanes::Vec<D> origin[3], inverse[3], negative[3];
  lanes::Mask<D> flat[3];
  OSTREL_ALWAYS_INLINE BoxLanes(D d, const BoxRay<float>& r) {
    for (int k = 0; k < 3; ++k) {
      origin[k] = lanes::Set(d, r.origin[k]);
      inverse[k] = lanes::Set(d, r.inverse[k]);
      negative[k] = lanes::Set(d, -r.inverse[k]);
      flat[k] = AllLanes(d, r.flat[k]);
    }
  }
};

// BoxHit on the boxes of c, h: the entry t in `t`, the hit lanes returned.
template <class D, bool Flat>
OSTREL_ALWAYS_INLINE lanes::Mask<D> BoxHits(D d, const BoxLanes<D>& r, const lanes::Vec<D>* c, const lanes::Vec<D>* h,
                                            lanes::Vec<D> tMin, lanes::Vec<D> tMax, lanes::Vec<D>& t) {
  typedef lanes::Vec<D> V;
  V enter = tMin, exit = tMax;
  lanes::Mask<D> ordered = AllLanes(d, true);
  const V zero = lanes::Zero(d);
  for (int k = 0; k < 3; ++k) {
    const V lo = lanes::Sub(c[k], h[k]), hi = lanes::Add(c[k], h[k]);
    const V dl = lanes::Sub(lo, r.origin[k]), dh = lanes::Sub(hi, r.origin[k]);
    V tl = lanes::Mul(dl, r.inverse[k]), th = lanes::Mul(dh, r.inverse[k]);
    if (Flat) {
      tl = lanes::IfThenElse(lanes::And(r.flat[k], lanes::Equal(dl, zero)), r.negative[k], tl);
      th = lanes::IfThenElse(lanes::And(r.flat[k], lanes::Equal(dh, zero)), r.inverse[k], th);
      ordered = lanes::AndNot(lanes::And(r.flat[k], lanes::Equal(tl, th)), ordered);
    }
    ordered = lanes::And(ordered, lanes::Ordered(tl, th));  // neither is NaN
    enter = lanes::Max(lanes::Min(tl, th), enter);
    exit = lanes::Min(lanes::Max(tl, th), exit);
  }
  t = enter;
  return lanes::And(ordered, lanes::LessEqual(enter, exit));
}

// Box `box` by the scalar body (the tails).
OSTREL_ALWAYS_INLINE bool OneBox(const BoxRay<float>& r, const vBoxVolume& box, float tMin, float tMax, float& t) {
  const float values[6] = {box.center.x,     box.center.y,     box.center.z,
                           box.dimensions.x, box.dimensions.y, box.dimensions.z};
  return BoxHit(r, values, tMin, tMax, t);
}

template <class D, bool Flat>
OSTREL_ALWAYS_INLINE bool ClosestBoxes(D d, const BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                       float tMax, vTRayHit<float>& hit) {
  typedef lanes::Vec<D> V;
  const BoxLanes<D> lanes(d, r);
  const V lo = lanes::Set(d, tMin), hi = lanes::Set(d, tMax);
  auto block = [&](std::size_t i, bool found, float bestT, float* out) OSTREL_ALWAYS_INLINE_LAMBDA {
    V c[3], h[3], t;
    LoadBoxLanes(d, boxes + i, c, h);
    lanes::Mask<D> take = BoxHits<D, Flat>(d, lanes, c, h, lo, hi, t);
    if (found) take = lanes::And(take, lanes::Less(t, lanes::Set(d, bestT)));
    lanes::Store(t, out);
    return static_cast<int>(lanes::MaskBits(take));
  };
  auto single = [&](std::size_t i, float& t) OSTREL_ALWAYS_INLINE_LAMBDA { return OneBox(r, boxes[i], tMin, tMax, t); };
  std::size_t best = 0;
  float bestT = 0.0f;
  if (!NearestOver<D::kLanes>(n, block, single, best, bestT)) return false;
  hit = {best, bestT, 0.0f, 0.0f};
  return true;
}

template <class D, bool Flat>
OSTREL_ALWAYS_INLINE void IntersectAll(D d, const BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                       float tMax, float* out) {
  typedef lanes::Vec<D> V;
  const BoxLanes<D> lanes(d, r);
  const V lo = lanes::Set(d, tMin), hi = lanes::Set(d, tMax), infinity = lanes::Set(d, 1.0f / 0.0f);
  std::size_t i = 0;
  for (; i + D::kLanes <= n; i += D::kLanes) {
    V c[3], h[3], t;
    LoadBoxLanes(d, boxes + i, c, h);
    const lanes::Mask<D> hits = BoxHits<D, Flat>(d, lanes, c, h, lo, hi, t);
    lanes::Store(lanes::IfThenElse(hits, t, infinity), out + i);
  }
  for (; i < n; ++i) {
    float t;
    out[i] = OneBox(r, boxes[i], tMin, tMax, t) ? t : 1.0f / 0.0f;
  }
}

// The two box kernels: a ray with no flat axis needs no face-plane selects
// (the common case), which leave every lane unchanged for it; a ray with an
// infinite direction component never hits.
template <class D>
OSTREL_ALWAYS_INLINE bool ClosestBoxKernel(D d, const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                           float tMax, vTRayHit<float>& hit) {
  const BoxRay<float> r = PrepareBoxRay(ray);
  if (!r.finite) return false;
  return r.flat[0] || r.flat[1] || r.flat[2] ? ClosestBoxes<D, true>(d, r, boxes, n, tMin, tMax, hit)
                                             : ClosestBoxes<D, false>(d, r, boxes, n, tMin, tMax, hit);
}
template <class D>
OSTREL_ALWAYS_INLINE void IntersectBoxesKernel(D d, const vRayf& ray, const vBoxVolume* boxes, std::size_t n,
                                               float tMin, float tMax, float* out) {
  const BoxRay<float> r = PrepareBoxRay(ray);
  if (!r.finite) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 1.0f / 0.0f;
    return;
  }
  if (r.flat[0] || r.flat[1] || r.flat[2])
    IntersectAll<D, true>(d, r, boxes, n, tMin, tMax, out);
  else
    IntersectAll<D, false>(d, r, boxes, n, tMin, tMax, out);
}

// ---- triangles, several lanes at a time --------------------------------------------
// Every lane performs exactly the steps of TriangleHit's float path, and the
// lanes those leave undecided go to the scalar body (its exact path). The
// axis permutation of the ray is a template argument: one instance per
// permutation, so the vertices' coordinates are picked by name.

// TriangleRay broadcast, the origin in world axis order.
template <class D>
struct TriangleLanes {
  lanes::Vec<D> origin[3], sx, sy, sz, tScale;
  OSTREL_ALWAYS_INLINE TriangleLanes(D d, const TriangleRay<float>& r)
      : sx(lanes::Set(d, r.sx)), sy(lanes::Set(d, r.sy)), sz(lanes::Set(d, r.sz)), tScale(lanes::Set(d, r.tScale)) {
    for (int k = 0; k < 3; ++k) origin[k] = lanes::Set(d, r.origin[k]);
  }
};

// A vertex in the ray's sheared frame (as Sheared, with z already times sz);
// l and n are summed over the triangle's vertices as the sheared vertices
// come.
template <class D>
struct ShearedLanes {
  lanes::Vec<D> x, y, zs;
};
template <class D>
struct BoundSums {
  lanes::Vec<D> l, n;
};

// The 16 bytes that end with vertex k's z (the 4 bytes before it are read and
// ignored; vertex 0, which may have nothing before it, from a padded copy),
// or the 16 that start at vertex v's x. Addresses as integers, so that the
// one before vertex 0 is never formed as a pointer.
OSTREL_ALWAYS_INLINE const float* EndingAt(std::uintptr_t vertices, std::uint32_t k, const float* padded) {
  const std::uintptr_t at = vertices + 12u * static_cast<std::uintptr_t>(k) - 4u;
  return k != 0 ? reinterpret_cast<const float*>(at) : padded;
}
OSTREL_ALWAYS_INLINE const float* EndingAt(const vTPoint3<float>& v) {
  return reinterpret_cast<const float*>(reinterpret_cast<const char*>(&v) - sizeof(float));
}
OSTREL_ALWAYS_INLINE const float* StartingAt(const vTPoint3<float>& v) { return &v.x; }
static_assert(sizeof(vTPoint3<float>) == 12, "a point is three floats");

// Shear on Lanes(d) vertices: rows[j] holds 16 bytes of vertex j, its x, y, z
// at [0..2] (Backward false) or [1..3] (Backward true); the transpose is in
// registers (lane 4b + i of the result is row i + 4b).
template <class D, int KX, int KY, int KZ, bool Backward, bool First, class Address>
OSTREL_ALWAYS_INLINE ShearedLanes<D> ShearRows(D d, const TriangleLanes<D>& l, Address address, BoundSums<D>& sums) {
  typedef lanes::Vec<D> V;
  V r[4];
  for (int k = 0; k < 4; ++k) {
    const float* blocks[D::kBlocks];
    for (int j = 0; j < D::kBlocks; ++j) blocks[j] = address(k + 4 * j);
    r[k] = lanes::LoadBlocks(d, blocks);
  }
  lanes::Transpose4x4(r[0], r[1], r[2], r[3]);
  const V p[3] = {Backward ? r[1] : r[0], Backward ? r[2] : r[1], Backward ? r[3] : r[2]};
  const V qx = lanes::Sub(p[KX], l.origin[KX]), qy = lanes::Sub(p[KY], l.origin[KY]),
          qz = lanes::Sub(p[KZ], l.origin[KZ]);
  const V x = lanes::Sub(qx, lanes::Mul(l.sx, qz)), y = lanes::Sub(qy, lanes::Mul(l.sy, qz));
  const V length = lanes::Add(lanes::Add(lanes::Abs(qx), lanes::Abs(qy)), lanes::Abs(qz));
  const V n = lanes::Add(lanes::Abs(x), lanes::Abs(y));
  sums.l = First ? length : lanes::Add(sums.l, length);
  sums.n = First ? n : lanes::Add(sums.n, n);
  return {x, y, lanes::Mul(l.sz, qz)};
}

// Corner `corner` of triangles i to i + Lanes(d) - 1. Indexed: every vertex
// by the 16 bytes ending at it. A soup: corners 0 and 1 by the 16 bytes
// starting at them (the next corner follows), corner 2 by those ending at it.
template <class D, int KX, int KY, int KZ, int Corner>
OSTREL_ALWAYS_INLINE ShearedLanes<D> ShearCorner(D d, const TriangleLanes<D>& l, const vTPoint3<float>* vertices,
                                                 const std::uint32_t* indices, const float* padded, std::size_t i,
                                                 BoundSums<D>& sums) {
  if (indices) {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(vertices);
    const std::uint32_t* k = indices + 3 * i + Corner;
    auto address = [&](int j) OSTREL_ALWAYS_INLINE_LAMBDA { return EndingAt(base, k[3 * j], padded); };
    return ShearRows<D, KX, KY, KZ, true, Corner == 0>(d, l, address, sums);
  }
  const vTPoint3<float>* first = vertices + 3 * i + Corner;
  auto address = [&](int j) OSTREL_ALWAYS_INLINE_LAMBDA {
    return Corner == 2 ? EndingAt(first[3 * j]) : StartingAt(first[3 * j]);
  };
  return ShearRows<D, KX, KY, KZ, Corner == 2, Corner == 0>(d, l, address, sums);
}

// EdgeBound over lanes, from the sums: (l 2^-19 + 2^-118) n, NaN below
// 2^-60.
template <class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> EdgeBound(D d, const BoundSums<D>& sums) {
  const lanes::Vec<D> bound =
      lanes::Mul(lanes::Add(lanes::Mul(sums.l, lanes::Set(d, 0x1p-19f)), lanes::Set(d, 0x1p-118f)), sums.n);
  return lanes::IfThenElse(lanes::Less(bound, lanes::Set(d, 0x1p-60f)), lanes::Set(d, __builtin_nanf("")), bound);
}

// TriangleHit's float path on triangles i to i + Lanes(d) - 1: the lanes
// that hit with t in [tMin, tMax], their t in `out`; the lanes it leaves
// undecided are decided again by the scalar body.
template <class D, int KX, int KY, int KZ>
OSTREL_ALWAYS_INLINE int TriangleHits(D d, const TriangleRay<float>& r, const TriangleLanes<D>& l,
                                      const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      const float* padded, std::size_t i, float tMin, float tMax, bool cullBackFaces,
                                      float* out) {
  typedef lanes::Vec<D> V;
  typedef lanes::Mask<D> M;
  BoundSums<D> sums;
  const ShearedLanes<D> A = ShearCorner<D, KX, KY, KZ, 0>(d, l, vertices, indices, padded, i, sums);
  const ShearedLanes<D> B = ShearCorner<D, KX, KY, KZ, 1>(d, l, vertices, indices, padded, i, sums);
  const ShearedLanes<D> C = ShearCorner<D, KX, KY, KZ, 2>(d, l, vertices, indices, padded, i, sums);
  auto edge = [](V px, V py, V qx, V qy)
                  OSTREL_ALWAYS_INLINE_LAMBDA { return lanes::Sub(lanes::Mul(px, qy), lanes::Mul(py, qx)); };
  const V U = edge(C.x, C.y, B.x, B.y), Vv = edge(A.x, A.y, C.x, C.y), W = edge(B.x, B.y, A.x, A.y);
  const V bound = EdgeBound(d, sums), below = lanes::Negate(bound);
  const M pU = lanes::Less(bound, U), pV = lanes::Less(bound, Vv), pW = lanes::Less(bound, W);
  const M nU = lanes::Less(U, below), nV = lanes::Less(Vv, below), nW = lanes::Less(W, below);
  const M certain = lanes::And(lanes::And(lanes::Or(pU, nU), lanes::Or(pV, nV)), lanes::Or(pW, nW));
  const M mixed = lanes::And(lanes::Or(lanes::Or(pU, pV), pW), lanes::Or(lanes::Or(nU, nV), nW));
  const V det = lanes::Add(lanes::Add(U, Vv), W);
  M take = lanes::AndNot(mixed, certain);
  if (cullBackFaces) take = lanes::AndNot(lanes::Less(det, lanes::Zero(d)), take);
  const V depth = lanes::Add(lanes::Add(lanes::Mul(U, A.zs), lanes::Mul(Vv, B.zs)), lanes::Mul(W, C.zs));
  const V t = lanes::Mul(lanes::Mul(depth, lanes::Div(lanes::Set(d, 1.0f), det)), l.tScale);
  const M inRange = lanes::And(lanes::LessEqual(lanes::Set(d, tMin), t), lanes::LessEqual(t, lanes::Set(d, tMax)));
  unsigned mask = lanes::MaskBits(lanes::And(take, inRange));
  lanes::Store(t, out);
  // Undecided: neither certain nor a certain miss, or a t that overflowed.
  const M finite = lanes::LessEqual(lanes::Abs(t), lanes::Set(d, 0x1.fffffep127f));
  const unsigned all = D::kLanes == 32 ? ~0u : (1u << D::kLanes) - 1u;
  const unsigned undecided =
      (~lanes::MaskBits(lanes::Or(certain, mixed)) | lanes::MaskBits(lanes::AndNot(finite, take))) & all;
  if (undecided != 0) {
    for (int j = 0; j < D::kLanes; ++j) {
      if (!(undecided >> j & 1u)) continue;
      float u, v;
      const bool hit =
          OneTriangle(r, vertices, indices, i + static_cast<std::size_t>(j), tMin, tMax, cullBackFaces, out[j], u, v);
      mask = hit ? (mask | 1u << j) : (mask & ~(1u << j));
    }
  }
  return static_cast<int>(mask);
}

// The triangle kernel for one axis permutation, Lanes(d) triangles per
// vector.
template <class D, int KX, int KY, int KZ>
OSTREL_ALWAYS_INLINE bool ClosestTrianglePermuted(D d, const TriangleRay<float>& r, const vTPoint3<float>* vertices,
                                                  const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                                  vTRayHit<float>& hit, bool cullBackFaces) {
  const TriangleLanes<D> lanes(d, r);
  float padded[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (indices && n != 0) {
    padded[1] = vertices[0].x;
    padded[2] = vertices[0].y;
    padded[3] = vertices[0].z;
  }
  auto block = [&](std::size_t i, bool found, float bestT, float* t) OSTREL_ALWAYS_INLINE_LAMBDA {
    return TriangleHits<D, KX, KY, KZ>(d, r, lanes, vertices, indices, padded, i, tMin, found ? bestT : tMax,
                                       cullBackFaces, t);
  };
  return ClosestTriangleOver<D::kLanes>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces, block);
}

// The triangle kernel: the instance of the ray's permutation; a ray the
// float steps cannot take (a direction beyond 2^16 or zero) goes through
// the scalar body alone.
template <class D>
OSTREL_ALWAYS_INLINE bool ClosestTriangleKernel(D d, const vRayf& ray, const vTPoint3<float>* vertices,
                                                const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                                vTRayHit<float>& hit, bool cullBackFaces) {
  const TriangleRay<float> r = PrepareTriangleRay(ray);
  if (!r.fast) {
    auto one = [&](std::size_t i, bool found, float bestT, float* t) OSTREL_ALWAYS_INLINE_LAMBDA {
      float u, v;
      return OneTriangle(r, vertices, indices, i, tMin, found ? bestT : tMax, cullBackFaces, t[0], u, v) ? 1 : 0;
    };
    return ClosestTriangleOver<1>(r, vertices, indices, n, tMin, tMax, hit, cullBackFaces, one);
  }
  switch (r.kz * 4 + r.kx) {
    case 0 * 4 + 1:
      return ClosestTrianglePermuted<D, 1, 2, 0>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 0 * 4 + 2:
      return ClosestTrianglePermuted<D, 2, 1, 0>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 1 * 4 + 2:
      return ClosestTrianglePermuted<D, 2, 0, 1>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 1 * 4 + 0:
      return ClosestTrianglePermuted<D, 0, 2, 1>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    case 2 * 4 + 0:
      return ClosestTrianglePermuted<D, 0, 1, 2>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
    default:
      return ClosestTrianglePermuted<D, 1, 0, 2>(d, r, vertices, indices, n, tMin, tMax, hit, cullBackFaces);
  }
}

}  // namespace
}  // namespace ray
}  // namespace QTR

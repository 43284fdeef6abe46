// The per-element bodies of the ray queries: the slab test of one box and
// the watertight test of one triangle. The single queries (types/Ray.cpp),
// the default batch kernels (RayKernels.cpp) and the AVX ones
// (AVXRayKernels.cpp, built with -mavx) all compile them; the vector kernels
// repeat the box body's steps lane by lane, in the same order and with the
// same operand order of min and max, so every path gives the same bits.
//
// Included by the AVX unit too, which is safe only because everything here
// has internal linkage and is always inlined. Keep it so: no standard-library
// header, no data, anonymous-namespace always_inline functions only.
#pragma once

#include "OstrelMath/Ray.h"
#include "kernels/AlwaysInline.h"

namespace QTR {
namespace ray {
namespace {

// The operand order of minps and maxps: the second operand when unordered
// or equal, so -0 and +0 and NaN go the same way in scalar and vector code.
template <typename T>
OSTREL_ALWAYS_INLINE T Min(T a, T b) {
  return a < b ? a : b;
}
template <typename T>
OSTREL_ALWAYS_INLINE T Max(T a, T b) {
  return a > b ? a : b;
}
template <typename T>
OSTREL_ALWAYS_INLINE T Abs(T a) {
  return a < T(0) ? -a : a;
}

// What the slab test needs of a ray, computed once per ray: origin, the
// reciprocals of the direction, and per axis whether that reciprocal is
// infinite (a direction component of +-0, or one so small that 1 / d
// overflows). On such an axis an origin exactly in a face plane would give
// 0 * inf = NaN; the face then counts as crossed at -inv for lo and +inv for
// hi (the origin is in the closed slab for every t).
template <typename T>
struct BoxRay {
  T origin[3];
  T inverse[3];
  bool flat[3];
};

template <typename T>
OSTREL_ALWAYS_INLINE BoxRay<T> PrepareBoxRay(const vTRay<T>& ray) {
  BoxRay<T> r;
  const T d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const T o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const T infinity = T(1) / T(0);
  for (int k = 0; k < 3; ++k) {
    r.origin[k] = o[k];
    r.inverse[k] = T(1) / d[k];
    r.flat[k] = Abs(r.inverse[k]) == infinity;
  }
  return r;
}

// Box given as centre x, y, z then half extents x, y, z (widened to T).
// Per axis: lo = c - h, hi = c + h, tl = (lo - o) * inv, th = (hi - o) * inv
// (or +-inv on a flat axis where lo - o or hi - o is 0); near = Min(tl, th),
// far = Max(tl, th); enter = Max(near, enter), exit = Min(far, exit) from
// tMin, tMax, axes x, y, z in order (tMin, tMax second, so a NaN one
// stays). A hit when no tl, th is NaN and enter <= exit; t = enter.
template <typename T>
OSTREL_ALWAYS_INLINE bool BoxHit(const BoxRay<T>& r, const T* box, T tMin, T tMax, T& t) {
  T enter = tMin, exit = tMax;
  bool ordered = true;
  for (int k = 0; k < 3; ++k) {
    const T lo = box[k] - box[3 + k], hi = box[k] + box[3 + k];
    const T dl = lo - r.origin[k], dh = hi - r.origin[k];
    T tl = dl * r.inverse[k], th = dh * r.inverse[k];
    if (r.flat[k]) {
      if (dl == T(0)) tl = -r.inverse[k];
      if (dh == T(0)) th = r.inverse[k];
    }
    ordered = ordered && tl == tl && th == th;
    enter = Max(Min(tl, th), enter);
    exit = Min(Max(tl, th), exit);
  }
  t = enter;
  return ordered && enter <= exit;
}

// What the watertight triangle test needs of a ray: the axis kz of the
// largest direction component, kx and ky after it (swapped when d[kz] < 0,
// which keeps the winding), and the shear that maps the ray to +z:
// sz = 1 / d[kz], sx = d[kx] * sz, sy = d[ky] * sz (one division per ray).
template <typename T>
struct TriangleRay {
  T origin[3];
  int kx, ky, kz;
  T sx, sy, sz;
};

template <typename T>
OSTREL_ALWAYS_INLINE TriangleRay<T> PrepareTriangleRay(const vTRay<T>& ray) {
  TriangleRay<T> r;
  const T d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  r.origin[0] = ray.origin.x;
  r.origin[1] = ray.origin.y;
  r.origin[2] = ray.origin.z;
  const T ax = Abs(d[0]), ay = Abs(d[1]), az = Abs(d[2]);
  r.kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  r.kx = r.kz == 2 ? 0 : r.kz + 1;
  r.ky = r.kx == 2 ? 0 : r.kx + 1;
  if (d[r.kz] < T(0)) {
    const int swap = r.kx;
    r.kx = r.ky;
    r.ky = swap;
  }
  r.sz = T(1) / d[r.kz];
  r.sx = d[r.kx] * r.sz;
  r.sy = d[r.ky] * r.sz;
  return r;
}

// A vertex in the ray's sheared frame: x, y across the ray, z along it
// (before the scale by sz).
template <typename T>
struct Sheared {
  T x, y, z;
};

template <typename T>
OSTREL_ALWAYS_INLINE Sheared<T> Shear(const TriangleRay<T>& r, const vTPoint3<T>& p) {
  const T q[3] = {p.x - r.origin[0], p.y - r.origin[1], p.z - r.origin[2]};
  return {q[r.kx] - r.sx * q[r.kz], q[r.ky] - r.sy * q[r.kz], q[r.kz]};
}

// The edge function p x q across the ray. The two products of floats are
// exact in double, so where the float difference is 0 the double one gives
// the exact sign (rounded back to float, a tiny value may still become 0,
// the same for both triangles of an edge since the value only changes sign).
OSTREL_ALWAYS_INLINE float Edge(float px, float py, float qx, float qy) {
  const float e = px * qy - py * qx;
  if (e != 0.0f) return e;
  return static_cast<float>(static_cast<double>(px) * static_cast<double>(qy) -
                            static_cast<double>(py) * static_cast<double>(qx));
}
OSTREL_ALWAYS_INLINE double Edge(double px, double py, double qx, double qy) { return px * qy - py * qx; }

// The watertight test: U, V, W the edge functions of edges bc, ca, ab; the
// ray passes inside (or on an edge) when they do not have mixed signs.
// det = (U + V) + W; front faces have det > 0. With r = 1 / det (one
// division), t = T * r with T = (U * az + V * bz) + W * cz (z scaled by
// sz), u = V * r, v = W * r.
template <typename T>
OSTREL_ALWAYS_INLINE bool TriangleHit(const TriangleRay<T>& r, const vTPoint3<T>& a, const vTPoint3<T>& b,
                                      const vTPoint3<T>& c, T tMin, T tMax, bool cullBackFaces, T& t, T& u, T& v) {
  const Sheared<T> A = Shear(r, a), B = Shear(r, b), C = Shear(r, c);
  const T U = Edge(C.x, C.y, B.x, B.y);
  const T V = Edge(A.x, A.y, C.x, C.y);
  const T W = Edge(B.x, B.y, A.x, A.y);
  const bool negative = U < T(0) || V < T(0) || W < T(0);
  const bool positive = U > T(0) || V > T(0) || W > T(0);
  if (negative && positive) return false;
  const T det = (U + V) + W;
  if (det == T(0) || (cullBackFaces && det < T(0))) return false;
  const T depth = (U * (r.sz * A.z) + V * (r.sz * B.z)) + W * (r.sz * C.z);
  const T inverse = T(1) / det;
  const T hitT = depth * inverse;
  if (!(hitT >= tMin && hitT <= tMax)) return false;
  t = hitT;
  u = V * inverse;
  v = W * inverse;
  return true;
}

// The nearest hit over n elements, Width at a time: block(i, found, bestT,
// t) gives the mask of the lanes of elements i to i + Width - 1 that hit
// (and, once found, nearer than bestT) and stores their t in t[0..Width);
// single(i, t) decides element i alone (the tail). Candidates are taken in
// index order with a strict <, so ties keep the lowest index, exactly as a
// plain scan of the single queries.
template <int Width, typename Block, typename Single>
OSTREL_ALWAYS_INLINE bool NearestOver(std::size_t n, Block block, Single single, std::size_t& best, float& bestT) {
  bool found = false;
  std::size_t i = 0;
  for (; i + Width <= n; i += Width) {
    float t[Width];
    const int mask = block(i, found, bestT, t);
    if (mask == 0) continue;
    for (int k = 0; k < Width; ++k) {
      if ((mask >> k & 1) && (!found || t[k] < bestT)) {
        found = true;
        bestT = t[k];
        best = i + static_cast<std::size_t>(k);
      }
    }
  }
  for (; i < n; ++i) {
    float t;
    if (single(i, t) && (!found || t < bestT)) {
      found = true;
      bestT = t;
      best = i;
    }
  }
  return found;
}

// Vertex k of triangle i: indexed, or from a soup (indices null).
OSTREL_ALWAYS_INLINE const vTPoint3<float>& Corner(const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                                   std::size_t i, int k) {
  return indices ? vertices[indices[3 * i + k]] : vertices[3 * i + k];
}

// Triangle i by the scalar body.
OSTREL_ALWAYS_INLINE bool OneTriangle(const TriangleRay<float>& r, const vTPoint3<float>* vertices,
                                      const std::uint32_t* indices, std::size_t i, float tMin, float tMax,
                                      bool cullBackFaces, float& t, float& u, float& v) {
  return TriangleHit(r, Corner(vertices, indices, i, 0), Corner(vertices, indices, i, 1),
                     Corner(vertices, indices, i, 2), tMin, tMax, cullBackFaces, t, u, v);
}

// The closest of nTriangles triangles, `block` deciding Width at a time as
// NearestOver asks (the scalar body for the tail), then u and v of the
// nearest by the scalar body, which gives the same t.
template <int Width, typename Block>
OSTREL_ALWAYS_INLINE bool ClosestTriangleOver(const TriangleRay<float>& r, const vTPoint3<float>* vertices,
                                              const std::uint32_t* indices, std::size_t n, float tMin, float tMax,
                                              vTRayHit<float>& hit, bool cullBackFaces, Block block) {
  auto single = [&](std::size_t i, float& t) {
    float u, v;
    return OneTriangle(r, vertices, indices, i, tMin, tMax, cullBackFaces, t, u, v);
  };
  std::size_t best = 0;
  float bestT = 0.0f, u = 0.0f, v = 0.0f;
  if (!NearestOver<Width>(n, block, single, best, bestT)) return false;
  OneTriangle(r, vertices, indices, best, tMin, tMax, cullBackFaces, bestT, u, v);
  hit = {best, bestT, u, v};
  return true;
}

}  // namespace
}  // namespace ray
}  // namespace QTR

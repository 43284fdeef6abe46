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
  bool finite;  // no direction component is infinite (such a ray never hits)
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
  r.finite = Abs(d[0]) != infinity && Abs(d[1]) != infinity && Abs(d[2]) != infinity;
  return r;
}

// Box given as centre x, y, z then half extents x, y, z (widened to T).
// Per axis: lo = c - h, hi = c + h, tl = (lo - o) * inv, th = (hi - o) * inv
// (or +-inv on a flat axis where lo - o or hi - o is 0); near = Min(tl, th),
// far = Max(tl, th); enter = Max(near, enter), exit = Min(far, exit) from
// tMin, tMax, axes x, y, z in order (tMin, tMax second, so a NaN one
// stays). A hit when no tl, th is NaN, no flat axis has tl == th (the
// origin outside that slab: both are the same infinity) and enter <= exit;
// t = enter. A ray with an infinite direction component never hits.
template <typename T>
OSTREL_ALWAYS_INLINE bool BoxHit(const BoxRay<T>& r, const T* box, T tMin, T tMax, T& t) {
  T enter = tMin, exit = tMax;
  bool ordered = r.finite;
  for (int k = 0; k < 3; ++k) {
    const T lo = box[k] - box[3 + k], hi = box[k] + box[3 + k];
    const T dl = lo - r.origin[k], dh = hi - r.origin[k];
    T tl = dl * r.inverse[k], th = dh * r.inverse[k];
    if (r.flat[k]) {
      if (dl == T(0)) tl = -r.inverse[k];
      if (dh == T(0)) th = r.inverse[k];
      ordered = ordered && !(tl == th);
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
// For float, a direction whose d[kz] is below 2^-16 is first scaled by 2^16
// until it is not (exact; at most 2^112), and tScale, the product of those
// factors, takes t back to the ray's units; `fast` says whether the sheared
// float steps may decide at all (2^-16 <= |d[kz]| <= 2^16 after the
// scaling), and the exact path takes the direction as given.
template <typename T>
struct TriangleRay {
  T origin[3];
  T direction[3];
  int kx, ky, kz;
  T sx, sy, sz;
  T tScale;
  bool fast;
};

template <typename T>
OSTREL_ALWAYS_INLINE TriangleRay<T> PrepareTriangleRay(const vTRay<T>& ray) {
  TriangleRay<T> r;
  T d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  r.origin[0] = ray.origin.x;
  r.origin[1] = ray.origin.y;
  r.origin[2] = ray.origin.z;
  for (int k = 0; k < 3; ++k) r.direction[k] = d[k];
  const T ax = Abs(d[0]), ay = Abs(d[1]), az = Abs(d[2]);
  r.kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  r.kx = r.kz == 2 ? 0 : r.kz + 1;
  r.ky = r.kx == 2 ? 0 : r.kx + 1;
  if (d[r.kz] < T(0)) {
    const int swap = r.kx;
    r.kx = r.ky;
    r.ky = swap;
  }
  r.tScale = T(1);
  if (sizeof(T) == sizeof(float)) {
    for (int step = 0; step < 7 && Abs(d[r.kz]) < T(0x1p-16); ++step) {
      for (int k = 0; k < 3; ++k) d[k] = d[k] * T(0x1p16);
      r.tScale = r.tScale * T(0x1p16);
    }
  }
  r.fast = Abs(d[r.kz]) >= T(0x1p-16) && Abs(d[r.kz]) <= T(0x1p16);
  r.sz = T(1) / d[r.kz];
  r.sx = d[r.kx] * r.sz;
  r.sy = d[r.ky] * r.sz;
  return r;
}

// A vertex in the ray's sheared frame: x, y across the ray, z along it
// (before the scale by sz); l = (|qx| + |qy|) + |qz| of q = p - o in the
// ray's axes, the scale of x's and y's rounding errors (at most 5 * 2^-24 l,
// plus 2^-150 where sx * qz underflows), and n = |x| + |y|.
template <typename T>
struct Sheared {
  T x, y, z, l, n;
};

template <typename T>
OSTREL_ALWAYS_INLINE Sheared<T> Shear(const TriangleRay<T>& r, const vTPoint3<T>& p) {
  const T q[3] = {p.x - r.origin[0], p.y - r.origin[1], p.z - r.origin[2]};
  const T x = q[r.kx] - r.sx * q[r.kz], y = q[r.ky] - r.sy * q[r.kz];
  return {x, y, q[r.kz], (Abs(q[r.kx]) + Abs(q[r.ky])) + Abs(q[r.kz]), Abs(x) + Abs(y)};
}

// The largest error of the triangle's float edge functions against the
// exact ones: for edge pq the shear's and the products' roundings stay
// below 8 * 2^-24 (l_p n_q + l_q n_p) (and 2^-150 n_q per underflow in p's
// shear); one bound for the three edges, (((l_a + l_b) + l_c) 2^-19 + 2^-118)
// ((n_a + n_b) + n_c), made NaN, so that nothing is certain, below 2^-60
// (the depth sum's products could lose bits to underflow; a t that
// overflows is sent to the exact path by its caller).
OSTREL_ALWAYS_INLINE float EdgeBound(const Sheared<float>& a, const Sheared<float>& b, const Sheared<float>& c) {
  const float bound = (((a.l + b.l) + c.l) * 0x1p-19f + 0x1p-118f) * ((a.n + b.n) + c.n);
  return bound < 0x1p-60f ? __builtin_nanf("") : bound;
}

// The exact path: q = p - o, X = d[kz] q[kx] - d[kx] q[kz] and Y likewise
// (d[kz] times the sheared x, y) and the edge functions in double, where no
// product of float data can overflow or underflow; the sign of an edge
// function is exact but for rays within about 2^-48 (relative to
// |d| |p - o| |q - o|) of the edge.
struct ExactVertex {
  double x, y, z;
};

OSTREL_ALWAYS_INLINE ExactVertex ShearExact(const TriangleRay<float>& r, const vTPoint3<float>& p) {
  const double q[3] = {static_cast<double>(p.x) - static_cast<double>(r.origin[0]),
                       static_cast<double>(p.y) - static_cast<double>(r.origin[1]),
                       static_cast<double>(p.z) - static_cast<double>(r.origin[2])};
  const double dx = r.direction[r.kx], dy = r.direction[r.ky], dz = r.direction[r.kz];
  return {dz * q[r.kx] - dx * q[r.kz], dz * q[r.ky] - dy * q[r.kz], q[r.kz]};
}

OSTREL_ALWAYS_INLINE bool TriangleHitExact(const TriangleRay<float>& r, const vTPoint3<float>& a,
                                           const vTPoint3<float>& b, const vTPoint3<float>& c, float tMin, float tMax,
                                           bool cullBackFaces, float& t, float& u, float& v) {
  const ExactVertex A = ShearExact(r, a), B = ShearExact(r, b), C = ShearExact(r, c);
  const double U = C.x * B.y - C.y * B.x;
  const double V = A.x * C.y - A.y * C.x;
  const double W = B.x * A.y - B.y * A.x;
  const bool negative = U < 0.0 || V < 0.0 || W < 0.0;
  const bool positive = U > 0.0 || V > 0.0 || W > 0.0;
  if (negative && positive) return false;
  const double det = (U + V) + W;
  if (det == 0.0 || (cullBackFaces && det < 0.0)) return false;
  const double depth = (U * A.z + V * B.z) + W * C.z;
  const double hitT = depth / (det * static_cast<double>(r.direction[r.kz]));
  if (!(hitT >= static_cast<double>(tMin) && hitT <= static_cast<double>(tMax))) return false;  // before rounding
  t = static_cast<float>(hitT);
  u = static_cast<float>(V / det);
  v = static_cast<float>(W / det);
  return true;
}

// The float steps of one triangle: U, V, W the edge functions of edges bc,
// ca, ab and their bounds. `decided` when every edge function is certain
// (beyond its bound, so its sign is the exact one) or two certain ones have
// opposite signs (a miss); the exact path decides the rest.
struct FloatEdges {
  float U, V, W;
  bool decided, inside;
};

OSTREL_ALWAYS_INLINE FloatEdges FloatEdgeSigns(const Sheared<float>& A, const Sheared<float>& B,
                                               const Sheared<float>& C) {
  FloatEdges e;
  e.U = C.x * B.y - C.y * B.x;
  e.V = A.x * C.y - A.y * C.x;
  e.W = B.x * A.y - B.y * A.x;
  const float bound = EdgeBound(A, B, C), below = -bound;
  const bool pU = bound < e.U, pV = bound < e.V, pW = bound < e.W;
  const bool nU = e.U < below, nV = e.V < below, nW = e.W < below;
  const bool certain = (pU || nU) && (pV || nV) && (pW || nW);
  const bool mixed = (pU || pV || pW) && (nU || nV || nW);
  e.decided = certain || mixed;
  e.inside = certain && !mixed;
  return e;
}

// The watertight test: the ray passes inside (or on an edge) when the edge
// functions do not have mixed signs. det = (U + V) + W; front faces have
// det > 0. With r = 1 / det (one division), t = (T * r) * tScale with
// T = (U * az + V * bz) + W * cz (z scaled by sz), u = V * r, v = W * r.
// For float, the exact path decides (and gives t, u, v) wherever the float
// steps are not certain.
OSTREL_ALWAYS_INLINE bool TriangleHit(const TriangleRay<float>& r, const vTPoint3<float>& a, const vTPoint3<float>& b,
                                      const vTPoint3<float>& c, float tMin, float tMax, bool cullBackFaces, float& t,
                                      float& u, float& v) {
  const Sheared<float> A = Shear(r, a), B = Shear(r, b), C = Shear(r, c);
  const FloatEdges e = FloatEdgeSigns(A, B, C);
  if (!r.fast || !e.decided) return TriangleHitExact(r, a, b, c, tMin, tMax, cullBackFaces, t, u, v);
  if (!e.inside) return false;
  const float det = (e.U + e.V) + e.W;
  if (cullBackFaces && det < 0.0f) return false;
  const float depth = (e.U * (r.sz * A.z) + e.V * (r.sz * B.z)) + e.W * (r.sz * C.z);
  const float inverse = 1.0f / det;
  const float hitT = (depth * inverse) * r.tScale;
  if (!(Abs(hitT) <= 0x1.fffffep127f)) return TriangleHitExact(r, a, b, c, tMin, tMax, cullBackFaces, t, u, v);
  if (!(hitT >= tMin && hitT <= tMax)) return false;
  t = hitT;
  u = e.V * inverse;
  v = e.W * inverse;
  return true;
}

// Double: the same steps in double throughout.
OSTREL_ALWAYS_INLINE bool TriangleHit(const TriangleRay<double>& r, const vTPoint3<double>& a,
                                      const vTPoint3<double>& b, const vTPoint3<double>& c, double tMin, double tMax,
                                      bool cullBackFaces, double& t, double& u, double& v) {
  const Sheared<double> A = Shear(r, a), B = Shear(r, b), C = Shear(r, c);
  const double U = C.x * B.y - C.y * B.x;
  const double V = A.x * C.y - A.y * C.x;
  const double W = B.x * A.y - B.y * A.x;
  const bool negative = U < 0.0 || V < 0.0 || W < 0.0;
  const bool positive = U > 0.0 || V > 0.0 || W > 0.0;
  if (negative && positive) return false;
  const double det = (U + V) + W;
  if (det == 0.0 || (cullBackFaces && det < 0.0)) return false;
  const double depth = (U * (r.sz * A.z) + V * (r.sz * B.z)) + W * (r.sz * C.z);
  const double inverse = 1.0 / det;
  const double hitT = depth * inverse;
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
  auto single = [&](std::size_t i, float& t) OSTREL_ALWAYS_INLINE_LAMBDA {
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

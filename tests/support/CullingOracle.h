// Exact-arithmetic oracles of the culling decisions (OstrelMath/Culling.h),
// shared by the differential fuzzer (fuzz/CullingFuzzer.cpp) and the bounded
// deterministic test (tests/CullingExactTest.cpp). Each Check* draws one case
// from the generator, calls the library, and verifies every claim of the
// answer by exact dyadic arithmetic (support/ExactNumber.h); it returns a
// description of the first wrong claim, or nullptr. Cases favour the shapes
// where rounding decides: touching boxes, nearly parallel edges, eyes in a
// triangle's plane, volumes grazing the eye plane.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "OstrelMath/Culling.h"
#include "support/ExactNumber.h"

namespace ostrel_test {
namespace culling_oracle {

using namespace QTR;

// Counts of the claims each family checked, and the area ratios measured.
struct Tally {
  unsigned long long screenBoxes = 0, screenSpheres = 0, cones = 0, orientedClassify = 0, orientedRays = 0,
                     overlaps = 0, touching = 0, enclosing = 0;
  // How many answers were exclusions or containments (the claims that can be wrong).
  unsigned long long backFacing = 0, outside = 0, inside = 0, rayMisses = 0, apart = 0;
  std::vector<double>* boxAreaRatios = nullptr;     // rectangle area / exact rectangle area
  std::vector<double>* sphereAreaRatios = nullptr;  // the same for spheres
};

struct Generator {
  std::mt19937_64 engine;
  // A multiple of 2^-10 in (-2^(bits-11), 2^(bits-11)).
  float Grid(int bits = 20) {
    const std::int64_t k =
        static_cast<std::int64_t>(engine() % (std::uint64_t(1) << bits)) - (std::int64_t(1) << (bits - 1));
    return static_cast<float>(k) * 0x1p-10f;
  }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  bool Coin(unsigned oneIn) { return engine() % oneIn == 0; }
  vPoint3f Point(int bits = 20) { return vPoint3f(Grid(bits), Grid(bits), Grid(bits)); }
  // A quaternion on the 2^-10 grid, not normalised (the box's rotation is
  // that of q / |q|), never zero.
  vQuatf Quaternion() {
    for (;;) {
      const vQuatf q(Grid(11), Grid(11), Grid(11), Grid(11));
      if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 0) return q;
    }
  }
};

inline Exact3 E3(const vPoint3f& p) { return {{Exact(p.x), Exact(p.y), Exact(p.z)}}; }
inline Exact3 E3(const vVector3f& p) { return {{Exact(p.x), Exact(p.y), Exact(p.z)}}; }

// Q = |q|^2 and the columns of Q * R(q / |q|): integers times grid powers.
struct ExactRotation {
  Exact Q;
  Exact3 axis[3];
};
inline ExactRotation Rotation(const vQuatf& q) {
  const Exact x(q.x), y(q.y), z(q.z), w(q.w), two(2.0);
  ExactRotation r;
  r.Q = x * x + y * y + z * z + w * w;
  r.axis[0] = {{r.Q - two * (y * y + z * z), two * (x * y + w * z), two * (x * z - w * y)}};
  r.axis[1] = {{two * (x * y - w * z), r.Q - two * (x * x + z * z), two * (y * z + w * x)}};
  r.axis[2] = {{two * (x * z + w * y), two * (y * z - w * x), r.Q - two * (x * x + y * y)}};
  return r;
}

// Whether p lies in the oriented box (centre c, half extents h, rotation r):
// |axis_i . (p - c)| <= Q h_i for every axis.
inline bool ExactInside(const Exact3& p, const vOrientedBox& b, const ExactRotation& r) {
  const Exact3 d = p - E3(b.center);
  for (int i = 0; i < 3; ++i)
    if (ExactDot(r.axis[i], d).Abs() > r.Q * Exact(std::fabs(b.halfExtents[static_cast<unsigned>(i)]))) return false;
  return true;
}

// A camera: perspective (any range) or orthographic, looking at the origin
// from a random place, or now and then a random matrix.
inline vMatrix44f Camera(Generator& g, EDepthRange range) {
  const vPoint3f eye(g.Uniform(-40, 40), g.Uniform(-40, 40), g.Uniform(-40, 40));
  const vPoint3f target(g.Uniform(-4, 4), g.Uniform(-4, 4), g.Uniform(-4, 4));
  const vMatrix44f view = vMatrix44f::LookAt(eye, target, vVector3f(0, 1, 0));
  vMatrix44f projection;
  if (g.Coin(6)) {
    projection = vMatrix44f::kIdentity;
    const float s = g.Uniform(0.01f, 0.2f);
    projection(0, 0) = s;
    projection(1, 1) = s * g.Uniform(0.5f, 2.0f);
    projection(2, 2) = -0.01f;
  } else if (g.Coin(3)) {
    projection =
        vMatrix44f::PerspectiveInfinite(g.Uniform(0.2f, 2.5f), g.Uniform(0.5f, 2.5f), g.Uniform(0.01f, 2.0f), range);
  } else {
    projection = vMatrix44f::Perspective(g.Uniform(0.2f, 2.5f), g.Uniform(0.5f, 2.5f), g.Uniform(0.01f, 2.0f),
                                         g.Uniform(50.0f, 1000.0f), range);
  }
  vMatrix44f viewProjection;
  vMatrix44f::MultiplyAB(viewProjection, projection, view);
  if (g.Coin(8))
    for (float& e : viewProjection.m) e = g.Grid(14);
  return viewProjection;
}

inline EDepthRange Range(Generator& g) { return static_cast<EDepthRange>(g.engine() % 3); }
inline vViewport Viewport(Generator& g) {
  return vViewport{g.Grid(16), g.Grid(16), std::fabs(g.Grid(20)) + 1.0f, std::fabs(g.Grid(20)) + 1.0f};
}

// Clip coordinates (rows 0..3 of M applied to p), exactly.
inline void Clip(const vMatrix44f& M, const Exact3& p, Exact clip[4]) {
  for (unsigned r = 0; r < 4; ++r)
    clip[r] = Exact(M(r, 0)) * p[0] + Exact(M(r, 1)) * p[1] + Exact(M(r, 2)) * p[2] + Exact(M(r, 3));
}

// The window rectangle claims for a point with clip (X, Y, Z, W), W > 0.
inline const char* PointInside(const Exact clip[4], const vViewport& vp, EDepthRange range, const vScreenBounds& out) {
  const Exact& X = clip[0];
  const Exact& Y = clip[1];
  const Exact& Z = clip[2];
  const Exact& W = clip[3];
  if (W.Sign() <= 0) return "a point at or behind the eye plane, reported in front";
  const Exact two(2.0), vx(vp.x), vy(vp.y), width(vp.width), height(vp.height);
  // 2 W x = 2 W vx + (X + W) width; 2 W y = 2 W vy + (W - Y) height.
  const Exact wx = two * W * vx + (X + W) * width, wy = two * W * vy + (W - Y) * height;
  if (wx < two * W * Exact(out.x0) || wx > two * W * Exact(out.x1)) return "a point left or right of the rectangle";
  if (wy < two * W * Exact(out.y0) || wy > two * W * Exact(out.y1)) return "a point above or below the rectangle";
  const Exact nearDistance = range == eMinusOneToOne ? Z + W : (range == eZeroToOne ? Z : W - Z);
  if (nearDistance.Sign() >= 0) {
    const Exact depth(out.depth);
    const bool fine =
        range == eMinusOneToOne ? two * W * depth <= Z + W : (range == eZeroToOne ? W * depth <= Z : W * depth >= Z);
    if (!fine) return "a point in front of the near plane nearer than the depth";
  }
  return nullptr;
}

inline const char* CheckScreenBox(Generator& g, Tally& tally) {
  const EDepthRange range = Range(g);
  const vMatrix44f M = Camera(g, range);
  const vViewport vp = Viewport(g);
  vBoxVolume box(g.Point(),
                 vPoint3f(std::fabs(g.Grid(g.Coin(4) ? 8 : 14)), std::fabs(g.Grid(14)), std::fabs(g.Grid(14))));
  if (g.Coin(3)) box.dimensions = vPoint3f(-box.dimensions.x, box.dimensions.y, -box.dimensions.z);
  vScreenBounds out;
  const bool front = ProjectBounds(box, M, vp, range, out);
  ++tally.screenBoxes;
  std::uint8_t reaches = 2;
  vScreenBounds batch;
  ProjectBounds(&box, 1, M, vp, range, &batch, &reaches);
  if (reaches != (front ? 0 : 1) || std::memcmp(&batch, &out, sizeof out) != 0) return "batch differs from per-box";
  if (!front) {
    if (!(out.x0 <= vp.x && out.x1 >= vp.x + vp.width && out.y0 <= vp.y && out.y1 >= vp.y + vp.height))
      return "a box reaching the eye plane without the whole viewport";
    return nullptr;
  }
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int corner = 0; corner < 8; ++corner) {
    Exact3 p;
    for (unsigned k = 0; k < 3; ++k) {
      const Exact c(box.center[k]), h(std::fabs(box.dimensions[k]));
      p[static_cast<int>(k)] = (corner >> (2 - k)) & 1 ? c + h : c - h;
    }
    Exact clip[4];
    Clip(M, p, clip);
    if (const char* wrong = PointInside(clip, vp, range, out)) return wrong;
    if (tally.boxAreaRatios) {
      const long double w = clip[3].Approximate();
      const double x = static_cast<double>(vp.x + (clip[0].Approximate() / w + 1) * 0.5L * vp.width);
      const double y = static_cast<double>(vp.y + (1 - clip[1].Approximate() / w) * 0.5L * vp.height);
      lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x), lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    }
  }
  if (tally.boxAreaRatios) {
    const double exact = (hi[0] - lo[0]) * (hi[1] - lo[1]);
    const double got = (static_cast<double>(out.x1) - out.x0) * (static_cast<double>(out.y1) - out.y0);
    if (exact > 1.0) tally.boxAreaRatios->push_back(got / exact);
  }
  return nullptr;
}

// Whether t = P / Q (Q > 0) bounds (a.p + a0) / (b.p + b0) over the ball
// from above (upper) or below: with s = Q u - P v and g = Q a - P b,
// s <= 0 and s^2 >= R^2 |g|^2 (above), s >= 0 and the same (below).
inline bool BallBound(const Exact3& a, const Exact& a0, const Exact3& b, const Exact& b0, const Exact3& c,
                      const Exact& R, const Exact& P, const Exact& Q, bool upper) {
  const Exact u = ExactDot(a, c) + a0, v = ExactDot(b, c) + b0;
  const Exact s = Q * u - P * v;
  const Exact3 gv = Q * a - P * b;
  if (upper ? s.Sign() > 0 : s.Sign() < 0) return false;
  return s * s >= R * R * ExactDot(gv, gv);
}

inline const char* CheckScreenSphere(Generator& g, Tally& tally) {
  const EDepthRange range = Range(g);
  const vMatrix44f M = Camera(g, range);
  const vViewport vp = Viewport(g);
  const vTSphere<float> sphere(g.Point(), g.Coin(3) ? -std::fabs(g.Grid(14)) : std::fabs(g.Grid(g.Coin(4) ? 8 : 14)));
  vScreenBounds out;
  const bool front = ProjectBounds(sphere, M, vp, range, out);
  ++tally.screenSpheres;
  std::uint8_t reaches = 2;
  vScreenBounds batch;
  ProjectBounds(&sphere, 1, M, vp, range, &batch, &reaches);
  if (reaches != (front ? 0 : 1) || std::memcmp(&batch, &out, sizeof out) != 0) return "batch differs from per-sphere";
  if (!front) return nullptr;
  Exact3 row[4];
  Exact row0[4];
  for (unsigned r = 0; r < 4; ++r) {
    row[r] = {{Exact(M(r, 0)), Exact(M(r, 1)), Exact(M(r, 2))}};
    row0[r] = Exact(M(r, 3));
  }
  const Exact3 c = E3(sphere.center);
  const Exact R(std::fabs(sphere.radius)), two(2.0), one(1.0);
  // In front of the eye plane: v > 0 and v^2 > R^2 |b|^2.
  const Exact v = ExactDot(row[3], c) + row0[3];
  if (v.Sign() <= 0 || v * v <= R * R * ExactDot(row[3], row[3]))
    return "a ball reaching the eye plane, reported in front";
  const Exact width(vp.width), height(vp.height), vx(vp.x), vy(vp.y);
  // x = vx + (t + 1) / 2 * width: t = (2 (x - vx) - width) / width.
  if (!BallBound(row[0], row0[0], row[3], row0[3], c, R, two * (Exact(out.x1) - vx) - width, width, true) ||
      !BallBound(row[0], row0[0], row[3], row0[3], c, R, two * (Exact(out.x0) - vx) - width, width, false))
    return "a ball point left or right of the rectangle";
  // y = vy + (1 - t) / 2 * height: t = (height - 2 (y - vy)) / height.
  if (!BallBound(row[1], row0[1], row[3], row0[3], c, R, height - two * (Exact(out.y0) - vy), height, true) ||
      !BallBound(row[1], row0[1], row[3], row0[3], c, R, height - two * (Exact(out.y1) - vy), height, false))
    return "a ball point above or below the rectangle";
  const float nearDepth = range == eOneToZero ? 1.0f : 0.0f;
  if (out.depth != nearDepth) {
    const Exact d(out.depth);
    const bool fine = range == eMinusOneToOne
                          ? BallBound(row[2], row0[2], row[3], row0[3], c, R, two * d - one, one, false)
                          : BallBound(row[2], row0[2], row[3], row0[3], c, R, d, one, range == eOneToZero);
    if (!fine) return "a ball point nearer than the depth";
  }
  if (tally.sphereAreaRatios && range != eOneToZero) {
    // The exact rectangle from the tangent-plane roots, in long double.
    long double lo[2], hi[2];
    const long double r = std::fabs(static_cast<long double>(sphere.radius));
    const long double b[3] = {M(3, 0), M(3, 1), M(3, 2)};
    const long double vv = b[0] * sphere.center.x + b[1] * sphere.center.y + b[2] * sphere.center.z + M(3, 3);
    for (unsigned k = 0; k < 2; ++k) {
      const long double a[3] = {M(k, 0), M(k, 1), M(k, 2)};
      const long double u = a[0] * sphere.center.x + a[1] * sphere.center.y + a[2] * sphere.center.z + M(k, 3);
      const long double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2], aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
      const long double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
      const long double D = vv * vv - r * r * bb, B = u * vv - r * r * ab, C = u * u - r * r * aa;
      const long double root = std::sqrt(std::max(0.0L, B * B - D * C));
      lo[k] = (B - root) / D;
      hi[k] = (B + root) / D;
    }
    const double exact = static_cast<double>((hi[0] - lo[0]) * 0.5L * vp.width * (hi[1] - lo[1]) * 0.5L * vp.height);
    const double got = (static_cast<double>(out.x1) - out.x0) * (static_cast<double>(out.y1) - out.y0);
    if (exact > 1.0) tally.sphereAreaRatios->push_back(got / exact);
  }
  return nullptr;
}

// A cluster: a jittered height field patch, turned; eyes around it, some in
// a triangle's plane.
inline const char* CheckCones(Generator& g, Tally& tally) {
  const int side = 2 + static_cast<int>(g.engine() % 4);
  std::vector<vPoint3f> vertices;
  const float bend = g.Coin(3) ? 0.0f : 0.25f;
  const int axis = static_cast<int>(g.engine() % 3);
  const float flip = g.Coin(2) ? 1.0f : -1.0f;
  const vPoint3f origin = g.Point(16);
  for (int i = 0; i <= side; ++i)
    for (int j = 0; j <= side; ++j) {
      float p[3];
      p[axis] = flip * (bend * g.Grid(9));
      p[(axis + 1) % 3] = static_cast<float>(i) * 0.5f + (g.Coin(2) ? g.Grid(6) : 0.0f);
      p[(axis + 2) % 3] = static_cast<float>(j) * 0.5f;
      vertices.emplace_back(origin.x + p[0], origin.y + p[1], origin.z + p[2]);
    }
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const std::uint32_t a = static_cast<std::uint32_t>(i * (side + 1) + j), b = a + 1,
                          c = a + static_cast<std::uint32_t>(side + 1), d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  if (flip < 0)
    for (std::size_t t = 0; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
  vNormalCone cone;
  const std::size_t triangles = indices.size() / 3;
  if (!FromTriangles(cone, vertices.data(), indices.data(), triangles)) return nullptr;
  for (int e = 0; e < 32; ++e) {
    vPoint3f eye = g.Point(g.Coin(2) ? 14 : 22);
    if (g.Coin(3)) {
      // In the plane of a triangle (on the grid, so exactly in it when the
      // sums are exact), or just beside it.
      const std::size_t t = g.engine() % triangles;
      const vPoint3f& a = vertices[indices[3 * t]];
      const vPoint3f& b = vertices[indices[3 * t + 1]];
      const vPoint3f& c = vertices[indices[3 * t + 2]];
      const float s = static_cast<float>(static_cast<int>(g.engine() % 64) - 32),
                  u = static_cast<float>(static_cast<int>(g.engine() % 64) - 32);
      eye = vPoint3f(a.x + s * (b.x - a.x) + u * (c.x - a.x), a.y + s * (b.y - a.y) + u * (c.y - a.y),
                     a.z + s * (b.z - a.z) + u * (c.z - a.z));
    }
    std::uint8_t back;
    ClassifyCones(eye, &cone, 1, &back);
    ++tally.cones;
    if (!back) continue;
    ++tally.backFacing;
    const Exact3 E = E3(eye);
    for (std::size_t t = 0; t < triangles; ++t) {
      const Exact3 a = E3(vertices[indices[3 * t]]), b = E3(vertices[indices[3 * t + 1]]),
                   c = E3(vertices[indices[3 * t + 2]]);
      const Exact3 n = ExactCross(b - a, c - a);
      if (ExactDot(n, E - a).Sign() > 0) return "a cluster with a front-facing triangle reported back-facing";
    }
  }
  return nullptr;
}

inline vOrientedBox RandomBox(Generator& g) {
  vOrientedBox b;
  b.center = g.Point(16);
  b.halfExtents = vVector3f(std::fabs(g.Grid(14)), std::fabs(g.Grid(g.Coin(4) ? 6 : 14)), std::fabs(g.Grid(14)));
  b.rotation = g.Quaternion();
  return b;
}

inline const char* CheckOrientedClassify(Generator& g, Tally& tally) {
  vFrustum frustum;
  if (g.Coin(2)) {
    const EDepthRange range = Range(g);
    frustum = vFrustum::FromViewProjection(Camera(g, range), range);
  } else {
    for (vTPlane<float>& p : frustum.planes)
      p = vTPlane<float>(vVector3f(g.Grid(11), g.Grid(11), g.Grid(11)), g.Grid(14));
  }
  vOrientedBox box = RandomBox(g);
  box.center = vPoint3f(g.Uniform(-60, 60), g.Uniform(-60, 60), g.Uniform(-60, 60));
  const EContainment c = frustum.Classify(box);
  std::uint8_t batch = 9;
  ClassifyOrientedBoxes(frustum, &box, 1, &batch);
  ++tally.orientedClassify;
  if (batch != static_cast<std::uint8_t>(c)) return "ClassifyOrientedBoxes differs from Classify";
  if (c == eIntersecting) return nullptr;
  ++(c == eOutside ? tally.outside : tally.inside);
  const ExactRotation r = Rotation(box.rotation);
  const Exact3 centre = E3(box.center);
  bool anyOutside = false;
  for (const vTPlane<float>& p : frustum.planes) {
    const Exact3 n = E3(p.normal);
    const Exact s = r.Q * (ExactDot(n, centre) + Exact(p.d));
    Exact e;
    for (int i = 0; i < 3; ++i)
      e = e + Exact(std::fabs(box.halfExtents[static_cast<unsigned>(i)])) * ExactDot(n, r.axis[i]).Abs();
    if (c == eInside && (s - e).Sign() < 0) return "an oriented box with a point outside reported eInside";
    if ((s + e).Sign() < 0) anyOutside = true;
  }
  if (c == eOutside && !anyOutside) return "an oriented box not beyond any plane reported eOutside";
  return nullptr;
}

// Whether the ray o + t d (t >= 0), in the box's scaled frame, meets
// [-H, H] on each axis: fractions (H_k - o_k) / d_k compared exactly.
inline bool ExactSlabs(const Exact o[3], const Exact d[3], const Exact H[3]) {
  Exact enterN(0.0), enterD(1.0), exitN(1.0), exitD(0.0);  // exit = +infinity
  for (int k = 0; k < 3; ++k) {
    if (H[k].Sign() < 0) return false;
    if (d[k].Sign() == 0) {
      if (o[k].Abs() > H[k]) return false;
      continue;
    }
    Exact nearN = -H[k] - o[k], farN = H[k] - o[k], den = d[k];
    if (den.Sign() < 0) {
      const Exact swap = nearN;
      nearN = -farN;
      farN = -swap;
      den = -den;
    }
    if (nearN * enterD > enterN * den) enterN = nearN, enterD = den;
    if (exitD.Sign() == 0 || farN * exitD < exitN * den) exitN = farN, exitD = den;
  }
  return exitD.Sign() == 0 || enterN * exitD <= exitN * enterD;
}

inline const char* CheckOrientedRay(Generator& g, Tally& tally) {
  const vOrientedBox box = RandomBox(g);
  vRayf ray{g.Point(16), vVector3f(g.Grid(12), g.Grid(12), g.Grid(12))};
  if (g.Coin(2)) {
    // Aim at a corner or an edge midpoint of the box (in float).
    double axes[3][3];
    const ExactRotation r = Rotation(box.rotation);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) axes[i][k] = static_cast<double>(r.axis[i][k].Approximate() / r.Q.Approximate());
    double target[3] = {box.center.x, box.center.y, box.center.z};
    for (int i = 0; i < 3; ++i) {
      const double s = static_cast<double>(static_cast<int>(g.engine() % 3) - 1);
      for (int k = 0; k < 3; ++k) target[k] += s * box.halfExtents[static_cast<unsigned>(i)] * axes[i][k];
    }
    ray.direction =
        vVector3f(static_cast<float>(target[0] - ray.origin.x), static_cast<float>(target[1] - ray.origin.y),
                  static_cast<float>(target[2] - ray.origin.z));
  }
  if (g.Coin(5)) ray.direction[static_cast<unsigned>(g.engine() % 3)] = 0.0f;
  float t = -1.0f;
  const bool hit = Intersect(ray, box, 0.0f, std::numeric_limits<float>::infinity(), t);
  ++tally.orientedRays;
  if (!hit) ++tally.rayMisses;
  const ExactRotation r = Rotation(box.rotation);
  const Exact3 d = E3(ray.origin) - E3(box.center), dir = E3(ray.direction);
  double S = 0.0;
  for (unsigned k = 0; k < 3; ++k)
    S = std::max({S, std::fabs(static_cast<double>(ray.origin[k])), std::fabs(static_cast<double>(box.center[k])),
                  std::fabs(static_cast<double>(box.halfExtents[k]))});
  const Exact margin(kCullingMargin * S);
  Exact o[3], v[3], H[3];
  for (int i = 0; i < 3; ++i) {
    o[i] = ExactDot(r.axis[i], d);
    v[i] = ExactDot(r.axis[i], dir);
  }
  for (int i = 0; i < 3; ++i)
    H[i] = r.Q * (Exact(std::fabs(box.halfExtents[static_cast<unsigned>(i)])) + (hit ? margin : -margin));
  if (hit && !ExactSlabs(o, v, H)) return "a ray that misses the grown oriented box reported a hit";
  if (!hit && ExactSlabs(o, v, H)) return "a ray that meets the shrunk oriented box reported a miss";
  if (hit && !(t >= 0.0f)) return "a hit outside [tMin, tMax]";
  return nullptr;
}

// Whether an exact axis L separates the boxes strictly.
inline bool Separates(const Exact3& L, const Exact3& T, const vOrientedBox& a, const ExactRotation& ra,
                      const vOrientedBox& b, const ExactRotation& rb) {
  // |T.L| Qa Qb > sum ha_k |A~_k . L| Qb + sum hb_k |B~_k . L| Qa
  Exact left = ExactDot(T, L).Abs() * ra.Q * rb.Q, right;
  for (int k = 0; k < 3; ++k) {
    right = right + Exact(std::fabs(a.halfExtents[static_cast<unsigned>(k)])) * ExactDot(ra.axis[k], L).Abs() * rb.Q;
    right = right + Exact(std::fabs(b.halfExtents[static_cast<unsigned>(k)])) * ExactDot(rb.axis[k], L).Abs() * ra.Q;
  }
  return left > right;
}

inline const char* CheckOverlaps(Generator& g, Tally& tally) {
  vOrientedBox a = RandomBox(g), b = RandomBox(g);
  const int shape = static_cast<int>(g.engine() % 4);
  if (shape >= 1) {
    // Nearly parallel: b turned from a by a tiny rotation about a random axis.
    const float tiny = std::ldexp(1.0f, -static_cast<int>(8 + g.engine() % 14));
    const vQuatf turn(g.Coin(2) ? tiny : 0.0f, g.Coin(2) ? tiny : 0.0f, g.Coin(2) ? tiny : 0.0f, 1.0f);
    const vQuatf& q = a.rotation;
    b.rotation = vQuatf(q.w * turn.x + q.x * turn.w + q.y * turn.z - q.z * turn.y,
                        q.w * turn.y - q.x * turn.z + q.y * turn.w + q.z * turn.x,
                        q.w * turn.z + q.x * turn.y - q.y * turn.x + q.z * turn.w,
                        q.w * turn.w - q.x * turn.x - q.y * turn.y - q.z * turn.z);
    if (shape == 3) b.rotation = a.rotation;
  }
  vPoint3f contact = a.center;
  if (g.Coin(2)) {
    // Touching: b's centre placed so that a corner, edge or face of b meets
    // one of a (in float; the exact check decides what they share).
    const ExactRotation ra = Rotation(a.rotation), rb = Rotation(b.rotation);
    double p[3] = {a.center.x, a.center.y, a.center.z};
    for (int i = 0; i < 3; ++i) {
      const double s = static_cast<double>(static_cast<int>(g.engine() % 3) - 1);
      for (int k = 0; k < 3; ++k)
        p[k] += s * a.halfExtents[static_cast<unsigned>(i)] *
                static_cast<double>(ra.axis[i][k].Approximate() / ra.Q.Approximate());
    }
    contact = vPoint3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    for (int i = 0; i < 3; ++i) {
      const double s = static_cast<double>(static_cast<int>(g.engine() % 3) - 1);
      for (int k = 0; k < 3; ++k)
        p[k] += s * b.halfExtents[static_cast<unsigned>(i)] *
                static_cast<double>(rb.axis[i][k].Approximate() / rb.Q.Approximate());
    }
    b.center = vPoint3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
  }
  const bool overlap = Overlaps(a, b);
  ++tally.overlaps;
  const ExactRotation ra = Rotation(a.rotation), rb = Rotation(b.rotation);
  // A shared point: either centre or the contact point, when exactly in both.
  const Exact3 T = E3(b.center) - E3(a.center);
  for (const vPoint3f& p : {a.center, b.center, contact}) {
    if (ExactInside(E3(p), a, ra) && ExactInside(E3(p), b, rb)) {
      ++tally.touching;
      if (!overlap) return "boxes that share a point reported apart";
    }
  }
  if (overlap) return nullptr;
  ++tally.apart;
  for (int i = 0; i < 3; ++i) {
    if (Separates(ra.axis[i], T, a, ra, b, rb) || Separates(rb.axis[i], T, a, ra, b, rb)) return nullptr;
    for (int j = 0; j < 3; ++j)
      if (Separates(ExactCross(ra.axis[i], rb.axis[j]), T, a, ra, b, rb)) return nullptr;
  }
  return "oriented boxes reported apart that no axis separates exactly";
}

inline const char* CheckEnclosing(Generator& g, Tally& tally) {
  const std::size_t n = 1 + g.engine() % 40;
  std::vector<vPoint3f> points(n);
  const int bits = g.Coin(3) ? 10 : 20;
  for (vPoint3f& p : points) p = g.Point(bits);
  if (g.Coin(4))  // a flat cloud
    for (vPoint3f& p : points) p.z = points[0].z;
  // The sphere from points.
  vTSphere<float> s;
  if (!EnclosingSphere(s, points.data(), n)) return "EnclosingSphere refused finite points";
  const Exact3 c = E3(s.center);
  const Exact R2 = Exact(s.radius) * Exact(s.radius);
  for (const vPoint3f& p : points) {
    const Exact3 d = E3(p) - c;
    if (ExactDot(d, d) > R2) return "a point outside its enclosing sphere";
  }
  // The oriented box from points.
  vOrientedBox box;
  if (!FromPoints(box, points.data(), n)) return "FromPoints refused finite points";
  const ExactRotation r = Rotation(box.rotation);
  for (const vPoint3f& p : points)
    if (!ExactInside(E3(p), box, r)) return "a point outside its oriented box";
  // The axis-aligned box of transformed points.
  vMatrix44f M = vMatrix44f::kIdentity;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned col = 0; col < 4; ++col) M(row, col) = g.Coin(3) ? 0.0f : g.Uniform(-3, 3);
  vBoxVolume aligned;
  vBoxVolume::FromPoints(aligned, M, points.data(), n);
  for (const vPoint3f& p : points) {
    Exact clip[4];
    Clip(M, E3(p), clip);
    for (unsigned k = 0; k < 3; ++k)
      if ((clip[k] - Exact(aligned.center[k])).Abs() > Exact(aligned.dimensions[k]))
        return "a transformed point outside its box";
  }
  // Merged spheres and boxes.
  const vTSphere<float> other(g.Point(), std::fabs(g.Grid(14)));
  const vTSphere<float> merged = Merge(s, other);
  const Exact3 mc = E3(merged.center);
  for (const vTSphere<float>* part : {static_cast<const vTSphere<float>*>(&s), &other}) {
    const Exact3 d = E3(part->center) - mc;
    const Exact room = Exact(merged.radius) - Exact(std::fabs(part->radius));
    if (room.Sign() < 0 || ExactDot(d, d) > room * room) return "a sphere outside the merged sphere";
  }
  const vBoxVolume first(g.Point(), vPoint3f(std::fabs(g.Grid(14)), std::fabs(g.Grid(14)), std::fabs(g.Grid(14))));
  const vBoxVolume both = Merge(first, aligned);
  for (const vBoxVolume* part : {&first, static_cast<const vBoxVolume*>(&aligned)})
    for (unsigned k = 0; k < 3; ++k) {
      const Exact lo = Exact(part->center[k]) - Exact(std::fabs(part->dimensions[k]));
      const Exact hi = Exact(part->center[k]) + Exact(std::fabs(part->dimensions[k]));
      const Exact c0(both.center[k]), h0(both.dimensions[k]);
      if (lo < c0 - h0 || hi > c0 + h0) return "a box outside the merged box";
    }
  // The transformed oriented box holds the image of every corner.
  const vOrientedBox moved = Transform(box, M);
  const ExactRotation rm = Rotation(moved.rotation);
  for (int corner = 0; corner < 8; ++corner) {
    // Q * corner = L (Q c + sum +-h_i A~_i) + Q t, tested against the moved
    // box scaled by Q: |A'_k . (Q corner - Q c')| <= Q Q' h'_k.
    Exact3 local = r.Q * E3(box.center);
    for (int i = 0; i < 3; ++i) {
      const Exact h(std::fabs(box.halfExtents[static_cast<unsigned>(i)]));
      local = local + ((corner >> i) & 1 ? h : -h) * r.axis[i];
    }
    Exact3 image;
    for (unsigned row = 0; row < 3; ++row)
      image[static_cast<int>(row)] = Exact(M(row, 0)) * local[0] + Exact(M(row, 1)) * local[1] +
                                     Exact(M(row, 2)) * local[2] + r.Q * Exact(M(row, 3));
    const Exact3 d = image - r.Q * E3(moved.center);
    for (int k = 0; k < 3; ++k)
      if (ExactDot(rm.axis[k], d).Abs() > r.Q * rm.Q * Exact(moved.halfExtents[static_cast<unsigned>(k)]))
        return "a corner of a transformed oriented box outside the result";
  }
  tally.enclosing += 6;
  return nullptr;
}

}  // namespace culling_oracle
}  // namespace ostrel_test

// The peers' equivalents of our bounding-volume operations, on the same
// boxes, points, planes and spheres, in the same modes, each on distinct
// objects and through references to container elements (built for the
// x86-64 baseline only, the instruction set of our volumes, with the peers'
// release flags). Each peer keeps a box its own way, as minimum and maximum
// corners:
//   Eigen: AlignedBox3f, extend(point), extend(box), transform(Affine3f),
//          corner(k);
//   cglm:  vec3[2] boxes, glm_vec3_minv/maxv for points, glm_aabb_merge,
//          glm_aabb_transform;
//   glm:   a minimum and a maximum vec3 with glm::min/glm::max.
// Where a peer has no equivalent (a sphere or a box against a plane, the
// corners of a cglm or glm box) the plain code a user would write stands in:
// a dot product, and for a box the dot product with its corner furthest
// along the normal.
#include <array>
#include <string>

#include "VolumeBenchmarks.h"

#if OSTREL_BENCH_HAVE_EIGEN
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif
#if OSTREL_BENCH_HAVE_GLM
#include <glm/glm.hpp>
#endif
#if OSTREL_BENCH_HAVE_CGLM
#include <cglm/cglm.h>
#endif

namespace ostrel_bench {
namespace {

/// A peer's growth by eight points: one point after the other, as its user
/// writes it.
template <class Traits, class Box, class Points8>
void GrowByEach(Box& b, Points8& points) {
  for (auto& p : points) Traits::Grow(b, p);
}

#if OSTREL_BENCH_HAVE_EIGEN
struct EigenTraits {
  using Box = Eigen::AlignedBox3f;
  using Point = Eigen::Vector3f;
  using Matrix = Eigen::Affine3f;
  using Plane = Eigen::Vector4f;
  using Sphere = Eigen::Vector4f;
  using Corners = std::array<Eigen::Vector3f, 8>;
  static Box MakeBox(const VolumeOperands::Box& b) {
    const Point c(b.center[0], b.center[1], b.center[2]), h(b.half[0], b.half[1], b.half[2]);
    return Box(c - h, c + h);
  }
  static Point MakePoint(const float* p) { return Point(p[0], p[1], p[2]); }
  static Plane MakePlane(const float* p) { return Plane(p[0], p[1], p[2], p[3]); }
  static Sphere MakeSphere(const float* s) { return Sphere(s[0], s[1], s[2], s[3]); }
  static float& PlaneD(Plane& p) { return p[3]; }
  static Matrix MakeMatrix(const Elements& e) {
    Matrix m;
    Store(m.matrix().data(), e);
    return m;
  }
  static void Copy(Box& to, const Box& from) { to = from; }
  static void Grow(Box& b, const Point& p) { b.extend(p); }
  static void GrowAll(Box& b, std::array<Point, 8>& points) { GrowByEach<EigenTraits>(b, points); }
  static void Merge(Box& b, const Box& other) { b.extend(other); }
  static void Transform(Box& b, const Matrix& m) { b.transform(m); }
  static void GetCorners(const Box& b, Corners& out) {
    for (int k = 0; k < 8; ++k) out[k] = b.corner(static_cast<Box::CornerType>(k));
  }
  static float Classify(const Sphere& s, const Plane& p) { return s.head<3>().dot(p.head<3>()) + p[3] + s[3]; }
  static float Classify(const Box& b, const Plane& p) {
    const Point far = (p.head<3>().array() >= 0.0f).select(b.max(), b.min());
    return far.dot(p.head<3>()) + p[3];
  }
};
#endif

#if OSTREL_BENCH_HAVE_GLM
struct GlmTraits {
  struct Box {
    glm::vec3 min, max;
  };
  using Point = glm::vec3;
  using Matrix = glm::mat4;
  using Plane = glm::vec4;
  using Sphere = glm::vec4;
  using Corners = std::array<glm::vec3, 8>;
  static Box MakeBox(const VolumeOperands::Box& b) {
    const glm::vec3 c(b.center[0], b.center[1], b.center[2]), h(b.half[0], b.half[1], b.half[2]);
    return Box{c - h, c + h};
  }
  static Point MakePoint(const float* p) { return Point(p[0], p[1], p[2]); }
  static Plane MakePlane(const float* p) { return Plane(p[0], p[1], p[2], p[3]); }
  static Sphere MakeSphere(const float* s) { return Sphere(s[0], s[1], s[2], s[3]); }
  static float& PlaneD(Plane& p) { return p.w; }
  static Matrix MakeMatrix(const Elements& e) {
    Matrix m;
    Store(&m[0][0], e);
    return m;
  }
  static void Copy(Box& to, const Box& from) { to = from; }
  static void Grow(Box& b, const Point& p) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  static void GrowAll(Box& b, std::array<Point, 8>& points) { GrowByEach<GlmTraits>(b, points); }
  static void Merge(Box& b, const Box& other) {
    b.min = glm::min(b.min, other.min);
    b.max = glm::max(b.max, other.max);
  }
  // Per column: the smaller and the larger of its products with the
  // minimum and the maximum, added to the translation.
  static void Transform(Box& b, const Matrix& m) {
    glm::vec3 lo(m[3]), hi(m[3]);
    for (int c = 0; c < 3; ++c) {
      const glm::vec3 column(m[c]);
      const glm::vec3 a = column * b.min[c], z = column * b.max[c];
      lo += glm::min(a, z);
      hi += glm::max(a, z);
    }
    b.min = lo;
    b.max = hi;
  }
  static void GetCorners(const Box& b, Corners& out) {
    for (int k = 0; k < 8; ++k)
      out[k] = glm::vec3((k & 4) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 1) ? b.max.z : b.min.z);
  }
  static float Classify(const Sphere& s, const Plane& p) { return glm::dot(glm::vec3(s), glm::vec3(p)) + p.w + s.w; }
  static float Classify(const Box& b, const Plane& p) {
    const glm::vec3 n(p);
    const glm::vec3 far(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
    return glm::dot(far, n) + p.w;
  }
};
#endif

#if OSTREL_BENCH_HAVE_CGLM
struct CglmTraits {
  struct Box {
    vec3 b[2];
  };
  struct Point {
    vec3 v;
  };
  struct Matrix {
    mat4 m;
  };
  struct Plane {
    vec4 v;
  };
  using Sphere = Plane;
  struct Corners {
    vec3 c[8];
  };
  static Box MakeBox(const VolumeOperands::Box& in) {
    Box out;
    for (int a = 0; a < 3; ++a) {
      out.b[0][a] = in.center[a] - in.half[a];
      out.b[1][a] = in.center[a] + in.half[a];
    }
    return out;
  }
  static Point MakePoint(const float* p) { return Point{{p[0], p[1], p[2]}}; }
  static Plane MakePlane(const float* p) { return Plane{{p[0], p[1], p[2], p[3]}}; }
  static Sphere MakeSphere(const float* s) { return Plane{{s[0], s[1], s[2], s[3]}}; }
  static float& PlaneD(Plane& p) { return p.v[3]; }
  static Matrix MakeMatrix(const Elements& e) {
    Matrix m;
    Store(&m.m[0][0], e);
    return m;
  }
  static void Copy(Box& to, Box& from) {
    glm_vec3_copy(from.b[0], to.b[0]);
    glm_vec3_copy(from.b[1], to.b[1]);
  }
  static void Grow(Box& box, Point& p) {
    glm_vec3_minv(box.b[0], p.v, box.b[0]);
    glm_vec3_maxv(box.b[1], p.v, box.b[1]);
  }
  static void GrowAll(Box& b, std::array<Point, 8>& points) { GrowByEach<CglmTraits>(b, points); }
  static void Merge(Box& box, Box& other) { glm_aabb_merge(box.b, other.b, box.b); }
  static void Transform(Box& box, Matrix& m) { glm_aabb_transform(box.b, m.m, box.b); }
  static void GetCorners(Box& box, Corners& out) {
    for (int k = 0; k < 8; ++k) {
      out.c[k][0] = box.b[(k >> 2) & 1][0];
      out.c[k][1] = box.b[(k >> 1) & 1][1];
      out.c[k][2] = box.b[k & 1][2];
    }
  }
  static float Classify(Sphere& s, Plane& p) { return glm_vec3_dot(s.v, p.v) + p.v[3] + s.v[3]; }
  static float Classify(Box& box, Plane& p) {
    vec3 far;
    for (int a = 0; a < 3; ++a) far[a] = box.b[p.v[a] >= 0.0f][a];
    return glm_vec3_dot(far, p.v) + p.v[3];
  }
};
#endif

template <class Traits>
void RegisterPeer(const char* name) {
  VolumeBench<Traits, Distinct>::RegisterAll(Implementation(name, Distinct::kSuffix));
  VolumeBench<Traits, References>::RegisterAll(Implementation(name, References::kSuffix));
}

}  // namespace

void RegisterPeerVolumeBenchmarks() {
#if OSTREL_BENCH_HAVE_EIGEN
  RegisterPeer<EigenTraits>("eigen");
#endif
#if OSTREL_BENCH_HAVE_CGLM
  RegisterPeer<CglmTraits>("cglm");
#endif
#if OSTREL_BENCH_HAVE_GLM
  RegisterPeer<GlmTraits>("glm");
#endif
}

}  // namespace ostrel_bench

// Our bounding volumes through their member functions, as a user calls them
// on vSphereVolume and vBoxVolume objects of their own (ClassifyBy called on
// the concrete type, as on an object whose type the caller knows), and the
// floor: the same loops with an empty exported function of the same
// signature in place of each member function.
#include <array>
#include <string>

#include "EmptyCalls.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"
#include "VolumeBenchmarks.h"

namespace ostrel_bench {
namespace {

using QTR::vBoxVolume;
using QTR::vSphereVolume;
using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::vTVector3;

/// Our types and their set-up; the operations come from Ours or Floor.
struct OstrelTypes {
  using Box = vBoxVolume;
  using Point = vTPoint3<float>;
  using Matrix = vTMatrix44<float, false>;
  using Plane = vTPlane<float>;
  using Sphere = vSphereVolume;
  using Corners = std::array<vTPoint3<float>, 8>;
  using Points8 = std::array<Point, 8>;
  static Box MakeBox(const VolumeOperands::Box& b) { return vBoxVolume(b.center, b.half); }
  static Point MakePoint(const float* p) { return Point(p[0], p[1], p[2]); }
  static Plane MakePlane(const float* p) { return Plane(vTVector3<float>(p[0], p[1], p[2]), p[3]); }
  static Sphere MakeSphere(const float* s) { return vSphereVolume(vTSphere<float>(Point(s[0], s[1], s[2]), s[3])); }
  static float& PlaneD(Plane& p) { return p.d; }
  static Matrix MakeMatrix(const Elements& e) {
    Matrix m;
    Store(m.m, e);
    return m;
  }
  // Field by field, inline: the restore is the harness's work, not ours.
  static void Copy(Box& to, const Box& from) {
    to.center = from.center;
    to.dimensions = from.dimensions;
  }
};

struct Ours : OstrelTypes {
  static void Grow(Box& b, const Point& p) { b += p; }
  static void GrowAll(Box& b, const Points8& points) { b += points; }
  static void Merge(Box& b, const Box& other) { b += other; }
  static void Transform(Box& b, const Matrix& m) { b *= m; }
  static void GetCorners(const Box& b, Corners& out) { out = b.GetCorners(); }
  static float Classify(const Box& b, const Plane& p) { return b.vBoxVolume::ClassifyBy(p); }
  static float Classify(const Sphere& s, const Plane& p) { return s.vSphereVolume::ClassifyBy(p); }
};

struct Floor : OstrelTypes {
  static void Grow(Box& b, const Point& p) { ostrel_bench_floor::EmptyUpdate(&b, &p); }
  static void GrowAll(Box& b, const Points8& points) { ostrel_bench_floor::EmptyUpdate(&b, &points); }
  static void Merge(Box& b, const Box& other) { ostrel_bench_floor::EmptyUpdate(&b, &other); }
  static void Transform(Box& b, const Matrix& m) { ostrel_bench_floor::EmptyUpdate(&b, &m); }
  static void GetCorners(const Box& b, Corners& out) {
    const ostrel_bench_floor::Corners c = ostrel_bench_floor::EmptyCorners(&b);
    static_assert(sizeof c == sizeof out, "the floor returns what GetCorners returns");
    __builtin_memcpy(&out, &c, sizeof out);
  }
  static float Classify(const Box& b, const Plane& p) { return ostrel_bench_floor::EmptyClassify(&b, &p); }
  static float Classify(const Sphere& s, const Plane& p) { return ostrel_bench_floor::EmptyClassify(&s, &p); }
};

}  // namespace

void RegisterOstrelVolumeBenchmarks() {
  VolumeBench<Ours, Distinct>::RegisterAll("ostrel@x86-64");
  VolumeBench<Floor, Distinct>::RegisterAll("floor@x86-64");
}

}  // namespace ostrel_bench

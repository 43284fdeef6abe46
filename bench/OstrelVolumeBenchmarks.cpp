// Our bounding volumes, through their member functions as a user calls them
// on concrete vSphereVolume and vBoxVolume objects.
//
// Operations that change a box in place work on a copy that is restored from
// its source half a ring or array ahead (six plain float stores, inline), so
// that every call starts from the same box; the peers pay the same copy
// (PeerVolumeBenchmarks.cpp).
#include <array>
#include <string>

#include "BenchHarness.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace ostrel_bench {
namespace {

using QTR::vBoxVolume;
using QTR::vSphereVolume;
using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::vTVector3;

using Points8 = std::array<vTPoint3<float>, 8>;

vTPoint3<float> Point(const std::array<float, 3>& p) { return vTPoint3<float>(p[0], p[1], p[2]); }
vTPlane<float> Plane(const std::array<float, 4>& p) { return vTPlane<float>(vTVector3<float>(p[0], p[1], p[2]), p[3]); }
vBoxVolume Box(const VolumeOperands::Box& b) { return vBoxVolume(b.center, b.half); }

/// Boxes of the operand set, a copy to work on, and everything a box
/// operation takes.
struct BoxData {
  explicit BoxData(unsigned n)
      : source(n, 0),
        work(n, 0),
        other(n, 0),
        points(n, 0),
        pointSets(n, 0),
        planes(n, 0),
        transforms(n, 0),
        permutations(kRing, 0) {
    const VolumeOperands& o = SharedVolumeOperands();
    for (unsigned i = 0; i < n; ++i) {
      source[i] = Box(o.boxes[i]);
      work[i] = source[i];
      other[i] = Box(o.others[i]);
      points[i] = Point(o.points[i]);
      for (int k = 0; k < 8; ++k) pointSets[i][k] = Point(o.pointSets[i][k]);
      planes[i] = Plane(o.planes[i]);
      Store(transforms[i].m, o.transforms[i]);
    }
    for (unsigned i = 0; i < kRing; ++i) Store(permutations[i].m, o.permutations[i]);
  }
  /// The box to change in place for operation i. It restores the box that
  /// operation i + n/2 will change (field by field), so the restore's stores
  /// are long done when that operation reads its box.
  vBoxVolume& Prepare(unsigned i) {
    const unsigned j = (i + work.size() / 2) & (work.size() - 1);
    work[j].center = source[j].center;
    work[j].dimensions = source[j].dimensions;
    return work[i];
  }
  Slots<vBoxVolume> source, work, other;
  Slots<vTPoint3<float>> points;
  Slots<Points8> pointSets;
  Slots<vTPlane<float>> planes;
  Slots<vTMatrix44<float, false>> transforms, permutations;
};

/// A volume against a plane. The result becomes the next plane's constant
/// term in the chain (negated, so the values alternate instead of growing).
template <class Volume>
void RunClassify(benchmark::State& state, const std::string& name, Mode mode, Slots<Volume>& volumes,
                 Slots<vTPlane<float>>& planes) {
  Slots<float> out(OperandCount(mode), 0);
  float s = 0;
  RunMode(
      state, name, mode,
      [&](unsigned i) {
        out[i] = volumes[i].ClassifyBy(planes[i]);
        return &out[i];
      },
      [&](unsigned i) {
        vTPlane<float> p = planes[i];
        p.d = -s;
        s = volumes[i].ClassifyBy(p);
        return &s;
      });
}

void SphereClassify(benchmark::State& state, const std::string& name, Mode mode) {
  const VolumeOperands& o = SharedVolumeOperands();
  const unsigned n = OperandCount(mode);
  Slots<vSphereVolume> spheres(n, 0);
  Slots<vTPlane<float>> planes(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    spheres[i].Create(
        vTSphere<float>(vTPoint3<float>(o.spheres[i][0], o.spheres[i][1], o.spheres[i][2]), o.spheres[i][3]));
    planes[i] = Plane(o.planes[i]);
  }
  RunClassify(state, name, mode, spheres, planes);
}

void BoxClassify(benchmark::State& state, const std::string& name, Mode mode) {
  BoxData d(OperandCount(mode));
  RunClassify(state, name, mode, d.source, d.planes);
}

/// An operation in place, as the peers': `apply(d, box, i, chained)` changes
/// `box` with the operands of operation i and returns what the operator
/// returns; in a chain it works on one box throughout.
template <class Apply>
void InPlace(benchmark::State& state, const std::string& name, Mode mode, Apply apply) {
  BoxData d(OperandCount(mode));
  vBoxVolume& acc = d.work[0];
  RunMode(
      state, name, mode, [&](unsigned i) { return &apply(d, d.Prepare(i), i, false); },
      [&](unsigned i) { return &apply(d, acc, i, true); });
}

// The chains of the growth operations let one box take in everything: after
// the first round most points fall inside it, as in a long accumulation.
void BoxGrowPoint(benchmark::State& state, const std::string& name, Mode mode) {
  InPlace(state, name, mode,
          [](BoxData& d, vBoxVolume& b, unsigned i, bool) -> vBoxVolume& { return b += d.points[i]; });
}

void BoxGrowPoints8(benchmark::State& state, const std::string& name, Mode mode) {
  InPlace(state, name, mode,
          [](BoxData& d, vBoxVolume& b, unsigned i, bool) -> vBoxVolume& { return b += d.pointSets[i]; });
}

void BoxGrowBox(benchmark::State& state, const std::string& name, Mode mode) {
  InPlace(state, name, mode,
          [](BoxData& d, vBoxVolume& b, unsigned i, bool) -> vBoxVolume& { return b += d.other[i]; });
}

// The chain transforms by signed permutations, under which a box keeps its size.
void BoxTransform(benchmark::State& state, const std::string& name, Mode mode) {
  InPlace(state, name, mode, [](BoxData& d, vBoxVolume& b, unsigned i, bool chained) -> vBoxVolume& {
    return b *= chained ? d.permutations[i] : d.transforms[i];
  });
}

void BoxCorners(benchmark::State& state, const std::string& name, Mode mode) {
  BoxData d(OperandCount(mode));
  // The corners are returned by value into a local, as a caller receives
  // them, and forced into memory there.
  auto op = [&](unsigned i) {
    Points8 corners = d.source[i].GetCorners();
    benchmark::DoNotOptimize(corners);
    return &d.source[i];
  };
  RunMode(state, name, mode, op, op);
}

}  // namespace

void RegisterOstrelVolumeBenchmarks() {
  RegisterVolumeBenchmarks(
      "ostrel", {SphereClassify, BoxClassify, BoxGrowPoint, BoxGrowPoints8, BoxGrowBox, BoxTransform, BoxCorners});
}

}  // namespace ostrel_bench

// The bounding-volume benchmarks of every side (ours, the floor, the peers):
// the same operands, the same modes, the same code around the operation.
// Each side describes its box, point, plane, sphere and matrix types in a
// traits class:
//   Box MakeBox(const VolumeOperands::Box&); Point MakePoint(const float*);
//   Plane MakePlane(const float*); Sphere MakeSphere(const float*);
//   float& PlaneD(Plane&); Matrix MakeMatrix(const Elements&);
//   void Copy(Box& to, const Box& from);
//   void Grow(Box&, const Point&); void GrowAll(Box&, const Points8&);
//   void Merge(Box&, const Box&); void Transform(Box&, const Matrix&);
//   void GetCorners(const Box&, Corners&);
//   float Classify(const Box&, const Plane&); float Classify(const Sphere&, const Plane&).
// Operations in place work on a copy restored from its source half a ring or
// array ahead (six floats), so that every call starts from the same box.
#pragma once

#include <array>
#include <string>

#include "BenchHarness.h"

namespace ostrel_bench {
namespace {

template <class Traits, class Place>
struct VolumeBench {
  using Box = typename Traits::Box;
  using Point = typename Traits::Point;
  using Matrix = typename Traits::Matrix;
  using Plane = typename Traits::Plane;
  using Sphere = typename Traits::Sphere;
  using Corners = typename Traits::Corners;
  using Points8 = std::array<Point, 8>;

  struct Data {
    explicit Data(unsigned n)
        : source(n),
          work(n),
          other(n),
          points(n),
          pointSets(n),
          planes(n),
          spheres(n),
          transforms(n),
          permutations(kRing) {
      const VolumeOperands& o = SharedVolumeOperands();
      for (unsigned i = 0; i < n; ++i) {
        source[i] = Traits::MakeBox(o.boxes[i]);
        Traits::Copy(work[i], source[i]);
        other[i] = Traits::MakeBox(o.others[i]);
        points[i] = Traits::MakePoint(o.points[i].data());
        for (int k = 0; k < 8; ++k) pointSets[i][k] = Traits::MakePoint(o.pointSets[i][k].data());
        planes[i] = Traits::MakePlane(o.planes[i].data());
        spheres[i] = Traits::MakeSphere(o.spheres[i].data());
        transforms[i] = Traits::MakeMatrix(o.transforms[i]);
      }
      for (unsigned i = 0; i < kRing; ++i) permutations[i] = Traits::MakeMatrix(o.permutations[i]);
    }
    /// Restores the box of operation i + n/2 and returns that of operation i:
    /// the restore's stores are long done when that operation reads its box.
    Box& Prepare(unsigned i) {
      const unsigned j = (i + work.size() / 2) & (work.size() - 1);
      Traits::Copy(work[j], source[j]);
      return work[i];
    }
    typename Place::template Objects<Box, 10> source;
    typename Place::template Objects<Box, 11> work;
    typename Place::template Objects<Box, 12> other;
    typename Place::template Objects<Point, 13> points;
    typename Place::template Objects<Points8, 14> pointSets;
    typename Place::template Objects<Plane, 15> planes;
    typename Place::template Objects<Sphere, 16> spheres;
    typename Place::template Objects<Matrix, 17> transforms;
    typename Place::template Objects<Matrix, 18> permutations;
  };

  /// A volume against a plane. The result becomes the next plane's constant
  /// term in the chain (negated, so the values alternate instead of growing).
  template <bool Spheres>
  static void Classify(benchmark::State& state, const std::string& name, Mode mode) {
    Data d(OperandCount(mode));
    typename Place::template Objects<float, 19> out(OperandCount(mode));
    float s = 0;
    auto volume = [&d](unsigned i) -> auto& {
      if constexpr (Spheres)
        return d.spheres[i];
      else
        return d.source[i];
    };
    RunMode(
        state, name, mode,
        [&](unsigned i) {
          out[i] = Traits::Classify(volume(i), d.planes[i]);
          return &out[i];
        },
        [&](unsigned i) {
          Plane p = d.planes[i];
          Traits::PlaneD(p) = -s;
          s = Traits::Classify(volume(i), p);
          return &s;
        });
  }

  /// An operation in place: `apply(d, box, i, chained)` changes `box` with
  /// the operands of operation i; in a chain it works on one box throughout
  /// (the growths then take in everything, as in a long accumulation).
  template <class Apply>
  static void InPlace(benchmark::State& state, const std::string& name, Mode mode, Apply apply) {
    Data d(OperandCount(mode));
    Box& acc = d.work[0];
    RunMode(
        state, name, mode,
        [&](unsigned i) {
          Box& b = d.Prepare(i);
          apply(d, b, i, false);
          return &b;
        },
        [&](unsigned i) {
          apply(d, acc, i, true);
          return &acc;
        });
  }

  static void GrowPoint(benchmark::State& state, const std::string& name, Mode mode) {
    InPlace(state, name, mode, [](Data& d, Box& b, unsigned i, bool) { Traits::Grow(b, d.points[i]); });
  }
  static void GrowPoints8(benchmark::State& state, const std::string& name, Mode mode) {
    InPlace(state, name, mode, [](Data& d, Box& b, unsigned i, bool) { Traits::GrowAll(b, d.pointSets[i]); });
  }
  static void GrowBox(benchmark::State& state, const std::string& name, Mode mode) {
    InPlace(state, name, mode, [](Data& d, Box& b, unsigned i, bool) { Traits::Merge(b, d.other[i]); });
  }
  // The chain transforms by signed permutations, under which a box keeps its size.
  static void Transform(benchmark::State& state, const std::string& name, Mode mode) {
    InPlace(state, name, mode, [](Data& d, Box& b, unsigned i, bool chained) {
      Traits::Transform(b, chained ? d.permutations[i] : d.transforms[i]);
    });
  }
  // The corners land in a local, as a caller receives them, forced into memory.
  static void CornersOf(benchmark::State& state, const std::string& name, Mode mode) {
    Data d(OperandCount(mode));
    RunMode(
        state, name, mode,
        [&](unsigned i) {
          Corners corners;
          Traits::GetCorners(d.source[i], corners);
          benchmark::DoNotOptimize(corners);
          return &d.source[i];
        },
        [](unsigned) { return static_cast<Box*>(nullptr); });
  }

  static void RegisterAll(const std::string& implementation) {
    RegisterModes("sphere_classify", implementation, Classify<true>);
    RegisterModes("box_classify", implementation, Classify<false>);
    RegisterModes("box_grow_point", implementation, GrowPoint);
    RegisterModes("box_grow_points8", implementation, GrowPoints8);
    RegisterModes("box_grow_box", implementation, GrowBox);
    RegisterModes("box_transform", implementation, Transform);
    // The corners are no box to start the next operation from.
    RegisterModes<false>("box_corners", implementation, CornersOf);
  }
};

}  // namespace
}  // namespace ostrel_bench

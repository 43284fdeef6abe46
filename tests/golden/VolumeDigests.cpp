// Digest entries of the bounding volumes (sphere and box: construction,
// growth, transforms and their batch kernels, spheres around boxes, plane
// classification, clones) and of the frustum (planes from view-projection
// matrices, classification one at a time and in batches).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "golden/GoldenDigest.h"

namespace ostrel_golden {
namespace {

using QTR::vBoxVolume;
using QTR::vFrustum;
using QTR::vPlanef;
using QTR::vPoint3f;
using QTR::vSpheref;
using QTR::vSphereVolume;

// A box is recorded as its centre followed by its half extents. Box results below are fed through
// here, so reordering the two calls changes what those entries digest.
void Add(Digest& digest, const vBoxVolume& box) {
  digest.Add(box.center);
  digest.Add(box.dimensions);
}

// Boxes: a centre and half extents from two tuples (the half extents of
// some negative, NaN or infinite: they are kept as given).
std::vector<vBoxVolume> Boxes() {
  const auto& tuples = Tuples<float>();
  std::vector<vBoxVolume> boxes;
  for (std::size_t i = 0; i < tuples.size(); ++i) {
    // Pairs centre i with a tuple further along: box 0 takes its half extents from tuple 3, box 1
    // from tuple 8. The modulo wraps the index once it passes the end, and h.w is not used.
    const auto& h = tuples[(i * 5 + 3) % tuples.size()];
    boxes.emplace_back(PointOf(tuples[i]), vPoint3f(h.x, h.y, h.z));
  }
  return boxes;
}

// One sphere per tuple, in tuple order, with the fourth component as radius. No value is filtered
// or made positive here, so odd radii reach the code under test.
std::vector<vSpheref> Spheres() {
  std::vector<vSpheref> spheres;
  for (const auto& t : Tuples<float>()) spheres.emplace_back(PointOf(t), t.w);
  return spheres;
}

// The first three components become the normal and the fourth the plane's scalar term. The normal
// is not brought to unit length here.
std::vector<vPlanef> Planes() {
  std::vector<vPlanef> planes;
  for (const auto& t : Tuples<float>()) planes.emplace_back(VectorOf(t), t.w);
  return planes;
}

// Every volume against a stride of the planes.
template <typename Volume>
void ClassifyByPlanes(Digest& digest, const std::vector<Volume>& volumes) {
  const std::vector<vPlanef> planes = Planes();
  // The volume is the outer loop, so results are grouped by volume, each against planes 0, 4, 8
  // and so on. Volume needs only a ClassifyBy whose result the digest accepts.
  for (const Volume& volume : volumes)
    for (std::size_t j = 0; j < planes.size(); j += 4) digest.Add(volume.ClassifyBy(planes[j]));
}

void SphereVolume(Digest& digest) {
  std::vector<vSphereVolume> volumes;
  for (const vSpheref& s : Spheres()) volumes.emplace_back(s);
  ClassifyByPlanes(digest, volumes);
  for (const vSphereVolume& volume : volumes) {
    // Copies keep every bit (signalling NaN and -0 included).
    vSphereVolume copy(volume), assigned, created;
    assigned = volume;
    // The third way to obtain the same sphere, next to the copy constructor and assignment. Each
    // result is digested separately, so a difference in just one of them shows.
    created.Create(volume.sphere);
    digest.Add(copy.sphere), digest.Add(assigned.sphere), digest.Add(created.sphere);
    vSpheref s;
    volume.ComputeSphere(s);
    digest.Add(s);
    digest.Add(volume.IsNull());
    // Clone hands over ownership through a base pointer, and unique_ptr releases it. The type tag
    // and the sphere below are read through that pointer, so they describe the clone and not
    // volume.
    const std::unique_ptr<QTR::vBoundingVolume> clone(volume.Clone());
    digest.Add(static_cast<int>(clone->GetBVType()));
    clone->ComputeSphere(s);
    digest.Add(s);
  }
}

void BoxQueries(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  ClassifyByPlanes(digest, boxes);
  for (const vBoxVolume& box : boxes) {
    // Plain arrays feed the constructor that takes pointers to floats. The box it builds is
    // digested beside the copied and the assigned one.
    const float center[3] = {box.center.x, box.center.y, box.center.z};
    const float dimensions[3] = {box.dimensions.x, box.dimensions.y, box.dimensions.z};
    vBoxVolume copy(box), assigned, fromFloats(center, dimensions);
    assigned = box;
    // These are comma operators, not function arguments, so the three boxes are digested strictly
    // from left to right.
    Add(digest, copy), Add(digest, assigned), Add(digest, fromFloats);
    digest.Add(box.getCenter()), digest.Add(box.getDimensions());
    vSpheref s;
    box.ComputeSphere(s);
    digest.Add(s);
    // Overwrites s, which is why the result of ComputeSphere is digested first. The two sphere
    // computations are recorded separately.
    box.ComputeEnclosingSphere(s);
    digest.Add(s);
    for (const vPoint3f& corner : box.GetCorners()) digest.Add(corner);
    digest.Add(box.IsNull());
    const std::unique_ptr<QTR::vBoundingVolume> clone(box.Clone());
    digest.Add(static_cast<int>(clone->GetBVType()));
    // The downcast is unchecked and holds only because the clone of a vBoxVolume is itself a
    // vBoxVolume. A Clone returning another type would make this undefined behaviour.
    Add(digest, static_cast<const vBoxVolume&>(*clone));
  }
}

// Growth by a point, by eight points, by a box, and the eight-point and
// min-max builders.
void BoxGrowth(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  const auto& tuples = Tuples<float>();
  const std::size_t n = tuples.size();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    std::array<vPoint3f, 8> points;
    // Eight points spaced 11 tuples apart: for i = 0 the tuples 0, 11, 22 up to 77, each taken
    // modulo n.
    for (std::size_t k = 0; k < 8; ++k) points[k] = PointOf(tuples[(i + 11 * k) % n]);
    // The growth steps accumulate on this one copy: a point, then eight points, then another box.
    // A change in an early step therefore carries into the later results, while the builders
    // further down start afresh from points.
    vBoxVolume box = boxes[i];
    box += PointOf(tuples[(i + 1) % n]);
    Add(digest, box);
    box += points;
    Add(digest, box);
    box += boxes[(i + 17) % boxes.size()];
    Add(digest, box);
    Add(digest, vBoxVolume(points));
    // The two points are not sorted first, so a component passed as minimum can exceed the one
    // passed as maximum.
    Add(digest, vBoxVolume::FromMinMax(points[0], points[1]));
    // The count cycles through 1 to 8: i = 0 uses one point, i = 7 all eight, i = 8 one again. It
    // never exceeds the eight points available.
    Add(digest, vBoxVolume::FromPoints(points.data(), 1 + i % 8));
  }
  std::vector<vPoint3f> all;
  for (const auto& t : tuples) all.push_back(PointOf(t));
  Add(digest, vBoxVolume::FromPoints(all.data(), all.size()));
  // A count of zero with a valid pointer pins down the box returned for empty input.
  Add(digest, vBoxVolume::FromPoints(all.data(), 0));
}

// operator*= and the batch kernels of both forms, over two ranges.
void BoxTransforms(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  const std::vector<QTR::vMatrix44f> matrices = MatricesAs<QTR::vMatrix44f>();
  for (const QTR::vMatrix44f& m : matrices) {
    for (const vBoxVolume& b : boxes) {
      vBoxVolume box = b;
      box *= m;
      Add(digest, box);
    }
  }
  std::vector<QTR::vMatrix44f> each(boxes.size());
  // One matrix per box, reusing the matrices in turn when there are fewer of them than boxes. This
  // feeds the overload that takes an array of matrices.
  for (std::size_t i = 0; i < boxes.size(); ++i) each[i] = matrices[i % matrices.size()];
  for (std::size_t start : {0, 1}) {
    // The second pass drops one box at each end: start 1, count size - 2. This shifts the first
    // address by one box and changes the length. The subtraction is unsigned, so at least two
    // boxes are needed.
    const std::size_t count = boxes.size() - 2 * start;
    for (const QTR::vMatrix44f& m : matrices) {
      std::vector<vBoxVolume> out(boxes.size());
      vBoxVolume::TransformArray(out.data() + start, boxes.data() + start, count, m);
      // All of out is digested, including the first and last boxes that the second pass does not
      // ask for. A kernel writing outside its range would alter the entry.
      for (const vBoxVolume& box : out) Add(digest, box);
    }
    std::vector<vBoxVolume> out(boxes.size());
    // The matrices are offset by start as well, so box i is paired with each[i] in both passes.
    vBoxVolume::TransformArray(out.data() + start, boxes.data() + start, count, each.data() + start);
    for (const vBoxVolume& box : out) Add(digest, box);
  }
}

// Both batch forms in place: out is in.
void BoxTransformsInPlace(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  const std::vector<QTR::vMatrix44f> matrices = MatricesAs<QTR::vMatrix44f>();
  std::vector<QTR::vMatrix44f> each(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) each[i] = matrices[i % matrices.size()];
  for (std::size_t start : {0, 1}) {
    const std::size_t count = boxes.size() - 2 * start;
    for (const QTR::vMatrix44f& m : matrices) {
      // A fresh copy for every matrix: the call overwrites its input, and reusing b would compound
      // the transforms.
      std::vector<vBoxVolume> b = boxes;
      vBoxVolume::TransformArray(b.data() + start, b.data() + start, count, m);
      for (const vBoxVolume& box : b) Add(digest, box);
    }
    std::vector<vBoxVolume> b = boxes;
    vBoxVolume::TransformArray(b.data() + start, b.data() + start, count, each.data() + start);
    for (const vBoxVolume& box : b) Add(digest, box);
  }
}

// ViewProjections picks from this array with i % 3, and other loops walk it in order, so both its
// length and its order matter to the digests.
const QTR::EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

// View-projection matrices: cameras built by the library, then the
// operand matrices.
template <typename T>
std::vector<QTR::vTMatrix44<T, false>> ViewProjections() {
  using M = QTR::vTMatrix44<T, false>;
  std::vector<M> matrices;
  // The element size is part of the seed, so float and double draw from differently seeded
  // sources.
  OperandSource source(0xCA3E7A5 + sizeof(T));
  auto point = [&source] {
    // The components are drawn in a loop before the constructor call. Drawing them inside its
    // argument list would leave their order to the compiler, and the digests could differ between
    // builds.
    T c[3];
    for (T& x : c) x = source.Ordinary<T>(5);
    return QTR::vTPoint3<T>(c[0], c[1], c[2]);
  };
  for (std::size_t i = 0; i < 8; ++i) {
    // Separate declarators are initialised in sequence, so eye is always drawn before target.
    const QTR::vTPoint3<T> eye = point(), target = point();
    M viewProjection;
    // The first argument of Perspective grows from 0.4 at i = 0 to 2.5 at i = 7, while the depth
    // range cycles through the three conventions.
    M::MultiplyAB(viewProjection,
                  M::Perspective(T(0.4) + T(0.3) * static_cast<T>(i), T(1.5), T(0.1), T(1000), kRanges[i % 3]),
                  M::LookAt(eye, target, QTR::vTVector3<T>(0, 1, 0)));
    matrices.push_back(viewProjection);
    M orthographic;
    // The bounds are deliberately lopsided, -1 and 2 at i = 0, and the camera looks the opposite
    // way with another up vector.
    M::MultiplyAB(orthographic, M::Orthographic(-T(i + 1), T(i + 2), -T(3), T(3), T(1), T(50), kRanges[i % 3]),
                  M::LookAt(target, eye, QTR::vTVector3<T>(0, 0, 1)));
    matrices.push_back(orthographic);
  }
  // The loop above leaves exactly 16 camera matrices at indices 0 to 15. Frustums depends on that
  // count and on the operand matrices following them.
  for (const M& m : Matrices<T>()) matrices.push_back(m);
  return matrices;
}

template <typename T>
void FromViewProjection(Digest& digest) {
  // Each matrix is read under all three depth ranges, not just the one it was built for. The
  // planes are float even when the matrix is double, so the double entry covers the narrowing too.
  for (const auto& m : ViewProjections<T>())
    for (QTR::EDepthRange range : kRanges)
      for (const QTR::vTPlane<float>& plane : vFrustum::FromViewProjection(m, range).planes) digest.Add(plane);
}

// The frustums of the cameras in every depth range, and some of the
// operand matrices' (degenerate, infinite and NaN planes).
std::vector<vFrustum> Frustums() {
  const std::vector<QTR::vMatrix44f> matrices = ViewProjections<float>();
  std::vector<vFrustum> frustums;
  // The 16 camera matrices are all used, then every fifth operand matrix: indices 15, 16, 21, 26.
  // Each one gives three frustums.
  for (std::size_t i = 0; i < matrices.size(); i += (i < 16 ? 1 : 5))
    for (QTR::EDepthRange range : kRanges) frustums.push_back(vFrustum::FromViewProjection(matrices[i], range));
  return frustums;
}

// Classification of every box and sphere, one at a time and in batches
// over two ranges (the visible indices too).
void FrustumClassification(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  const std::vector<vSpheref> spheres = Spheres();
  for (const vFrustum& frustum : Frustums()) {
    for (const vBoxVolume& box : boxes) digest.Add(static_cast<int>(frustum.Classify(box)));
    for (const vSpheref& sphere : spheres) digest.Add(static_cast<int>(frustum.Classify(sphere)));
    for (std::size_t start : {0, 1}) {
      // Filled with a marker byte and digested whole. In the second pass the two end bytes lie
      // outside the requested range, so a stray write to them changes the result.
      std::vector<std::uint8_t> boxClasses(boxes.size(), 0xA5), sphereClasses(spheres.size(), 0xA5);
      frustum.ClassifyBoxes(boxes.data() + start, boxes.size() - 2 * start, boxClasses.data() + start);
      frustum.ClassifySpheres(spheres.data() + start, spheres.size() - 2 * start, sphereClasses.data() + start);
      for (std::uint8_t c : boxClasses) digest.Add(std::uint64_t{c});
      for (std::uint8_t c : sphereClasses) digest.Add(std::uint64_t{c});
      // Sized for the case where every box is visible. Only the first count entries are digested,
      // as the rest are not results.
      std::vector<std::uint32_t> visible(boxes.size());
      const std::size_t count = frustum.CollectVisible(boxes.data() + start, boxes.size() - 2 * start, visible.data());
      digest.Add(std::uint64_t{count});
      for (std::size_t i = 0; i < count; ++i) digest.Add(std::uint64_t{visible[i]});
    }
  }
}

// The batch classification of boxes given as six arrays, and its visible
// indices, over two ranges.
void FrustumBoxArrays(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  std::vector<float> field[6];
  for (const vBoxVolume& box : boxes) {
    const float values[6] = {box.center.x,     box.center.y,     box.center.z,
                             box.dimensions.x, box.dimensions.y, box.dimensions.z};
    // Each box appends one value to every array, so index i means the same box in all six: centre
    // in 0 to 2, half extents in 3 to 5.
    for (int k = 0; k < 6; ++k) field[k].push_back(values[k]);
  }
  for (const vFrustum& frustum : Frustums()) {
    for (std::size_t start : {0, 1}) {
      // The struct is given pointers into field, so field must stay alive and unresized during the
      // calls. All six carry the same offset, otherwise components of different boxes would be
      // mixed.
      const QTR::vBoxArrays arrays = {field[0].data() + start, field[1].data() + start, field[2].data() + start,
                                      field[3].data() + start, field[4].data() + start, field[5].data() + start};
      const std::size_t n = boxes.size() - 2 * start;
      std::vector<std::uint8_t> classes(boxes.size(), 0xA5);
      frustum.ClassifyBoxes(arrays, n, classes.data() + start);
      for (std::uint8_t c : classes) digest.Add(std::uint64_t{c});
      std::vector<std::uint32_t> visible(boxes.size());
      const std::size_t count = frustum.CollectVisible(arrays, n, visible.data());
      digest.Add(std::uint64_t{count});
      for (std::size_t i = 0; i < count; ++i) digest.Add(std::uint64_t{visible[i]});
    }
  }
}

// Ties each entry name to the function that produces it. The functions are local to this file, so
// one left out of the table is never run.
const DigestEntry kVolumeDigests[] = {
    {"vSphereVolume.CopiesClassifyComputeSphereIsNullClone", SphereVolume},
    {"vBoxVolume.CopiesClassifySpheresCornersIsNullClone", BoxQueries},
    {"vBoxVolume.GrowthAndBuilders", BoxGrowth},
    {"vBoxVolume.TransformAndTransformArray", BoxTransforms},
    {"vBoxVolume.TransformArrayInPlace", BoxTransformsInPlace},
    {"vFrustum.FromViewProjection(float)", FromViewProjection<float>},
    {"vFrustum.FromViewProjection(double)", FromViewProjection<double>},
    {"vFrustum.ClassifyBatchesCollectVisible", FrustumClassification},
    {"vFrustum.BoxArraysClassifyCollectVisible", FrustumBoxArrays},
};
OSTREL_GOLDEN_DIGESTS(kVolumeDigests);

}  // namespace
}  // namespace ostrel_golden

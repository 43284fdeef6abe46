// Differential fuzzer of the bounding volumes: every operation of the sphere
// and the box volume, reached through the vBoundingVolume interface where it
// has one, against the plain references of tests/reference/VolumeReference.h.
// Arithmetic results must match bit for bit (any NaN for a NaN); copies must
// move every bit, NaN payloads included.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "OstrelMath/BoundingVolumes.h"
#include "reference/VolumeReference.h"

namespace {

using namespace QTR;
using namespace ostrel_test;

using Point = vTPoint3<float>;
using Points = std::array<Point, 8>;

struct Operands {
  vTSphere<float> sphere;
  vTPlane<float> plane;
  ReferenceBox box;
  ReferenceBox other;
  Point point;
  Points points;
  vTMatrix44<float, false> matrix;
};

Point ReadPoint(ostrel_test::InputReader& in) {
  const float x = in.Value<float>(), y = in.Value<float>(), z = in.Value<float>();
  return Point(x, y, z);
}

Operands ReadOperands(ostrel_test::InputReader& in) {
  Operands o;
  o.sphere.center = ReadPoint(in);
  o.sphere.radius = in.Value<float>();
  o.plane.normal = vTVector3<float>(in.Value<float>(), in.Value<float>(), in.Value<float>());
  o.plane.d = in.Value<float>();
  o.box.center = ReadPoint(in);
  o.box.dimensions = ReadPoint(in);
  o.other.center = ReadPoint(in);
  o.other.dimensions = ReadPoint(in);
  o.point = ReadPoint(in);
  for (Point& p : o.points) p = ReadPoint(in);
  for (float& e : o.matrix.m) e = in.Value<float>();
  return o;
}

void CompareBox(const char* what, const vBoxVolume& got, const ReferenceBox& expected, bool exact = false) {
  Compare(what, &got.center.x, &expected.center.x, 3, exact);
  Compare(what, &got.dimensions.x, &expected.dimensions.x, 3, exact);
}

void CompareSphere(const char* what, const vTSphere<float>& got, const vTSphere<float>& expected, bool exact) {
  Compare(what, &got.center.x, &expected.center.x, 4, exact);
}

void CompareFlag(const char* what, bool got, bool expected) {
  if (got != expected) ostrel_test::Finding(what);
}

void FuzzSphere(const Operands& o) {
  vSphereVolume volume(o.sphere);
  const vBoundingVolume& base = volume;
  if (base.GetBVType() != vBoundingVolume::eSphere) ostrel_test::Finding("sphere GetBVType");

  const float classified = base.ClassifyBy(o.plane);
  const float expected = ReferenceSphereClassify(o.sphere, o.plane);
  Compare("sphere ClassifyBy", &classified, &expected, 1);
  CompareFlag("sphere IsNull", base.IsNull(), o.sphere.radius == 0.0f);

  vTSphere<float> written;
  base.ComputeSphere(written);
  CompareSphere("sphere ComputeSphere", written, o.sphere, true);

  const std::unique_ptr<vBoundingVolume> clone(base.Clone());
  if (clone->GetBVType() != vBoundingVolume::eSphere) ostrel_test::Finding("sphere clone GetBVType");
  clone->ComputeSphere(written);
  CompareSphere("sphere Clone", written, o.sphere, true);

  vSphereVolume assigned;
  assigned = volume;
  CompareSphere("sphere assignment", assigned.sphere, o.sphere, true);
  vSphereVolume created;
  created.Create(o.sphere);
  CompareSphere("sphere Create", created.sphere, o.sphere, true);
}

void FuzzBoxQueries(const Operands& o) {
  const vBoxVolume box(o.box.center, o.box.dimensions);
  const vBoundingVolume& base = box;
  const Point c = box.getCenter(), h = box.getDimensions();
  Compare("box getCenter", &c.x, &o.box.center.x, 3, true);
  Compare("box getDimensions", &h.x, &o.box.dimensions.x, 3, true);
  const vBoxVolume fromPointers(&o.box.center.x, &o.box.dimensions.x);
  CompareBox("box from pointers", fromPointers, o.box, true);

  if (base.GetBVType() != vBoundingVolume::eBox) ostrel_test::Finding("box GetBVType");
  CompareFlag("box IsNull", base.IsNull(),
              o.box.dimensions.x == 0.0f && o.box.dimensions.y == 0.0f && o.box.dimensions.z == 0.0f);

  vTSphere<float> sphere;
  base.ComputeSphere(sphere);
  CompareSphere("box ComputeSphere", sphere, ReferenceBoxSphere(o.box), false);

  const float classified = base.ClassifyBy(o.plane);
  const float expected = ReferenceBoxClassify(o.box, o.plane);
  Compare("box ClassifyBy", &classified, &expected, 1);

  const Points corners = box.GetCorners();
  const Points expectedCorners = ReferenceCorners(o.box);
  Compare("box GetCorners", &corners[0].x, &expectedCorners[0].x, 24);

  const std::unique_ptr<vBoundingVolume> clone(base.Clone());
  if (clone->GetBVType() != vBoundingVolume::eBox) ostrel_test::Finding("box clone GetBVType");
  const vBoxVolume& cloned = static_cast<const vBoxVolume&>(*clone);
  CompareBox("box Clone", cloned, o.box, true);
}

// Grows a box made from o.box and its reference copy, each its own way, and
// compares the two.
template <typename Grow, typename GrowReference>
void CompareGrowth(const char* what, const Operands& o, Grow grow, GrowReference growReference) {
  vBoxVolume box(o.box.center, o.box.dimensions);
  ReferenceBox expected = o.box;
  grow(box);
  growReference(expected);
  CompareBox(what, box, expected);
}

void FuzzBoxGrowth(const Operands& o) {
  CompareGrowth(
      "box += point", o, [&](vBoxVolume& box) { box += o.point; },
      [&](ReferenceBox& expected) { ReferenceGrowByPoint(expected, o.point); });
  // The point is a member of the box itself.
  CompareGrowth(
      "box += own centre", o, [](vBoxVolume& box) { box += box.center; },
      [](ReferenceBox& expected) { ReferenceGrowByPoint(expected, expected.center); });
  CompareGrowth(
      "box += eight points", o, [&](vBoxVolume& box) { box += o.points; },
      [&](ReferenceBox& expected) { ReferenceGrowByPoints(expected, o.points); });
  CompareGrowth(
      "box += box", o, [&](vBoxVolume& box) { box += vBoxVolume(o.other.center, o.other.dimensions); },
      [&](ReferenceBox& expected) { ReferenceGrowByBox(expected, o.other); });
  CompareGrowth(
      "box += itself", o, [](vBoxVolume& box) { box += box; },
      [](ReferenceBox& expected) { ReferenceGrowByBox(expected, expected); });
  {
    const vBoxVolume box(o.points);
    CompareBox("box from eight points", box, ReferenceBoxFromPoints(o.points));
  }
  {
    vBoxVolume box(o.box.center, o.box.dimensions);
    box *= o.matrix;
    CompareBox("box *= matrix", box, ReferenceBoxTransform(o.box, o.matrix));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostrel_test::InputReader in(data, size);
  // The volumes are compared in the default environment only: under flush to
  // zero or a directed rounding the compiler may fold steps such as c - 0 of
  // the stated order (it assumes the default environment), in the library
  // and in the reference alike. The byte is kept so that both fuzzers read
  // the same layout.
  (void)in.Byte();
  const Operands operands = ReadOperands(in);
  FuzzSphere(operands);
  FuzzBoxQueries(operands);
  FuzzBoxGrowth(operands);
  return 0;
}

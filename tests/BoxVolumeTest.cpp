// The box volume: growth, corners, sphere, classification and transformation,
// checked bit for bit against the plain references and against geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "OstrelMath/BoundingVolumes.h"
#include "reference/MatrixReference.h"
#include "reference/VolumeReference.h"
#include "support/VolumeAssertions.h"
#include "support/VolumeTestFloats.h"

// Last: windows.h defines S_OK and the E_ codes as macros.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ostrel_test {
namespace {

using QTR::vBoundingVolume;
using QTR::vBoxVolume;
using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::vTVector3;
using QTR::bits::Bits;
using QTR::bits::FromBits;
using Points8 = std::array<vTPoint3<float>, 8>;
using Matrix = vTMatrix44<float, false>;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
// The vtable pointer is 8 bytes on the 64-bit targets, 4 on wasm32.
static_assert(sizeof(vBoxVolume) == sizeof(void*) + 24 && alignof(vBoxVolume) == alignof(void*), "vptr, then 24 bytes");
// With the size check above, this leaves no padding among the six floats: centre and half extents
// are one run of 24 bytes, so code may walk them from &center.x.
static_assert(offsetof(vBoxVolume, center) == sizeof(void*) && offsetof(vBoxVolume, dimensions) == sizeof(void*) + 12,
              "centre after the vptr, half extents after the centre");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(Points8) == 24 * sizeof(float), "eight points are 24 consecutive floats");

// ---- helpers ----------------------------------------------------------------

const Matrix kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

vTPoint3<float> P(float x, float y, float z) { return vTPoint3<float>(x, y, z); }

// The shared floats, composed into the box's operands.
class RandomBoxOperands : public RandomFloats {
 public:
  using RandomFloats::RandomFloats;

  // x and y are drawn in one declaration, whose parts run left to right, and z after them. Three
  // calls as arguments of P could run in an order the compiler picks, and a seed would then give
  // different operands from one build to another.
  vTPoint3<float> Point() {
    const float x = Any(), y = Any();
    return P(x, y, Any());
  }
  // The centre is named before the half extents are drawn for the same reason of order. The
  // extents get no sign or range check, so a test that needs a real box draws its own values with
  // Uniform.
  vBoxVolume Box() {
    const vTPoint3<float> c = Point();
    return vBoxVolume(c, Point());
  }
  Points8 Points() {
    Points8 points;
    for (vTPoint3<float>& p : points) p = Point();
    return points;
  }
  vTPlane<float> Plane() {
    const vTPoint3<float> n = Point();
    return vTPlane<float>(vTVector3<float>(n.x, n.y, n.z), Any());
  }
  // Fills the bottom row as well, which an affine transform would fix at 0, 0, 0, 1. The
  // comparison with the reference uses this to show that operator*= does not depend on that row.
  Matrix AnyMatrix() {
    Matrix m;
    for (float& e : m.m) e = Any();
    return m;
  }
};

// ---- construction and copies ------------------------------------------------

TEST(BoxVolume, DefaultIsTheOriginPoint) {
  const vBoxVolume box;
  EXPECT_TRUE(BitsEqual(box.center, P(0, 0, 0)));
  EXPECT_TRUE(BitsEqual(box.dimensions, P(0, 0, 0)));
  EXPECT_TRUE(box.IsNull());
  EXPECT_EQ(box.GetBVType(), vBoundingVolume::eBox);
  for (const vTPoint3<float>& corner : box.GetCorners()) EXPECT_TRUE(BitsEqual(corner, P(0, 0, 0)));
  // The sphere starts with nines, so a ComputeSphere that left a member unwritten would not pass
  // as zero.
  vTSphere<float> s(P(9, 9, 9), 9);
  box.ComputeSphere(s);
  EXPECT_TRUE(BitsEqual(s.center, P(0, 0, 0)));
  // Comparing bits asks for +0; a radius of -0 would compare equal as a float and fail here.
  EXPECT_EQ(Bits(s.radius), 0u);
}

TEST(BoxVolume, ConstructorsAndCopiesKeepBitsUnchanged) {
  // Negative extents, -0, a signalling NaN and a subnormal are all stored as given.
  const vTPoint3<float> c = P(-0.0f, kSignallingNaN, FromBits(1u));
  // The second NaN has its sign bit set and a payload of 1. Comparing bits is needed because a NaN
  // is unequal to itself, and because arithmetic on the way could change the sign, the payload or
  // the signalling bit without changing that it is a NaN.
  const vTPoint3<float> h = P(-2.0f, kInf, FromBits(0xffc00001u));
  const float cf[3] = {c.x, c.y, c.z};
  const float hf[3] = {h.x, h.y, h.z};

  const vBoxVolume fromPoints(c, h);
  const vBoxVolume fromFloats(cf, hf);
  const vBoxVolume copied(fromPoints);
  // Built by default first, so that the next line runs the assignment operator; an initialiser
  // there would run the copy constructor again.
  vBoxVolume assigned;
  vBoxVolume& result = (assigned = fromFloats);
  EXPECT_EQ(&result, &assigned);
  // The test takes ownership of the clone and deletes it through the base class. The cast below
  // relies on Clone giving back a vBoxVolume.
  const std::unique_ptr<vBoundingVolume> clone(fromPoints.Clone());
  const vBoxVolume& cloned = static_cast<const vBoxVolume&>(*clone);

  const vBoxVolume* const boxes[] = {&fromPoints, &fromFloats, &copied, &assigned, &cloned};
  for (const vBoxVolume* box : boxes) {
    EXPECT_TRUE(BitsEqual(box->center, c));
    EXPECT_TRUE(BitsEqual(box->dimensions, h));
    EXPECT_TRUE(BitsEqual(box->getCenter(), c));
    EXPECT_TRUE(BitsEqual(box->getDimensions(), h));
  }
}

// ---- the stated cases ---------------------------------------------------------

TEST(BoxVolume, GrowthByPointCases) {
  struct Case {
    vTPoint3<float> center, dimensions, point, expectedCenter, expectedDimensions;
    const char* why;
  };
  const float below01 = std::nextafter(0.1f, 0.0f);
  // Growth takes lo = c - h and hi = c + h, widens them by the point, then sets h = (hi - lo) / 2
  // and c = h + lo. In the last case x runs over [-1, 1] and meets -3, so lo = -3, hi = 1, h = 2
  // and c = -1; on z the point 7 gives [-1, 7], so h = 4 and c = 3.
  const Case cases[] = {
      {P(0, 0, 0), P(0, 0, 0), P(2, 3, 4), P(1, 1.5f, 2), P(1, 1.5f, 2), "the origin stays inside"},
      {P(0, 0, 0), P(1, 1, 1), P(kNaN, 5, 0), P(0, 2, 0), P(1, 3, 1), "a NaN coordinate changes nothing"},
      {P(0.1f, 0, 0), P(0.3f, 0, 0), P(0.1f, 0, 0), P(below01, 0, 0), P(0.3f, 0, 0),
       "recomputed from lo even when inside: c = h + lo"},
      {P(kNaN, 0, 0), P(1, 1, 1), P(1, 0, 0), P(kNaN, 0, 0), P(kNaN, 1, 1), "a NaN bound stays NaN"},
      {P(0, 0, 0), P(1, 1, 1), P(-3, 0.5f, 7), P(-1, 0, 3), P(2, 1, 4), "below on x, inside on y, above on z"},
  };
  for (const Case& c : cases) {
    vBoxVolume box(c.center, c.dimensions);
    vBoxVolume& result = (box += c.point);
    EXPECT_EQ(&result, &box);
    EXPECT_TRUE(SameBox(box, ReferenceBox{c.expectedCenter, c.expectedDimensions})) << c.why;
  }
  // The 0.1 / 0.3 case is the one the order c = h + lo decides; check it by bits.
  vBoxVolume box(P(0.1f, 0, 0), P(0.3f, 0, 0));
  // Here lo = 0.1f - 0.3f and hi = 0.1f + 0.3f each round down by 2^-27, which is one step of the
  // floats just around 0.1f. The width is unchanged, so h is 0.3f again, while the centre comes
  // out one step lower.
  box += P(0.1f, 0, 0);
  EXPECT_EQ(Bits(box.center.x), Bits(below01));
  EXPECT_EQ(Bits(box.dimensions.x), Bits(0.3f));
}

TEST(BoxVolume, GrowthByBoxCases) {
  struct Case {
    vTPoint3<float> c1, h1, c2, h2, expectedCenter, expectedDimensions;
    const char* why;
  };
  // The bounds are merged axis by axis. In the first case x joins [-1, 1] with [2, 4] into [-1,
  // 4], so h = 2.5 and c = 1.5; on z, [-2, 2] already holds [-1, 1]. A NaN bound in the other box
  // fails its comparisons and leaves this box's bound in place.
  const Case cases[] = {
      {P(0, 0, 0), P(1, 1, 1), P(3, 0, 0), P(1, 0.5f, 2), P(1.5f, 0, 0), P(2.5f, 1, 2), "the stated example"},
      {P(0, 0, 0), P(1, 1, 1), P(5, 0, 0), P(0, 0, 0), P(2, 0, 0), P(3, 1, 1), "a zero box is its centre"},
      {P(0, 0, 0), P(1, 1, 1), P(kNaN, 0, 0), P(1, 1, 1), P(0, 0, 0), P(1, 1, 1), "NaN bounds of the other lose"},
  };
  for (const Case& c : cases) {
    vBoxVolume box(c.c1, c.h1);
    vBoxVolume& result = (box += vBoxVolume(c.c2, c.h2));
    EXPECT_EQ(&result, &box);
    EXPECT_TRUE(SameBox(box, ReferenceBox{c.expectedCenter, c.expectedDimensions})) << c.why;
  }
}

TEST(BoxVolume, CornersInBitOrderAndBoxAroundThem) {
  const vBoxVolume box(P(1, 2, 3), P(0.5f, 1, 2));
  // Bit 2 of the index picks the side on x, bit 1 on y and bit 0 on z, a set bit meaning c + h.
  // Corner 5 is binary 101, so it is (1 + 0.5, 2 - 1, 3 + 2) = (1.5, 1, 5).
  const Points8 expected = {P(0.5f, 1, 1), P(0.5f, 1, 5), P(0.5f, 3, 1), P(0.5f, 3, 5),
                            P(1.5f, 1, 1), P(1.5f, 1, 5), P(1.5f, 3, 1), P(1.5f, 3, 5)};
  const Points8 corners = box.GetCorners();
  for (unsigned i = 0; i < 8; ++i) EXPECT_TRUE(BitsEqual(corners[i], expected[i])) << "corner " << i;

  // Construction from points starts from the points themselves and gives back the original box.
  // Growing a default box below also keeps the origin: x then spans [0, 1.5] in place of [0.5,
  // 1.5], which moves the centre to 0.75.
  const vBoxVolume around(corners);
  EXPECT_TRUE(BitsEqual(around.center, P(1, 2, 3)));
  EXPECT_TRUE(BitsEqual(around.dimensions, P(0.5f, 1, 2)));

  vBoxVolume grown;  // the origin, then the corners: the origin is kept
  vBoxVolume& result = (grown += corners);
  EXPECT_EQ(&result, &grown);
  EXPECT_TRUE(SameBox(grown, ReferenceBox{P(0.75f, 1.5f, 2.5f), P(0.75f, 1.5f, 2.5f)}));
}

TEST(BoxVolume, SphereRadiusIsTheLargestHalfExtentByTheStatedComparisons) {
  struct Case {
    vTPoint3<float> dimensions;
    float radius;
  };
  // The expected radii follow from r = x > y ? x : y, then r > z ? r : z, where a failed
  // comparison takes the second value. For (5, NaN, 1) the first step gives NaN and the second
  // gives 1; for (1, 2, NaN) the NaN comes last and stays. No absolute value is taken, so three
  // negative extents give -1.
  const Case cases[] = {
      {P(1, 3, 2), 3},       {P(2, 2, 1), 2}, {P(5, kNaN, 1), 1}, {P(kNaN, 2, 3), 3},
      {P(1, 2, kNaN), kNaN}, {P(3, 1, 2), 3}, {P(1, 1, 4), 4},    {P(-1, -3, -2), -1},
  };
  // A centre of -0 and a signalling NaN shows whether the sphere's centre is a plain copy of the
  // bits or went through arithmetic.
  const vTPoint3<float> centre = P(-0.0f, kSignallingNaN, 7);
  for (const Case& c : cases) {
    const vBoxVolume box(centre, c.dimensions);
    vTSphere<float> s;
    box.ComputeSphere(s);
    EXPECT_TRUE(BitsEqual(s.center, centre));
    EXPECT_TRUE(SameResult(s.radius, c.radius)) << "half extents " << Show(c.dimensions) << " gave " << s.radius;
  }
}

TEST(BoxVolume, IsNullOnlyForThreeZeroHalfExtents) {
  struct Case {
    vTPoint3<float> dimensions;
    bool null;
  };
  // Both zeros count as zero, so testing the raw bits against 0 would be wrong for -0. The
  // smallest subnormal, FromBits(1u), must not count, which a comparison that flushes subnormals
  // to zero would get wrong. A NaN extent is not null either.
  const Case cases[] = {
      {P(0, -0.0f, 0), true}, {P(-0.0f, -0.0f, -0.0f), true}, {P(0, 0, 1e-30f), false}, {P(0, 0, FromBits(1u)), false},
      {P(-1, 0, 0), false},   {P(0, -1e-30f, 0), false},      {P(kNaN, 0, 0), false},   {P(0, 0, kInf), false},
  };
  // The answer depends on the half extents alone, so a NaN, infinite or huge centre must not
  // change it.
  const vTPoint3<float> centres[] = {P(0, 0, 0), P(kNaN, kInf, -5), P(1e30f, -1e30f, 3)};
  for (const Case& c : cases) {
    for (const vTPoint3<float>& centre : centres) {
      EXPECT_EQ(vBoxVolume(centre, c.dimensions).IsNull(), c.null) << Show(c.dimensions) << " at " << Show(centre);
    }
  }
}

TEST(BoxVolume, ClassifyByCases) {
  struct Case {
    vTPoint3<float> center, dimensions;
    vTPlane<float> plane;
    float expected;
    const char* why;
  };
  // The value is n . c + d + |n| . h, negative when the box lies wholly on the negative side. The
  // first case gives 2 - 5 + 1 = -2. The last three pin the order of the sums: floats near 1e8 are
  // 8 apart, so adding 1 to 1e8 before the large terms cancel loses it and gives 0 where 1 is
  // expected.
  const Case cases[] = {
      {P(0, 0, 2), P(1, 1, 1), MakePlane(0, 0, 1, -5), -2, "wholly on the far side"},
      {P(0, 0, 2), P(1, 1, 1), MakePlane(0, 0, 1, -3), 0, "touching from the far side"},
      {P(0, 0, 2), P(1, 1, 1), MakePlane(0, 0, -1, 0), -1, "a negative normal takes the other face"},
      {P(0, 0, 0), P(1, 2, 3), MakePlane(-1, 2, -3, 0), 14, "|n| . h"},
      {P(1e8f, -1e8f, 1), P(0, 0, 0), MakePlane(1, 1, 1, 0), 1, "x and y products cancel before z is added"},
      {P(0, 0, 1e8f), P(0, 0, 1), MakePlane(0, 0, 1, -1e8f), 1, "d is added before the extent term"},
      {P(0, 0, 0), P(1e8f, -1e8f, 1), MakePlane(1, 1, 1, 0), 1, "x and y extent terms are added first"},
  };
  for (const Case& c : cases) {
    const vBoxVolume box(c.center, c.dimensions);
    EXPECT_EQ(Bits(box.ClassifyBy(c.plane)), Bits(c.expected)) << c.why;
  }
}

TEST(BoxVolume, TransformCases) {
  struct Case {
    Matrix m;
    vTPoint3<float> center, dimensions, expectedCenter, expectedDimensions;
    const char* why;
  };
  const float nan = kNaN;
  // The centre goes through the matrix and its translation, the half extents through the absolute
  // values of the 3x3 part. In the first case x' = -2 + 10 = 8 with half extent |-1| * 2 = 2. In
  // the last, x' is (1e8 - 1e8) + 1 = 1; adding the 1 to 1e8 first would round it away and give 0.
  const Case cases[] = {
      // A quarter turn about z: x' = -y, y' = x (column-major storage).
      {Matrix(0, 1, 0, nan, -1, 0, 0, nan, 0, 0, 1, nan, 10, 20, 30, nan), P(1, 2, 3), P(1, 2, 3), P(8, 21, 33),
       P(2, 1, 3), "rotation with translation; the bottom row is not read"},
      {Matrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1), P(1, 1, 1), P(1, 1, 1), P(3, 4, 5), P(2, 3, 4),
       "scale and translation"},
      {Matrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), P(1, 0, 0), P(2, 0, 0), P(-1, 0, 0), P(2, 0, 0),
       "a mirror keeps extents positive"},
      {Matrix(1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, -1e8f, 0, 0, 1), P(1, 0, 1e8f), P(0, 0, 0), P(1, 0, 1e8f), P(0, 0, 0),
       "the z product meets the translation before the x and y pair"},
  };
  for (const Case& c : cases) {
    vBoxVolume box(c.center, c.dimensions);
    vBoxVolume& result = (box *= c.m);
    EXPECT_EQ(&result, &box);
    EXPECT_TRUE(SameBox(box, ReferenceBox{c.expectedCenter, c.expectedDimensions})) << c.why;
  }
}

// ---- every operation against the reference, bit for bit -----------------------

constexpr int kRandomCases = 20000;

// Each operation works on a fresh copy of start, so one failure cannot feed the next. The seed is
// fixed and separate from the other tests' seeds, so a reported case number leads back to the same
// operands, and a new draw in another test does not shift them.
TEST(BoxVolume, GrowthMatchesReferenceOverRandomOperands) {
  RandomBoxOperands random(1u);
  for (int i = 0; i < kRandomCases; ++i) {
    const vBoxVolume start = random.Box();
    const vTPoint3<float> point = random.Point();
    const Points8 points = random.Points();
    const vBoxVolume other = random.Box();

    vBoxVolume byPoint = start;
    byPoint += point;
    ReferenceBox expected = ToReference(start);
    ReferenceGrowByPoint(expected, point);
    ASSERT_TRUE(SameBox(byPoint, expected)) << "point, case " << i;

    vBoxVolume byPoints = start;
    byPoints += points;
    expected = ToReference(start);
    ReferenceGrowByPoints(expected, points);
    ASSERT_TRUE(SameBox(byPoints, expected)) << "eight points, case " << i;

    ASSERT_TRUE(SameBox(vBoxVolume(points), ReferenceBoxFromPoints(points))) << "construction, case " << i;

    vBoxVolume byBox = start;
    byBox += other;
    expected = ToReference(start);
    ReferenceGrowByBox(expected, ToReference(other));
    ASSERT_TRUE(SameBox(byBox, expected)) << "box, case " << i;
  }
}

// Here the operand lives inside the box being changed. A growth that stored the new centre and
// then read the operand again would use the changed value, so the expected boxes are computed from
// start, which is never written.
TEST(BoxVolume, GrowthBySelfEqualsGrowthByCopy) {
  RandomBoxOperands random(2u);
  for (int i = 0; i < kRandomCases; ++i) {
    const vBoxVolume start = random.Box();

    vBoxVolume box = start;
    box += box;
    ReferenceBox expected = ToReference(start);
    ReferenceGrowByBox(expected, ToReference(start));
    ASSERT_TRUE(SameBox(box, expected)) << "box += box, case " << i;

    box = start;
    box += box.center;
    expected = ToReference(start);
    ReferenceGrowByPoint(expected, start.center);
    ASSERT_TRUE(SameBox(box, expected)) << "box += box.center, case " << i;

    box = start;
    box += box.dimensions;
    expected = ToReference(start);
    ReferenceGrowByPoint(expected, start.dimensions);
    ASSERT_TRUE(SameBox(box, expected)) << "box += box.dimensions, case " << i;
  }
}

TEST(BoxVolume, DerivedValuesMatchReferenceOverRandomOperands) {
  RandomBoxOperands random(3u);
  for (int i = 0; i < kRandomCases; ++i) {
    const vBoxVolume box = random.Box();
    const ReferenceBox reference = ToReference(box);

    const Points8 corners = box.GetCorners();
    const Points8 expectedCorners = ReferenceCorners(reference);
    for (unsigned k = 0; k < 8; ++k) ASSERT_TRUE(SamePoint(corners[k], expectedCorners[k])) << "corner " << k;

    vTSphere<float> s;
    // Called through the base type, so the answer checked is the one a caller gets who holds only
    // a vBoundingVolume.
    static_cast<const vBoundingVolume&>(box).ComputeSphere(s);
    const vTSphere<float> expectedSphere = ReferenceBoxSphere(reference);
    ASSERT_TRUE(BitsEqual(s.center, expectedSphere.center));
    ASSERT_TRUE(SameResult(s.radius, expectedSphere.radius)) << "case " << i;

    const vTPlane<float> plane = random.Plane();
    const float classified = static_cast<const vBoundingVolume&>(box).ClassifyBy(plane);
    const float expectedClassified = ReferenceBoxClassify(reference, plane);
    ASSERT_TRUE(SameResult(classified, expectedClassified))
        << "case " << i << ": got " << classified << ", expected " << expectedClassified;

    // All sixteen elements random: the bottom row must not matter.
    const Matrix m = random.AnyMatrix();
    vBoxVolume transformed = box;
    transformed *= m;
    ASSERT_TRUE(SameBox(transformed, ReferenceBoxTransform(reference, m))) << "case " << i;
  }
}

// ---- geometry: classification and transformation against the corners ----------

constexpr double kFloatEpsilon = std::numeric_limits<float>::epsilon();

// A linear function over a box is greatest at a corner, so ClassifyBy, which looks at no corner,
// must agree with the maximum over the eight. This holds for half extents that are not negative,
// hence the range from 0 to 50.
TEST(BoxVolume, ClassifyByIsTheGreatestCornerValue) {
  RandomBoxOperands random(4u);
  int clearMargins = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    const vBoxVolume box(P(random.Uniform(-100, 100), random.Uniform(-100, 100), random.Uniform(-100, 100)),
                         P(random.Uniform(0, 50), random.Uniform(0, 50), random.Uniform(0, 50)));
    const float nx = random.Uniform(-2, 2), ny = random.Uniform(-2, 2), nz = random.Uniform(-2, 2);
    // Planes near the box as often as far from it.
    const double nc = double(nx) * box.center.x + double(ny) * box.center.y + double(nz) * box.center.z;
    // Subtracting n . c puts the centre's own value within about 100 of zero, whatever the normal
    // and centre are. Planes that cut the box and planes that miss it both turn up this way.
    const float d = static_cast<float>(-nc + random.Uniform(-100, 100));
    const vTPlane<float> plane(vTVector3<float>(nx, ny, nz), d);

    double greatest = -std::numeric_limits<double>::infinity();
    double magnitude = std::fabs(double(d));
    for (unsigned k = 0; k < 8; ++k) {
      double value = d;
      for (unsigned axis = 0; axis < 3; ++axis) {
        const double c = box.center[axis], h = box.dimensions[axis];
        const double corner = ((k >> (2 - axis)) & 1u) ? c + h : c - h;  // exact in double
        value += double(plane.normal[axis]) * corner;
      }
      greatest = std::max(greatest, value);
    }
    // Sums the sizes of the terms that go into the result, because rounding error grows with the
    // terms and not with their sum, which may cancel to almost nothing. With |d| near 700 and
    // three axes of 2 * (100 + 50), the magnitude is 1600 and the tolerance about 0.0015.
    for (unsigned axis = 0; axis < 3; ++axis) {
      magnitude += std::fabs(double(plane.normal[axis])) * (std::fabs(double(box.center[axis])) + box.dimensions[axis]);
    }
    const double tolerance = 8 * kFloatEpsilon * magnitude;
    const float got = box.ClassifyBy(plane);
    ASSERT_NEAR(got, greatest, tolerance) << "case " << i;
    // Within the tolerance rounding may decide the sign, so the sign is compared only for values
    // clear of zero.
    if (std::fabs(greatest) > tolerance) {
      ++clearMargins;
      ASSERT_EQ(got < 0, greatest < 0) << "case " << i;
    }
  }
  // Guards the sign check against passing because it hardly ran: more than half the cases must
  // have reached it.
  EXPECT_GT(clearMargins, kRandomCases / 2);
}

// A rotation from a random unit quaternion, scaled per axis (mirrors
// included), with a translation; float elements, column-major.
Matrix RandomAffine(RandomFloats& random) {
  double q[4];
  double length = 0;
  // Four normal draws, scaled to length 1, give a rotation with no preferred direction. The matrix
  // formula below is a rotation only for a unit quaternion, so the division has to come first.
  for (double& e : q) {
    e = random.Normal();
    length += e * e;
  }
  length = std::sqrt(length);
  for (double& e : q) e /= length;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                 {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                 {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  Matrix m;
  for (unsigned column = 0; column < 3; ++column) {
    // One factor covers a whole column, so the scaling acts along the box's own axes before the
    // rotation, and no shear arises. About one factor in five is negative, which mirrors that
    // axis.
    const double scale = random.Uniform(0.1f, 10.0f) * (random.Uniform(0, 1) < 0.2f ? -1.0 : 1.0);
    for (unsigned row = 0; row < 3; ++row) m(row, column) = static_cast<float>(rotation[row][column] * scale);
    m(3, column) = 0;
  }
  for (unsigned row = 0; row < 3; ++row) m(row, 3) = random.Uniform(-100, 100);
  m(3, 3) = 1;
  return m;
}

// Each output row is linear in the corner, so its extremes are the centre's image plus and minus
// the sum of |m| * h. With a row of (-1, 0, 0), centre 1 and half extent 2, the corners -1 and 3
// go to 1 and -3, which is [-3, 1] about -1. The test asks both that no corner falls outside and
// that the extremes reach the bounds.
TEST(BoxVolume, TransformIsTheTightBoxAroundTheTransformedCorners) {
  RandomBoxOperands random(5u);
  for (int i = 0; i < kRandomCases; ++i) {
    const vBoxVolume box(P(random.Uniform(-50, 50), random.Uniform(-50, 50), random.Uniform(-50, 50)),
                         P(random.Uniform(0, 20), random.Uniform(0, 20), random.Uniform(0, 20)));
    const Matrix m = RandomAffine(random);
    vBoxVolume result = box;
    result *= m;

    for (unsigned row = 0; row < 3; ++row) {
      // The tolerance is worked out per row, since a row with small elements and a small
      // translation has to be more exact than one with large ones.
      double magnitude = std::fabs(double(m(row, 3)));
      for (unsigned k = 0; k < 3; ++k) {
        magnitude += std::fabs(double(m(row, k))) * (std::fabs(double(box.center[k])) + box.dimensions[k]);
      }
      const double tolerance = 8 * kFloatEpsilon * magnitude;
      const double lo = double(result.center[row]) - result.dimensions[row];
      const double hi = double(result.center[row]) + result.dimensions[row];
      double least = std::numeric_limits<double>::infinity(), greatest = -least;
      for (unsigned corner = 0; corner < 8; ++corner) {
        double value = m(row, 3);
        for (unsigned k = 0; k < 3; ++k) {
          const double c = box.center[k], h = box.dimensions[k];
          value += double(m(row, k)) * (((corner >> (2 - k)) & 1u) ? c + h : c - h);
        }
        ASSERT_GE(value, lo - tolerance) << "case " << i << ", row " << row << ", corner " << corner;
        ASSERT_LE(value, hi + tolerance) << "case " << i << ", row " << row << ", corner " << corner;
        least = std::min(least, value);
        greatest = std::max(greatest, value);
      }
      ASSERT_NEAR(least, lo, tolerance) << "not tight, case " << i << ", row " << row;
      ASSERT_NEAR(greatest, hi, tolerance) << "not tight, case " << i << ", row " << row;
    }
  }
}

// ---- no read past an object ------------------------------------------------------

// One readable page followed by an inaccessible one: an object placed at the
// end of the readable page faults on any read past it.
class GuardedPage {
 public:
#if defined(_WIN32)
  GuardedPage() : size_(PageSize()) {
    // Both pages are reserved in one call so that they are neighbours; the second is then closed.
    // If either step fails, base_ ends up null and ok() reports it.
    void* p = VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    base_ = static_cast<unsigned char*>(p);
    DWORD previous = 0;
    // VirtualProtect fails when it has nowhere to store the old protection, so previous is passed
    // although its value is not used.
    if (base_ && !VirtualProtect(base_ + size_, size_, PAGE_NOACCESS, &previous)) {
      // MEM_RELEASE requires a size of 0 and frees the whole reservation, both pages together.
      VirtualFree(base_, 0, MEM_RELEASE);
      base_ = nullptr;
    }
  }
  ~GuardedPage() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  static std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
  }
#else
  GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not a null pointer. Turning it into null lets
    // ok() and the destructor use one test on both platforms.
    base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    if (base_ && mprotect(base_ + size_, size_, PROT_NONE) != 0) {
      munmap(base_, 2 * size_);
      base_ = nullptr;
    }
  }
  ~GuardedPage() {
    if (base_) munmap(base_, 2 * size_);
  }
#endif
  // The object owns its mapping, and a copy would release the same pages a second time.
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // Must hold before EndFor is used, which computes an address from base_ without checking it.
  bool ok() const { return base_ != nullptr; }
  // Storage for a T that ends exactly where the readable page ends.
  template <typename T>
  void* EndFor() const {
    static_assert(sizeof(T) % alignof(T) == 0, "the end of the page is aligned for T");
    // The end of the page is a multiple of the page size, so stepping back by sizeof(T) keeps the
    // alignment of T. With a page of 4096 bytes, a point of 12 bytes starts at offset 4084 and its
    // last byte is the last readable one. T has to fit in one page.
    return base_ + size_ - sizeof(T);
  }

 private:
  std::size_t size_;
  unsigned char* base_ = nullptr;
};

TEST(BoxVolume, ReadsNothingPastItsOperands) {
  GuardedPage page;
  ASSERT_TRUE(page.ok());
  const vBoxVolume start(P(1, 2, 3), P(1, 1, 1));

  // A point is 12 bytes, so loading it as four floats would touch the closed page and fault. The
  // comparison with the reference then shows that the value is right as well.
  const auto* point = new (page.EndFor<vTPoint3<float>>()) vTPoint3<float>(5, -5, 0.5f);
  vBoxVolume box = start;
  box += *point;
  ReferenceBox expected = ToReference(start);
  ReferenceGrowByPoint(expected, *point);
  EXPECT_TRUE(SameBox(box, expected));

  float* floats = static_cast<float*>(page.EndFor<float[3]>());
  floats[0] = 4;
  floats[1] = 5;
  floats[2] = 6;
  // The same three floats serve as centre and as half extents, so both reads of the constructor
  // end at the closed page.
  const vBoxVolume fromFloats(floats, floats);
  EXPECT_TRUE(BitsEqual(fromFloats.center, P(4, 5, 6)));
  EXPECT_TRUE(BitsEqual(fromFloats.dimensions, P(4, 5, 6)));

  Points8 values = start.GetCorners();
  // Moves the last point, the one that touches the end of the page, beyond the other seven. The
  // upper bounds then depend on it, and code that avoided the fault by skipping it would give a
  // different box.
  values[7] = P(9, 9, 9);
  const auto* points = new (page.EndFor<Points8>()) Points8(values);
  box = start;
  box += *points;
  expected = ToReference(start);
  ReferenceGrowByPoints(expected, values);
  EXPECT_TRUE(SameBox(box, expected));
  EXPECT_TRUE(SameBox(vBoxVolume(*points), ReferenceBoxFromPoints(values)));

  const auto* plane = new (page.EndFor<vTPlane<float>>()) vTPlane<float>(vTVector3<float>(0, 0, 1), -1);
  // 3 from the centre's z, -1 from d and 1 from the half extent on z.
  EXPECT_EQ(start.ClassifyBy(*plane), 3.0f);

  const auto* matrix = new (page.EndFor<Matrix>()) Matrix(kIdentity);
  box = start;
  box *= *matrix;
  EXPECT_TRUE(SameBox(box, ReferenceBoxTransform(ToReference(start), *matrix)));

  // The box itself at the end of the page, as the object grown and as the operand.
  auto* guarded = new (page.EndFor<vBoxVolume>()) vBoxVolume(start);
  *guarded += P(0, 0, 10);
  *guarded += *guarded;
  // This growth is here for its reads of the guarded box as an operand; a read past it faults, and
  // the resulting box is not compared.
  box = start;
  box += *guarded;
  *guarded *= kIdentity;
  (void)guarded->GetCorners();
  (void)guarded->ClassifyBy(*plane);
  // Repeats on the reference the steps that changed the guarded box. The point (0, 0, 10) widens y
  // from [1, 3] to [0, 3] and z from [2, 4] to [2, 10], giving centre (1, 1.5, 6) and half extents
  // (1, 1.5, 4); growth by itself and the identity keep these values.
  expected = ToReference(start);
  ReferenceGrowByPoint(expected, P(0, 0, 10));
  ReferenceGrowByBox(expected, expected);
  expected = ReferenceBoxTransform(expected, kIdentity);
  EXPECT_TRUE(SameBox(*guarded, expected));
  // Placement new leaves the destructor call to the test. The memory belongs to the page, whose
  // own destructor releases it, so delete must not be used here.
  guarded->~vBoxVolume();
}

}  // namespace
}  // namespace ostrel_test

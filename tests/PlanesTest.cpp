// The plane helpers: builders and distances against plain arithmetic in the
// stated order, collinear points refused, normalising, moving a plane with a
// transform (the points of the plane stay on it) and projecting onto it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OstrelMath/Planes.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "support/ElementTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using namespace QTR;

// Tied to the plane in TransformKeepsThePlanesPointsOnIt, whose normal is (0.6, 0, 0.8): its
// signed distance there is 0.36 + 0.64 = +1. Change one and the other must follow.
template <typename T>
vTPoint3<T> PointOffThePlane() {
  return vTPoint3<T>(1 + T(0.6), 2, 3 + T(0.8));  // one unit along the normal from (1, 2, 3)
}

// Runs every test below once per type in Elements; fractions are written T(...) so that the
// operands and the expected values round in the type under test.
template <typename T>
class Planes : public ::testing::Test {};
TYPED_TEST_SUITE(Planes, Elements, ElementNames);

TYPED_TEST(Planes, BuildersAndDistanceAreThePlainSums) {
  using T = TypeParam;
  const T inf = std::numeric_limits<T>::infinity();
  // Beside ordinary values, a negative zero, the smallest denormal and an infinity, where a
  // reordered or shortcut sum would show.
  const vTPoint3<T> points[] = {
      {1, 2, 3}, {T(-0.1), T(7.5), T(1e-3)}, {-0.0, 0, std::numeric_limits<T>::denorm_min()}, {inf, 0, 1}};
  const vTVector3<T> normals[] = {{0, 0, 1}, {T(0.3), T(-2), T(0.7)}, {-0.0, 0, 0}};
  for (const auto& p : points)
    for (const auto& n : normals) {
      const vTPlane<T> plane = vTPlane<T>::FromPointNormal(p, n);
      EXPECT_TRUE(plane.normal == n || std::isnan(plane.normal.x));
      // Floating-point addition is not associative, so the parentheses fix the grouping: x and y
      // first, then z, then the negation. EXPECT_EQ would not do: infinity times a zero normal
      // component is NaN, which never equals itself.
      EXPECT_TRUE(SameResult(plane.d, -((n.x * p.x + n.y * p.y) + n.z * p.z)));
      for (const auto& q : points)
        EXPECT_TRUE(SameResult(SignedDistance(plane, q), ((n.x * q.x + n.y * q.y) + n.z * q.z) + plane.d));
    }
  // The plane z = 2, so d = -2 and only z counts: 5 - 2 = 3 above, -1 - 2 = -3 below.
  const vTPlane<T> ground = vTPlane<T>::FromPointNormal(vTPoint3<T>(5, -4, 2), vTVector3<T>(0, 0, 1));
  EXPECT_EQ(SignedDistance(ground, vTPoint3<T>(1, 1, 5)), T(3));
  EXPECT_EQ(SignedDistance(ground, vTPoint3<T>(1, 1, -1)), T(-3));
}

TYPED_TEST(Planes, FromPointsGivesAUnitNormalAndRefusesCollinearPoints) {
  using T = TypeParam;
  const vTPoint3<T> a(1, 0, 0), b(0, 1, 0), c(0, 0, 1);
  vTPlane<T> plane;
  ASSERT_TRUE(vTPlane<T>::FromPoints(plane, a, b, c));
  const T eps = std::numeric_limits<T>::epsilon();
  EXPECT_NEAR(Length(plane.normal), T(1), 2 * eps);
  EXPECT_GT(plane.normal.x, T(0)) << "counter-clockwise a, b, c: the normal toward the viewer";
  for (const auto& p : {a, b, c}) EXPECT_NEAR(SignedDistance(plane, p), T(0), 4 * eps);
  // The edges (-1, 1, 0) and (-1, 0, 1) cross to (1, 1, 1), so d is -1/sqrt(3) after normalising,
  // and that is the origin's distance, on the side away from the normal.
  EXPECT_NEAR(SignedDistance(plane, vTPoint3<T>(0, 0, 0)), -T(1) / std::sqrt(T(3)), 4 * eps);
  // Exactly collinear, coincident, non-finite: refused, out untouched.
  const vTPlane<T> before = plane;
  // The finite rows are small integers and halves, so their edges are exact and cross to exactly
  // zero, with no rounding residue that could pass for a normal.
  const vTPoint3<T> refused[][3] = {
      {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}},
      {{1, 1, 1}, {1, 1, 1}, {0, 5, 2}},
      {{T(0.5), T(0.5), T(0.5)}, {T(1.5), T(1.5), T(1.5)}, {T(-3), T(-3), T(-3)}},
      {{0, 0, 0}, {1, 0, 0}, {std::numeric_limits<T>::quiet_NaN(), 1, 0}},
      {{0, 0, 0}, {std::numeric_limits<T>::infinity(), 0, 0}, {0, 1, 0}},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(vTPlane<T>::FromPoints(plane, r[0], r[1], r[2]));
    EXPECT_TRUE(plane.normal == before.normal && plane.d == before.d);
  }
}

TYPED_TEST(Planes, NormalizedScalesNormalAndD) {
  using T = TypeParam;
  bool isUnit = false;
  const vTPlane<T> p = Normalized(vTPlane<T>(vTVector3<T>(0, 3, 4), T(10)), isUnit);
  EXPECT_TRUE(isUnit);
  // Compared exactly: the length is 5, and multiplying by a rounded 1/5 instead of dividing would
  // miss 3/5 by the last bit in double.
  EXPECT_TRUE(p.normal == vTVector3<T>(0, T(3) / 5, T(4) / 5));
  EXPECT_EQ(p.d, T(2));
  // The square of max / 2 overflows, so a length taken from plain squares would be infinite and
  // the normal would come out 0 instead of 1.
  const T big = std::numeric_limits<T>::max() / 2;
  const vTPlane<T> huge = Normalized(vTPlane<T>(vTVector3<T>(big, 0, 0), big));
  EXPECT_EQ(huge.normal.x, T(1));
  EXPECT_EQ(huge.d, T(1));
  const vTPlane<T> zero = Normalized(vTPlane<T>(vTVector3<T>(0, -0.0, 0), T(5)), isUnit);
  EXPECT_FALSE(isUnit);
  EXPECT_TRUE(std::signbit(zero.normal.y) && zero.d == 5) << "a zero normal is kept as it is";
  const vTPlane<T> bad = Normalized(vTPlane<T>(vTVector3<T>(std::numeric_limits<T>::infinity(), 0, 0), 0), isUnit);
  EXPECT_FALSE(isUnit);
  EXPECT_TRUE(std::isnan(bad.normal.x) && std::isnan(bad.d));
}

TYPED_TEST(Planes, TransformKeepsThePlanesPointsOnIt) {
  using T = TypeParam;
  using M = vTMatrix44<T, true>;
  const T eps = std::numeric_limits<T>::epsilon();
  const vTPlane<T> plane = vTPlane<T>::FromPointNormal(vTPoint3<T>(1, 2, 3), vTVector3<T>(T(0.6), 0, T(0.8)));
  // Each point has 0.6x + 0.8z = 3, which is -d; for (-3, 5, 6) that is -1.8 + 4.8.
  const vTPoint3<T> on[] = {{1, 2, 3}, {T(-3), T(5), T(6)}, {T(5), T(-1), 0}};
  // Non-uniform scales and shears, where the plain matrix would tilt the
  // normal wrongly: the inverse transpose keeps it a normal.
  M shear = M::FromColumnMajor(vTMatrix44<T, false>::kIdentity.m);
  // Adds 0.5y to x. The plane's normal must become (0.6, -0.3, 0.8) up to length, gaining a y part
  // it did not have.
  shear(0, 1) = T(0.5);
  const M transforms[] = {
      M::FromColumnMajor(vTMatrix44<T, false>::Translation(1, -2, 3).m),
      M::FromColumnMajor(vTMatrix44<T, false>::Scaling(2, T(0.5), 3).m),
      M::FromColumnMajor((vTMatrix44<T, false>::RotationAxis(vTVector3<T>(1, 1, 0), T(0.7)) *
                          vTMatrix44<T, false>::Scaling(1, 4, T(0.25)))
                             .m),
      shear,
  };
  for (const M& X : transforms) {
    vTPlane<T> moved;
    ASSERT_TRUE(Transform(moved, plane, X));
    // The moved normal is not assumed to have unit length; dividing by it turns the results into
    // true distances that one tolerance fits.
    const T scale = Length(moved.normal);
    for (const auto& p : on) {
      ASSERT_NEAR(SignedDistance(plane, p), T(0), 16 * eps);
      EXPECT_NEAR(SignedDistance(moved, TransformPoint(X, p)) / scale, T(0), 64 * eps);
    }
    // A point off the plane stays on its side.
    EXPECT_GT(SignedDistance(moved, TransformPoint(X, PointOffThePlane<T>())) / scale, T(0));
  }
  // Scaling y by 0 has no inverse, hence no inverse transpose. out starts as a copy of plane so
  // that a write on failure shows.
  vTPlane<T> out = plane;
  EXPECT_FALSE(Transform(out, plane, M::FromColumnMajor(vTMatrix44<T, false>::Scaling(1, 0, 1).m)));
  EXPECT_TRUE(out.normal == plane.normal && out.d == plane.d);
}

TYPED_TEST(Planes, ProjectIsTheNearestPointOfThePlane) {
  using T = TypeParam;
  const vTPlane<T> ground = vTPlane<T>::FromPointNormal(vTPoint3<T>(0, 0, 2), vTVector3<T>(0, 0, 1));
  EXPECT_TRUE(Project(ground, vTPoint3<T>(1, 1, 5)) == vTPoint3<T>(1, 1, 2));
  // A normal of any length: (0, 0, 4), d = -8 is the same plane.
  EXPECT_TRUE(Project(vTPlane<T>(vTVector3<T>(0, 0, 4), -8), vTPoint3<T>(1, 1, 5)) == vTPoint3<T>(1, 1, 2));
  const vTPlane<T> tilted(vTVector3<T>(T(0.3), T(-0.5), T(2)), T(0.7));
  const vTPoint3<T> p(T(4), T(-2), T(9));
  const vTPoint3<T> foot = Project(tilted, p);
  // SignedDistance carries one factor of the normal's length and the step along the normal
  // another, hence the division by the squared length. For (0, 0, 4), d = -8 and z = 5: 12 / 16 =
  // 0.75, and 5 - 4 * 0.75 = 2.
  const T s = SignedDistance(tilted, p) / Dot(tilted.normal, tilted.normal);
  const vTPoint3<T> expected(p.x - tilted.normal.x * s, p.y - tilted.normal.y * s, p.z - tilted.normal.z * s);
  EXPECT_TRUE(SameResult(foot.x, expected.x) && SameResult(foot.y, expected.y) && SameResult(foot.z, expected.z));
  EXPECT_NEAR(SignedDistance(tilted, foot), T(0), 64 * std::numeric_limits<T>::epsilon());
  // A zero normal gives 1 / 0 = infinity, and infinity times 0 is NaN: Project has no failure
  // result, so callers must rule this plane out themselves.
  EXPECT_TRUE(std::isnan(Project(vTPlane<T>(vTVector3<T>(0, 0, 0), 1), p).x));
}

}  // namespace
}  // namespace ostrel_test

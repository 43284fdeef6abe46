// The single intersection queries: boxes bit for bit against the plain
// reference over operands with infinities, NaN, -0 and subnormals, and
// tables of the cases that break careless slab, quadratic and edge tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Bits.h"
#include "OstrelMath/Ray.h"
#include "reference/RandomOperands.h"
#include "reference/RayReference.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vPoint3f;
using QTR::vRayd;
using QTR::vRayf;
using QTR::vTRayHit;
using QTR::vVector3f;

// Serves as an open upper bound on t, and with a minus sign as an open lower bound, so that only
// the geometry can reject a hit.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- boxes -----------------------------------------------------------------------

struct BoxCase {
  const char* name;
  // The direction need not have unit length. The parameter t counts multiples of it: from (-2, -2,
  // 0) along (1, 1, 0) the box is entered at t = 1, though the distance travelled is sqrt(2).
  vRayf ray;
  // Half extents reach from the centre to each face, so a 0 makes the box flat on that axis and it
  // can still be hit.
  vPoint3f center, half;
  // Both ends belong to the interval: a face at t = 4 is a hit with tMax = 4 and a miss with 3.5.
  // A ray that is already inside at tMin reports tMin itself.
  float tMin, tMax;
  bool hit;
  // Compared only when hit is true; the 0 in the rows that miss is a filler.
  float t;
};

// The unit box around (0, 0, 0) unless stated.
const BoxCase kBoxCases[] = {
    {"straight in", {{-5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"behind the origin", {{5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"origin inside: tMin", {{0.5f, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 0},
    {"cut by tMax", {{-5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, 3.5f, false, 0},
    {"tMax on the face", {{-5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, 4, true, 4},
    {"in the face plane y = 1, +0", {{-5, 1, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"in the face plane y = 1, -0", {{-5, 1, 0}, {1, -0.0f, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"in the face plane y = -1, -0", {{-5, -1, 0}, {1, -0.0f, -0.0f}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"parallel just outside", {{-5, 1.0000001f, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"along an edge", {{-5, 1, 1}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"subnormal direction component", {{-5, -1, 0}, {1, 1e-40f, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 4},
    {"flat box", {{0, 0, -3}, {0, 0, 1}}, {0, 0, 0}, {1, 1, 0}, 0, kInf, true, 3},
    {"grazing a corner diagonally", {{-2, -2, 0}, {1, 1, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, true, 1},
    {"missing a corner", {{-2, -1.0f, 0}, {1, -1, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"NaN origin", {{kNaN, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"NaN direction", {{-5, 0, 0}, {1, kNaN, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"NaN centre", {{-5, 0, 0}, {1, 0, 0}}, {0, kNaN, 0}, {1, 1, 1}, 0, kInf, false, 0},
    {"NaN half extent on a flat axis", {{-5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, kNaN, 1}, 0, kInf, false, 0},
    {"NaN tMax", {{-5, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 0, kNaN, false, 0},
    {"zero direction inside", {{0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {1, 1, 1}, 2, 3, true, 2},
    {"infinite box", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 0}, {kInf, kInf, kInf}, 1, kInf, true, 1},
};

TEST(RayBox, TableOfCasesFloatAndDouble) {
  for (const BoxCase& c : kBoxCases) {
    const vBoxVolume box(c.center, c.half);
    // A marker that no row can produce, since every tMin in the table is 0 or more. Finding it
    // unchanged after a miss shows that t was not written.
    float t = -7;
    EXPECT_EQ(QTR::Intersect(c.ray, box, c.tMin, c.tMax, t), c.hit) << c.name;
    // Exact equality is fair here because the expected parameters are small whole numbers that
    // float and double both hold exactly.
    if (c.hit) {
      EXPECT_EQ(t, c.t) << c.name;
    }
    if (!c.hit) {
      EXPECT_EQ(t, -7) << c.name << ": t written on a miss";
    }
    // Widening float to double is exact, so both precisions see the same geometry. The offset in
    // 1.0000001f stays just outside the face, while 1e-40f is subnormal in float but normal in
    // double. The box itself stays in float.
    const vRayd rayD{QTR::vPoint3d(c.ray.origin), QTR::vVector3d(c.ray.direction)};
    double tD = -7;
    EXPECT_EQ(QTR::Intersect(rayD, box, double(c.tMin), double(c.tMax), tD), c.hit) << c.name << " (double)";
    if (c.hit) {
      EXPECT_EQ(tD, c.t) << c.name << " (double)";
    }
  }
}

TEST(RayBox, BitForBitTheReferenceOverSpecialOperands) {
  // Fixed seeds make each run draw the same sequence, so a reported case number can be replayed.
  // An extra draw anywhere in the loop shifts all the cases after it.
  RandomOperands<float> f(19);
  std::mt19937 engine(20);
  auto coin = [&] { return (engine() & 1) != 0; };
  // Half of the draws are forced to be ordinary, because a case made mostly of special values
  // would seldom get as far as a hit with a t to compare.
  auto value = [&](int percent) { return coin() ? f.Ordinary(4) : f.Mixed(percent); };
  for (int i = 0; i < 200000; ++i) {
    const vRayf ray{{value(20), value(20), value(20)}, {value(30), value(30), value(30)}};
    const vBoxVolume box(vPoint3f(value(10), value(10), value(10)), vPoint3f(value(10), value(10), value(10)));
    // The common interval 0 to infinity is favoured, but the random ends may also be reversed,
    // infinite or NaN. Nothing is filtered out: the reference decides what such an interval means.
    const float tMin = coin() ? 0.0f : value(20), tMax = coin() ? kInf : value(20);
    float t = 0, expected = 0;
    const bool hit = QTR::Intersect(ray, box, tMin, tMax, t);
    ASSERT_EQ(hit, ReferenceBox(ray, box, tMin, tMax, expected)) << "case " << i;
    if (hit) {
      // Comparing bits tells +0 from -0, which == would accept as equal. It is done only on a hit,
      // when both sides have agreed that there is a t.
      ASSERT_EQ(QTR::bits::Bits(t), QTR::bits::Bits(expected)) << "case " << i;
    }
    // The same operands are widened without rounding, but the double query rounds differently
    // inside, so it is held to a reference evaluated in double and not to the float result.
    const vRayd rayD{QTR::vPoint3d(ray.origin), QTR::vVector3d(ray.direction)};
    double tD = 0, expectedD = 0;
    const bool hitD = QTR::Intersect(rayD, box, double(tMin), double(tMax), tD);
    ASSERT_EQ(hitD, ReferenceBox(rayD, box, double(tMin), double(tMax), expectedD)) << "case " << i;
    if (hitD) {
      ASSERT_EQ(QTR::bits::Bits(tD), QTR::bits::Bits(expectedD)) << "case " << i;
    }
  }
}

// ---- spheres and planes -------------------------------------------------------------

TEST(RaySphere, EntryExitAndRefusals) {
  struct Case {
    const char* name;
    QTR::vRayd ray;
    QTR::vTSphere<double> sphere;
    // The rows are written in double and narrowed for the float pass, so a new row has to keep its
    // meaning after rounding.
    double tMin, tMax;
    bool hit;
    double t;
  } cases[] = {
      {"straight in", {{0, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, true, 8},
      {"direction not unit", {{0, 0, -10}, {0, 0, 4}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, true, 2},
      {"origin inside: tMin", {{0, 0, 1}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, true, 0},
      {"tMin inside: tMin", {{0, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 9, HUGE_VAL, true, 9},
      {"behind", {{0, 0, 10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, false, 0},
      {"tangent", {{2, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, true, 10},
      {"just past", {{2.000001, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, false, 0},
      {"before tMax", {{0, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, 2}, 0, 7.5, false, 0},
      {"negative radius", {{0, 0, -10}, {0, 0, 1}}, {{0, 0, 0}, -2}, 0, HUGE_VAL, false, 0},
      {"NaN centre", {{0, 0, -10}, {0, 0, 1}}, {{0, NAN, 0}, 2}, 0, HUGE_VAL, false, 0},
      {"zero direction", {{0, 0, -10}, {0, 0, 0}}, {{0, 0, 0}, 2}, 0, HUGE_VAL, false, 0},
  };
  for (const Case& c : cases) {
    double t = -7;
    EXPECT_EQ(QTR::Intersect(c.ray, c.sphere, c.tMin, c.tMax, t), c.hit) << c.name;
    if (c.hit) {
      // Allows 4 ulp, unlike the exact comparisons of the box table, since the entry point goes
      // through a square root.
      EXPECT_DOUBLE_EQ(t, c.t) << c.name;
    }
    // The closest miss survives the narrowing: 2.000001 rounds to 2 + 4 * 2^-22, about 2.00000095,
    // which is still outside the radius of 2.
    const QTR::vRayf rayF{QTR::vPoint3f(c.ray.origin), QTR::vVector3f(c.ray.direction)};
    const QTR::vTSphere<float> sphereF(QTR::vPoint3f(c.sphere.center), float(c.sphere.radius));
    float tF = -7;
    EXPECT_EQ(QTR::Intersect(rayF, sphereF, float(c.tMin), float(c.tMax), tF), c.hit) << c.name << " (float)";
    if (c.hit) {
      EXPECT_FLOAT_EQ(tF, float(c.t)) << c.name << " (float)";
    }
  }
}

TEST(RaySphere, FarSpheresKeepFullPrecision) {
  // A unit sphere 10^7 away: the textbook b^2 - 4ac loses every bit of the
  // entry point in float; the closest-approach form keeps it to rounding.
  std::mt19937 engine(3);
  // With both offsets within 0.7, x^2 + y^2 is at most 0.98, below the squared radius of 1, so
  // every ray must hit.
  std::uniform_real_distribution<double> offset(-0.7, 0.7);
  for (int i = 0; i < 1000; ++i) {
    const double x = offset(engine), y = offset(engine), distance = 1e7;
    const QTR::vRayf ray{{float(x), float(y), 0}, {0, 0, 1}};
    const QTR::vTSphere<float> sphere({0, 0, float(distance)}, 1.0f);
    float t;
    ASSERT_TRUE(QTR::Intersect(ray, sphere, 0.0f, kInf, t));
    // Uses the origin as stored in the ray, after rounding to float, and not x and y. Otherwise
    // the rounding of the input would be charged to the query.
    const long double exact = distance - std::sqrt(1.0L - (long double)ray.origin.x * ray.origin.x -
                                                   (long double)ray.origin.y * ray.origin.y);
    // The bound is half an ulp of the result. For 1e7, ilogb is 23, so an ulp is 2^0 = 1 and the
    // error may be at most 0.5: t has to be the nearest float. With x = y = 0.6 the exact entry is
    // about 9999999.47, and only 9999999 passes.
    EXPECT_LE(std::fabs(t - exact), 0.5L * std::ldexp(1.0L, std::ilogb(float(exact)) - 23)) << i;
  }
}

// The plane has no back side: from z = 6 with direction -2, t = (2 - 6) / -2 = 2 is as good a hit
// as the one from below. A ray lying in the plane meets it at every t, so there is no single
// answer and it is refused.
TEST(RayPlane, EitherSideParallelAndNaN) {
  const QTR::vPlanef ground(vVector3f(0, 0, 1), -2.0f);  // z = 2
  struct Case {
    const char* name;
    vRayf ray;
    bool hit;
    float t;
  } cases[] = {{"from below", {{0, 0, 0}, {0, 0, 1}}, true, 2},
               {"from above", {{0, 0, 6}, {0, 0, -2}}, true, 2},
               {"away", {{0, 0, 0}, {0, 0, -1}}, false, 0},
               {"parallel", {{0, 0, 0}, {1, 0, 0}}, false, 0},
               {"parallel in the plane", {{0, 0, 2}, {1, 0, -0.0f}}, false, 0},
               {"NaN", {{0, kNaN, 0}, {0, 0, 1}}, false, 0}};
  for (const auto& c : cases) {
    float t = -7;
    EXPECT_EQ(QTR::Intersect(c.ray, ground, 0.0f, kInf, t), c.hit) << c.name;
    if (c.hit) {
      EXPECT_EQ(t, c.t) << c.name;
    }
  }
}

// ---- triangles ------------------------------------------------------------------------

TEST(RayTriangle, BarycentricsWindingsAndCulling) {
  const vPoint3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);  // counter-clockwise seen from +z
  // Both rays cross the plane at (1, 2, 0), which is a + 0.25 (b - a) + 0.5 (c - a). This gives
  // the u and v expected below and leaves a weight of 0.25 for a.
  const vRayf down{{1, 2, 5}, {0, 0, -1}}, up{{1, 2, -5}, {0, 0, 1}};
  vTRayHit<float> hit{};
  ASSERT_TRUE(QTR::IntersectTriangle(down, a, b, c, 0.0f, kInf, hit));
  EXPECT_EQ(hit.t, 5.0f);
  EXPECT_EQ(hit.u, 0.25f);  // weight of b
  EXPECT_EQ(hit.v, 0.5f);   // weight of c
  // hit was zeroed before the call, so this checks that a query on a single triangle puts no other
  // index in.
  EXPECT_EQ(hit.index, 0u);
  // Seen from above the triangle is a front face; from below a back face.
  EXPECT_TRUE(QTR::IntersectTriangle(down, a, b, c, 0.0f, kInf, hit, true));
  // Without the last argument culling is off, and the back face counts as well.
  EXPECT_TRUE(QTR::IntersectTriangle(up, a, b, c, 0.0f, kInf, hit));
  EXPECT_FALSE(QTR::IntersectTriangle(up, a, b, c, 0.0f, kInf, hit, true));
  // Swapping b and c reverses the winding, so the side seen from below becomes the front.
  EXPECT_TRUE(QTR::IntersectTriangle(up, a, c, b, 0.0f, kInf, hit, true));
  // Double gives the same.
  const QTR::vPoint3d ad(a), bd(b), cd(c);
  const QTR::vRayd downD{QTR::vPoint3d(down.origin), QTR::vVector3d(down.direction)};
  vTRayHit<double> hitD{};
  ASSERT_TRUE(QTR::IntersectTriangle(downD, ad, bd, cd, 0.0, HUGE_VAL, hitD, true));
  EXPECT_EQ(hitD.t, 5.0);
  EXPECT_EQ(hitD.u, 0.25);
  EXPECT_FALSE(QTR::IntersectTriangle(QTR::vRayd{QTR::vPoint3d(up.origin), QTR::vVector3d(up.direction)}, ad, bd, cd,
                                      0.0, HUGE_VAL, hitD, true));
}

TEST(RayTriangle, MissesAndRefusals) {
  const vPoint3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  struct Case {
    const char* name;
    vRayf ray;
    // Held per row because some rows replace the third vertex: (2, 0, 0) is collinear with a and b
    // and leaves no area.
    vPoint3f a, b, c;
    float tMin, tMax;
  } cases[] = {{"outside", {{3, 3, 5}, {0, 0, -1}}, a, b, c, 0, kInf},
               {"behind", {{1, 1, 5}, {0, 0, 1}}, a, b, c, 0, kInf},
               {"beyond tMax", {{1, 1, 5}, {0, 0, -1}}, a, b, c, 0, 4.5f},
               {"parallel in its plane", {{-1, 1, 0}, {1, 0, 0}}, a, b, c, 0, kInf},
               {"degenerate", {{1, 0, 5}, {0, 0, -1}}, a, b, vPoint3f(2, 0, 0), 0, kInf},
               {"NaN vertex", {{1, 1, 5}, {0, 0, -1}}, a, b, vPoint3f(0, kNaN, 0), 0, kInf},
               {"NaN origin", {{kNaN, 1, 5}, {0, 0, -1}}, a, b, c, 0, kInf},
               {"zero direction", {{1, 1, 0}, {0, 0, 0}}, a, b, c, 0, kInf}};
  for (const auto& k : cases) {
    // Non-zero markers in all the fields, so that a t cleared to 0 on a miss would also be
    // noticed.
    vTRayHit<float> hit{7, 7, 7, 7};
    EXPECT_FALSE(QTR::IntersectTriangle(k.ray, k.a, k.b, k.c, k.tMin, k.tMax, hit)) << k.name;
    EXPECT_EQ(hit.t, 7.0f) << k.name << ": written on a miss";
  }
}

// An edge whose float edge function rounds to 0 while the exact one is
// 2^-46: the double recomputation puts the ray on its true side, so it hits
// exactly one of the two triangles that share the edge (not both).
TEST(RayTriangle, AnEdgeFunctionRoundedToZeroIsDecidedExactly) {
  // One float epsilon, so 1 + e and 1 - e are both exact floats. The edge function of pq at the
  // origin is 1 - (1 + e)(1 - e) = e^2 = 2^-46, but in float the product rounds to 1 and the
  // difference to 0.
  const float e = 0x1p-23f;
  const vPoint3f p(-(1 + e), -1, 0), q(1, 1 - e, 0), left(-1, 1, 0), right(1, -1, 0);
  // Runs along z through x = y = 0, so the vertices' own x and y enter the edge functions and no
  // subtraction of the origin adds rounding.
  const vRayf ray{{0, 0, -5}, {0, 0, 1}};
  vTRayHit<float> hit;
  const bool first = QTR::IntersectTriangle(ray, p, q, left, 0.0f, kInf, hit);
  // The shared edge is passed as q, p, which gives both triangles the same winding and their edge
  // functions opposite signs.
  const bool second = QTR::IntersectTriangle(ray, q, p, right, 0.0f, kInf, hit);
  EXPECT_TRUE(first != second) << "first " << first << ", second " << second;
}

// A ray the float steps decide (its x component is the smallest subnormal):
// t, u and v are theirs, u = V * (1 / det) one ulp from the exact path's
// V / det. Built where the compiler vectorises the scalar steps (SIMD128),
// one vertex's sums once read a coordinate of the next vertex from the
// reused stack slot of its differences, and the exact path's bits came out.
TEST(RayTriangle, FloatStepsKeepTheirBitsWhereTheCompilerVectorisesThem) {
  const vRayf ray{{0, 0, 0}, {-0x1p-149f, 0x1.3a6b4cp+1f, 0x1.02f156p-3f}};
  const vPoint3f a(0x1.c3e2dap-20f, -0x1.a80ap-19f, 0x1p-1f), b(-0x1.7bab56p-4f, 0x1.c21d92p-14f, -0x1.6dbef6p-12f),
      c(0x1.acb164p+6f, 0x1.18df4cp-9f, -0x1.f987e6p-14f);
  for (bool cull : {false, true}) {
    vTRayHit<float> hit{};
    ASSERT_TRUE(QTR::IntersectTriangle(ray, a, b, c, 0.0f, kInf, hit, cull));
    EXPECT_EQ(QTR::bits::Bits(hit.t), QTR::bits::Bits(0x1.74383cp-15f)) << "cull " << cull;
    EXPECT_EQ(QTR::bits::Bits(hit.u), QTR::bits::Bits(0x1.ff3208p-1f)) << "cull " << cull;
    EXPECT_EQ(QTR::bits::Bits(hit.v), QTR::bits::Bits(0x1.c4bcb4p-11f)) << "cull " << cull;
  }
}

// A parallelogram p, left, q, right in a random plane, split along pq: every
// ray through a point of the diagonal hits at least one half, and every ray
// through a vertex shared by a fan of four triangles hits at least one of
// them. Coordinates up to 1000, so that the edge functions round.
TEST(RayTriangle, SharedEdgesAndVerticesAreWatertight) {
  std::mt19937 engine(7);
  // The range 0.1 to 0.9 keeps the point on the diagonal clear of its ends p and q, where the ray
  // could slip past both triangles for reasons unrelated to the shared edge.
  std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f), along(0.1f, 0.9f), direction(-1.0f, 1.0f);
  for (int i = 0; i < 200000; ++i) {
    const vPoint3f p(coordinate(engine), coordinate(engine), coordinate(engine));
    const vPoint3f q(coordinate(engine), coordinate(engine), coordinate(engine));
    const vPoint3f left(coordinate(engine), coordinate(engine), coordinate(engine));
    // p + q - left, which makes pq a diagonal and puts left and right on opposite sides of it.
    const vPoint3f right(p.x + q.x - left.x, p.y + q.y - left.y, p.z + q.z - left.z);
    const float s = along(engine);
    // Rounded to float, m lies close to the diagonal and not exactly on it. Either half may
    // therefore take the ray, and the test asks only that one of them does.
    const vPoint3f m(p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z));
    // Well away from the plane's direction, so that the parallelogram seen
    // along the ray surrounds m by more than the rounding of the origin.
    const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    const double vx = left.x - p.x, vy = left.y - p.y, vz = left.z - p.z;
    // The cross product of the two sides, normal to the parallelogram, computed in double.
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The unit normal plus at most 0.5 on each axis. That offset is no longer than sqrt(0.75),
    // about 0.87, so d keeps at least 0.13 along the normal and cannot turn parallel to the plane.
    const vVector3f d(float(nx / length + 0.5 * direction(engine)), float(ny / length + 0.5 * direction(engine)),
                      float(nz / length + 0.5 * direction(engine)));
    const float back = along(engine) * 100;
    // Starts 10 to 90 multiples of d before m, so the ray reaches m near t = back.
    const vRayf ray{{m.x - back * d.x, m.y - back * d.y, m.z - back * d.z}, d};
    vTRayHit<float> hit;
    // The interval is the whole line, so a miss can come only from the edge tests and not from the
    // bounds on t.
    const bool viaEdge = QTR::IntersectTriangle(ray, p, q, left, -kInf, kInf, hit) ||
                         QTR::IntersectTriangle(ray, q, p, right, -kInf, kInf, hit);
    ASSERT_TRUE(viaEdge) << "ray " << i << " fell through the shared edge";
    // Starts on the other side of the plane and reaches m near t = 1. Its origin is rounded too,
    // so it may pass slightly beside m and any of the four triangles may catch it.
    const vRayf atVertex{{m.x + d.x, m.y + d.y, m.z + d.z}, vVector3f(-d.x, -d.y, -d.z)};
    // The corners in order around the outline: each neighbouring pair forms a triangle with m, and
    // the % 4 below closes the fan from right back to p.
    const vPoint3f fan[4] = {p, left, q, right};
    bool viaVertex = false;
    // The call stands to the left of ||, so all four triangles are queried even after one has been
    // hit.
    for (int k = 0; k < 4; ++k)
      viaVertex = QTR::IntersectTriangle(atVertex, m, fan[k], fan[(k + 1) % 4], -kInf, kInf, hit) || viaVertex;
    ASSERT_TRUE(viaVertex) << "ray " << i << " fell through the shared vertex";
  }
}

}  // namespace
}  // namespace ostrel_test

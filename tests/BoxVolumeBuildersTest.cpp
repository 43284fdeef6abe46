// The box from two corners and from points, and the enclosing sphere: every
// corner inside, both the exact box's and the rounded ones GetCorners gives,
// by exact arithmetic (Quad holds the squared distances exactly for
// the operands used), and the radius tight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Bits.h"
#include "OstrelMath/BoundingVolumes.h"
#include "reference/Quad.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::bits::Bits;

bool SameBox(const vBoxVolume& a, const vBoxVolume& b) {
  return std::memcmp(&a.center, &b.center, sizeof a.center) == 0 &&
         std::memcmp(&a.dimensions, &b.dimensions, sizeof a.dimensions) == 0;
}

// Squared distance from the centre to a corner, exact: coordinates whose
// exponents lie within 2^24 of each other give differences of at most 48
// bits, squares of 96 and a sum of 98, inside Quad's 113.
Quad SquaredDistance(const vTPoint3<float>& a, const vTPoint3<float>& b) {
  Quad sum = 0;
  for (unsigned k = 0; k < 3; ++k) {
    const Quad d = static_cast<Quad>(a[k]) - static_cast<Quad>(b[k]);
    sum += d * d;
  }
  return sum;
}

void ExpectEnclosesEveryCornerTightly(const vBoxVolume& box) {
  vTSphere<float> sphere;
  box.ComputeEnclosingSphere(sphere);
  ASSERT_EQ(std::memcmp(&sphere.center, &box.center, sizeof sphere.center), 0);
  const Quad r2 = static_cast<Quad>(sphere.radius) * sphere.radius;
  Quad farthest = 0;
  for (const vTPoint3<float>& corner : box.GetCorners()) {
    const Quad d2 = SquaredDistance(corner, box.center);
    ASSERT_TRUE(d2 <= r2) << "corner outside: c = (" << box.center.x << ", " << box.center.y << ", " << box.center.z
                          << "), h = (" << box.dimensions.x << ", " << box.dimensions.y << ", " << box.dimensions.z
                          << ")";
    if (d2 > farthest) farthest = d2;
  }
  // The exact box's corners, c +- h unrounded, are inside too.
  Quad halfDiagonal = 0;
  for (unsigned k = 0; k < 3; ++k) halfDiagonal += static_cast<Quad>(box.dimensions[k]) * box.dimensions[k];
  ASSERT_TRUE(halfDiagonal <= r2) << "exact corner outside";
  if (halfDiagonal > farthest) farthest = halfDiagonal;
  // Tight: at most 2 ulp above the distance to the farthest corner.
  const float below = QTR::bits::FromBits(Bits(sphere.radius) - 2);
  EXPECT_TRUE(static_cast<Quad>(below) * below < farthest || sphere.radius == 0 || Bits(sphere.radius) < 3)
      << "radius " << sphere.radius << " not tight";
}

TEST(BoxVolumeBuilders, EnclosingSphereHoldsEveryCornerByExactArithmetic) {
  std::mt19937_64 engine(8);
  std::uniform_real_distribution<float> mantissa(-2, 2);
  std::uniform_int_distribution<int> exponent(-120, 100), spread(-24, 0);
  for (int i = 0; i < 200000; ++i) {
    const int e = exponent(engine);
    // One of the six values carries the top exponent, the others are up to
    // 2^24 smaller.
    float v[6];
    for (float& x : v) x = std::ldexp(mantissa(engine), e + spread(engine));
    for (int k = 3; k < 6; ++k) v[k] = std::fabs(v[k]);
    ExpectEnclosesEveryCornerTightly(vBoxVolume(vTPoint3<float>(v[0], v[1], v[2]), vTPoint3<float>(v[3], v[4], v[5])));
    if (HasFatalFailure()) return;
  }
}

TEST(BoxVolumeBuilders, EnclosingSphereEdgeCases) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float max = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    vTPoint3<float> c, h;
    float radius;  // NaN: expect NaN; 0: check corners only
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, -1},              // a point: radius 0
      {{1, 2, 3}, {3, 4, 12}, -1},             // half diagonal 13 exactly
      {{0, 0, 0}, {max, max, max}, inf},       // overflows: infinite
      {{1, 1, 1}, {inf, 0, 0}, inf},           // infinite extent
      {{1, 1, 1}, {nan, 0, 0}, nan},           // NaN extent
      {{1e30f, 0, 0}, {1e-10f, 1, 0}, -1},     // c + h rounds to c on x
      {{tiny, 0, 0}, {tiny, tiny, tiny}, -1},  // subnormal
      {{5, 5, 5}, {-1, 2, 2}, -1},             // a negative extent counts by its size
  };
  for (const Case& c : cases) {
    const vBoxVolume box(c.c, c.h);
    vTSphere<float> sphere;
    box.ComputeEnclosingSphere(sphere);
    if (std::isnan(c.radius)) {
      EXPECT_TRUE(std::isnan(sphere.radius));
    } else if (std::isinf(c.radius)) {
      EXPECT_EQ(sphere.radius, inf);
    } else {
      ExpectEnclosesEveryCornerTightly(box);
    }
  }
  vTSphere<float> s;
  vBoxVolume(vTPoint3<float>(1, 2, 3), vTPoint3<float>(3, 4, 12)).ComputeEnclosingSphere(s);
  EXPECT_LE(s.radius, QTR::bits::FromBits(Bits(13.0f) + 1));
  EXPECT_GE(s.radius, 13.0f);
}

// lo and hi inside [c - h, c + h] by exact arithmetic (the differences of
// floats this close are exact in Quad).
bool Holds(float c, float h, float lo, float hi) {
  const Quad c128 = c, h128 = h;
  return c128 - h128 <= lo && hi <= c128 + h128;
}

// The growth's box where it holds both corners; where its roundings left
// one outside (about a quarter of random corners), the least larger half
// extent that holds them, about the same centre. Corners of very different
// sizes included, and a point (lo = hi).
TEST(BoxVolumeBuilders, FromMinMaxIsTheGrowthWidenedJustEnoughToHoldBothCorners) {
  std::mt19937_64 engine(9);
  std::uniform_real_distribution<float> coordinate(-1000, 1000);
  std::uniform_int_distribution<int> exponent(-30, 30);
  int widened = 0;
  for (int i = 0; i < 30000; ++i) {
    vTPoint3<float> lo, hi;
    for (unsigned k = 0; k < 3; ++k) {
      lo[k] = std::ldexp(coordinate(engine), exponent(engine));
      hi[k] = i % 7 == 0 ? lo[k] : std::ldexp(coordinate(engine), exponent(engine));
      if (hi[k] < lo[k]) std::swap(lo[k], hi[k]);
    }
    const vBoxVolume box = vBoxVolume::FromMinMax(lo, hi);
    vBoxVolume grown(lo, vTPoint3<float>(0, 0, 0));
    grown += hi;
    for (unsigned k = 0; k < 3; ++k) {
      const float h = (hi[k] - lo[k]) * 0.5f, c = h + lo[k];
      ASSERT_EQ(Bits(grown.dimensions[k]), Bits(h));
      ASSERT_EQ(Bits(box.center[k]), Bits(c));
      ASSERT_TRUE(Holds(c, box.dimensions[k], lo[k], hi[k])) << lo[k] << " " << hi[k];
      if (Holds(c, h, lo[k], hi[k])) {
        ASSERT_EQ(Bits(box.dimensions[k]), Bits(h));
      } else {
        ++widened;
        ASSERT_GT(box.dimensions[k], h);
        ASSERT_FALSE(Holds(c, QTR::bits::FromBits(Bits(box.dimensions[k]) - 1), lo[k], hi[k]));
      }
    }
  }
  EXPECT_GT(widened, 1000);  // the case above is common, not a corner case
  // Reversed, infinite and NaN corners keep the growth's steps.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const vBoxVolume odd = vBoxVolume::FromMinMax(vTPoint3<float>(3, -inf, nan), vTPoint3<float>(1, inf, 0));
  EXPECT_EQ(odd.dimensions.x, -1.0f);
  EXPECT_EQ(odd.center.x, 2.0f);
  EXPECT_EQ(odd.dimensions.y, inf);
  EXPECT_TRUE(std::isnan(odd.dimensions.z));
}

TEST(BoxVolumeBuilders, FromPointsIsFromMinMaxOfTheirBoundsAndIgnoresNaN) {
  std::mt19937_64 engine(10);
  std::uniform_real_distribution<float> coordinate(-50, 50);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t n = 1; n <= 40; ++n) {
    std::vector<vTPoint3<float>> points(n);
    for (auto& p : points) p = vTPoint3<float>(coordinate(engine), coordinate(engine), coordinate(engine));
    vTPoint3<float> lo = points[0], hi = points[0];
    for (const auto& p : points)
      for (unsigned k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    // NaN coordinates anywhere, the first point included, change nothing.
    std::vector<vTPoint3<float>> withNaN = points;
    withNaN.insert(withNaN.begin(), vTPoint3<float>(nan, nan, nan));
    withNaN.push_back(vTPoint3<float>(nan, 1e9f, nan));
    withNaN.back().y = nan;
    const vBoxVolume expected = vBoxVolume::FromMinMax(lo, hi);
    EXPECT_TRUE(SameBox(vBoxVolume::FromPoints(points.data(), n), expected)) << n;
    EXPECT_TRUE(SameBox(vBoxVolume::FromPoints(withNaN.data(), withNaN.size()), expected)) << n;
  }
  EXPECT_TRUE(SameBox(vBoxVolume::FromPoints(nullptr, 0), vBoxVolume()));
  const vTPoint3<float> allNaNOnY[2] = {{1, nan, 3}, {2, nan, 4}};
  const vBoxVolume b = vBoxVolume::FromPoints(allNaNOnY, 2);
  EXPECT_TRUE(std::isnan(b.center.y) && std::isnan(b.dimensions.y));
  EXPECT_EQ(b.center.x, 1.5f);
  EXPECT_EQ(b.dimensions.z, 0.5f);
}

}  // namespace
}  // namespace ostrel_test

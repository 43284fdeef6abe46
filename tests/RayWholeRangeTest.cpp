// The ray queries over the whole float (and double) range: triangles and
// closed meshes far from 1, tiny directions, grazing triangles decided
// against the exact answer, spheres whose squares leave double's range,
// slabs that a parallel ray misses, planes whose n . d underflows, and the
// pick ray's window coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "OstrelMath/Ray.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vPoint3f;
using QTR::vRayd;
using QTR::vRayf;
using QTR::vTRayHit;

constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- triangles -------------------------------------------------------------------

struct TriangleCase {
  const char* name;
  vRayf ray;
  vPoint3f a, b, c;
  bool hit;
  float t, u, v;  // exact values where hit
};

// Triangle (0, 0, s), (s, 0, s), (0, s, s) met by the ray from the origin
// along (s / 4, s / 4, s): t = 1, u = v = 1 / 4 at every scale.
TriangleCase AtScale(const char* name, float s) {
  return {name, {{0, 0, 0}, {s / 4, s / 4, s}}, {0, 0, s}, {s, 0, s}, {0, s, s}, true, 1.0f, 0.25f, 0.25f};
}

const TriangleCase kTriangleCases[] = {
    AtScale("scale 1", 1.0f),
    AtScale("scale 2^-64", 0x1p-64f),
    AtScale("scale 2^64", 0x1p64f),
    AtScale("scale 2^-75", 0x1p-75f),
    AtScale("scale 2^-100", 0x1p-100f),
    AtScale("scale 2^100", 0x1p100f),
    // A direction below 2^-128: 1 / d[kz] overflows in float.
    {"direction 2^-130",
     {{0, 0, 0}, {0x1p-132f, 0x1p-132f, 0x1p-130f}},
     {-1, -1, 0x1p-20f},
     {1, -1, 0x1p-20f},
     {0, 1, 0x1p-20f},
     true,
     0x1p110f,
     0.0f,
     0.0f},
    // A small grazing triangle: the float shear misplaces it by 2^-11 of its
    // size; the exact edge functions give u + v = 1.0126, a miss.
    {"grazing, exact miss",
     {{4.01390246f, 7.45675669f, -6.76110983f}, {-9.40615559f, -11.776577f, 10.9838428f}},
     {-5.38562965f, -4.3157258f, 4.21505308f},
     {-5.39065886f, -4.30829239f, 4.22079229f},
     {-5.39313889f, -4.32520819f, 4.22380352f},
     false,
     0,
     0,
     0},
};

void ExpectCase(const TriangleCase& c, bool got, const vTRayHit<float>& hit, const char* how) {
  ASSERT_EQ(got, c.hit) << c.name << " (" << how << ")";
  if (!c.hit) return;
  EXPECT_EQ(hit.t, c.t) << c.name << " (" << how << ")";
  if (c.u != 0 || c.v != 0) {
    EXPECT_EQ(hit.u, c.u) << c.name << " (" << how << ")";
    EXPECT_EQ(hit.v, c.v) << c.name << " (" << how << ")";
  }
}

TEST(RayWholeRange, TrianglesAtAnyScaleAndDirectionLength) {
  for (const TriangleCase& c : kTriangleCases) {
    vTRayHit<float> hit{};
    ExpectCase(c, QTR::IntersectTriangle(c.ray, c.a, c.b, c.c, 0.0f, kInf, hit), hit, "single");
    // tMax = 2 on the scaled cases: a t of inf must not pass for 1.
    if (c.hit && c.t == 1.0f) {
      EXPECT_TRUE(QTR::IntersectTriangle(c.ray, c.a, c.b, c.c, 0.0f, 2.0f, hit)) << c.name;
    }
  }
}

class RayWholeRangeBatch : public KernelSetTest {};

// Each case repeated over more triangles than a vector holds, indexed and
// as a soup, through the set's kernel: the single query's result.
TEST_P(RayWholeRangeBatch, EveryKernelSetDecidesTheTableAsTheSingleQuery) {
  for (const TriangleCase& c : kTriangleCases) {
    std::vector<vPoint3f> vertices = {vPoint3f(7, 7, 7), c.a, c.b, c.c}, soup;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < 19; ++i) {
      indices.insert(indices.end(), {1, 2, 3});
      soup.insert(soup.end(), {c.a, c.b, c.c});
    }
    vTRayHit<float> hit{};
    ExpectCase(c, Set().closestTriangle(c.ray, vertices.data(), indices.data(), 19, 0.0f, kInf, hit, false), hit,
               "indexed");
    EXPECT_EQ(hit.index, 0u) << c.name;
    ExpectCase(c, Set().closestTriangle(c.ray, soup.data(), nullptr, 19, 0.0f, kInf, hit, false), hit, "soup");
  }
}

// A closed octahedron of radius s around the origin: every ray from its
// centre hits, at any scale whose coordinates are finite.
TEST_P(RayWholeRangeBatch, NoRayEscapesAClosedMeshAtAnyScale) {
  const std::uint32_t faces[] = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  for (float s : {0x1p-126f, 0x1p-75f, 0x1p-64f, 1.0f, 0x1p64f, 0x1p100f, 0x1p126f}) {
    const std::vector<vPoint3f> vertices = {{s, 0, 0}, {-s, 0, 0}, {0, s, 0}, {0, -s, 0}, {0, 0, s}, {0, 0, -s}};
    for (int i = 0; i < 400; ++i) {
      const float x = std::sin(1.3f * static_cast<float>(i)), y = std::cos(0.7f * static_cast<float>(i)),
                  z = std::sin(0.37f * static_cast<float>(i) + 1.0f);
      for (float length : {s * 0x1p-20f, s, 1.0f}) {  // t up to about 2^20 s / length: finite
        const vRayf ray{{s * 0x1p-3f * y, s * 0x1p-4f * z, 0}, {length * x, length * y, length * z}};
        vTRayHit<float> hit{};
        ASSERT_TRUE(Set().closestTriangle(ray, vertices.data(), faces, 8, 0.0f, kInf, hit, false))
            << "scale " << s << ", ray " << i << ", length " << length;
        EXPECT_TRUE(std::isfinite(hit.t) && hit.t >= 0) << "scale " << s << ", ray " << i;
      }
    }
  }
}

// ---- boxes ---------------------------------------------------------------------------

struct BoxCase {
  const char* name;
  vRayf ray;
  bool hit;
  float t;
};

// The box [-1, 1]^3.
const BoxCase kBoxCases[] = {
    {"parallel outside the slab, far origin", {{-3e38f, -2, 0}, {0.5f, 0.0f, 0}}, false, 0},
    {"parallel outside the slab, tiny direction", {{-1e10f, -2, 0}, {1e-30f, 0.0f, 0}}, false, 0},
    {"parallel outside the slab, negative zero", {{-5, 2, 0}, {1, -0.0f, 0}}, false, 0},
    {"parallel inside the slab", {{-5, 0.5f, 0}, {1, 0.0f, 0}}, true, 4},
    {"infinite direction from outside", {{-5, 0, 0}, {kInf, 0, 0}}, false, 0},
    {"infinite direction from inside", {{0, 0, 0}, {0, -kInf, 0}}, false, 0},
};

TEST(RayWholeRange, ParallelRaysOutsideASlabAndInfiniteDirectionsMiss) {
  const vBoxVolume box(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1));
  for (const BoxCase& c : kBoxCases) {
    float t = -7;
    ASSERT_EQ(QTR::Intersect(c.ray, box, 0.0f, kInf, t), c.hit) << c.name;
    if (c.hit) {
      EXPECT_EQ(t, c.t) << c.name;
    }
    const vRayd ray{QTR::vPoint3d(c.ray.origin), QTR::vVector3d(c.ray.direction)};
    double tD = -7;
    EXPECT_EQ(QTR::Intersect(ray, box, 0.0, double(kInf), tD), c.hit) << c.name << " (double)";
  }
}

TEST_P(RayWholeRangeBatch, ClosestBoxAndIntersectBoxesAgreeOnTheSlabCases) {
  const std::vector<vBoxVolume> boxes(11, vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1)));
  for (const BoxCase& c : kBoxCases) {
    vTRayHit<float> hit{};
    ASSERT_EQ(Set().closestBox(c.ray, boxes.data(), boxes.size(), 0.0f, kInf, hit), c.hit) << c.name;
    float t[11];
    Set().intersectBoxes(c.ray, boxes.data(), boxes.size(), 0.0f, kInf, t);
    for (float x : t) EXPECT_EQ(x, c.hit ? c.t : kInf) << c.name;
  }
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(RayWholeRangeBatch);

// ---- spheres and planes ------------------------------------------------------------------

TEST(RayWholeRange, DoubleSpheresWhoseSquaresLeaveTheRange) {
  double t = -7;
  // Misses by 9e-171 (the ray passes at 1e-170 from the centre of r = 1e-171).
  EXPECT_FALSE(QTR::Intersect(vRayd{{-1e-170, 1e-170, 0}, {1, 0, 0}}, QTR::vTSphere<double>({0, 0, 0}, 1e-171), 0.0,
                              HUGE_VAL, t));
  EXPECT_TRUE(QTR::Intersect(vRayd{{-1e-170, 1e-172, 0}, {1, 0, 0}}, QTR::vTSphere<double>({0, 0, 0}, 1e-171), 0.0,
                             HUGE_VAL, t));
  EXPECT_NEAR(t, 1e-170 - 1e-171 * std::sqrt(1 - 1e-2), 1e-184);
  for (double r : {1e154, 1e160, 1e300}) {
    ASSERT_TRUE(
        QTR::Intersect(vRayd{{-10 * r, 0, 0}, {1, 0, 0}}, QTR::vTSphere<double>({0, 0, 0}, r), 0.0, HUGE_VAL, t))
        << r;
    EXPECT_NEAR(t / (9 * r), 1.0, 1e-15) << "the entry, not the exit, at r = " << r;
  }
  // A tiny direction toward a huge sphere: t = 9e300 / 1e-300.
  ASSERT_TRUE(
      QTR::Intersect(vRayd{{-1e301, 0, 0}, {1e-300, 0, 0}}, QTR::vTSphere<double>({0, 0, 0}, 1e300), 0.0, HUGE_VAL, t));
  EXPECT_TRUE(std::isinf(t));  // 9e600 is beyond double: the rounded entry
}

TEST(RayWholeRange, AnInfiniteRadiusGivesTMin) {
  float t = -7;
  EXPECT_TRUE(QTR::Intersect(vRayf{{3, 4, 5}, {1, 0, 0}}, QTR::vTSphere<float>({0, 0, 0}, kInf), 0.5f, 10.0f, t));
  EXPECT_EQ(t, 0.5f);
  EXPECT_FALSE(QTR::Intersect(vRayf{{3, 4, 5}, {1, 0, 0}}, QTR::vTSphere<float>({0, 0, 0}, kInf), 2.0f, 1.0f, t));
}

TEST(RayWholeRange, APlaneWhoseNormalDotDirectionUnderflowsIsNotParallel) {
  float t = -7;
  // n . d = 1e-50 underflows in float; t = 1e-25 / 1e-50 = 1e25.
  ASSERT_TRUE(
      QTR::Intersect(vRayf{{0, 0, 0}, {0, 0, 1e-25f}}, QTR::vTPlane<float>({0, 0, 1e-25f}, -1e-25f), 0.0f, kInf, t));
  EXPECT_NEAR(t / 1e25f, 1.0f, 1e-6f);
  // Truly parallel still misses.
  EXPECT_FALSE(
      QTR::Intersect(vRayf{{0, 0, 0}, {1e-25f, 0, 0}}, QTR::vTPlane<float>({0, 0, 1e-25f}, -1e-25f), 0.0f, kInf, t));
}

// ---- pick rays -----------------------------------------------------------------------

TEST(RayWholeRange, PickRayTakesIntegerAndLiteralWindowCoordinates) {
  const QTR::vMatrix44f identity = QTR::vMatrix44f::kIdentity;
  const QTR::vViewport viewport{0, 0, 200, 100};
  QTR::vRayf ray{}, fromFloats{};
  const int mouseX = 100, mouseY = 50;
  ASSERT_TRUE(QTR::PickRay(ray, mouseX, mouseY, identity, viewport, QTR::eZeroToOne));
  ASSERT_TRUE(QTR::PickRay(fromFloats, 100.0f, 50.0f, identity, viewport, QTR::eZeroToOne));
  EXPECT_EQ(ray.origin, fromFloats.origin);
  EXPECT_EQ(ray.direction, fromFloats.direction);
  // The viewport's centre (100, 50) looks straight down the axis.
  EXPECT_EQ(ray.origin, vPoint3f(0, 0, 0));
  EXPECT_EQ(ray.direction, QTR::vVector3f(0, 0, 1));
  ASSERT_TRUE(QTR::PickRay(ray, 0, 100, identity, viewport, QTR::eZeroToOne));  // the bottom-left corner
  EXPECT_EQ(ray.origin, vPoint3f(-1, -1, 0));
}

}  // namespace
}  // namespace ostrel_test

// The culling family's behaviour beyond the exact oracles: refusals and NaN,
// frustum corners and cascades, LOD size against sampled projections, and
// the enclosing sphere's radius against the minimal one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "OstrelMath/Culling.h"

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const vViewport kViewport{0, 0, 1920, 1080};

// MultiplyAB takes its factors in written order and vectors are columns, so the view is applied
// first and the projection second.
vMatrix44f Camera(const vMatrix44f& projection, const vMatrix44f& view) {
  vMatrix44f out;
  vMatrix44f::MultiplyAB(out, projection, view);
  return out;
}

// The eye sits at z = 10 and looks down -z, so a point at distance d in front of it has world z =
// 10 - d. The expected values in the tests below rest on this.
const vMatrix44f kView = vMatrix44f::LookAt(vPoint3f(0, 0, 10), vPoint3f(0, 0, 0), vVector3f(0, 1, 0));
const vMatrix44f kProjection = vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 100.0f, eZeroToOne);

// A test that could cull must give its keep-it answer on NaN: whole viewport, not back-facing,
// intersecting, overlapping. Builders either carry the NaN into their result or refuse and leave
// the output alone.
TEST(CullingRefusals, NaNIsNeverCulledAndNeverContained) {
  const vMatrix44f vp = Camera(kProjection, kView);
  vScreenBounds rect;
  EXPECT_FALSE(ProjectBounds(vTSphere<float>(vPoint3f(kNaN, 0, 0), 1.0f), vp, kViewport, eZeroToOne, rect));
  EXPECT_TRUE(rect.x0 <= 0 && rect.x1 >= 1920 && rect.y0 <= 0 && rect.y1 >= 1080 && rect.depth == 0.0f);
  EXPECT_FALSE(ProjectBounds(vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(1, kNaN, 1)), vp, kViewport, eOneToZero, rect));
  // The depth of a refused rectangle is the nearest one, which is 0 for eZeroToOne but 1 for
  // eOneToZero, so the expected value follows the range passed in.
  EXPECT_EQ(rect.depth, 1.0f);

  const vNormalCone cone{vPoint3f(kNaN, 0, 0), vVector3f(0, 0, 1), 0.0f};
  // Starts at 7 so that the 0 expected below has to be written by the call. The eye is behind the
  // cone's axis, so only the NaN apex keeps the cone from being back-facing.
  std::uint8_t back = 7;
  ClassifyCones(vPoint3f(0, 0, -5), &cone, 1, &back);
  EXPECT_EQ(back, 0);

  const vFrustum frustum = vFrustum::FromViewProjection(vp, eZeroToOne);
  // The last box lies a million units off to the side and would be plainly outside with a valid
  // rotation. Only the NaN in its quaternion makes eIntersecting the right answer.
  const vOrientedBox nanBoxes[] = {
      {vPoint3f(kNaN, 0, 0), vVector3f(1, 1, 1), vQuatf(0, 0, 0, 1)},
      {vPoint3f(0, 0, 0), vVector3f(1, kNaN, 1), vQuatf(0, 0, 0, 1)},
      {vPoint3f(0, 0, 0), vVector3f(1, 1, 1), vQuatf(0, 0, 0, 0)},  // zero quaternion
      {vPoint3f(1e6f, 0, 0), vVector3f(1, 1, 1), vQuatf(kNaN, 0, 0, 1)},
  };
  for (const vOrientedBox& b : nanBoxes) {
    EXPECT_EQ(frustum.Classify(b), eIntersecting);
    // The other box is far from the first three and from the last, so this true comes from the
    // refusal to separate, not from real contact.
    EXPECT_TRUE(Overlaps(b, vOrientedBox{vPoint3f(100, 100, 100), vVector3f(1, 1, 1), vQuatf(0, 0, 0, 1)}));
  }
  float t;
  // A ray query has the opposite default: NaN input counts as a miss, and t is not read
  // afterwards.
  EXPECT_FALSE(Intersect(vRayf{vPoint3f(0, 0, 0), vVector3f(kNaN, 0, 1)}, nanBoxes[1], 0, kInf, t));

  // The NaN must survive the merge whole. A plain maximum of the two radii can drop it, depending
  // on the argument order, and return a finite sphere.
  EXPECT_TRUE(
      std::isnan(Merge(vTSphere<float>(vPoint3f(0, 0, 0), kNaN), vTSphere<float>(vPoint3f(0, 0, 0), 1)).radius));
  // The damage stays on its own axis: y turns NaN while x still covers the first box's half extent
  // of 1.
  const vBoxVolume merged = Merge(vBoxVolume(vPoint3f(0, kNaN, 0), vPoint3f(1, 1, 1)), vBoxVolume());
  EXPECT_TRUE(std::isnan(merged.center.y) && std::isnan(merged.dimensions.y) && merged.dimensions.x >= 1.0f);

  const vPoint3f points[] = {{0, 0, 0}, {1, kNaN, 2}};
  vBoxVolume box;
  vBoxVolume::FromPoints(box, vMatrix44f::kIdentity, points, 2);
  // 0 * NaN is NaN: every transformed coordinate of that point is NaN.
  EXPECT_TRUE(std::isnan(box.dimensions.x) && std::isnan(box.dimensions.y) && std::isnan(box.center.z));
  // Given recognisable values first, so that the last check can tell that both refusals, for a NaN
  // point and for no points, wrote nothing.
  vTSphere<float> sphere(vPoint3f(9, 9, 9), 9);
  vOrientedBox obb{};
  EXPECT_FALSE(EnclosingSphere(sphere, points, 2));
  EXPECT_FALSE(EnclosingSphere(sphere, points, 0));
  EXPECT_FALSE(FromPoints(obb, points, 2));
  EXPECT_EQ(sphere.radius, 9.0f);  // untouched
}

TEST(CullingScreenBounds, VolumesReachingTheEyeGiveTheWholeViewport) {
  const vMatrix44f vp = Camera(kProjection, kView);
  vScreenBounds rect;
  // Around the eye, and one that straddles the eye plane off to the side.
  EXPECT_FALSE(ProjectBounds(vBoxVolume(vPoint3f(0, 0, 10), vPoint3f(1, 1, 1)), vp, kViewport, eZeroToOne, rect));
  EXPECT_FALSE(ProjectBounds(vTSphere<float>(vPoint3f(5, 0, 10), 0.5f), vp, kViewport, eZeroToOne, rect));
  EXPECT_EQ(rect.x0, 0.0f);
  EXPECT_EQ(rect.x1, 1920.0f);
  // The batch form flags them.
  const vBoxVolume boxes[] = {vBoxVolume(vPoint3f(0, 0, 10), vPoint3f(1, 1, 1)),
                              vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1))};
  vScreenBounds rects[2];
  std::uint8_t reaches[2];
  ProjectBounds(boxes, 2, vp, kViewport, eZeroToOne, rects, reaches);
  // The flag has the opposite sense to the single call's result: 1 here matches a false return
  // there.
  EXPECT_EQ(reaches[0], 1);
  EXPECT_EQ(reaches[1], 0);
  // The centred unit box: symmetric about the centre of the viewport.
  EXPECT_NEAR(rects[1].x0 + rects[1].x1, 1920.0f, 0.01f);
  EXPECT_NEAR(rects[1].y0 + rects[1].y1, 1080.0f, 0.01f);
  // The box's front face is at distance 9, well past the near plane. The whole-viewport fallback
  // would have left 0 here for this range.
  EXPECT_GT(rects[1].depth, 0.0f);
}

// Sampled points lie on the sphere, so the distance between two of their pixels cannot exceed the
// true extent. The widest sampled chord is therefore a lower bound that ScreenDiameter has to
// reach.
TEST(CullingScreenBounds, ScreenDiameterNeverBelowSampledChords) {
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<float> u(-1, 1);
  for (EDepthRange range : {eMinusOneToOne, eZeroToOne, eOneToZero}) {
    const vMatrix44f projection = vMatrix44f::Perspective(1.2f, 16.0f / 9.0f, 0.1f, 100.0f, range);
    for (int i = 0; i < 40; ++i) {
      // Centres have z of at most 2 and radii are at most 1.1, so each sphere ends at least 6.9
      // units before the eye plane and its projection stays finite.
      const vTSphere<float> s(vPoint3f(4 * u(engine), 3 * u(engine), 2 * u(engine)), 0.1f + std::fabs(u(engine)));
      const float d = ScreenDiameter(s, projection, kView, kViewport);
      // Sample the silhouette's extent along many screen directions.
      std::vector<std::pair<long double, long double>> pixels;
      for (int k = 0; k < 4000; ++k) {
        long double p[3] = {u(engine), u(engine), u(engine)};
        const long double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        long double q[4] = {s.center.x + s.radius * p[0] / l, s.center.y + s.radius * p[1] / l,
                            s.center.z + s.radius * p[2] / l, 1};
        const vMatrix44f vp = Camera(projection, kView);
        long double clip[4];
        for (unsigned r = 0; r < 4; ++r) clip[r] = vp(r, 0) * q[0] + vp(r, 1) * q[1] + vp(r, 2) * q[2] + vp(r, 3);
        // Maps clip space to 1920 by 1080 pixels with y pointing down. The depth row plays no
        // part, so the three ranges should give the same pixels.
        pixels.emplace_back((clip[0] / clip[3] + 1) * 960, (1 - clip[1] / clip[3]) * 540);
      }
      long double widest = 0;
      // The strides of 7 and 3 cut about eight million pairs to about 380,000. Leaving pairs out
      // can only shrink the widest chord, so the lower bound stays valid.
      for (std::size_t a = 0; a < pixels.size(); a += 7)
        for (std::size_t b = a + 1; b < pixels.size(); b += 3)
          widest = std::max(widest, std::hypot(pixels[a].first - pixels[b].first, pixels[a].second - pixels[b].second));
      ASSERT_GE(d, widest) << i;
      ASSERT_LE(d, widest * 1.6L + 1) << i;  // anisotropic pixels aside, near the true one
    }
  }
  // On the axis, the closed form of the tangent cone.
  const vTSphere<float> onAxis(vPoint3f(0, 0, 0), 1.0f);
  // The focal length in pixels, about 988.5. A sphere of radius 1 at distance 10 has a tangent
  // cone of slope 1 / sqrt(100 - 1), which gives a diameter of about 198.7 pixels.
  const double f = static_cast<double>(kProjection(1, 1)) * 540.0;
  EXPECT_NEAR(ScreenDiameter(onAxis, kProjection, kView, kViewport), 2 * f / std::sqrt(99.0), 1e-3);
  // The centre is half a unit from the eye and the radius is 1, so the eye is inside and no finite
  // diameter exists.
  EXPECT_EQ(ScreenDiameter(vTSphere<float>(vPoint3f(0, 0, 9.5f), 1.0f), kProjection, kView, kViewport), kInf);
}

TEST(CullingCones, FlatPatchesAndRefusals) {
  // A flat patch facing +z: back-facing from below, not from above.
  const vPoint3f vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  // Both triangles wind counter-clockwise seen from +z, so their normals agree and the cone has no
  // spread.
  const std::uint32_t indices[] = {0, 1, 2, 1, 3, 2};
  vNormalCone cone;
  ASSERT_TRUE(FromTriangles(cone, vertices, indices, 2));
  EXPECT_NEAR(cone.axis.z, 1.0f, 1e-6f);
  EXPECT_LT(cone.cutoff, 1e-3f);
  // The third eye is only 0.01 above the plane and far to the side, a grazing view that still must
  // not be culled.
  const vPoint3f eyes[] = {{0.5f, 0.5f, -3}, {0.5f, 0.5f, 3}, {5, 5, 0.01f}};
  for (int i = 0; i < 3; ++i) {
    std::uint8_t back;
    ClassifyCones(eyes[i], &cone, 1, &back);
    EXPECT_EQ(back, i == 0 ? 1 : 0) << i;
  }
  // Two faces of a tetrahedron facing apart by more than a half-space.
  const vPoint3f tetra[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The outward normals are -z, -y, -x and (1, 1, 1). A direction within a right angle of the
  // first three has only negative components and so points away from the fourth, which leaves no
  // usable axis.
  const std::uint32_t faces[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  EXPECT_FALSE(FromTriangles(cone, tetra, faces, 4));
  // The repeated index makes a triangle of zero area, which has no normal to build a cone from.
  const std::uint32_t degenerate[] = {0, 0, 1};
  EXPECT_FALSE(FromTriangles(cone, tetra, degenerate, 1));
}

TEST(CullingCorners, FiniteAndInfiniteFarPlanes) {
  for (EDepthRange range : {eMinusOneToOne, eZeroToOne, eOneToZero}) {
    vPoint3f corners[8];
    ASSERT_TRUE(FrustumCorners(Camera(vMatrix44f::Perspective(1.0f, 2.0f, 1.0f, 50.0f, range), kView), range, corners));
    const float tanHalf = std::tan(0.5f);
    // Bit 0 of the index picks the side in x, bit 1 the side in y and bit 2 the far plane. Corner
    // 5 is right, bottom, far: x = 50 * 0.5463 * 2 = 54.6, y = -27.3, z = 10 - 50 = -40.
    for (int i = 0; i < 8; ++i) {
      const float z = (i & 4) ? 50.0f : 1.0f;
      EXPECT_NEAR(corners[i].z, 10.0f - z, 1e-3f * z);
      EXPECT_NEAR(corners[i].x, ((i & 1) ? 1 : -1) * z * tanHalf * 2.0f, 1e-3f * z);
      EXPECT_NEAR(corners[i].y, ((i & 2) ? 1 : -1) * z * tanHalf, 1e-3f * z);
    }
    ASSERT_TRUE(
        FrustumCorners(Camera(vMatrix44f::PerspectiveInfinite(1.0f, 2.0f, 1.0f, range), kView), range, corners));
    for (int i = 4; i < 8; ++i) {
      // Exact comparison is meant here: equal infinities compare equal, while a NaN from dividing
      // zero by zero would fail.
      EXPECT_EQ(corners[i].x, (i & 1) ? kInf : -kInf);
      EXPECT_EQ(corners[i].y, (i & 2) ? kInf : -kInf);
      EXPECT_EQ(corners[i].z, -kInf);
    }
  }
  vPoint3f untouched[8] = {};
  vMatrix44f singular = vMatrix44f::kIdentity;
  // This clears the whole z row, so the matrix has no inverse and the corners cannot be recovered.
  singular(2, 2) = 0.0f;
  EXPECT_FALSE(FrustumCorners(singular, eZeroToOne, untouched));
  EXPECT_EQ(untouched[0].x, 0.0f);
}

TEST(CullingCascades, SplitsAndSliceBoxes) {
  float splits[5];
  CascadeSplits(0.5f, 200.0f, 4, 0.0f, splits);  // uniform
  EXPECT_EQ(splits[0], 0.5f);
  EXPECT_EQ(splits[4], 200.0f);
  // Split 2 of 4 is halfway in the uniform scheme: 0.5 + 199.5 * 2 / 4 = 100.25.
  EXPECT_FLOAT_EQ(splits[2], 100.25f);
  CascadeSplits(0.5f, 200.0f, 4, 1.0f, splits);  // logarithmic: a constant ratio
  // From 0.5 to 200 is a factor of 400, so each of the four steps multiplies by its fourth root,
  // about 4.47.
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(splits[i + 1] / splits[i], splits[1] / splits[0], 1e-5f);
  CascadeSplits(0.5f, 200.0f, 4, 0.75f, splits);
  for (int i = 0; i < 4; ++i) EXPECT_LT(splits[i], splits[i + 1]);
  // A near distance beyond the far one fills the splits with NaN instead of returning a status.
  CascadeSplits(2.0f, 1.0f, 2, 0.5f, splits);
  EXPECT_TRUE(std::isnan(splits[0]) && std::isnan(splits[2]));

  // Needed again because the refused call above overwrote the first entries with NaN.
  CascadeSplits(0.5f, 200.0f, 4, 0.75f, splits);
  const vMatrix44f light = vMatrix44f::LookAt(vPoint3f(50, 80, 20), vPoint3f(0, 0, 0), vVector3f(0, 1, 0));
  vBoxVolume boxes[4];
  ASSERT_TRUE(CascadeBounds(kView, 1.0f, 1.5f, splits, 4, light, boxes));
  // Each slice's corners (from the frustum of that slice) are inside its box.
  for (int i = 0; i < 4; ++i) {
    vPoint3f corners[8];
    ASSERT_TRUE(FrustumCorners(Camera(vMatrix44f::Perspective(1.0f, 1.5f, splits[i], splits[i + 1], eZeroToOne), kView),
                               eZeroToOne, corners));
    for (const vPoint3f& c : corners) {
      // The light matrix is affine, so three rows are enough and no division by w is needed.
      // Dimensions are half extents, hence the comparison with the distance from the centre.
      const float p[3] = {light(0, 0) * c.x + light(0, 1) * c.y + light(0, 2) * c.z + light(0, 3),
                          light(1, 0) * c.x + light(1, 1) * c.y + light(1, 2) * c.z + light(1, 3),
                          light(2, 0) * c.x + light(2, 1) * c.y + light(2, 2) * c.z + light(2, 3)};
      for (unsigned k = 0; k < 3; ++k)
        EXPECT_LE(std::fabs(p[k] - boxes[i].center[k]), boxes[i].dimensions[k] * (1 + 1e-4f) + 1e-3f) << i;
    }
  }
  // Equal splits describe a slice with no depth.
  const float bad[] = {1.0f, 1.0f};
  EXPECT_FALSE(CascadeBounds(kView, 1.0f, 1.5f, bad, 1, light, boxes));
  // A field of view of 4 radians exceeds pi, so its half-angle has no valid tangent.
  EXPECT_FALSE(CascadeBounds(kView, 4.0f, 1.5f, splits, 4, light, boxes));
}

// The minimal sphere of a small cloud by brute force: the smallest of the
// spheres through 2, 3 or 4 of its points that holds them all (in long double).
double MinimalRadius(const std::vector<vPoint3f>& points) {
  const std::size_t n = points.size();
  auto holds = [&](const long double* c, long double r2) {
    for (const vPoint3f& p : points) {
      const long double d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
      if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > r2 * (1 + 1e-12L)) return false;
    }
    return true;
  };
  long double best = 1e300L;
  auto consider = [&](const long double* c) {
    // The radius is the distance to the farthest point, not the one the candidate was built from.
    // A centre that is a poor fit then only yields a larger sphere, never one that leaves a point
    // out.
    long double r2 = 0;
    for (const vPoint3f& p : points) {
      const long double d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
      r2 = std::max(r2, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    if (r2 < best && holds(c, r2)) best = r2;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const long double c[3] = {(points[i].x + points[j].x) / 2.0L, (points[i].y + points[j].y) / 2.0L,
                                (points[i].z + points[j].z) / 2.0L};
      consider(c);
      for (std::size_t k = j + 1; k < n; ++k) {
        // Circumcentre of i, j, k.
        const long double a[3] = {points[j].x - points[i].x, points[j].y - points[i].y, points[j].z - points[i].z};
        const long double b[3] = {points[k].x - points[i].x, points[k].y - points[i].y, points[k].z - points[i].z};
        const long double w[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const long double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        // Collinear points have no circumcentre. Dividing 0 by 0 would make the centre NaN,
        // std::max would then keep r2 at 0, and the minimal radius would come out as 0.
        if (w2 == 0) continue;
        const long double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
        // With a and b the edges from point i and w their cross product, the centre is i + (m x w)
        // / (2 |w|^2). For a = (2, 0, 0) and b = (0, 2, 0), w = (0, 0, 4), m = (-8, 8, 0) and the
        // offset is (32, 32, 0) / 32 = (1, 1, 0).
        const long double m[3] = {aa * b[0] - bb * a[0], aa * b[1] - bb * a[1], aa * b[2] - bb * a[2]};
        const long double x[3] = {m[1] * w[2] - m[2] * w[1], m[2] * w[0] - m[0] * w[2], m[0] * w[1] - m[1] * w[0]};
        const long double cc[3] = {points[i].x + x[0] / (2 * w2), points[i].y + x[1] / (2 * w2),
                                   points[i].z + x[2] / (2 * w2)};
        consider(cc);
      }
    }
  // Four-point spheres: solved by Cramer's rule.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k)
        for (std::size_t l = k + 1; l < n; ++l) {
          const vPoint3f* q[3] = {&points[j], &points[k], &points[l]};
          long double r[3][3], rhs[3];
          for (int s = 0; s < 3; ++s) {
            r[s][0] = q[s]->x - points[i].x, r[s][1] = q[s]->y - points[i].y, r[s][2] = q[s]->z - points[i].z;
            // Being equally far from point i and point q means edge . c = |edge|^2 / 2, with c
            // measured from point i. Three edges give three equations.
            rhs[s] = 0.5L * (r[s][0] * r[s][0] + r[s][1] * r[s][1] + r[s][2] * r[s][2]);
          }
          auto det = [](long double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
          };
          const long double d = det(r);
          // Coplanar points give no unique sphere. Their minimal one is already found among the
          // two-point and three-point candidates.
          if (std::fabs(d) < 1e-12L) continue;
          long double c[3];
          for (int col = 0; col < 3; ++col) {
            long double m[3][3];
            for (int s = 0; s < 3; ++s)
              for (int t = 0; t < 3; ++t) m[s][t] = t == col ? rhs[s] : r[s][t];
            // The column of the unknown is replaced by the right-hand side. Edges of length 2
            // along the axes give rhs = (2, 2, 2), d = 8 and 8 / 8 = 1 for each coordinate.
            c[col] = det(m) / d;
          }
          const long double cc[3] = {points[i].x + c[0], points[i].y + c[1], points[i].z + c[2]};
          consider(cc);
        }
  return static_cast<double>(std::sqrt(best));
}

TEST(CullingEnclosing, SphereWithinFivePercentOfTheMinimal) {
  std::mt19937_64 engine(11);
  std::normal_distribution<float> normal(0, 1);
  std::uniform_real_distribution<float> uniform(-1, 1);
  double worst = 0;
  for (int cloud = 0; cloud < 60; ++cloud) {
    // Sizes run from 4 to 19, small enough for the brute-force search. Odd clouds are flattened in
    // z and even ones fill a cube.
    std::vector<vPoint3f> points(4 + cloud % 16);
    for (vPoint3f& p : points)
      p = cloud % 2 ? vPoint3f(normal(engine), normal(engine), 0.3f * normal(engine))
                    : vPoint3f(uniform(engine), uniform(engine), uniform(engine));
    vTSphere<float> s;
    ASSERT_TRUE(EnclosingSphere(s, points.data(), points.size()));
    // MinimalRadius is the divisor, so 1 means a perfect sphere and the limit below allows 5
    // percent more.
    worst = std::max(worst, s.radius / MinimalRadius(points));
  }
  EXPECT_LE(worst, 1.05);
  std::printf("enclosing sphere radius / minimal radius, worst of 60 clouds: %.9f\n", worst);
}

}  // namespace
}  // namespace ostrel_test

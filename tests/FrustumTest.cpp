// The frustum: planes from view-projection matrices of every depth range,
// the per-object classification against its stated steps, and the
// conservative rule against exact arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "OstrelMath/Frustum.h"
#include "reference/FrustumReference.h"
#include "support/CameraMatrices.h"
#include "support/FloatControl.h"
#include "support/FrustumCases.h"
#include "support/VolumeTestFloats.h"

namespace ostrel_test {
namespace {

using ostrel_test::Camera;
using ostrel_test::Vec3d;
using QTR::vBoxVolume;
using QTR::vFrustum;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;

// pi as a double literal: M_PI is POSIX, not standard C++.
constexpr double kPi = 3.14159265358979323846;

const char* const kPlaneNames[6] = {"left", "right", "bottom", "top", "near", "far"};

double PlaneValue(const vTPlane<float>& p, Vec3d x) {
  return double(p.normal.x) * x.x + double(p.normal.y) * x.y + double(p.normal.z) * x.z + double(p.d);
}

struct CameraCase {
  const char* name;
  Camera camera;
};

const CameraCase kCameras[] = {
    {"OriginMinusOneToOne", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, kPi / 2, 1.0, 1.0, 100.0, QTR::eMinusOneToOne}},
    {"OriginZeroToOne", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, kPi / 2, 1.0, 1.0, 100.0, QTR::eZeroToOne}},
    {"OriginReversed", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, kPi / 2, 1.0, 1.0, 100.0, QTR::eOneToZero}},
    {"TiltedMinusOneToOne", {{3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, 1.0, 16.0 / 9, 0.1, 500.0, QTR::eMinusOneToOne}},
    {"TiltedZeroToOne", {{3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, 1.0, 16.0 / 9, 0.1, 500.0, QTR::eZeroToOne}},
    {"TiltedReversed", {{3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, 1.0, 16.0 / 9, 0.1, 500.0, QTR::eOneToZero}},
};

class FrustumPlanes : public ::testing::TestWithParam<CameraCase> {};

// Points just inside and just outside each face land on the right side of
// the right plane, for the float and the double matrix alike; the normals
// have unit length.
TEST_P(FrustumPlanes, BoundTheViewVolume) {
  const Camera& c = GetParam().camera;
  const QTR::vTMatrix44<double, false> vp = ostrel_test::ViewProjection(c);
  const vFrustum frusta[2] = {vFrustum::FromViewProjection(vp, c.range),
                              vFrustum::FromViewProjection(ostrel_test::ToFloat(vp), c.range)};
  const double mid = (c.zNear + c.zFar) / 2;
  for (const vFrustum& f : frusta) {
    for (int i = 0; i < 6; ++i) {
      const vTPlane<float>& p = f.planes[i];
      const double length = std::sqrt(double(p.normal.x) * p.normal.x + double(p.normal.y) * p.normal.y +
                                      double(p.normal.z) * p.normal.z);
      EXPECT_NEAR(length, 1.0, 1e-6) << kPlaneNames[i];
      EXPECT_GT(PlaneValue(p, c.PointInView(mid, 0.5, -0.5)), 0.0) << kPlaneNames[i];
    }
    // Just outside each face, by 1 % of the way across, and what that plane says.
    const struct {
      Vec3d point;
      int plane;
    } outside[6] = {{c.PointInView(mid, -1.01, 0), 0},        {c.PointInView(mid, 1.01, 0), 1},
                    {c.PointInView(mid, 0, -1.01), 2},        {c.PointInView(mid, 0, 1.01), 3},
                    {c.PointInView(c.zNear * 0.99, 0, 0), 4}, {c.PointInView(c.zFar * 1.01, 0, 0), 5}};
    for (const auto& o : outside) {
      EXPECT_LT(PlaneValue(f.planes[o.plane], o.point), 0.0) << kPlaneNames[o.plane];
      const Vec3d inside = c.PointInView(o.plane == 4 ? c.zNear * 1.01 : (o.plane == 5 ? c.zFar * 0.99 : mid),
                                         o.plane == 0 ? -0.99 : (o.plane == 1 ? 0.99 : 0),
                                         o.plane == 2 ? -0.99 : (o.plane == 3 ? 0.99 : 0));
      EXPECT_GT(PlaneValue(f.planes[o.plane], inside), 0.0) << kPlaneNames[o.plane];
    }
    // The near plane's normal is the view direction.
    const Vec3d forward = c.Forward();
    EXPECT_NEAR(f.planes[4].normal.x, forward.x, 1e-6);
    EXPECT_NEAR(f.planes[4].normal.y, forward.y, 1e-6);
    EXPECT_NEAR(f.planes[4].normal.z, forward.z, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, FrustumPlanes, ::testing::ValuesIn(kCameras),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return info.param.name; });

// The planes are the double computation of the row combinations, each
// divided by its length and rounded once to float.
TEST(FrustumPlanes, AreTheNormalisedRowCombinations) {
  const QTR::vTMatrix44<double, false> m(0.5, -1, 2, 3, 0.25, 4, -2, 1, 1, 1, 1, 1, -3, 2, 0.5, 7);
  const double r[4][4] = {{m(0, 0), m(0, 1), m(0, 2), m(0, 3)},
                          {m(1, 0), m(1, 1), m(1, 2), m(1, 3)},
                          {m(2, 0), m(2, 1), m(2, 2), m(2, 3)},
                          {m(3, 0), m(3, 1), m(3, 2), m(3, 3)}};
  auto combine = [&](int row, double sign, double* p) {
    for (int k = 0; k < 4; ++k) p[k] = sign == 0 ? r[row][k] : r[3][k] + sign * r[row][k];
  };
  const struct {
    QTR::EDepthRange range;
    double nearSign, farSign;
  } ranges[3] = {{QTR::eMinusOneToOne, 1, -1}, {QTR::eZeroToOne, 0, -1}, {QTR::eOneToZero, -1, 0}};
  for (const auto& range : ranges) {
    const vFrustum f = vFrustum::FromViewProjection(m, range.range);
    const int rows[6] = {0, 0, 1, 1, 2, 2};
    const double signs[6] = {1, -1, 1, -1, range.nearSign, range.farSign};
    for (int i = 0; i < 6; ++i) {
      double p[4];
      combine(rows[i], signs[i], p);
      const double length = std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]);
      EXPECT_EQ(f.planes[i].normal.x, static_cast<float>(p[0] / length)) << kPlaneNames[i];
      EXPECT_EQ(f.planes[i].normal.y, static_cast<float>(p[1] / length)) << kPlaneNames[i];
      EXPECT_EQ(f.planes[i].normal.z, static_cast<float>(p[2] / length)) << kPlaneNames[i];
      EXPECT_EQ(f.planes[i].d, static_cast<float>(p[3] / length)) << kPlaneNames[i];
    }
  }
  // A zero row combination keeps a zero normal and its d.
  const QTR::vTMatrix44<double, false> flat(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
  const vFrustum f = vFrustum::FromViewProjection(flat, QTR::eZeroToOne);
  EXPECT_EQ(f.planes[0].normal.x, 0.0f);
  EXPECT_EQ(f.planes[0].d, 2.0f);
  EXPECT_EQ(f.planes[4].d, 0.0f);  // row 2 alone
}

// A view-projection matrix means the same at any positive scale: scaled by
// powers of two far outside the range where the normals' squares stay
// normal doubles, it gives the very planes of the unscaled one (before,
// 2^-548 gave zero normals and 2^-532 normals 1.8e-5 too long).
TEST(FrustumPlanes, AreTheSameForEveryPowerOfTwoMultipleOfTheMatrix) {
  const Camera& c = kCameras[3].camera;
  const QTR::vTMatrix44<double, false> vp = ostrel_test::ViewProjection(c);
  const vFrustum reference = vFrustum::FromViewProjection(vp, c.range);
  for (int exponent : {-900, -548, -532, -501, 501, 532, 600, 900}) {
    QTR::vTMatrix44<double, false> scaled = vp;
    for (double& e : scaled.m) e = std::ldexp(e, exponent);
    const vFrustum f = vFrustum::FromViewProjection(scaled, c.range);
    EXPECT_EQ(std::memcmp(f.planes, reference.planes, sizeof f.planes), 0) << "2^" << exponent;
  }
}

// ---- classification of single volumes -----------------------------------------

vFrustum OriginFrustum() {
  const Camera& c = kCameras[0].camera;
  return vFrustum::FromViewProjection(ostrel_test::ViewProjection(c), c.range);
}

struct ContainmentCase {
  const char* what;
  vTPoint3<float> center;
  vTPoint3<float> extents;  // half extents; a sphere takes x as its radius
  QTR::EContainment box, sphere;
};

const float kNaN = ostrel_test::kNaN;
const float kInf = ostrel_test::kInf;

// Frustum at the origin: fov 90 degrees, aspect 1, near 1, far 100.
const ContainmentCase kContainment[] = {
    {"well inside", {0, 0, -10}, {1, 1, 1}, QTR::eInside, QTR::eInside},
    {"behind the camera", {0, 0, 10}, {1, 1, 1}, QTR::eOutside, QTR::eOutside},
    {"across the near plane", {0, 0, -1}, {0.5f, 0.5f, 0.5f}, QTR::eIntersecting, QTR::eIntersecting},
    {"beyond the far plane", {0, 0, -150}, {10, 10, 10}, QTR::eOutside, QTR::eOutside},
    {"across the far plane", {0, 0, -100}, {10, 10, 10}, QTR::eIntersecting, QTR::eIntersecting},
    {"right of the view", {50, 0, -10}, {1, 1, 1}, QTR::eOutside, QTR::eOutside},
    {"holding the whole view", {0, 0, -50}, {500, 500, 500}, QTR::eIntersecting, QTR::eIntersecting},
    {"negative extents read as magnitudes", {0, 0, -1}, {-0.5f, -0.5f, -0.5f}, QTR::eIntersecting, QTR::eIntersecting},
    {"a point inside", {1, 2, -10}, {0, 0, 0}, QTR::eInside, QTR::eInside},
    {"NaN centre", {kNaN, 0, -10}, {1, 1, 1}, QTR::eIntersecting, QTR::eIntersecting},
    {"NaN extent", {0, 0, -10}, {kNaN, kNaN, kNaN}, QTR::eIntersecting, QTR::eIntersecting},
    {"infinite extent", {0, 0, -10}, {kInf, kInf, kInf}, QTR::eIntersecting, QTR::eIntersecting},
    // On the plane x = -z (the right plane) exactly: touching is not inside.
    {"a point on the right plane", {10, 0, -10}, {0, 0, 0}, QTR::eIntersecting, QTR::eIntersecting},
};

TEST(FrustumClassify, GivesTheContainmentOfEachCase) {
  const vFrustum f = OriginFrustum();
  for (const ContainmentCase& c : kContainment) {
    const vBoxVolume box(c.center, c.extents);
    const vTSphere<float> sphere(c.center, c.extents.x);
    EXPECT_EQ(f.Classify(box), c.box) << c.what;
    EXPECT_EQ(f.Classify(sphere), c.sphere) << c.what;
  }
}

// Every answer is the one the stated steps give, also on odd inputs and on
// planes that are not unit length.
TEST(FrustumClassify, FollowsTheStatedSteps) {
  ostrel_test::RandomFloats floats(99);
  for (int round = 0; round < 200; ++round) {
    vFrustum f = OriginFrustum();
    if (round % 4 == 1)
      for (auto& p : f.planes)
        p = vTPlane<float>(QTR::vTVector3<float>(floats.Any(), floats.Any(), floats.Any()), floats.Any());
    ostrel_test::FrustumCases cases(f, 1000u + round);
    for (int i = 0; i < 200; ++i) {
      const vBoxVolume box = cases.Box();
      const vTSphere<float> sphere = cases.Sphere();
      ASSERT_EQ(f.Classify(box),
                ostrel_test::ReferenceContainment(f.planes, box.center.x, box.center.y, box.center.z, box.dimensions.x,
                                                  box.dimensions.y, box.dimensions.z, false));
      ASSERT_EQ(f.Classify(sphere), ostrel_test::ReferenceContainment(f.planes, sphere.center.x, sphere.center.y,
                                                                      sphere.center.z, sphere.radius, 0, 0, true));
    }
  }
}

// Under flush-to-zero and denormals-are-zero a subnormal normal component
// reads as zero; times a centre of 2^125 it was worth 2^-5 of a plane value
// whose exact sign is positive. The margin's floor keeps the box from
// eOutside (for every kernel: they share the steps).
TEST(FrustumClassify, StaysConservativeWhenSubnormalsReadAsZero) {
  vFrustum f;
  for (auto& p : f.planes) p = vTPlane<float>(QTR::vTVector3<float>(0, 0, 0), 1.0f);
  f.planes[0] = vTPlane<float>(QTR::vTVector3<float>(0x1p-130f, 0, 0), -0x1p-10f);
  const vBoxVolume box(vTPoint3<float>(0x1p125f, 0, 0), vTPoint3<float>(0, 0, 0));
  const ostrel_test::FloatControl saved = ostrel_test::ReadFloatControl();
  ostrel_test::WriteFloatControl(saved | ostrel_test::kFlushSubnormals);
  const QTR::EContainment got = f.Classify(box);
  ostrel_test::WriteFloatControl(saved);
  EXPECT_NE(got, QTR::eOutside);
  EXPECT_EQ(f.Classify(box), QTR::eIntersecting);
}

// Conservative against exact arithmetic, for volumes placed on the planes at
// distances down to 2^-39: eOutside only when some plane's exact maximum is
// negative, eInside only when every plane's exact minimum is positive. Most
// ordinary volumes still get a definite answer.
TEST(FrustumClassify, IsConservativeAgainstExactArithmetic) {
  using ostrel_test::ExactBoxPlaneSign;
  using ostrel_test::ExactSpherePlaneSign;
  int decided = 0, total = 0;
  for (const CameraCase& camera : kCameras) {
    const vFrustum f = vFrustum::FromViewProjection(ostrel_test::ViewProjection(camera.camera), camera.camera.range);
    ostrel_test::FrustumCases cases(f, 7);
    for (int i = 0; i < 20000; ++i) {
      const vBoxVolume b = cases.Box();
      const float c[3] = {b.center.x, b.center.y, b.center.z}, h[3] = {b.dimensions.x, b.dimensions.y, b.dimensions.z};
      bool finite = true;
      for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(c[k]) && std::isfinite(h[k]);
      if (!finite) continue;
      const QTR::EContainment got = f.Classify(b);
      bool someMaxNegative = false, allMinPositive = true;
      for (const auto& p : f.planes) {
        someMaxNegative |= ExactBoxPlaneSign(p, c[0], c[1], c[2], h[0], h[1], h[2], true) < 0;
        allMinPositive &= ExactBoxPlaneSign(p, c[0], c[1], c[2], h[0], h[1], h[2], false) > 0;
      }
      EXPECT_TRUE(got != QTR::eOutside || someMaxNegative) << camera.name << " box " << i;
      EXPECT_TRUE(got != QTR::eInside || allMinPositive) << camera.name << " box " << i;
      const vTSphere<float> s(b.center, b.dimensions.x);
      const QTR::EContainment gotSphere = f.Classify(s);
      bool sphereOut = false, sphereIn = true;
      for (const auto& p : f.planes) {
        sphereOut |= ExactSpherePlaneSign(p, s, true) == -1;
        sphereIn &= ExactSpherePlaneSign(p, s, false) == 1;
      }
      EXPECT_TRUE(gotSphere != QTR::eOutside || sphereOut) << camera.name << " sphere " << i;
      EXPECT_TRUE(gotSphere != QTR::eInside || sphereIn) << camera.name << " sphere " << i;
      ++total;
      decided += got != QTR::eIntersecting;
    }
  }
  EXPECT_GT(decided, total / 4) << "the margin leaves too many volumes undecided";
}

}  // namespace
}  // namespace ostrel_test

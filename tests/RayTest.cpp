// Rays and unprojection: the ray's parts against long double, every depth
// range, the infinite far plane in its limit form, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "OstrelMath/Ray.h"
#include "OstrelMath/Transforms.h"
#include "support/CameraMatrices.h"

namespace ostrel_test {
namespace {

using QTR::EDepthRange;
using QTR::vTMatrix44;
using QTR::vTPoint3;
using QTR::vTRay;
using QTR::vViewport;

using Long = long double;
struct Vec3L {
  Long x, y, z;
};

// x = M^-1 b by Gaussian elimination with partial pivoting, in long double.
void Solve(const Long (&M)[4][4], const Long (&b)[4], Long (&x)[4]) {
  Long a[4][5];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) a[r][c] = M[r][c];
    a[r][4] = b[r];
  }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    for (int k = 0; k < 5; ++k) std::swap(a[c][k], a[pivot][k]);
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const Long f = a[r][c] / a[c][c];
      for (int k = c; k < 5; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int r = 0; r < 4; ++r) x[r] = a[r][4] / a[r][r];
}

// The exact unprojection (in long double) of window point (x, y, depth) by M,
// as homogeneous coordinates.
template <typename T, bool A>
void ExactHomogeneous(const vTMatrix44<T, A>& M, const vViewport& vp, Long x, Long y, Long nz, Long (&h)[4]) {
  Long m[4][4];
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m[r][c] = M(r, c);
  const Long b[4] = {2 * (x - vp.x) / vp.width - 1, 1 - 2 * (y - vp.y) / vp.height, nz, 1};
  Solve(m, b, h);
}

// The condition number of M in the infinity norm, in long double.
template <typename T, bool A>
Long Condition(const vTMatrix44<T, A>& M) {
  Long m[4][4], inverse[4][4];
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m[r][c] = M(r, c);
  for (int c = 0; c < 4; ++c) {
    Long e[4] = {0, 0, 0, 0}, x[4];
    e[c] = 1;
    Solve(m, e, x);
    for (int r = 0; r < 4; ++r) inverse[r][c] = x[r];
  }
  Long norm = 0, inverseNorm = 0;
  for (int r = 0; r < 4; ++r) {
    Long row = 0, inverseRow = 0;
    for (int c = 0; c < 4; ++c) {
      row += std::fabs(m[r][c]);
      inverseRow += std::fabs(inverse[r][c]);
    }
    norm = std::fmax(norm, row);
    inverseNorm = std::fmax(inverseNorm, inverseRow);
  }
  return norm * inverseNorm;
}

// The stated accuracy: 2 ulp of T plus 8 kappa eps of double (the double
// inverse's error, up to 4 kappa eps measured at the far plane of the
// forward depth ranges), relative to the largest component.
template <typename T, bool A>
Long Tolerance(const vTMatrix44<T, A>& M) {
  return 2 * Long(std::numeric_limits<T>::epsilon()) + 8 * Condition(M) * Long(std::numeric_limits<double>::epsilon());
}

Long NearDepth(EDepthRange r) { return r == QTR::eMinusOneToOne ? -1 : (r == QTR::eOneToZero ? 1 : 0); }
Long FarDepth(EDepthRange r) { return r == QTR::eOneToZero ? 0 : 1; }
Long WindowDepth(EDepthRange r, Long nz) { return r == QTR::eMinusOneToOne ? (nz + 1) / 2 : nz; }

const EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};
const vViewport kViewport{10, 20, 1920, 1080};

Camera CameraFor(EDepthRange range, double zFar) {
  return Camera{{3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, 1.0, 16.0 / 9, 0.1, zFar, range};
}

// The limit of the perspective as zFar goes to infinity, written by hand:
// the depth row (2,2), (2,3) of each range with f = +inf.
vTMatrix44<double, false> InfinitePerspective(const Camera& c) {
  Camera finite = c;
  finite.zFar = 1.0;  // any: the depth row is replaced
  vTMatrix44<double, false> p = Perspective(finite);
  const double n = c.zNear;
  switch (c.range) {
    case QTR::eMinusOneToOne:
      p(2, 2) = -1;
      p(2, 3) = -2 * n;
      break;
    case QTR::eZeroToOne:
      p(2, 2) = -1;
      p(2, 3) = -n;
      break;
    case QTR::eOneToZero:
      p(2, 2) = 0;
      p(2, 3) = n;
      break;
  }
  const vTMatrix44<double, false> v = LookAt(c);
  vTMatrix44<double, false> out;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned col = 0; col < 4; ++col) {
      double s = 0;
      for (unsigned k = 0; k < 4; ++k) s += p(r, k) * v(k, col);
      out(r, col) = s;
    }
  return out;
}

template <typename T>
Long Largest(const vTPoint3<T>& p) {
  return std::fmax(std::fabs(Long(p.x)), std::fmax(std::fabs(Long(p.y)), std::fabs(Long(p.z))));
}

const double kPixels[][2] = {{10, 20}, {970, 560}, {1930, 1100}, {11.25, 1099.5}, {1500.75, 33.125}};

// Unproject gives the exact unprojection of the matrix it was given within
// the stated accuracy, for every range and float and double matrices.
template <typename T>
void CheckUnproject() {
  for (EDepthRange range : kRanges) {
    const vTMatrix44<T, false> M(ViewProjection(CameraFor(range, 500.0)));
    const Long tolerance = Tolerance(M);
    for (const auto& px : kPixels)
      for (Long nz :
           {NearDepth(range), Long(0.25) * NearDepth(range) + Long(0.75) * FarDepth(range), FarDepth(range)}) {
        const vTPoint3<T> window(static_cast<T>(px[0]), static_cast<T>(px[1]), static_cast<T>(WindowDepth(range, nz)));
        Long h[4];
        ExactHomogeneous(M, kViewport, window.x, window.y,
                         range == QTR::eMinusOneToOne ? 2 * Long(window.z) - 1 : Long(window.z), h);
        vTPoint3<T> p;
        ASSERT_TRUE(QTR::Unproject(p, window, M, kViewport, range));
        const Long error = std::fmax(std::fabs(p.x - h[0] / h[3]),
                                     std::fmax(std::fabs(p.y - h[1] / h[3]), std::fabs(p.z - h[2] / h[3])));
        EXPECT_LE(error, tolerance * Largest(p)) << "range " << range << " pixel " << px[0] << ", " << px[1];
      }
  }
}

TEST(Unproject, WithinTheStatedAccuracyOfTheLongDoubleUnprojection) {
  CheckUnproject<float>();
  CheckUnproject<double>();
}

// The pick ray starts at the exact near point and points at the exact far
// point, within the stated accuracy; its direction has unit length.
template <typename T>
void CheckPickRay(bool infiniteFar) {
  for (EDepthRange range : kRanges) {
    const Camera camera = CameraFor(range, 500.0);
    const vTMatrix44<T, false> M(infiniteFar ? InfinitePerspective(camera) : ViewProjection(camera));
    const Long tolerance = Tolerance(M);
    for (const auto& px : kPixels) {
      vTRay<T> ray;
      ASSERT_TRUE(QTR::PickRay(ray, static_cast<T>(px[0]), static_cast<T>(px[1]), M, kViewport, range));
      Long n[4], f[4];
      ExactHomogeneous(M, kViewport, static_cast<T>(px[0]), static_cast<T>(px[1]), NearDepth(range), n);
      ExactHomogeneous(M, kViewport, static_cast<T>(px[0]), static_cast<T>(px[1]), FarDepth(range), f);
      const Vec3L near{n[0] / n[3], n[1] / n[3], n[2] / n[3]};
      // The far point, or with w = 0 the direction it stands for (the sign
      // of w of the near point says which way is ahead).
      const Long s = n[3] > 0 ? 1 : -1;
      const Vec3L towards = infiniteFar ? Vec3L{s * f[0], s * f[1], s * f[2]}
                                        : Vec3L{f[0] / f[3] - near.x, f[1] / f[3] - near.y, f[2] / f[3] - near.z};
      const Long length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
      const Vec3L unit{towards.x / length, towards.y / length, towards.z / length};
      const Long originError = std::fmax(std::fabs(ray.origin.x - near.x),
                                         std::fmax(std::fabs(ray.origin.y - near.y), std::fabs(ray.origin.z - near.z)));
      EXPECT_LE(originError, tolerance * Largest(ray.origin)) << "range " << range;
      const Long directionError =
          std::fmax(std::fabs(ray.direction.x - unit.x),
                    std::fmax(std::fabs(ray.direction.y - unit.y), std::fabs(ray.direction.z - unit.z)));
      EXPECT_LE(directionError, tolerance) << "range " << range << (infiniteFar ? " infinite far" : "");
    }
  }
}

TEST(PickRay, FromTheNearPointTowardTheFarPointForEveryRange) {
  CheckPickRay<float>(false);
  CheckPickRay<double>(false);
}

TEST(PickRay, InfiniteFarPlaneGivesTheDirectionOfThePointAtInfinity) {
  CheckPickRay<float>(true);
  CheckPickRay<double>(true);
  // The camera's own view of it: the ray leaves the eye through the near
  // point, so its direction is near - eye.
  const Camera c = CameraFor(QTR::eOneToZero, 500.0);
  const vTMatrix44<double, false> M = InfinitePerspective(c);
  QTR::vRayd ray;
  ASSERT_TRUE(QTR::PickRay(ray, 700.0, 300.0, M, kViewport, c.range));
  Vec3d fromEye = Normalize(Sub(Vec3d{ray.origin.x, ray.origin.y, ray.origin.z}, c.eye));
  EXPECT_NEAR(fromEye.x, ray.direction.x, 1e-9);
  EXPECT_NEAR(fromEye.y, ray.direction.y, 1e-9);
  EXPECT_NEAR(fromEye.z, ray.direction.z, 1e-9);
  // The far plane itself is at infinity: no point to give.
  QTR::vPoint3d p(7, 7, 7);
  EXPECT_FALSE(QTR::Unproject(p, QTR::vPoint3d(700.0, 300.0, 0.0), M, kViewport, c.range));
  EXPECT_EQ(p, QTR::vPoint3d(7, 7, 7));
}

// The library's own infinite perspective (zFar = +infinity gives the limit
// form) gives the pick ray of the hand-written limit form above.
TEST(PickRay, TheLibrarysInfinitePerspectiveGivesTheLimitFormsRay) {
  for (EDepthRange range : kRanges) {
    const Camera c = CameraFor(range, 500.0);
    const QTR::vMatrix44d projection =
        QTR::vMatrix44d::Perspective(c.fovY, c.aspect, c.zNear, std::numeric_limits<double>::infinity(), range);
    const vTMatrix44<double, false> view = LookAt(c);
    QTR::vMatrix44d viewProjection;
    QTR::vMatrix44d::MultiplyAB(viewProjection, projection, view);
    const vTMatrix44<double, false> expected = InfinitePerspective(c);
    for (const auto& px : kPixels) {
      QTR::vRayd got, want;
      ASSERT_TRUE(QTR::PickRay(got, px[0], px[1], viewProjection, kViewport, range)) << "range " << range;
      ASSERT_TRUE(QTR::PickRay(want, px[0], px[1], expected, kViewport, range));
      for (unsigned k = 0; k < 3; ++k) {
        EXPECT_NEAR(got.origin[k], want.origin[k], 1e-9 * (1 + std::fabs(want.origin[k]))) << "range " << range;
        EXPECT_NEAR(got.direction[k], want.direction[k], 1e-9) << "range " << range;
      }
    }
  }
}

TEST(PickRay, RefusesUnusableMatricesAndViewportsLeavingOutUntouched) {
  const vTMatrix44<float, false> good(ViewProjection(CameraFor(QTR::eZeroToOne, 500.0)));
  vTMatrix44<float, false> zero = good, nan = good, infinite = good, flat = good;
  for (float& e : zero.m) e = 0;
  nan(1, 2) = std::numeric_limits<float>::quiet_NaN();
  infinite(0, 3) = std::numeric_limits<float>::infinity();
  for (unsigned c = 0; c < 4; ++c) flat(2, c) = flat(3, c);  // rows 2 and 3 equal: singular
  struct Case {
    const char* name;
    vTMatrix44<float, false> M;
    vViewport viewport;
  } cases[] = {{"zero", zero, kViewport},
               {"NaN element", nan, kViewport},
               {"infinite element", infinite, kViewport},
               {"singular", flat, kViewport},
               {"empty viewport", good, vViewport{0, 0, 0, 0}}};
  for (const Case& c : cases) {
    QTR::vRayf ray{{1, 2, 3}, {4, 5, 6}};
    unsigned char before[sizeof ray];
    std::memcpy(before, &ray, sizeof ray);
    EXPECT_FALSE(QTR::PickRay(ray, 100.0f, 100.0f, c.M, c.viewport, QTR::eZeroToOne)) << c.name;
    EXPECT_EQ(0, std::memcmp(before, &ray, sizeof ray)) << c.name;
    QTR::vPoint3f p(1, 2, 3);
    EXPECT_FALSE(QTR::Unproject(p, QTR::vPoint3f(100, 100, 0.5f), c.M, c.viewport, QTR::eZeroToOne)) << c.name;
    EXPECT_EQ(p, QTR::vPoint3f(1, 2, 3)) << c.name;
  }
}

TEST(Ray, AtAndTransformRayKeepTheParameter) {
  const QTR::vRayd ray{{1, 2, 3}, {0.5, -2, 4}};
  EXPECT_EQ(ray.At(2.0), QTR::vPoint3d(2, -2, 11));
  const QTR::vMatrix44d M = QTR::vMatrix44d::Translation(10, 0, 0);
  const QTR::vRayd moved = QTR::TransformRay(M, ray);
  EXPECT_EQ(moved.At(2.0), QTR::vPoint3d(12, -2, 11));
  EXPECT_EQ(moved.direction, ray.direction);
}

}  // namespace
}  // namespace ostrel_test

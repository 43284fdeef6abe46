// The matrix builders and the general inverse, all four matrix types:
// exact elements where the result is exact, the library's own sine and
// cosine bit for bit in the rotations, long double and Eigen as oracles
// where rounding enters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/Trigonometry.h"
#include "reference/RandomOperands.h"
#include "reference/TransformReference.h"
#include "support/MatrixTestTypes.h"

#if defined(OSTREL_HAVE_EIGEN)
#include <Eigen/Dense>
#endif

namespace ostrel_test {
namespace {

using QTR::EDepthRange;
using QTR::bits::Bits;

template <typename M>
class MatrixBuilders : public ::testing::Test {
 protected:
  using T = typename M::value_type;
  static constexpr T kEpsilon = std::numeric_limits<T>::epsilon();

  // Every element of `actual` holds the bits of `expected` (column-major).
  static void ExpectBits(const M& actual, const T (&expected)[16]) {
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(Bits(actual.m[i]), Bits(expected[i]))
          << "element " << i << ": " << actual.m[i] << " vs " << expected[i];
  }
  // |actual - expected| <= ulps * eps * scale for every element.
  static void ExpectNear(const M& actual, const long double* expected, double ulps, long double scale) {
    for (int i = 0; i < 16; ++i)
      EXPECT_LE(std::fabs(static_cast<long double>(actual.m[i]) - expected[i]), ulps * kEpsilon * scale)
          << "element " << i << ": " << actual.m[i] << " vs " << static_cast<double>(expected[i]);
  }
};
TYPED_TEST_SUITE(MatrixBuilders, ostrel_test::AllMatrixTypes, ostrel_test::MatrixTypeNames);

TYPED_TEST(MatrixBuilders, TranslationScalingAndTransposedAreExact) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T x = T(1.5), y = -T(0.0), z = std::numeric_limits<T>::denorm_min();
  this->ExpectBits(M::Translation(x, y, z), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
  this->ExpectBits(M::Scaling(x, y, z), {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
  ostrel_test::RandomOperands<T> random(7);
  M a;
  random.Matrix(a.m);
  const M t = M::Transposed(a);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(Bits(t(r, c)), Bits(a(c, r)));
  EXPECT_TRUE(M::BitwiseEqual(M::Transposed(t), a));
}

TYPED_TEST(MatrixBuilders, AxisRotationsHoldTheLibrarysSineAndCosine) {
  using M = TypeParam;
  using T = typename M::value_type;
  for (const T angle : {T(0), -T(0), T(0.25), T(-1), T(1.5707963267948966), T(3.14159265358979), T(100), T(-1e6)}) {
    T s, c;
    QTR::SinCos(angle, s, c);
    SCOPED_TRACE(angle);
    this->ExpectBits(M::RotationX(angle), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
    this->ExpectBits(M::RotationY(angle), {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
    this->ExpectBits(M::RotationZ(angle), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  }
  // Counter-clockwise, right-handed: x turns into y about z, y into z about
  // x, z into x about y.
  const T quarter = T(1.5707963267948966);
  EXPECT_NEAR(QTR::TransformVector(M::RotationZ(quarter), QTR::vTVector3<T>(1, 0, 0)).y, 1, this->kEpsilon);
  EXPECT_NEAR(QTR::TransformVector(M::RotationX(quarter), QTR::vTVector3<T>(0, 1, 0)).z, 1, this->kEpsilon);
  EXPECT_NEAR(QTR::TransformVector(M::RotationY(quarter), QTR::vTVector3<T>(0, 0, 1)).x, 1, this->kEpsilon);
}

TYPED_TEST(MatrixBuilders, RotationAxisMatchesRodriguesForAnyAxisLength) {
  using M = TypeParam;
  using T = typename M::value_type;
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<double> component(-1, 1), angle(-10, 10);
  for (int i = 0; i < 2000; ++i) {
    const QTR::vTVector3<T> axis(T(component(engine)), T(component(engine)), T(component(engine)));
    const T a = T(angle(engine));
    const M r = M::RotationAxis(axis, a);
    // The same matrix for the axis scaled by any power of two, tiny and
    // huge included.
    for (const int e : {-1000, -140, -60, 60, 120, 1000}) {
      const T k = std::ldexp(T(1), e);
      const QTR::vTVector3<T> scaled(axis.x * k, axis.y * k, axis.z * k);
      if (scaled.x / k != axis.x || scaled.y / k != axis.y || scaled.z / k != axis.z) continue;  // not exact in T
      ASSERT_TRUE(M::BitwiseEqual(M::RotationAxis(QTR::vTVector3<T>(axis.x * k, axis.y * k, axis.z * k), a), r))
          << "axis scaled by 2^" << e;
    }
    const long double length =
        std::sqrt(static_cast<long double>(axis.x) * axis.x + static_cast<long double>(axis.y) * axis.y +
                  static_cast<long double>(axis.z) * axis.z);
    const long double u[3] = {axis.x / length, axis.y / length, axis.z / length};
    long double expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    T s, c;
    QTR::SinCos(a, s, c);
    ostrel_test::RotationAboutAxis(u, s, c, expected);
    this->ExpectNear(r, expected, 4, 1);
  }
  // The unit axes give the axis rotations up to the last place; a zero axis
  // gives NaN.
  const T a = T(0.7);
  EXPECT_TRUE(std::isnan(M::RotationAxis(QTR::vTVector3<T>(0, 0, 0), a).m[0]));
  const M x = M::RotationAxis(QTR::vTVector3<T>(3, 0, 0), a), rx = M::RotationX(a);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(x.m[i], rx.m[i], this->kEpsilon);
}

TYPED_TEST(MatrixBuilders, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
  using M = TypeParam;
  using T = typename M::value_type;
  std::mt19937_64 engine(3);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  for (int i = 0; i < 500; ++i) {
    const QTR::vTPoint3<T> eye(T(coordinate(engine)), T(coordinate(engine)), T(coordinate(engine)));
    const QTR::vTPoint3<T> target(T(coordinate(engine)), T(coordinate(engine)), T(coordinate(engine)));
    const QTR::vTVector3<T> up(0, 1, 0);
    const M view = M::LookAt(eye, target, up);
    const T scale = T(100);
    const QTR::vTPoint3<T> e = QTR::TransformPoint(view, eye);
    EXPECT_LE(std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)}), 8 * this->kEpsilon * scale);
    // The target straight ahead on -z, at its distance.
    const QTR::vTPoint3<T> t = QTR::TransformPoint(view, target);
    const T distance = QTR::Length(target - eye);
    EXPECT_NEAR(t.x, 0, 16 * this->kEpsilon * scale);
    EXPECT_NEAR(t.y, 0, 16 * this->kEpsilon * scale);
    EXPECT_NEAR(t.z, -distance, 16 * this->kEpsilon * scale);
    // Up stays in the upper half; the rows are orthonormal; bottom row 0 0 0 1.
    EXPECT_GE(QTR::TransformVector(view, up).y, 0);
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned q = 0; q < 3; ++q) {
        const T d = (view(r, 0) * view(q, 0) + view(r, 1) * view(q, 1)) + view(r, 2) * view(q, 2);
        EXPECT_NEAR(d, r == q ? 1 : 0, 8 * this->kEpsilon);
      }
    EXPECT_EQ(view(3, 0), 0);
    EXPECT_EQ(view(3, 3), 1);
  }
}

struct DepthCase {
  EDepthRange range;
  double nearDepth, farDepth;
};
const DepthCase kDepthCases[] = {{QTR::eMinusOneToOne, -1, 1}, {QTR::eZeroToOne, 0, 1}, {QTR::eOneToZero, 1, 0}};

TYPED_TEST(MatrixBuilders, ProjectionsMapNearAndFarToTheirDepths) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T n = T(0.5), f = T(200);
  for (const DepthCase& d : kDepthCases) {
    SCOPED_TRACE(d.range);
    const M perspective = M::Perspective(T(1.0471975511965976), T(16.0 / 9.0), n, f, d.range);
    const M orthographic = M::Orthographic(T(-4), T(6), T(-2), T(3), n, f, d.range);
    for (const M* p : {&perspective, &orthographic}) {
      const QTR::vTPoint3<T> atNear = QTR::ProjectPoint(*p, QTR::vTPoint3<T>(T(0.1), T(-0.2), -n));
      const QTR::vTPoint3<T> atFar = QTR::ProjectPoint(*p, QTR::vTPoint3<T>(T(3), T(1), -f));
      EXPECT_NEAR(atNear.z, d.nearDepth, 64 * this->kEpsilon);
      EXPECT_NEAR(atFar.z, d.farDepth, 64 * this->kEpsilon * (p == &perspective ? f / n : 1));
    }
    // Perspective: the top of the field of view at y/(-z) = tan(fovY/2)
    // maps to y = 1; the right edge at aspect times that to x = 1.
    const long double tanHalf = std::tan(1.0471975511965976L / 2);
    const QTR::vTPoint3<T> corner =
        QTR::ProjectPoint(perspective, QTR::vTPoint3<T>(T(16.0L / 9.0L * tanHalf * 10), T(tanHalf * 10), T(-10)));
    EXPECT_NEAR(corner.x, 1, 8 * this->kEpsilon);
    EXPECT_NEAR(corner.y, 1, 8 * this->kEpsilon);
    EXPECT_EQ(perspective(3, 2), -1);
    EXPECT_EQ(perspective(3, 3), 0);
    // Orthographic: the box's corners map to -1 and +1.
    const QTR::vTPoint3<T> low = QTR::ProjectPoint(orthographic, QTR::vTPoint3<T>(-4, -2, -n));
    const QTR::vTPoint3<T> high = QTR::ProjectPoint(orthographic, QTR::vTPoint3<T>(6, 3, -f));
    EXPECT_NEAR(low.x, -1, 4 * this->kEpsilon);
    EXPECT_NEAR(low.y, -1, 4 * this->kEpsilon);
    EXPECT_NEAR(high.x, 1, 4 * this->kEpsilon);
    EXPECT_NEAR(high.y, 1, 4 * this->kEpsilon);
  }
}

#if defined(OSTREL_HAVE_EIGEN)
// Condition number in the infinity norm and max-norm of a long double matrix
// and its inverse, column-major.
long double MaxNorm(const long double* a) {
  long double m = 0;
  for (int i = 0; i < 16; ++i) m = std::max(m, std::fabs(a[i]));
  return m;
}
long double InfinityNorm(const long double* a) {
  long double m = 0;
  for (int r = 0; r < 4; ++r) {
    long double row = 0;
    for (int c = 0; c < 4; ++c) row += std::fabs(a[4 * c + r]);
    m = std::max(m, row);
  }
  return m;
}

TYPED_TEST(MatrixBuilders, InverseAgainstEigenInLongDoubleWithinTheConditionBound) {
  using M = TypeParam;
  using T = typename M::value_type;
  using Eigen44 = Eigen::Matrix<long double, 4, 4>;  // column-major, like ours
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> element(-1, 1);
  double worst = 0;
  for (int i = 0; i < 3000; ++i) {
    M a;
    if (i % 3 == 0) {  // a projection times a view, the usual general matrix
      const M p = M::Perspective(T(0.9), T(1.3), T(0.1), T(100), static_cast<EDepthRange>(i % 2));
      const M v =
          M::LookAt(QTR::vTPoint3<T>(T(element(engine)), 2, 5), QTR::vTPoint3<T>(0, 0, 0), QTR::vTVector3<T>(0, 1, 0));
      M::MultiplyAB(a, p, v);
    } else {
      for (T& e : a.m) e = T(element(engine));
    }
    Eigen44 e;
    for (int k = 0; k < 16; ++k) e.data()[k] = a.m[k];
    const Eigen44 inverse = e.inverse();
    const long double kappa = InfinityNorm(e.data()) * InfinityNorm(inverse.data());
    M out;
    ASSERT_TRUE(M::Inverse(out, a));
    long double error = 0;
    for (int k = 0; k < 16; ++k) error = std::max(error, std::fabs(out.m[k] - inverse.data()[k]));
    const double ratio = static_cast<double>(error / (MaxNorm(inverse.data()) * kappa * this->kEpsilon));
    worst = std::max(worst, ratio);
  }
  // The stated bound: max-norm error <= kappa_inf * eps * max|inverse|
  // (0.37 measured in float and 0.34 in double).
  EXPECT_LE(worst, 1.0);
  std::printf("worst inverse error: %.3f * kappa * eps * max|inverse|\n", worst);
}
#endif

// 3 * 2^e per axis: its cube, the determinant, is subnormal.
template <typename T>
constexpr int kSubnormalScaleExponent = std::is_same<T, float>::value ? -45 : -345;

TYPED_TEST(MatrixBuilders, InverseRefusesSingularAndNonFiniteMatricesAndMayAlias) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T nan = std::numeric_limits<T>::quiet_NaN(), inf = std::numeric_limits<T>::infinity();
  M sentinel;
  for (T& e : sentinel.m) e = T(42);
  const M singular[] = {
      M(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
      M(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0),    // column 1 = 2 * column 0
      M(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1),    // a zero scale
      M(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, nan),  // determinant NaN
      M(inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),  // determinant infinite
      // A subnormal determinant has lost bits that all sixteen elements would
      // carry (float 1e-15 per axis gave 7.1e14 for 1e15).
      M::Scaling(std::ldexp(T(3), kSubnormalScaleExponent<T>), std::ldexp(T(3), kSubnormalScaleExponent<T>),
                 std::ldexp(T(3), kSubnormalScaleExponent<T>)),
  };
  for (const M& a : singular) {
    M out = sentinel;
    EXPECT_FALSE(M::Inverse(out, a));
    EXPECT_TRUE(M::BitwiseEqual(out, sentinel)) << "out changed on false";
  }
  // An exact case and aliasing: out = M gives the bits of a separate out.
  const M trs = M(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, T(0.5), 0, 3, -5, 7, 1);
  M inverse;
  ASSERT_TRUE(M::Inverse(inverse, trs));
  this->ExpectBits(inverse, {T(0.5), 0, 0, 0, 0, T(0.25), 0, 0, 0, 0, 2, 0, T(-1.5), T(1.25), -14, 1});
  // The smallest normal determinant is accepted (here exact).
  const int e = std::is_same<T, float>::value ? -42 : -340;
  const T small = std::ldexp(T(1), e), large = std::ldexp(T(1), -e);
  ASSERT_TRUE(M::Inverse(inverse, M::Scaling(small, small, small)));
  this->ExpectBits(inverse, {large, 0, 0, 0, 0, large, 0, 0, 0, 0, large, 0, 0, 0, 0, 1});
  ostrel_test::RandomOperands<T> random(9);
  for (int i = 0; i < 100; ++i) {
    M a;
    random.Matrix(a.m);
    M separate = sentinel, same = a;
    const bool ok = M::Inverse(separate, a);
    EXPECT_EQ(M::Inverse(same, same), ok);
    EXPECT_TRUE(M::BitwiseEqual(same, ok ? separate : a));
  }
}

}  // namespace
}  // namespace ostrel_test

// Quaternions as 4-vectors: the inline operators against plain arithmetic
// bit for bit, the free functions against the static members they name,
// Length without overflow, and Angle and ToAxisAngle against long double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Bits.h"
#include "OstrelMath/Quaternion.h"
#include "support/ElementTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using namespace QTR;

template <typename T>
void ExpectSameBits(const vTQuaternion<T>& got, const vTQuaternion<T>& expected, const char* what) {
  EXPECT_TRUE(SameResult(got.x, expected.x) && SameResult(got.y, expected.y) && SameResult(got.z, expected.z) &&
              SameResult(got.w, expected.w))
      << what;
}

template <typename T>
class QuaternionAlgebra : public ::testing::Test {};
TYPED_TEST_SUITE(QuaternionAlgebra, Elements, ElementNames);

TYPED_TEST(QuaternionAlgebra, OperatorsAreThePlainComponentOperations) {
  using T = TypeParam;
  const T inf = std::numeric_limits<T>::infinity(), tiny = std::numeric_limits<T>::denorm_min();
  const vTQuaternion<T> cases[][2] = {
      {{1, 2, 3, 4}, {0.5, -0.25, 8, -0.0}},
      {{T(0.1), T(0.2), T(0.3), T(0.7)}, {T(-0.3), T(0.9), T(1e-3), T(0.125)}},
      {{-0.0, 0.0, tiny, -tiny}, {0.0, -0.0, tiny, inf}},
      {{inf, -inf, 1, std::numeric_limits<T>::max()}, {inf, inf, -1, std::numeric_limits<T>::max()}},
  };
  const T scalars[] = {T(3), T(-0.5), T(0.1), T(0), inf};
  for (const auto& c : cases) {
    const vTQuaternion<T> a = c[0], b = c[1];
    ExpectSameBits(a + b, vTQuaternion<T>(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w), "a + b");
    ExpectSameBits(a - b, vTQuaternion<T>(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w), "a - b");
    ExpectSameBits(-a, vTQuaternion<T>(-a.x, -a.y, -a.z, -a.w), "-a");
    for (T s : scalars) {
      ExpectSameBits(a * s, vTQuaternion<T>(a.x * s, a.y * s, a.z * s, a.w * s), "a * s");
      ExpectSameBits(s * a, vTQuaternion<T>(s * a.x, s * a.y, s * a.z, s * a.w), "s * a");
      ExpectSameBits(a / s, vTQuaternion<T>(a.x / s, a.y / s, a.z / s, a.w / s), "a / s");
    }
    EXPECT_TRUE(a == a || a.x != a.x);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
  }
  // == is component-wise IEEE equality: -0 equals +0, NaN equals nothing,
  // and q and -q (one rotation) are different quaternions.
  EXPECT_TRUE(vTQuaternion<T>(0, -0.0, 0, 1) == vTQuaternion<T>(-0.0, 0, 0, 1));
  const T nan = std::numeric_limits<T>::quiet_NaN();
  EXPECT_FALSE(vTQuaternion<T>(nan, 0, 0, 1) == vTQuaternion<T>(nan, 0, 0, 1));
  EXPECT_TRUE(vTQuaternion<T>(nan, 0, 0, 1) != vTQuaternion<T>(nan, 0, 0, 1));
  EXPECT_TRUE(vTQuaternion<T>(0, 0, 0, 1) != -vTQuaternion<T>(0, 0, 0, 1));
}

TYPED_TEST(QuaternionAlgebra, FreeFunctionsGiveTheStaticMembersBits) {
  using T = TypeParam;
  const vTQuaternion<T> qs[] = {{1, 2, 3, 4}, {T(0.1), T(-0.7), T(0.3), T(0.2)}, {0, 0, 0, 0}, {-0.0, 0, 0, -1}};
  for (const auto& q : qs) {
    const vTQuaternion<T> p(T(0.3), T(0.1), T(-2), T(0.5));
    EXPECT_TRUE(SameResult(Dot(q, p), vTQuaternion<T>::Dot(q, p)));
    EXPECT_TRUE(SameResult(LengthSquared(q), vTQuaternion<T>::Dot(q, q)));
    ExpectSameBits(Normalized(q), vTQuaternion<T>::Normalized(q), "Normalized");
    ExpectSameBits(Conjugate(q), vTQuaternion<T>::Conjugate(q), "Conjugate");
    ExpectSameBits(Inverse(q), vTQuaternion<T>::Inverse(q), "Inverse");
    // Length: sqrt(Dot) where Dot is finite and normal (zero: the scaled form's 0).
    EXPECT_TRUE(SameResult(Length(q), std::sqrt(vTQuaternion<T>::Dot(q, q))));
  }
  // ... and without overflow or underflow where Dot would leave the range.
  const T big = std::numeric_limits<T>::max() / 4, small = std::numeric_limits<T>::denorm_min() * 4;
  EXPECT_EQ(Length(vTQuaternion<T>(big, big, 0, 0)), big * std::sqrt(T(2)));
  EXPECT_EQ(Length(vTQuaternion<T>(0, 0, small, 0)), small);
  EXPECT_EQ(Length(vTQuaternion<T>(0, 0, 0, -3)), T(3));
}

TYPED_TEST(QuaternionAlgebra, AngleIsTheTurnBetweenTwoOrientations) {
  using T = TypeParam;
  const T eps = std::numeric_limits<T>::epsilon();
  const vTVector3<T> axes[] = {{1, 0, 0}, {T(0.3), T(-0.8), T(0.5)}, {0, 0, -1}};
  // Turns about one axis by alpha and beta are |alpha - beta| apart; the
  // shorter way round when that exceeds pi. Small and near-pi gaps too,
  // where 2 acos(|Dot|) loses half the digits.
  const T pairs[][2] = {{0, T(0.5)},    {T(0.2), T(0.2)}, {T(1), T(1) + T(1e-3)},       {T(-1), T(2)},
                        {T(0.1), T(3)}, {T(-3), T(3)},    {T(0.25), T(0.25) + 64 * eps}};
  for (const auto& axis : axes)
    for (const auto& pair : pairs) {
      const vTQuaternion<T> a = vTQuaternion<T>::FromAxisAngle(axis, pair[0]);
      const vTQuaternion<T> b = vTQuaternion<T>::FromAxisAngle(axis, pair[1]);
      long double gap = std::fabs(static_cast<long double>(pair[1]) - pair[0]);
      if (gap > 3.14159265358979323846L) gap = 2 * 3.14159265358979323846L - gap;
      const T angle = Angle(a, b);
      EXPECT_GE(angle, T(0));
      EXPECT_LE(angle, T(3.14159265358979323846L));
      // FromAxisAngle rounds each component: the gap is known to a few eps.
      EXPECT_NEAR(static_cast<long double>(angle), gap, 16 * eps) << pair[0] << " to " << pair[1];
      EXPECT_EQ(Angle(a, b), Angle(a, -b)) << "q and -q are one rotation";
    }
  const vTQuaternion<T> q = vTQuaternion<T>::FromAxisAngle(axes[1], T(0.7));
  EXPECT_EQ(Angle(q, q), T(0));
  EXPECT_EQ(Angle(q, -q), T(0));
}

TYPED_TEST(QuaternionAlgebra, ToAxisAngleGivesTheAngleInZeroToPi) {
  using T = TypeParam;
  const T eps = std::numeric_limits<T>::epsilon();
  const vTVector3<T> u(T(0.48), T(0.6), T(0.64));  // unit: 0.48^2 + 0.6^2 + 0.64^2 = 1
  const T angles[] = {T(1e-3), T(0.5), T(2), T(3.1), T(4), T(-1), T(6)};
  for (T angle : angles) {
    vTVector3<T> axis;
    T got;
    ToAxisAngle(vTQuaternion<T>::FromAxisAngle(u, angle), axis, got);
    // An angle beyond pi, or below 0, comes back as the same rotation the
    // shorter way: 2 pi - |angle| about the opposite axis.
    const long double pi = 3.14159265358979323846L;
    long double expected = std::fmod(static_cast<long double>(angle) + 4 * pi, 2 * pi);
    T sign = 1;
    if (expected > pi) expected = 2 * pi - expected, sign = -1;
    EXPECT_NEAR(static_cast<long double>(got), expected, 8 * eps) << angle;
    EXPECT_NEAR(axis.x, sign * u.x, 8 * eps);
    EXPECT_NEAR(axis.y, sign * u.y, 8 * eps);
    EXPECT_NEAR(axis.z, sign * u.z, 8 * eps);
  }
  vTVector3<T> axis(7, 7, 7);
  T angle = 7;
  ToAxisAngle(vTQuaternion<T>::Identity(), axis, angle);
  EXPECT_TRUE(axis == vTVector3<T>(1, 0, 0) && angle == 0);
  ToAxisAngle(vTQuaternion<T>(0, -0.0, 0, -1), axis, angle);  // -identity
  EXPECT_TRUE(axis == vTVector3<T>(1, 0, 0) && angle == 0);
  ToAxisAngle(vTQuaternion<T>(0, 0, 1, 0), axis, angle);  // a half turn about z
  EXPECT_TRUE(axis == vTVector3<T>(0, 0, 1));
  EXPECT_EQ(angle, T(2) * T(1.57079632679489661923L));
  ToAxisAngle(vTQuaternion<T>(std::numeric_limits<T>::quiet_NaN(), 0, 0, 1), axis, angle);
  EXPECT_TRUE(std::isnan(axis.x) && std::isnan(angle));
}

}  // namespace
}  // namespace ostrel_test

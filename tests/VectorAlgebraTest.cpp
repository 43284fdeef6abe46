// Vector algebra and the vector transforms: the compound functions bit for
// bit against plain references over random operands with specials, the
// lengths against long double, the array forms against the single ones, and
// what must not compile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "reference/RandomOperands.h"
#include "reference/TransformReference.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using QTR::vTPoint3;
using QTR::vTVec4;
using QTR::vTVector3;
using QTR::bits::Bits;

// What the library promises (support/SameResults.h), with both values on failure.
template <typename T>
::testing::AssertionResult SameValue(T actual, T expected) {
  // Hexfloat shows the exact binary value, so two results that differ in the last bit do not print
  // alike.
  if (ostrel_test::SameResult(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << actual << " instead of " << expected;
}

// ---- what compiles -----------------------------------------------------------

template <typename A, typename B, typename = void>
struct CanAdd : std::false_type {};
// Chosen when the sum is well formed; otherwise substitution fails quietly and the primary
// template's false stands. The cast to void makes the third argument match the primary's default
// of void, whatever type the sum has.
template <typename A, typename B>
struct CanAdd<A, B, decltype(void(std::declval<A>() + std::declval<B>()))> : std::true_type {};
template <typename A, typename B, typename = void>
struct CanMultiply : std::false_type {};
// Operands are tried in the order given, so a scalar on the left needs its own query, as in
// CanMultiply<double, V>.
template <typename A, typename B>
struct CanMultiply<A, B, decltype(void(std::declval<A>() * std::declval<B>()))> : std::true_type {};

using P = vTPoint3<float>;
using V = vTVector3<float>;
// These rules are checked while compiling: breaking one stops the build of this test instead of
// failing at run time.
static_assert(!CanAdd<P, P>::value, "point + point must not compile");
static_assert(CanAdd<P, V>::value && CanAdd<V, P>::value && CanAdd<V, V>::value, "point + vector, vector + vector");
// decltype does not evaluate its operand, so no point is built here; the type of the difference is
// all that counts.
static_assert(std::is_same<decltype(P() - P()), V>::value, "point - point is a vector");
static_assert(std::is_same<decltype(P() - V()), P>::value && std::is_same<decltype(P() + V()), P>::value,
              "point -+ vector is a point");
static_assert(!CanMultiply<P, float>::value, "a point has no scale");
// The scalar types differ from the element type float on purpose, and the scalar stands once on
// the right and once on the left.
static_assert(CanMultiply<V, int>::value && CanMultiply<double, V>::value, "any arithmetic scalar converts to T");
// Both operands hold floats, so the alignment flag alone has to rule the sum out.
static_assert(!CanAdd<vTVec4<float, true>, vTVec4<float, false>>::value, "aligned and unaligned are not mixed");
// Conversions are explicit only.
static_assert(!std::is_convertible<P, V>::value && std::is_constructible<V, P>::value, "point to vector");
// is_convertible asks for an implicit conversion and is_constructible for direct initialisation;
// false for the first with true for the second is what an explicit constructor gives.
static_assert(!std::is_convertible<V, P>::value && std::is_constructible<P, V>::value, "vector to point");
static_assert(!std::is_convertible<vTVector3<double>, V>::value && std::is_constructible<V, vTVector3<double>>::value,
              "double to float");
// Element type and alignment change in one conversion here, with no intermediate matrix type.
static_assert(!std::is_convertible<QTR::vMatrix44f, QTR::vMatrix44dA>::value &&
                  std::is_constructible<QTR::vMatrix44dA, QTR::vMatrix44f>::value,
              "float to aligned double matrix");
// A hand-written copy constructor or destructor in either type would break this, and with it the
// right to copy the values with memcpy.
static_assert(std::is_trivially_copyable<V>::value && std::is_trivially_copyable<QTR::vMatrix44dA>::value,
              "still plain values");

// Holds no state; it exists because a typed suite needs a class template to instantiate for float
// and double.
template <typename T>
class VectorAlgebra : public ::testing::Test {};
using FloatTypes = ::testing::Types<float, double>;
// Supplies readable suffixes for the test names. Whatever is not float is called "double", so a
// further type in FloatTypes needs a branch of its own here.
struct FloatTypeNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};
TYPED_TEST_SUITE(VectorAlgebra, FloatTypes, FloatTypeNames);

// The operands of the arithmetic checks are small sums of powers of two, so each result is exact
// in float and double and can be compared without a tolerance.
TYPED_TEST(VectorAlgebra, ElementWiseOperatorsAndConversions) {
  using T = TypeParam;
  const vTVector3<T> a(1, -2, T(0.5)), b(T(0.25), 4, -8);
  EXPECT_EQ(a + b, vTVector3<T>(T(1.25), 2, T(-7.5)));
  EXPECT_EQ(a - b, vTVector3<T>(T(0.75), -6, T(8.5)));
  EXPECT_EQ(a * 2, vTVector3<T>(2, -4, 1));
  EXPECT_EQ(T(0.5) * a, vTVector3<T>(T(0.5), -1, T(0.25)));
  EXPECT_EQ(a / 4, vTVector3<T>(T(0.25), T(-0.5), T(0.125)));
  // The bits are compared because -0 == +0 holds. Negation has to flip the sign bit; computing 0 -
  // x would give +0 for x = 0.
  EXPECT_EQ(Bits((-vTVector3<T>(0, 1, 2)).x), Bits(-T(0)));
  const vTPoint3<T> p(1, 2, 3), q(4, 6, 8);
  EXPECT_EQ(q - p, vTVector3<T>(3, 4, 5));
  // q - p is (3, 4, 5); adding it to p leads to q, and taking it from q leads back to p.
  EXPECT_EQ(p + (q - p), q);
  EXPECT_EQ(q - (q - p), p);
  // The four compound operators undo one another: a + b is (1.25, 2, -7.5), subtracting b restores
  // a, and scaling by 4 and back loses nothing because 4 is a power of two.
  vTVector3<T> c = a;
  c += b;
  c -= b;
  c *= 4;
  c /= 4;
  EXPECT_EQ(c, a);
  const vTVec4<T, true> v(1, 2, 3, 4), w(4, 3, 2, 1);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ(v + w, (vTVec4<T, true>(5, 5, 5, 5)));
  // v - w is (-3, -1, 1, 3); the unary minus binds before the product, giving (3, 1, -1, -3) and
  // then (6, 2, -2, -6).
  EXPECT_EQ(-(v - w) * 2, (vTVec4<T, true>(6, 2, -2, -6)));
  // Explicit conversions: point <-> vector, float <-> double, aligned <->
  // unaligned; each element converted once.
  EXPECT_EQ(vTVector3<T>(p), vTVector3<T>(1, 2, 3));
  EXPECT_EQ(vTPoint3<T>(a), vTPoint3<T>(1, -2, T(0.5)));
  // 0.1 has no exact binary form, so narrowing the double must round, and it must land on the same
  // float as the literal.
  EXPECT_EQ(vTVector3<float>(vTVector3<double>(0.1, 0, 0)).x, 0.1f);
  EXPECT_EQ((vTVec4<T, false>(v)), (vTVec4<T, false>(1, 2, 3, 4)));
  QTR::vTMatrix44<T, true> m;
  // Most thirds are inexact in binary, so narrowing from double has to round, while widening from
  // float must keep the value exactly.
  for (int i = 0; i < 16; ++i) m.m[i] = T(i) / 3;
  const QTR::vTMatrix44<float, false> f(m);
  const QTR::vTMatrix44<double, true> d(m);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(f.m[i], static_cast<float>(m.m[i]));
    EXPECT_EQ(d.m[i], static_cast<double>(m.m[i]));
  }
}

TYPED_TEST(VectorAlgebra, MinAndMaxKeepTheFirstOperandOnNaNAndEqualValues) {
  using T = TypeParam;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  // One pair of vectors covers three cases: x is an ordinary comparison, y sets a NaN against 3,
  // and z sets -0 against +0.
  const vTVector3<T> a(1, nan, -T(0)), b(2, 3, T(0));
  const vTVector3<T> lo = QTR::Min(a, b), hi = QTR::Max(a, b);
  EXPECT_EQ(lo.x, 1);
  EXPECT_EQ(hi.x, 2);
  // A comparison with NaN is false, so the first operand's NaN stays in both results instead of
  // being replaced by 3.
  EXPECT_TRUE(std::isnan(lo.y) && std::isnan(hi.y));
  // -0 and +0 compare equal, so Min and Max both return the first operand's -0; EXPECT_EQ on the
  // values could not tell the two zeros apart.
  EXPECT_EQ(Bits(lo.z), Bits(-T(0)));
  EXPECT_EQ(Bits(hi.z), Bits(-T(0)));
  EXPECT_EQ(QTR::Min(b, a).y, 3);  // a NaN in the second operand is ignored
  // The choice is made per component: 2 comes from the second point and 5 from the first, so the
  // result equals neither operand.
  EXPECT_EQ(QTR::Max(vTPoint3<T>(1, 5, 0), vTPoint3<T>(2, 4, 0)), vTPoint3<T>(2, 5, 0));
  EXPECT_EQ((QTR::Min(vTVec4<T, true>(1, 5, 0, 9), vTVec4<T, true>(2, 4, 0, -9))), (vTVec4<T, true>(1, 4, 0, -9)));
}

TYPED_TEST(VectorAlgebra, DotCrossAndLengthSquaredMatchTheReferenceBitForBit) {
  using T = TypeParam;
  ostrel_test::RandomOperands<T> random(21);
  for (int i = 0; i < 20000; ++i) {
    T a[4], b[4];
    // Four components are drawn per operand and the three-component vectors use the first three,
    // so the same numbers pass through every vector type below.
    for (int k = 0; k < 4; ++k) a[k] = random.Mixed(10), b[k] = random.Mixed(10);
    const vTVector3<T> u(a[0], a[1], a[2]), v(b[0], b[1], b[2]);
    const vTVec4<T, false> u4(a[0], a[1], a[2], a[3]), v4(b[0], b[1], b[2], b[3]);
    const vTVec4<T, true> u4a(a[0], a[1], a[2], a[3]), v4a(b[0], b[1], b[2], b[3]);
    ASSERT_TRUE(SameValue(QTR::Dot(u, v), ostrel_test::DotProduct(a, b, 3)));
    ASSERT_TRUE(SameValue(QTR::Dot(u4, v4), ostrel_test::DotProduct(a, b, 4)));
    ASSERT_TRUE(SameValue(QTR::Dot(u4a, v4a), ostrel_test::DotProduct(a, b, 4)));
    // The squared length is held to the dot product of the operand with itself, including its
    // rounding.
    ASSERT_TRUE(SameValue(QTR::LengthSquared(u), ostrel_test::DotProduct(a, a, 3)));
    ASSERT_TRUE(SameValue(QTR::LengthSquared(u4a), ostrel_test::DotProduct(a, a, 4)));
    const vTVector3<T> c = QTR::Cross(u, v);
    // The cross product is written out with its products and subtractions in a fixed order, since
    // a bit-for-bit comparison also fixes how the result is rounded.
    ASSERT_TRUE(SameValue(c.x, a[1] * b[2] - a[2] * b[1]));
    ASSERT_TRUE(SameValue(c.y, a[2] * b[0] - a[0] * b[2]));
    ASSERT_TRUE(SameValue(c.z, a[0] * b[1] - a[1] * b[0]));
  }
}

TYPED_TEST(VectorAlgebra, LengthNeitherOverflowsNorUnderflowsAndIsPlainWhereSafe) {
  using T = TypeParam;
  using Limits = std::numeric_limits<T>;
  std::mt19937_64 engine(4);
  // For float this runs from -125 - 24 = -149, the exponent of the smallest subnormal, up to 127.
  // At the top three components near 2^127 have a length near 1.73 * 2^127, still below 2^128,
  // although their squares are far out of range.
  std::uniform_int_distribution<int> exponent(Limits::min_exponent - Limits::digits, Limits::max_exponent - 1);
  std::uniform_real_distribution<T> mantissa(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    // Components of one magnitude, sometimes one of them much smaller.
    const int e = exponent(engine);
    // i % 3 puts z on the scale of x and y, or 20 or 40 binary exponents below it. At the lowest
    // exponents components may round to zero.
    const vTVector3<T> v(std::ldexp(mantissa(engine), e), std::ldexp(mantissa(engine), e),
                         std::ldexp(mantissa(engine), e - (i % 3) * 20));
    // Scaled by 2^-e first (exactly): the squares then neither overflow nor
    // underflow where long double has double's exponent range (POWER's
    // double-double).
    const long double sx = std::ldexp(static_cast<long double>(v.x), -e);
    const long double sy = std::ldexp(static_cast<long double>(v.y), -e);
    const long double sz = std::ldexp(static_cast<long double>(v.z), -e);
    // Scaled components are at most 1 in magnitude, so the sum under the root is at most 3 and the
    // reference itself cannot overflow.
    const long double scaledLength = std::sqrt(sx * sx + sy * sy + sz * sz);
    const long double exact = std::ldexp(scaledLength, e);
    const T length = QTR::Length(v);
    // Below the smallest normal number a T has fewer significant bits, so a bound relative to
    // epsilon cannot hold there and the check is skipped.
    if (exact >= Limits::min()) {
      ASSERT_LE(std::fabs(length - exact), 2 * Limits::epsilon() * exact) << std::hexfloat << v.x << " " << v.y;
    }
    // The grouping (x*x + y*y) + z*z is part of the expectation: another order could round
    // differently and fail the bit comparison.
    const T plain = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    // The plain formula is binding while no square is zero, subnormal or infinite and the root is
    // finite. In float, a component near 2^-70 squares to about 2^-140, below the normal limit of
    // 2^-126, so that vector is left to the tolerance check above.
    if (std::isnormal(v.x * v.x) && std::isnormal(v.y * v.y) && std::isnormal(v.z * v.z) && std::isfinite(plain)) {
      ASSERT_EQ(Bits(length), Bits(plain));
    }
    // Normalized: a unit vector in the same direction.
    bool isUnit = false;
    const vTVector3<T> n = QTR::Normalized(v, isUnit);
    // All three components can round to zero at the smallest exponents. Such a vector has no
    // direction, and dividing by its length below would give NaN.
    if (exact == 0) continue;
    ASSERT_TRUE(isUnit);
    const long double nl = std::sqrt(static_cast<long double>(n.x) * n.x + static_cast<long double>(n.y) * n.y +
                                     static_cast<long double>(n.z) * n.z);
    ASSERT_LE(std::fabs(nl - 1), 2 * Limits::epsilon());
    // sx and scaledLength both carry the factor 2^-e, so it cancels and the quotient is x divided
    // by the true length.
    ASSERT_LE(std::fabs(n.x - sx / scaledLength), 2 * Limits::epsilon());
  }
  // 9 + 16 + 144 + 7056 = 7225, which is 85 squared, so the result is exact.
  const vTVec4<T, true> four(3, 4, 12, 84);
  EXPECT_EQ(QTR::Length(four), 85);
  // The true length is about 1.41 times the largest finite value, so infinity is the correctly
  // rounded answer here and not a premature overflow.
  EXPECT_EQ(QTR::Length(vTVector3<T>(Limits::max(), Limits::max(), 0)), Limits::infinity());
  EXPECT_EQ(QTR::Length(vTVector3<T>(-Limits::infinity(), 0, 0)), Limits::infinity());
  // NaN wins over infinity, unlike std::hypot, which returns infinity for this pair.
  EXPECT_TRUE(std::isnan(QTR::Length(vTVector3<T>(Limits::infinity(), Limits::quiet_NaN(), 0))));
  // Squaring the smallest subnormal underflows to zero, so the plain formula would return 0
  // instead of the component itself.
  EXPECT_EQ(QTR::Length(vTVector3<T>(Limits::denorm_min(), 0, 0)), Limits::denorm_min());
}

TYPED_TEST(VectorAlgebra, NormalizedKeepsZeroAndSaysSo) {
  using T = TypeParam;
  using Limits = std::numeric_limits<T>;
  // isUnit is the flag Normalized has to report for v. Zero, infinite and NaN inputs expect false;
  // finite nonzero ones expect true, even at both ends of the range.
  struct Case {
    vTVector3<T> v;
    bool isUnit;
  };
  const Case cases[] = {
      {{0, 0, 0}, false},
      {{-T(0), T(0), -T(0)}, false},
      {{Limits::infinity(), 0, 0}, false},
      {{1, Limits::quiet_NaN(), 0}, false},
      {{Limits::denorm_min(), 0, 0}, true},
      {{Limits::max(), Limits::max(), Limits::max()}, true},
      {{0, -3, 4}, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that failed to write it would be
    // noticed in both directions.
    bool isUnit = !c.isUnit;
    const vTVector3<T> n = QTR::Normalized(c.v, isUnit);
    EXPECT_EQ(isUnit, c.isUnit) << c.v.x << " " << c.v.y << " " << c.v.z;
    const vTVector3<T> same = QTR::Normalized(c.v);
    // The forms with and without the flag must agree byte for byte; memcmp also works for NaN
    // results, which never compare equal to themselves.
    EXPECT_EQ(std::memcmp(&n, &same, sizeof n), 0);
    // The comparison with 0 accepts both signed zeros and rejects NaN, so exactly the first two
    // cases enter this branch.
    if (c.v.x == 0 && c.v.y == 0 && c.v.z == 0) {
      EXPECT_EQ(std::memcmp(&n, &c.v, sizeof n), 0) << "zero stays zero, signs kept";
    } else if (!c.isUnit) {
      // An infinity or a NaN in one component makes the whole result NaN, the components that were
      // zero included.
      EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
    }
  }
  // The length is 5, and the quotients must be the doubles or floats nearest to -0.6 and 0.8.
  // Multiplying by a rounded 1/5 would not do: in double, 3 * 0.2 already misses 0.6.
  EXPECT_EQ(QTR::Normalized(vTVector3<T>(0, -3, 4)), vTVector3<T>(0, T(-0.6), T(0.8)));
  EXPECT_EQ(QTR::Normalized(vTVector3<T>(Limits::denorm_min(), 0, 0)), vTVector3<T>(1, 0, 0));
  bool isUnit = false;
  EXPECT_EQ((QTR::Normalized(vTVec4<T, true>(0, 0, -2, 0), isUnit)), (vTVec4<T, true>(0, 0, -1, 0)));
  EXPECT_TRUE(isUnit);
  // isUnit is still true from the call before, so the zero vector has to set it to false actively.
  EXPECT_EQ((QTR::Normalized(vTVec4<T, false>(0, 0, 0, 0), isUnit)), (vTVec4<T, false>(0, 0, 0, 0)));
  EXPECT_FALSE(isUnit);
}

// ---- transforms, all four matrix types ----------------------------------------

template <typename M>
class VectorTransforms : public ::testing::Test {
 protected:
  using T = typename M::value_type;
  // With clean set the coordinates come from Ordinary, otherwise from Mixed; the tests below
  // alternate between the two.
  static vTPoint3<T> RandomPoint(ostrel_test::RandomOperands<T>& random, bool clean) {
    return clean ? vTPoint3<T>(random.Ordinary(8), random.Ordinary(8), random.Ordinary(8))
                 : vTPoint3<T>(random.Mixed(10), random.Mixed(10), random.Mixed(10));
  }
};
TYPED_TEST_SUITE(VectorTransforms, ostrel_test::AllMatrixTypes, ostrel_test::MatrixTypeNames);

TYPED_TEST(VectorTransforms, SingleFormsMatchTheReferenceBitForBit) {
  using M = TypeParam;
  using T = typename M::value_type;
  ostrel_test::RandomOperands<T> random(33);
  for (int i = 0; i < 5000; ++i) {
    M m;
    random.Matrix(m.m);
    const vTPoint3<T> p = this->RandomPoint(random, i % 2 == 0);
    // v has the coordinates of p, so &p.x can feed the references for points and vectors alike.
    const vTVector3<T> v(p);
    T expected[3];
    // expected is captured by reference, so check compares with whatever the latest reference call
    // wrote; that call must come first. A failed ASSERT leaves the lambda, not the test, so the
    // remaining checks still run.
    const auto check = [&](const T* actual, const char* what) {
      for (int r = 0; r < 3; ++r) ASSERT_TRUE(SameValue(actual[r], expected[r])) << what << " row " << r;
    };
    // Passing &p.x as an array relies on x, y and z lying next to each other in memory. The last
    // argument is true for points and false for vectors and normals.
    ostrel_test::ThroughMatrix(m.m, &p.x, expected, true);
    const vTPoint3<T> tp = QTR::TransformPoint(m, p);
    check(&tp.x, "TransformPoint");
    ostrel_test::ThroughMatrix(m.m, &p.x, expected, false);
    // TransformNormal is held to the same expected values as TransformVector: it applies m as
    // given, so a caller that needs an inverse transpose has to pass one.
    const vTVector3<T> tv = QTR::TransformVector(m, v), tn = QTR::TransformNormal(m, v);
    check(&tv.x, "TransformVector");
    check(&tn.x, "TransformNormal");
    ostrel_test::Project(m.m, &p.x, expected);
    const vTPoint3<T> pp = QTR::ProjectPoint(m, p);
    check(&pp.x, "ProjectPoint");
  }
}

TYPED_TEST(VectorTransforms, ArrayFormsGiveTheSingleFormsForEveryCountInPlaceToo) {
  using M = TypeParam;
  using T = typename M::value_type;
  ostrel_test::RandomOperands<T> random(34);
  M m;
  random.Matrix(m.m);
  const T guard = T(-12345);
  // Starting at 0 covers the empty call, where data() of an empty vector may be null. The
  // consecutive counts up to 37 leave every remainder for batches of two, four or eight.
  for (std::size_t n = 0; n <= 37; ++n) {
    std::vector<vTPoint3<T>> points(n);
    for (auto& p : points) p = this->RandomPoint(random, n % 2 == 0);
    std::vector<vTVector3<T>> vectors;
    for (const auto& p : points) vectors.emplace_back(p);
    // One guard element after the output: nothing is written past n.
    std::vector<vTPoint3<T>> outPoints(n + 1, vTPoint3<T>(guard, guard, guard));
    std::vector<vTVector3<T>> outVectors(n + 1, vTVector3<T>(guard, guard, guard));
    const auto samePoints = [&](const vTPoint3<T>& a, const vTPoint3<T>& b) {
      return SameValue(a.x, b.x) && SameValue(a.y, b.y) && SameValue(a.z, b.z);
    };
    const auto sameVectors = [&](const vTVector3<T>& a, const vTVector3<T>& b) {
      return SameValue(a.x, b.x) && SameValue(a.y, b.y) && SameValue(a.z, b.z);
    };
    QTR::TransformPoints(m, points.data(), outPoints.data(), n);
    // The single form serves as the expected value here; the test above ties it to the plain
    // reference.
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(samePoints(outPoints[i], QTR::TransformPoint(m, points[i]))) << n;
    EXPECT_EQ(outPoints[n].x, guard);
    // The output buffer is reused, so the TransformPoints results had to be checked before this
    // call overwrites them.
    QTR::ProjectPoints(m, points.data(), outPoints.data(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(samePoints(outPoints[i], QTR::ProjectPoint(m, points[i]))) << n;
    QTR::TransformVectors(m, vectors.data(), outVectors.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(sameVectors(outVectors[i], QTR::TransformVector(m, vectors[i]))) << n;
    EXPECT_EQ(outVectors[n].x, guard);
    QTR::TransformNormals(m, vectors.data(), outVectors.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(sameVectors(outVectors[i], QTR::TransformNormal(m, vectors[i]))) << n;
    // In place.
    std::vector<vTPoint3<T>> inPlace = points;
    // Source and destination are the same array. The expected values are computed from points,
    // which stays unchanged, because inPlace no longer holds its input afterwards.
    QTR::TransformPoints(m, inPlace.data(), inPlace.data(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(samePoints(inPlace[i], QTR::TransformPoint(m, points[i]))) << n;
    std::vector<vTVector3<T>> vectorsInPlace = vectors;
    QTR::TransformVectors(m, vectorsInPlace.data(), vectorsInPlace.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(sameVectors(vectorsInPlace[i], QTR::TransformVector(m, vectors[i]))) << n;
  }
}

// In place with infinite coordinates: each result is the single form's,
// finite matrix entries times an infinity give that infinity (NaN only where
// a zero entry meets it), on every platform. A vectoriser that mixed lanes of
// neighbouring points in place turned the -inf of y into NaN.
TYPED_TEST(VectorTransforms, InPlaceArrayFormsKeepInfiniteCoordinates) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T inf = std::numeric_limits<T>::infinity();
  M dense, sparse;
  // The factors run from 1 to 5 and the multipliers are -0.5 and 0.75, so no entry is zero and no
  // 0 * inf can arise from the matrix.
  for (int i = 0; i < 16; ++i) dense.m[i] = T(1 + i % 5) * (i % 3 == 0 ? T(-0.5) : T(0.75));
  // The identity with a translation: zeros off the diagonal, 0 * inf = NaN.
  for (int i = 0; i < 16; ++i) sparse.m[i] = i % 5 == 0 ? T(1) : T(0);
  // Entries 12 to 14 are the translation in column-major order. For (0, -inf, 0) this matrix gives
  // NaN in x and z, where a zero entry meets the infinity, and -inf in y.
  sparse.m[12] = 2, sparse.m[13] = -3, sparse.m[14] = 4;
  const vTPoint3<T> cases[] = {{0, -inf, 0},       {inf, 1, 2}, {-1, 2, -inf}, {inf, -inf, 0}, {3, -inf, inf},
                               {-inf, -inf, -inf}, {1, 2, 3},   {0, -inf, 5},  {-inf, 4, 1}};
  for (const M& m : {dense, sparse}) {
    // Each prefix of the nine cases is one call, so a given point is processed among different
    // neighbours and at different distances from the end of the array.
    for (std::size_t n = 1; n <= sizeof cases / sizeof cases[0]; ++n) {
      std::vector<vTPoint3<T>> points(cases, cases + n);
      QTR::TransformPoints(m, points.data(), points.data(), n);
      std::vector<vTVector3<T>> vectors;
      // Built from cases, since points already holds transformed values at this moment.
      for (std::size_t i = 0; i < n; ++i) vectors.emplace_back(cases[i].x, cases[i].y, cases[i].z);
      QTR::TransformVectors(m, vectors.data(), vectors.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        const vTPoint3<T> p = QTR::TransformPoint(m, cases[i]);
        const vTVector3<T> v = QTR::TransformVector(m, vTVector3<T>(cases[i].x, cases[i].y, cases[i].z));
        EXPECT_TRUE(SameValue(points[i].x, p.x) && SameValue(points[i].y, p.y) && SameValue(points[i].z, p.z))
            << "point " << i << " of " << n << ": (" << points[i].x << ", " << points[i].y << ", " << points[i].z
            << "), expected (" << p.x << ", " << p.y << ", " << p.z << ")";
        EXPECT_TRUE(SameValue(vectors[i].x, v.x) && SameValue(vectors[i].y, v.y) && SameValue(vectors[i].z, v.z))
            << "vector " << i << " of " << n;
      }
    }
  }
  // The dense matrix's row 1 has no zero: y of (0, -inf, 0) is an infinity.
  std::vector<vTPoint3<T>> one(1, cases[0]);
  // Entry 5 is 1 * 0.75, so y gets 0.75 * -inf = -inf, and the other terms are finite. This checks
  // the value itself, where the loop above compares two forms that could share a mistake.
  QTR::TransformPoints(dense, one.data(), one.data(), 1);
  EXPECT_TRUE(std::isinf(one[0].y)) << one[0].y;
}

// ---- the point batch kernels of the float types --------------------------------

// The kernel each set binds behind _TransformPoints of the float types
// against the plain reference, bit for bit, for every count up to 70 (the
// tails of four- and eight-point passes), in place too, and nothing written
// past n. Which kernel each set binds there is checked with every other
// pointer in KernelTableTest.cpp.
class PointBatchKernels : public ostrel_test::KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(PointBatchKernels);

// Runs one kernel for matrix type M over the counts 0 to 70, with a new matrix for each count. The
// ASSERTs return from this function alone, so the caller still goes on to its next matrix type.
template <typename M>
void CheckPointBatch(typename M::TransformPointsFunction kernel) {
  SCOPED_TRACE(ostrel_test::MatrixTypeName<M>());
  ostrel_test::RandomOperands<float> random(35);
  const float guard = -12345.0f;
  for (std::size_t n = 0; n <= 70; ++n) {
    M m;
    random.Matrix(m.m);
    std::vector<vTPoint3<float>> points(n);
    for (auto& p : points)
      p = n % 3 == 0 ? vTPoint3<float>(random.Mixed(20), random.Mixed(20), random.Mixed(20))
                     : vTPoint3<float>(random.Ordinary(8), random.Ordinary(8), random.Ordinary(8));
    // out starts as a copy of expected, guards included. The reference then fills the first n
    // elements of expected and leaves element n as the guard.
    std::vector<vTPoint3<float>> expected(n + 1, vTPoint3<float>(guard, guard, guard)), out = expected;
    for (std::size_t i = 0; i < n; ++i) ostrel_test::ThroughMatrix(m.m, &points[i].x, &expected[i].x, true);
    kernel(m, points.data(), out.data(), n);
    // Running up to and including n compares the guard element too, so a write past the end shows
    // up as an ordinary mismatch.
    for (std::size_t i = 0; i <= n; ++i)
      for (unsigned k = 0; k < 3; ++k) ASSERT_TRUE(SameValue(out[i][k], expected[i][k])) << "n " << n << " point " << i;
    std::vector<vTPoint3<float>> inPlace = points;
    kernel(m, inPlace.data(), inPlace.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      for (unsigned k = 0; k < 3; ++k) ASSERT_TRUE(SameValue(inPlace[i][k], expected[i][k])) << "in place, n " << n;
  }
}

TEST_P(PointBatchKernels, MatchesReferenceForEveryCountInPlaceToo) {
  // The unaligned and the aligned matrix have separate entries in the set, so both pointers are
  // exercised.
  CheckPointBatch<QTR::vMatrix44f>(Set().transformPointsF);
  CheckPointBatch<QTR::vMatrix44fA>(Set().transformPointsFA);
}

}  // namespace
}  // namespace ostrel_test

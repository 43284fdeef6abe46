// Quaternions and Euler angles: each construction against the matrix
// builders or a long double reference, over a table of rotations that
// includes the identity, 90- and 180-degree turns, tiny angles and gimbal
// lock; Slerp's end points, unit length and shortest path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/VectorAlgebra.h"

namespace ostrel_test {
namespace {

using QTR::EEulerOrder;
using QTR::vTMatrix44;
using QTR::vTPoint3;
using QTR::vTQuaternion;
using QTR::vTVector3;
using QTR::bits::Bits;

// Kept in long double so that T(kPi / 2) rounds once, when it is narrowed to T, and not first to
// double.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The quaternion and matrix types share one element type T, and the matrix is the unaligned
// variant. Rotations are compared as matrices because q and -q differ in every component yet turn
// vectors alike.
template <typename T>
class QuaternionTest : public ::testing::Test {
 protected:
  using Quat = vTQuaternion<T>;
  using Matrix = vTMatrix44<T, false>;
  using Vector = vTVector3<T>;
  static constexpr T kEps = std::numeric_limits<T>::epsilon();

  // Largest |a(r,c) - b(r,c)| over the 3x3 blocks.
  static T BlockDistance(const Matrix& a, const Matrix& b) {
    T d = 0;
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c) d = std::max(d, std::abs(a(r, c) - b(r, c)));
    return d;
  }

  // The axis need not be unit length: the cases below hold axes such as (3, -1, 2), and both
  // FromAxisAngle and RotationAxis have to normalise them the same way.
  struct AxisAngle {
    Vector axis;
    T angle;
  };
  // Identity, quarter and half turns about each axis and a diagonal, tiny
  // and nearly half turns, and angles beyond a turn.
  static std::vector<AxisAngle> Rotations() {
    // The last axis, around 1e-30, has a squared length near 1e-60, which underflows to 0 in
    // float, so it tests normalisation without that underflow. The angle pi - 8 eps is four
    // representable steps below T(kPi), where w is almost 0.
    std::vector<AxisAngle> cases = {
        {{1, 0, 0}, 0},
        {{0, 0, 1}, T(kPi / 2)},
        {{1, 0, 0}, T(kPi)},
        {{0, 1, 0}, T(kPi)},
        {{0, 0, 1}, T(kPi)},
        {{1, 1, 1}, T(kPi)},
        {{-1, 2, 0.5}, T(kPi) - 8 * kEps},
        {{0, 1, 0}, T(1e-6)},
        {{3, -1, 2}, T(0.7)},
        {{0.2, 0.3, -4}, T(-2.5)},
        {{1, 0, 1}, T(7.5)},
        {{1e-30, 2e-30, -1e-30}, T(1.2)},
    };
    // A fixed seed makes each call return the same 212 cases, so an index printed by one failing
    // test names the same rotation in another. The draws are made in double and then narrowed, so
    // float and double get the same rotations up to rounding.
    std::mt19937_64 engine(42);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200; ++i)
      cases.push_back({{T(unit(engine)), T(unit(engine)), T(unit(engine))}, T(unit(engine) * kPi)});
    return cases;
  }
};
using FloatTypes = ::testing::Types<float, double>;
struct FloatTypeNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};
TYPED_TEST_SUITE(QuaternionTest, FloatTypes, FloatTypeNames);

// Checks both directions against RotationAxis, which does not go through a quaternion. The way
// back starts from that matrix and not from Matrix::Rotation(q), so an error in the quaternion's
// own matrix cannot cancel out.
TYPED_TEST(QuaternionTest, AxisAngleMatrixAndBackAgreeWithTheBuilders) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Matrix = typename TestFixture::Matrix;
  for (const auto& c : TestFixture::Rotations()) {
    SCOPED_TRACE(::testing::Message() << "axis (" << c.axis.x << ", " << c.axis.y << ", " << c.axis.z << "), angle "
                                      << c.angle);
    const Quat q = Quat::FromAxisAngle(c.axis, c.angle);
    const Matrix expected = Matrix::RotationAxis(c.axis, c.angle);
    const Matrix M = Matrix::Rotation(q);
    EXPECT_LE(TestFixture::BlockDistance(M, expected), 8 * TestFixture::kEps);
    EXPECT_TRUE(Matrix::BitwiseEqual(Quat::ToMatrix(q), M));
    // Comparing bits demands +0 in the bottom row; comparing values would also accept -0.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(Bits(M(3, i)), Bits(T(0))) << i;
    EXPECT_EQ(M(3, 3), T(1));
    // Back from the matrix: the same rotation (q or -q), unit.
    const Quat back = Quat::FromRotationMatrix(expected);
    EXPECT_LE(TestFixture::BlockDistance(Matrix::Rotation(back), expected), 8 * TestFixture::kEps);
    EXPECT_NEAR(Quat::Dot(back, back), T(1), 4 * TestFixture::kEps);
    // The sign of the recovered quaternion is free, so the dot product may be near 1 or near -1,
    // and its absolute value is what has to be near 1.
    EXPECT_GE(std::abs(Quat::Dot(back, q)), 1 - 8 * TestFixture::kEps);
    // The aligned matrix type gives the same quaternion.
    EXPECT_EQ(Bits(Quat::FromRotationMatrix(vTMatrix44<T, true>(expected)).w), Bits(back.w));
  }
  // A zero axis gives NaN.
  EXPECT_TRUE(std::isnan(Quat::FromAxisAngle({0, 0, 0}, T(1)).w));
}

// Fixes the convention: a * b turns a vector by b first and then by a, as Matrix::Rotation(a) *
// Matrix::Rotation(b) does on column vectors.
TYPED_TEST(QuaternionTest, ProductsComposeAsMatricesAndRotateAsTheMatrix) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Matrix = typename TestFixture::Matrix;
  using Vector = typename TestFixture::Vector;
  const auto rotations = TestFixture::Rotations();
  // Pairs each rotation with its successor, so the loop stops one short of the end: 212 rotations
  // give 211 pairs.
  for (std::size_t i = 0; i + 1 < rotations.size(); ++i) {
    const Quat a = Quat::FromAxisAngle(rotations[i].axis, rotations[i].angle);
    const Quat b = Quat::FromAxisAngle(rotations[i + 1].axis, rotations[i + 1].angle);
    const Matrix composed = Matrix::Rotation(a) * Matrix::Rotation(b);
    EXPECT_LE(TestFixture::BlockDistance(Matrix::Rotation(a * b), composed), 12 * TestFixture::kEps) << i;
    // Rotate against the matrix, for a vector and a point, and the operators.
    const Vector v(T(1.5), T(-2), T(0.25));
    const Matrix M = Matrix::Rotation(a);
    // The matrix times a column vector, written out so that the expected value does not depend on
    // another library operator.
    const Vector byMatrix((M(0, 0) * v.x + M(0, 1) * v.y) + M(0, 2) * v.z,
                          (M(1, 0) * v.x + M(1, 1) * v.y) + M(1, 2) * v.z,
                          (M(2, 0) * v.x + M(2, 1) * v.y) + M(2, 2) * v.z);
    const Vector rotated = a * v;
    const vTPoint3<T> p = a * vTPoint3<T>(v);
    // The bound is absolute, while v is about 2.5 long, so 16 eps here is a little over 6 eps
    // relative to the vector.
    for (const T d : {rotated.x - byMatrix.x, rotated.y - byMatrix.y, rotated.z - byMatrix.z})
      EXPECT_LE(std::abs(d), 16 * TestFixture::kEps) << i;
    EXPECT_EQ(Bits(p.x), Bits(rotated.x));
    EXPECT_EQ(Bits(Quat::Rotate(a, v).z), Bits(rotated.z));
    // The inverse undoes the rotation; the conjugate is the inverse of a unit quaternion.
    const Quat identity = a * Quat::Inverse(a);
    EXPECT_NEAR(identity.w, T(1), 4 * TestFixture::kEps);
    EXPECT_LE(std::abs(identity.x) + std::abs(identity.y) + std::abs(identity.z), 8 * TestFixture::kEps);
    const Quat conjugate = Quat::Conjugate(a);
    // Bits are compared because negation has to flip the sign of a zero too: x = +0 must become
    // -0.
    EXPECT_EQ(Bits(conjugate.x), Bits(-a.x));
    EXPECT_EQ(Bits(conjugate.w), Bits(a.w));
  }
}

TYPED_TEST(QuaternionTest, FromToTakesTheShortestArcIncludingOppositeDirections) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Vector = typename TestFixture::Vector;
  struct Case {
    Vector from, to;
  };
  // For exactly opposite directions the cross product is zero and gives no axis, so the choice of
  // perpendicular axis is left open and the checks look at where from lands. The pair ending in
  // -3.0001 is about 1.6e-5 rad from opposite. In float, 1e-20 squared is subnormal and 1e20
  // squared overflows, so lengths cannot simply be multiplied together.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}},         {{1, 0, 0}, {1, 0, 0}},        {{1, 0, 0}, {-1, 0, 0}},
      {{0, 1, 0}, {0, -1, 0}},        {{0, 0, 5}, {0, 0, -2}},       {{1, 1, 1}, {-1, -1, -1}},
      {{1, 2, 3}, {-1, -2, -3.0001}}, {{1e-20, 0, 0}, {0, 0, 1e20}}, {{3, -1, 2}, {0.5, 4, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.y << ", " << c.from.z << ") to ("
                                      << c.to.x << ", " << c.to.y << ", " << c.to.z << ")");
    const Quat q = Quat::FromTo(c.from, c.to);
    EXPECT_NEAR(Quat::Dot(q, q), T(1), 4 * TestFixture::kEps);
    // A rotation keeps length, so normalising from and to first makes the tolerance below mean the
    // same for the 1e-20 case as for the others.
    const Vector turned = q * QTR::Normalized(c.from), target = QTR::Normalized(c.to);
    const T tolerance = 8 * TestFixture::kEps;
    EXPECT_NEAR(turned.x, target.x, tolerance);
    EXPECT_NEAR(turned.y, target.y, tolerance);
    EXPECT_NEAR(turned.z, target.z, tolerance);
    // Shortest arc: the axis is perpendicular to both (w = cos of half the angle >= 0).
    EXPECT_GE(q.w, T(0));
  }
  EXPECT_TRUE(std::isnan(Quat::FromTo({0, 0, 0}, {1, 0, 0}).w));
}

// Targets a small angle off the opposite of from: the turn still takes from
// onto to within a few eps, at every angle down to where the half turn
// takes over.
TYPED_TEST(QuaternionTest, FromToIsAccurateNearOppositeDirections) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Vector = typename TestFixture::Vector;
  const Vector froms[] = {{1, 0, 0}, {0.3f, -0.5f, 0.8f}, {-2, 7, 1}};
  for (const Vector& from : froms) {
    // The helper axis for side is x when |a.x| < 0.5 and y otherwise. The cross product is then at
    // least 0.5 long, because |a.x| >= 0.5 leaves |a.y| at most about 0.87, and side is well
    // defined for every a.
    const Vector a = QTR::Normalized(from);
    // A unit direction perpendicular to a.
    const Vector side = QTR::Normalized(QTR::Cross(a, std::abs(a.x) < T(0.5) ? Vector(1, 0, 0) : Vector(0, 1, 0)));
    // The steps run through the range where the cosine stops carrying information. At 1e-4 rad it
    // is -(1 - 5e-9), which rounds to exactly -1 in float, so the sine term alone separates the
    // target from the true opposite.
    for (const double off : {1e-1, 1e-2, 1e-3, 3e-4, 1e-4, 1e-5, 1e-6, 0.0}) {
      SCOPED_TRACE(::testing::Message() << "from (" << from.x << ", " << from.y << ", " << from.z << "), " << off
                                        << " rad from opposite");
      // Sine and cosine are taken in double and narrowed afterwards. The target c * a + s * side
      // then lies off radians from -a, in the plane of a and side.
      const T c = T(-std::cos(off)), s = T(std::sin(off));
      const Vector to(c * a.x + s * side.x, c * a.y + s * side.y, c * a.z + s * side.z);
      const Quat q = Quat::FromTo(from, to);
      const Vector turned = q * a, target = QTR::Normalized(to);
      EXPECT_NEAR(turned.x, target.x, 8 * TestFixture::kEps);
      EXPECT_NEAR(turned.y, target.y, 8 * TestFixture::kEps);
      EXPECT_NEAR(turned.z, target.z, 8 * TestFixture::kEps);
    }
  }
}

TYPED_TEST(QuaternionTest, LookRotationPointsMinusZAlongForward) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Vector = typename TestFixture::Vector;
  // Straight ahead, straight back (a half turn) and two oblique directions. None is parallel to
  // up, which would leave the turn about forward undetermined.
  for (const Vector& forward : {Vector(0, 0, -1), Vector(0, 0, 1), Vector(1, 2, -3), Vector(-5, 0.1, 0)}) {
    const Vector up(0, 1, 0);
    const Quat q = Quat::LookRotation(forward, up);
    const Vector minusZ = q * Vector(0, 0, -1), y = q * Vector(0, 1, 0), f = QTR::Normalized(forward);
    EXPECT_NEAR(minusZ.x, f.x, 8 * TestFixture::kEps);
    EXPECT_NEAR(minusZ.y, f.y, 8 * TestFixture::kEps);
    EXPECT_NEAR(minusZ.z, f.z, 8 * TestFixture::kEps);
    // For a unit f, the direction closest to up that is perpendicular to f has y = sqrt(1 -
    // f.y^2). For (1, 2, -3) f.y is about 0.53, which gives about 0.85, so a positive sign is a
    // loose but sufficient test against turning upside down.
    EXPECT_GT(y.y, T(0));                                      // up stays up
    EXPECT_NEAR(QTR::Dot(y, f), T(0), 8 * TestFixture::kEps);  // and perpendicular to forward
  }
}

TYPED_TEST(QuaternionTest, SlerpEndPointsUnitLengthShortestPathAndAngle) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  const auto rotations = TestFixture::Rotations();
  for (std::size_t i = 0; i + 1 < rotations.size(); ++i) {
    const Quat a = Quat::FromAxisAngle(rotations[i].axis, rotations[i].angle);
    Quat b = Quat::FromAxisAngle(rotations[i + 1].axis, rotations[i + 1].angle);
    // Here the dot product is about -1, so e becomes a again and the whole path has to stay at a
    // instead of running through a full turn.
    if (i % 7 == 3) b = Quat{-a.x, -a.y, -a.z, -a.w};                          // the same rotation from the other side
    // The angle is at most about 1e-5, where dividing by its sine is delicate. It is also below
    // the 1e-3 limit further down, so the unit length and side checks apply but the fraction check
    // does not.
    if (i % 7 == 5) b = Quat::Normalized(Quat{a.x, a.y + T(1e-5), a.z, a.w});  // nearly equal
    // Slerp takes the shorter arc by going to -b when the dot product is negative. The expected
    // end point e makes the same choice, so at t = 1 the result may be -b, which is the same
    // rotation.
    const bool flipped = Quat::Dot(a, b) < 0;
    const Quat e = flipped ? Quat{-b.x, -b.y, -b.z, -b.w} : b;
    // The end points, bit for bit.
    const Quat at0 = Quat::Slerp(a, b, T(0)), at1 = Quat::Slerp(a, b, T(1));
    EXPECT_EQ(Bits(at0.x), Bits(a.x)) << i;
    EXPECT_EQ(Bits(at0.w), Bits(a.w)) << i;
    EXPECT_EQ(Bits(at1.y), Bits(e.y)) << i;
    EXPECT_EQ(Bits(at1.w), Bits(e.w)) << i;
    // In between: unit within 4 ulps, on the shorter arc, at the fraction t
    // of the angle (against long double).
    const long double la[4] = {a.x, a.y, a.z, a.w}, le[4] = {e.x, e.y, e.z, e.w};
    long double dot = 0;
    for (int k = 0; k < 4; ++k) dot += la[k] * le[k];
    // Rounding can push the dot product of two nearly equal quaternions just above 1, where acos
    // gives NaN. No lower clamp is needed, since e was chosen so that the dot product is not
    // negative.
    const long double angle = std::acos(std::min(1.0L, dot));
    for (const T t : {T(0.001), T(0.25), T(0.5), T(0.8), T(0.999)}) {
      const Quat s = Quat::Slerp(a, b, t);
      const T length2 = Quat::Dot(s, s);
      EXPECT_LE(std::abs(length2 - 1), 8 * TestFixture::kEps) << i << " t " << t;
      // The arc from a to e spans at most a quarter circle in four dimensions, so no point on it
      // is more than 90 degrees from a.
      EXPECT_GE(Quat::Dot(s, a), T(0)) << i;
      long double sa = 0;
      const long double ls[4] = {s.x, s.y, s.z, s.w};
      for (int k = 0; k < 4; ++k) sa += ls[k] * la[k];
      // For tiny angles, acos near 1 and the division by angle both magnify rounding, and the
      // fraction would say little about Slerp.
      if (angle > 1e-3L) {
        // Dividing by the length of s removes its rounding error, so that acos sees the direction
        // alone.
        const long double reached = std::acos(std::min(1.0L, sa / std::sqrt((long double)length2)));
        EXPECT_NEAR(static_cast<double>(reached / angle), static_cast<double>(t), sizeof(T) == 4 ? 2e-3 : 1e-9) << i;
      }
      // Nlerp stays unit and on the same side.
      const Quat n = Quat::Nlerp(a, b, t);
      EXPECT_LE(std::abs(Quat::Dot(n, n) - 1), 4 * TestFixture::kEps);
      EXPECT_GE(Quat::Dot(n, a), T(0));
    }
  }
}

// The position in this array is the index o below. The tables middleAxis, lastAxis and axes follow
// the same sequence, so a reordering here has to be made in all of them.
constexpr EEulerOrder kOrders[] = {QTR::eXYZ, QTR::eXZY, QTR::eYXZ, QTR::eYZX, QTR::eZXY, QTR::eZYX};

TYPED_TEST(QuaternionTest, EulerAnglesEveryOrderRoundTripsAndLocksGimbalAsStated) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Matrix = typename TestFixture::Matrix;
  using Vector = typename TestFixture::Vector;
  const T half = T(kPi / 2);
  std::vector<Vector> angles = {{0, 0, 0}, {T(0.3), T(-0.4), T(1.2)}, {T(3), T(1.5), T(-3)}, {T(-2), T(-1.5), T(0.1)}};
  std::mt19937_64 engine(7);
  // The narrower range goes to y, which is the middle angle just for eXYZ and eZYX. In the other
  // orders the middle angle comes from x or z and can lie beyond a quarter turn.
  std::uniform_real_distribution<double> angle(-kPi, kPi), middle(-kPi / 2, kPi / 2);
  for (int i = 0; i < 100; ++i) angles.push_back({T(angle(engine)), T(middle(engine)), T(angle(engine))});
  // Axis 0 is x, 1 is y and 2 is z: for eXZY, at index 1, the middle axis is z (2) and the last is
  // y (1).
  const unsigned middleAxis[6] = {1, 2, 0, 2, 0, 1};
  const unsigned lastAxis[6] = {2, 1, 2, 0, 1, 0};
  for (unsigned o = 0; o < 6; ++o) {
    const EEulerOrder order = kOrders[o];
    // The matrix is the product of the builders in the order named.
    const Vector some(T(0.3), T(-0.4), T(1.2));
    const Matrix builders[3] = {Matrix::RotationX(some.x), Matrix::RotationY(some.y), Matrix::RotationZ(some.z)};
    const unsigned axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    Matrix product;
    Matrix::MultiplyAB(product, builders[axes[o][0]], builders[axes[o][1]]);
    // The destination is also the left operand, so this relies on MultiplyAB working in place. The
    // result is (first * second) * third, and matching it bit for bit requires FromEuler to round
    // as this sequence of products does.
    Matrix::MultiplyAB(product, product, builders[axes[o][2]]);
    EXPECT_TRUE(Matrix::BitwiseEqual(Matrix::FromEuler(some, order), product)) << o;
    for (Vector a : angles) {
      // The middle angle at +-pi/2 in a quarter of the cases: gimbal lock.
      const bool lock = (&a - &angles[0]) % 4 == 1;
      T* m = middleAxis[o] == 0 ? &a.x : middleAxis[o] == 1 ? &a.y : &a.z;
      if (lock) *m = *m < 0 ? -half : half;
      SCOPED_TRACE(::testing::Message() << "order " << o << ", angles " << a.x << " " << a.y << " " << a.z);
      const Matrix M = Matrix::FromEuler(a, order);
      const Quat q = Quat::FromEuler(a, order);
      EXPECT_LE(TestFixture::BlockDistance(Matrix::Rotation(q), M), 16 * TestFixture::kEps);
      // The angles themselves are not compared, because (a, m, c) and (a + pi, pi - m, c + pi)
      // describe one rotation. Rebuilding the matrix from the returned angles and comparing that
      // accepts either answer.
      const Vector back = Quat::EulerAngles(M, order);
      EXPECT_LE(TestFixture::BlockDistance(Matrix::FromEuler(back, order), M), (lock ? 64 : 16) * TestFixture::kEps);
      const Vector fromQuat = Quat::EulerAngles(q, order);
      EXPECT_LE(TestFixture::BlockDistance(Matrix::FromEuler(fromQuat, order), M),
                (lock ? 64 : 16) * TestFixture::kEps);
      if (lock) {
        const T last = lastAxis[o] == 0 ? back.x : lastAxis[o] == 1 ? back.y : back.z;
        EXPECT_EQ(last, T(0));
      }
    }
  }
}

TYPED_TEST(QuaternionTest, NaNComponentsGiveNaNAndNeverAWrongRotation) {
  using T = TypeParam;
  using Quat = typename TestFixture::Quat;
  using Matrix = typename TestFixture::Matrix;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  // NaN sits in x alone, so the checks read results that depend on x: the matrix element (1, 1) is
  // 1 - 2(xx + zz) for a unit quaternion, while (0, 0) in that form does not contain x.
  const Quat q{nan, 0, 0, 1}, unit = Quat::Identity();
  EXPECT_TRUE(std::isnan(Matrix::Rotation(q)(1, 1)));
  EXPECT_TRUE(std::isnan((q * unit).x));
  EXPECT_TRUE(std::isnan(Quat::Slerp(unit, q, T(0.5)).x));
  // A zero quaternion has no direction, and the result has to be NaN instead of a silently
  // substituted identity.
  EXPECT_TRUE(std::isnan(Quat::Normalized(Quat{0, 0, 0, 0}).w));
  EXPECT_TRUE(std::isnan(Quat::FromAxisAngle({nan, 0, 1}, T(1)).x));
}

}  // namespace
}  // namespace ostrel_test

// The component-wise helpers and the matrix acting on points, vectors and
// 4-vectors: a table of operands with -0, subnormals, infinities and NaN
// against plain arithmetic in the stated order, bit for bit; Lerp's exact
// ends; and the exact loads and stores of sixteen elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "support/ElementTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using namespace QTR;

// Twelve values. The tests index this table modulo its size, so a changed length changes which
// operands meet. -min() is the negative normal number nearest zero, not the lowest value.
template <typename T>
std::vector<T> Operands() {
  const T inf = std::numeric_limits<T>::infinity();
  return {T(0),
          T(-0.0),
          T(1),
          T(-2.5),
          T(0.1),
          T(3e-3),
          std::numeric_limits<T>::denorm_min(),
          -std::numeric_limits<T>::min(),
          std::numeric_limits<T>::max(),
          inf,
          -inf,
          std::numeric_limits<T>::quiet_NaN()};
}

template <typename V>
bool SameVector(const V& got, const V& expected, unsigned n) {
  for (unsigned i = 0; i < n; ++i)
    if (!SameResult(got[i], expected[i])) return false;
  return true;
}

// The ends need their own branches, because the formula alone would not give the operands back:
// with a = -0, b = 1 and t = 0 it yields -0 * 1 + 1 * 0 = +0, and with b infinite, inf * 0 is NaN.
template <typename T>
T PlainLerp(T a, T b, T t) {
  return t == 0 ? a : t == 1 ? b : a * (1 - t) + b * t;
}

// sqrt of a plain sum of squares where it is finite and normal, else the
// library's scaled Length.
template <typename T>
T PlainOrLength(T sumOfSquares, T scaledLength) {
  // A NaN sum fails both comparisons, so it goes to scaledLength together with zero, subnormal and
  // infinite sums.
  const bool plain = sumOfSquares >= std::numeric_limits<T>::min() && sumOfSquares <= std::numeric_limits<T>::max();
  return plain ? std::sqrt(sumOfSquares) : scaledLength;
}

template <typename T>
class ComponentAlgebra : public ::testing::Test {};
TYPED_TEST_SUITE(ComponentAlgebra, Elements, ElementNames);

TYPED_TEST(ComponentAlgebra, ComponentWiseHelpersAreThePlainOperations) {
  using T = TypeParam;
  const std::vector<T> x = Operands<T>();
  const std::size_t n = x.size();
  // Besides the exact ends and points between them, -0.5 and 2 require Lerp to extrapolate and not
  // clamp t.
  const T ts[] = {T(0), T(1), T(0.25), T(0.5), T(-0.5), T(2), T(1) / 3};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      // i and j run independently over the table, so in each lane all 144 pairs of operands meet;
      // the offsets put different entries side by side in one vector.
      const T a0 = x[i], a1 = x[(i + 3) % n], a2 = x[(i + 7) % n], a3 = x[(i + 5) % n];
      const T b0 = x[j], b1 = x[(j + 1) % n], b2 = x[(j + 4) % n], b3 = x[(j + 9) % n];
      const vTVector3<T> a(a0, a1, a2), b(b0, b1, b2);
      const vTVec4<T, true> a4(a0, a1, a2, a3), b4(b0, b1, b2, b3);
      EXPECT_TRUE(SameVector(a * b, vTVector3<T>(a0 * b0, a1 * b1, a2 * b2), 3));
      EXPECT_TRUE(SameVector(a / b, vTVector3<T>(a0 / b0, a1 / b1, a2 / b2), 3));
      EXPECT_TRUE(SameVector(a4 * b4, vTVec4<T, true>(a0 * b0, a1 * b1, a2 * b2, a3 * b3), 4));
      EXPECT_TRUE(SameVector(a4 / b4, vTVec4<T, true>(a0 / b0, a1 / b1, a2 / b2, a3 / b3), 4));
      EXPECT_TRUE(SameVector(Abs(a), vTVector3<T>(std::fabs(a0), std::fabs(a1), std::fabs(a2)), 3));
      EXPECT_EQ(std::signbit(Abs(a4).x), false) << "the sign is cleared, of -0 too";
      // Clamp with a NaN-free box keeps a NaN component and bounds the rest.
      const vTVector3<T> lo(-1, -1, -1), hi(2, 2, 2);
      // -0 lies inside the box and must come back as -0, while the infinities land on -1 and 2.
      const vTVector3<T> c = Clamp(a, lo, hi);
      for (unsigned k = 0; k < 3; ++k) {
        if (std::isnan(a[k]))
          EXPECT_TRUE(std::isnan(c[k]));
        else
          EXPECT_TRUE(SameResult(c[k], a[k] < -1 ? T(-1) : a[k] > 2 ? T(2) : a[k]));
      }
      EXPECT_TRUE(SameVector(Clamp(a, T(-1), T(2)), c, 3));
      for (T t : ts) {
        const vTVector3<T> expected(PlainLerp(a0, b0, t), PlainLerp(a1, b1, t), PlainLerp(a2, b2, t));
        EXPECT_TRUE(SameVector(Lerp(a, b, t), expected, 3)) << "t " << t;
        EXPECT_TRUE(SameVector(Lerp(vTPoint3<T>(a), vTPoint3<T>(b), t), vTPoint3<T>(expected), 3));
        const vTVec4<T, false> l4 = Lerp(vTVec4<T, false>(a4), vTVec4<T, false>(b4), t);
        EXPECT_TRUE(SameResult(l4.w, PlainLerp(a3, b3, t)));
      }
      // Lerp's ends are the operands themselves, bit for bit: -0, inf, NaN.
      EXPECT_TRUE(SameVector(Lerp(a, b, T(0)), a, 3));
      EXPECT_TRUE(SameVector(Lerp(a, b, T(1)), b, 3));
      // SameResult takes any NaN for any other, so the sign bit is compared on its own.
      EXPECT_EQ(std::signbit(Lerp(a, b, T(0)).x), std::signbit(a0));
      // Distances: the rounded difference, then sqrt of the plain sum of
      // squares where that is finite and normal, Length where it is not.
      const vTVector3<T> d(a0 - b0, a1 - b1, a2 - b2);
      // The grouping is part of the expected result: another order can round differently in the
      // last bit. An inf - inf in d makes this sum NaN, which sends d3 to Length.
      const T d2 = (d.x * d.x + d.y * d.y) + d.z * d.z;
      const T d3 = PlainOrLength(d2, Length(d));
      EXPECT_TRUE(SameResult(Distance(a, b), d3));
      EXPECT_TRUE(SameResult(Distance(vTPoint3<T>(a), vTPoint3<T>(b)), d3));
      EXPECT_TRUE(SameResult(DistanceSquared(a, b), d2));
      EXPECT_TRUE(SameResult(DistanceSquared(vTPoint3<T>(a), vTPoint3<T>(b)), d2));
      const vTVec4<T, true> d4(a0 - b0, a1 - b1, a2 - b2, a3 - b3);
      EXPECT_TRUE(SameResult(Distance(a4, b4), PlainOrLength(LengthSquared(d4), Length(d4))));
      EXPECT_TRUE(SameResult(DistanceSquared(a4, b4), LengthSquared(d4)));
    }
}

TYPED_TEST(ComponentAlgebra, DistanceNeitherOverflowsNorUnderflows) {
  using T = TypeParam;
  // The difference is max / 2 and so is finite, but its square overflows; a plain square root
  // would return infinity.
  const T big = std::numeric_limits<T>::max() / 4;
  EXPECT_EQ(Distance(vTPoint3<T>(big, 0, 0), vTPoint3<T>(-big, 0, 0)), 2 * big);
  EXPECT_EQ(Distance(vTPoint3<T>(1, 2, 3), vTPoint3<T>(4, 6, 3)), T(5));
  // Three times the smallest subnormal; its square rounds to 0, and the distance must still come
  // out exactly.
  const T tiny = std::numeric_limits<T>::denorm_min() * 3;
  EXPECT_EQ(Distance(vTVector3<T>(tiny, 0, 0), vTVector3<T>(0, 0, 0)), tiny) << "no underflow to 0";
  EXPECT_EQ(DistanceSquared(vTVector3<T>(1, 2, 3), vTVector3<T>(4, 6, 3)), T(25));
}

template <typename T, bool A>
void CheckMatrixProducts() {
  const std::vector<T> x = Operands<T>();
  vTMatrix44<T, A> M;
  // Indices 4, 9 and 14 take 0.1, infinity and 1 from the table; in column-major order these are
  // M(0, 1), M(1, 2) and M(2, 3). The bottom row is not 0, 0, 0, 1, so a divide by w in the point
  // product would show up.
  for (unsigned i = 0; i < 16; ++i) M.m[i] = i % 5 == 4 ? x[i % x.size()] : T(0.5) + T(i) / 7;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const T px = x[i], py = x[(i + 2) % x.size()], pz = T(1.5), pw = x[(i + 5) % x.size()];
    const vTPoint3<T> p = M * vTPoint3<T>(px, py, pz);
    const vTVector3<T> v = M * vTVector3<T>(px, py, pz);
    // The vector has the opposite flag to the matrix, so the two calls of this template cover both
    // mixed pairings.
    const vTVec4<T, !A> v4 = M * vTVec4<T, !A>(px, py, pz, pw);
    for (unsigned r = 0; r < 3; ++r) {
      EXPECT_TRUE(SameResult(p[r], ((M(r, 0) * px + M(r, 1) * py) + M(r, 2) * pz) + M(r, 3)));
      EXPECT_TRUE(SameResult(v[r], (M(r, 0) * px + M(r, 1) * py) + M(r, 2) * pz));
    }
    for (unsigned r = 0; r < 4; ++r)
      EXPECT_TRUE(SameResult(v4[r], ((M(r, 0) * px + M(r, 1) * py) + M(r, 2) * pz) + M(r, 3) * pw)) << r;
  }
}

TYPED_TEST(ComponentAlgebra, MatrixTimesPointVectorAndVec4) {
  CheckMatrixProducts<TypeParam, false>();
  CheckMatrixProducts<TypeParam, true>();
}

TYPED_TEST(ComponentAlgebra, SixteenElementsLoadAndStoreExactly) {
  using T = TypeParam;
  T columnMajor[16], rowMajor[16];
  // Small multiples of a quarter are exact in binary and all distinct, so a misplaced element is
  // noticed; the -0 and the subnormal set below reveal a lost sign or a flush to zero.
  for (unsigned i = 0; i < 16; ++i) columnMajor[i] = T(i) + T(0.25);
  columnMajor[3] = -0.0;
  columnMajor[7] = std::numeric_limits<T>::denorm_min();
  // Transposes the layout: columnMajor[7], which is row 3 of column 1, goes to rowMajor[4 * 3 + 1]
  // = rowMajor[13].
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) rowMajor[4 * r + c] = columnMajor[4 * c + r];
  const auto M = vTMatrix44<T, true>::FromColumnMajor(columnMajor);
  const auto R = vTMatrix44<T, false>::FromRowMajor(rowMajor);
  EXPECT_EQ(std::memcmp(M.m, columnMajor, sizeof columnMajor), 0);
  EXPECT_EQ(std::memcmp(R.m, columnMajor, sizeof columnMajor), 0);
  EXPECT_EQ(M(3, 1), columnMajor[7]);
  T back[16];
  // Each matrix is written out in the layout it was not read from, so the same mistake in a
  // matching load and store cannot cancel out.
  R.ToColumnMajor(back);
  EXPECT_EQ(std::memcmp(back, columnMajor, sizeof back), 0);
  M.ToRowMajor(back);
  EXPECT_EQ(std::memcmp(back, rowMajor, sizeof back), 0);
}

TYPED_TEST(ComponentAlgebra, MatrixEulerAnglesAreTheQuaternionsFunction) {
  using T = TypeParam;
  const vTVector3<T> angles(T(0.3), T(-1.1), T(0.9));  // every angle a valid middle one
  for (EEulerOrder order : {eXYZ, eXZY, eYXZ, eYZX, eZXY, eZYX}) {
    const auto M = vTMatrix44<T, false>::FromEuler(angles, order);
    const vTVector3<T> got = M.EulerAngles(order), expected = vTQuaternion<T>::EulerAngles(M, order);
    EXPECT_TRUE(SameVector(got, expected, 3)) << order;
    // The static function must be matched bit for bit, but the input angles only within a
    // tolerance, since the trigonometry on the way there and back rounds. For float, 64 epsilons
    // are about 7.6e-6.
    const T eps = std::numeric_limits<T>::epsilon();
    EXPECT_NEAR(got.x, angles.x, 64 * eps);
    EXPECT_NEAR(got.z, angles.z, 64 * eps);
  }
}

}  // namespace
}  // namespace ostrel_test

// One-call TRS composition and its inverse, Decompose, and the hierarchy
// update: FromTRS against the builders' products, Decompose's round trip
// over a table (mirrors, 180-degree turns, scales 1e-6 to 1e6) and its
// refusals, and UpdateHierarchy bit for bit against a chain of reference
// products on every kernel set, with infinities, NaN, -0 and subnormals in
// the operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

using QTR::vTMatrix44;
using QTR::vTQuaternion;
using QTR::vTVector3;

// Checks matrix composition, decomposition and parent-child updates by comparing the results with
// a slower or independent calculation. The typed tests share one table of translations, rotations
// and scales, compose a matrix from each row, take it apart and compose it again; the matrices are
// compared because different parts can describe the same one. Matrices with slightly slanted
// columns go through a helper whose tolerance grows with the measured slant. Refusal tests fill
// the outputs with known values first, so a write on failure shows. The hierarchy tests build
// random parent tables in which a parent precedes its child, and run once for each kernel set.
template <typename Matrix>
class TransformCompositionTest : public ::testing::Test {};
using MatrixTypes = ::testing::Types<QTR::vMatrix44f, QTR::vMatrix44fA, QTR::vMatrix44d, QTR::vMatrix44dA>;
struct MatrixTypeNames {
  template <typename M>
  static std::string GetName(int) {
    // A matrix aligned no more strictly than its element gets the bare name; stricter alignment
    // adds the suffix, so the two variants of one element type stay apart in the test list.
    return std::string(sizeof(typename M::value_type) == 4 ? "float" : "double") +
           (alignof(M) > sizeof(typename M::value_type) ? "_aligned" : "");
  }
};
TYPED_TEST_SUITE(TransformCompositionTest, MatrixTypes, MatrixTypeNames);

// A table of T, R, S: identity, half turns, mirrors, tiny and huge scales.
template <typename T>
struct TRS {
  vTVector3<T> t;
  vTQuaternion<T> r;
  vTVector3<T> s;
};
template <typename T>
std::vector<TRS<T>> TRSCases() {
  using Q = vTQuaternion<T>;
  // Half turns put the quaternion's w next to zero, where recovering a rotation by dividing by w
  // would lose its accuracy.
  const T pi = T(3.14159265358979323846L);
  std::vector<TRS<T>> cases = {
      {{0, 0, 0}, Q::Identity(), {1, 1, 1}},
      {{1, 2, 3}, Q::FromAxisAngle({1, 0, 0}, pi), {2, 2, 2}},
      {{-5, 0, 7}, Q::FromAxisAngle({0, 1, 0}, pi), {1, 3, 0.5}},
      {{0, 0, 0}, Q::FromAxisAngle({1, 1, 0}, pi), {1e-6f, 1e6f, 1}},
      {{1e3, -1e3, 0}, Q::FromAxisAngle({0.3, -0.2, 0.9}, 1.1f), {-2, 1, 1}},
      {{0, 1, 0}, Q::FromAxisAngle({0, 0, 1}, 0.4f), {1, -1, 1}},
      {{0, 1, 0}, Q::FromAxisAngle({0, 0, 1}, -2.4f), {-1, -1, -1}},
      {{4, 4, 4}, Q::FromAxisAngle({1, 2, 3}, 2.0f), {1e6f, 1e6f, 1e-6f}},
  };
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(-6, 6);
  for (int i = 0; i < 300; ++i) {
    // Only every third row may have negative scales, each axis with an even chance. One or three
    // negatives make a mirror, two make a plain rotation, so those rows cover both.
    auto scale = [&] { return T((unit(engine) < 0 && i % 3 == 0 ? -1 : 1) * std::pow(10.0, exponent(engine))); };
    cases.push_back({{T(unit(engine) * 100), T(unit(engine) * 100), T(unit(engine) * 100)},
                     Q::FromAxisAngle({T(unit(engine)), T(unit(engine)), T(unit(engine))}, T(unit(engine) * pi)),
                     {scale(), scale(), scale()}});
  }
  return cases;
}

TYPED_TEST(TransformCompositionTest, FromTRSEqualsTheBuildersProductAndComposeTRSItsBits) {
  using M = TypeParam;
  using T = typename M::value_type;
  const auto cases = TRSCases<T>();
  std::vector<vTVector3<T>> t, s;
  std::vector<vTQuaternion<T>> r;
  for (const auto& c : cases) {
    const M built = M::FromTRS(c.t, c.r, c.s);
    M product;
    M::MultiplyAB(product, M::Translation(c.t.x, c.t.y, c.t.z), M::Rotation(c.r));
    // The order is T * R * S, so a column vector is scaled first, then rotated, then moved.
    product = product * M::Scaling(c.s.x, c.s.y, c.s.z);
    // EXPECT_EQ compares values, so 0 and -0 count as equal here; the batch check further down is
    // the one that compares bits.
    for (unsigned e = 0; e < 16; ++e) EXPECT_EQ(built.m[e], product.m[e]) << e;
    t.push_back(c.t), r.push_back(c.r), s.push_back(c.s);
  }
  // One matrix more than the 308 cases (8 fixed and 300 random): the last is a guard that
  // ComposeTRS must leave alone.
  std::vector<M> batch(cases.size() + 1);
  batch.back() = M::Scaling(7, 7, 7);
  M::ComposeTRS(batch.data(), t.data(), r.data(), s.data(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(M::BitwiseEqual(batch[i], M::FromTRS(t[i], r[i], s[i]))) << i;
  EXPECT_EQ(batch.back().m[0], T(7));  // nothing written past n
  // operator* is MultiplyAB, bit for bit.
  const M a = M::FromTRS(t[3], r[3], s[3]), b = M::FromTRS(t[9], r[9], s[9]);
  M expected;
  M::MultiplyAB(expected, a, b);
  EXPECT_TRUE(M::BitwiseEqual(a * b, expected));
}

TYPED_TEST(TransformCompositionTest, DecomposeRoundTripsWithinTheStatedBound) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T eps = std::numeric_limits<T>::epsilon();
  for (const auto& c : TRSCases<T>()) {
    const M original = M::FromTRS(c.t, c.r, c.s);
    vTVector3<T> t, s;
    vTQuaternion<T> r;
    ASSERT_TRUE(M::Decompose(original, t, r, s)) << c.s.x << " " << c.s.y << " " << c.s.z;
    // A mirror lands on x alone; the scales' magnitudes are the columns' lengths.
    const bool mirrored = ((c.s.x < 0) != (c.s.y < 0)) != (c.s.z < 0);
    EXPECT_EQ(s.x < 0, mirrored);
    EXPECT_GT(s.y, T(0));
    EXPECT_GT(s.z, T(0));
    EXPECT_NEAR(std::abs(s.y), std::abs(c.s.y), 8 * eps * std::abs(c.s.y));
    // Dot(r, r) is the squared length, so this requires a unit quaternion.
    EXPECT_NEAR(std::abs(vTQuaternion<T>::Dot(r, r)), T(1), 4 * eps);
    // Parts are not compared with the inputs: a scale of (1, -1, 1) comes back with the sign on x
    // and another rotation, and r and -r are the same rotation. Only the recomposed matrix has to
    // agree.
    const M back = M::FromTRS(t, r, s);
    const T scale[3] = {s.x, s.y, s.z};
    // The tolerance follows each column's own scale. In float 16 eps is about 1.9e-6, which allows
    // 1.9 in a column of scale 1e6 but 1.9e-12 in one of scale 1e-6; a single tolerance for the
    // matrix would let the small column be entirely wrong.
    for (unsigned col = 0; col < 3; ++col)
      for (unsigned row = 0; row < 3; ++row)
        EXPECT_LE(std::abs(back(row, col) - original(row, col)), 16 * eps * std::abs(scale[col]))
            << "element (" << row << ", " << col << ")";
    // The translation has to come back exactly, with no tolerance.
    for (unsigned row = 0; row < 4; ++row) EXPECT_EQ(back(row, 3), original(row, 3));
  }
}

TYPED_TEST(TransformCompositionTest, DecomposeRefusesWhatIsNotTranslationRotationScale) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T nan = std::numeric_limits<T>::quiet_NaN(), inf = std::numeric_limits<T>::infinity();
  const M base = M::FromTRS({1, 2, 3}, vTQuaternion<T>::FromAxisAngle({1, 2, 3}, T(0.5)), {2, 3, 4});
  struct Case {
    const char* what;
    // Index into the column-major array, 4 * column + row: 12 is the x translation and 3 the start
    // of the bottom row.
    unsigned element;
    T value;
  };
  // The shear of 0.01 on a column of length 3 moves the dot of the first two unit columns by about
  // 0.01 / 3 * 0.886 = 0.003, over ten times the 2^-12 = 0.00024 used as the limit further down.
  const Case cases[] = {
      {"a NaN", 5, nan},
      {"an infinite translation", 12, inf},
      {"projective bottom row", 3, T(0.01)},
      {"bottom-right not 1", 15, T(2)},
      {"a zero column", 0, T(0)},  // with elements 1 and 2 below
      {"a shear", 4, base.m[4] + T(0.01)},
      {"a subnormal column", 8, std::numeric_limits<T>::denorm_min()},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so every matrix has just the one defect.
    M m = base;
    m.m[c.element] = c.value;
    // Elements 0 and 8 head columns 0 and 2; the value has to fill all three rows, or the column
    // would keep an ordinary length and be refused for its slant instead.
    if (c.element == 0 || c.element == 8) m.m[c.element + 1] = m.m[c.element + 2] = c.value;
    // The nines must survive a refusal; one component of each output is checked.
    vTVector3<T> t(9, 9, 9), s(9, 9, 9);
    vTQuaternion<T> r(9, 9, 9, 9);
    EXPECT_FALSE(M::Decompose(m, t, r, s)) << c.what;
    EXPECT_EQ(t.x, T(9)) << c.what;
    EXPECT_EQ(r.w, T(9)) << c.what;
    EXPECT_EQ(s.z, T(9)) << c.what;
  }
  // Two parallel columns: singular.
  M parallel = base;
  // Both columns are finite and nonzero, so only the angle between them, a unit dot of 1, gives
  // grounds for refusal.
  for (unsigned row = 0; row < 3; ++row) parallel(row, 1) = 2 * parallel(row, 0);
  vTVector3<T> t, s;
  vTQuaternion<T> r;
  EXPECT_FALSE(M::Decompose(parallel, t, r, s));
}

// The largest |dot| of the 3x3 block's columns made unit, in long double:
// the shear Decompose accepts and the round trip's bound depends on.
template <typename M>
long double ShearOf(const M& m) {
  // Indexed column first, the reverse of m(row, column).
  long double unit[3][3];
  for (unsigned c = 0; c < 3; ++c) {
    long double length = 0;
    for (unsigned r = 0; r < 3; ++r) length += static_cast<long double>(m(r, c)) * m(r, c);
    // Columns must be nonzero. A zero one would give 0 / 0, and std::max drops a NaN second
    // argument, so its slant would count as 0.
    for (unsigned r = 0; r < 3; ++r) unit[c][r] = m(r, c) / std::sqrt(length);
  }
  long double d = 0;
  for (unsigned a = 0; a < 3; ++a)
    for (unsigned b = a + 1; b < 3; ++b)
      d = std::max(d, std::abs(unit[a][0] * unit[b][0] + unit[a][1] * unit[b][1] + unit[a][2] * unit[b][2]));
  return d;
}

// Decompose accepts m, and FromTRS of the parts is within the stated
// (16 eps + 2 d) |s_j| of each element.
template <typename M>
void ExpectRoundTripWithinTheShearBound(const M& m, const std::string& what) {
  using T = typename M::value_type;
  vTVector3<T> t, s;
  vTQuaternion<T> r;
  // ASSERT leaves only this helper, before the parts are used; a caller's loop goes on to its next
  // matrix.
  ASSERT_TRUE(M::Decompose(m, t, r, s)) << what;
  // For a shear of 2^-13 in float this is about 2^-19 + 2^-12, so the slant and not rounding
  // dominates.
  const long double bound = 16 * std::numeric_limits<T>::epsilon() + 2 * ShearOf(m);
  const M back = M::FromTRS(t, r, s);
  const T scale[3] = {s.x, s.y, s.z};
  for (unsigned col = 0; col < 3; ++col)
    for (unsigned row = 0; row < 3; ++row)
      ASSERT_LE(std::abs(static_cast<long double>(back(row, col)) - static_cast<long double>(m(row, col))),
                bound * std::abs(scale[col]))
          << what << ", element (" << row << ", " << col << ")";
}

TYPED_TEST(TransformCompositionTest, DecomposeOfAShearItAcceptsKeepsTheStatedBound) {
  using M = TypeParam;
  using T = typename M::value_type;
  // A shear of 2^-13 of the y column along x, and of 2^-27 (under double's
  // old tolerance).
  for (const T shear : {T(0x1p-13), T(0x1p-27), T(0x1p-12) * T(0.99)}) {
    M m = M::Scaling(1, 1, 1);
    // The y column becomes (shear, 1, 0) against an x column of (1, 0, 0), so their unit dot is
    // shear itself but for a tiny second-order term.
    m(0, 1) = shear;
    ExpectRoundTripWithinTheShearBound(m, "shear " + std::to_string(static_cast<double>(shear)));
  }
  // Rotated, scaled and sheared in every column pair, up to the tolerance.
  std::mt19937_64 engine(17);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(-6, 6);
  for (int i = 0; i < 3000; ++i) {
    auto scale = [&] { return T(std::pow(10.0, exponent(engine))); };
    M m = M::FromTRS(
        {1, 2, 3},
        vTQuaternion<T>::FromAxisAngle({T(unit(engine)), T(unit(engine)), T(unit(engine))}, T(unit(engine) * 3)),
        i % 4 == 0 ? vTVector3<T>(1, 1, 1) : vTVector3<T>(scale(), scale(), scale()));
    // Between 2^-12 and 2^-27.
    const double size = std::ldexp(1.0, -12 - static_cast<int>(engine() % 16));
    // Every addition reads this copy, so a column already slanted does not feed into the next.
    const M rotated = m;
    // Each column gains a little of the other two, resized by the ratio of their absolute sums so
    // that the slant is relative to the column it lands on. Two columns can each lean up to about
    // 0.45 * size toward the other, and the ratio can raise that further, so at the largest size
    // some matrices pass the limit and are skipped.
    for (unsigned col = 0; col < 3; ++col)
      for (unsigned from = 0; from < 3; ++from)
        if (from != col)
          for (unsigned row = 0; row < 3; ++row)
            m(row, col) += T(0.45 * size * unit(engine)) * rotated(row, from) *
                           (std::abs(rotated(0, col)) + std::abs(rotated(1, col)) + std::abs(rotated(2, col))) /
                           (std::abs(rotated(0, from)) + std::abs(rotated(1, from)) + std::abs(rotated(2, from)));
    if (ShearOf(m) > 0x1p-12L) continue;  // refused by design
    ExpectRoundTripWithinTheShearBound(m, "random shear " + std::to_string(i));
  }
}

TYPED_TEST(TransformCompositionTest, DecomposeRefusesAColumnWhoseLengthOverflows) {
  using M = TypeParam;
  using T = typename M::value_type;
  const T big = std::numeric_limits<T>::max();
  M m = M::FromTRS({0, 0, 0}, vTQuaternion<T>::Identity(), {1, 1, 1});
  m(0, 0) = big, m(1, 0) = big, m(2, 0) = 0;  // length sqrt(2) times the largest T
  // Perpendicular to the first column, so the overflowing length is the only reason to refuse.
  m(0, 1) = -1, m(1, 1) = 1, m(2, 1) = 0;
  vTVector3<T> t(9, 9, 9), s(9, 9, 9);
  vTQuaternion<T> r(9, 9, 9, 9);
  EXPECT_FALSE(M::Decompose(m, t, r, s));
  EXPECT_EQ(s.x, T(9));
  EXPECT_EQ(r.w, T(9));
  // The same directions at a length T holds are taken apart: 45 degrees about z.
  m(0, 0) = m(1, 0) = big / 2;
  ASSERT_TRUE(M::Decompose(m, t, r, s));
  // Half of 45 degrees gives |z| = sin(22.5 degrees), about 0.383; the absolute value admits
  // either sign of the quaternion.
  EXPECT_NEAR(std::abs(r.z), std::sin(std::atan(T(1)) / 2), 8 * std::numeric_limits<T>::epsilon());
  EXPECT_TRUE(std::isfinite(s.x));
}

// Double matrices widened from float data carry float rounding in their
// columns' dots; the double Decompose takes them apart as the float one does.
TEST(DecomposeOfWidenedFloatData, AcceptsWhatTheFloatDecomposeAccepts) {
  using QTR::vMatrix44d;
  using QTR::vMatrix44f;
  vTVector3<float> tf, sf;
  vTQuaternion<float> rf;
  const vMatrix44f single =
      vMatrix44f::FromTRS({1, 2, 3}, vTQuaternion<float>::FromAxisAngle({1, 2, 3}, 0.5f), {1, 1, 1});
  ASSERT_TRUE(vMatrix44f::Decompose(single, tf, rf, sf));
  // Float rounding leaves column dots far above double's eps, so the 2 d term of the bound carries
  // this check.
  ExpectRoundTripWithinTheShearBound(vMatrix44d(single), "the widened (1, 2, 3), 0.5 rotation");
  std::mt19937_64 engine(23);
  std::uniform_real_distribution<float> unit(-1, 1), exponent(-3, 3);
  int accepted = 0;
  for (int i = 0; i < 10000; ++i) {
    const vMatrix44f m = vMatrix44f::FromTRS(
        {unit(engine), unit(engine), unit(engine)},
        vTQuaternion<float>::FromAxisAngle({unit(engine), unit(engine), unit(engine)}, 3 * unit(engine)),
        {std::pow(10.0f, exponent(engine)), std::pow(10.0f, exponent(engine)), std::pow(10.0f, exponent(engine))});
    if (!vMatrix44f::Decompose(m, tf, rf, sf)) continue;
    ++accepted;
    ExpectRoundTripWithinTheShearBound(vMatrix44d(m), "widened float rotation " + std::to_string(i));
  }
  // Makes the skip in the loop harmless: a single refusal by the float version fails the test.
  EXPECT_EQ(accepted, 10000);
}

// The hierarchy update on every kernel set.
class HierarchyTest : public KernelSetTest {
 protected:
  // n nodes with parents drawn before them (or roots), locals of mixed
  // values: ordinary, and -0, infinities, NaN, subnormals now and then.
  template <typename M>
  static void MakeNodes(std::size_t n, std::vector<M>& local, std::vector<std::int32_t>& parent, std::uint64_t seed) {
    using T = typename M::value_type;
    RandomOperands<T> operands(seed);
    // Parents have their own engine, so the tree depends only on n and the seed, not on how many
    // draws the element values take.
    std::mt19937_64 engine(seed);
    local.resize(n);
    parent.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (T& e : local[i].m) e = operands.Mixed(3);
      // Testing i == 0 first keeps engine() % i from dividing by zero. Otherwise about one node in
      // eight is a root, and the rest get a parent from 0 to i - 1.
      parent[i] = i == 0 || engine() % 8 == 0 ? -1 : static_cast<std::int32_t>(engine() % i);
    }
  }

  template <typename M>
  static void ExpectBitsOfReferenceChain() {
    using T = typename M::value_type;
    // Zero nodes must succeed and write nothing.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{17}, std::size_t{300}}) {
      std::vector<M> local;
      std::vector<std::int32_t> parent;
      MakeNodes(n, local, parent, 100 + n);
      M root;
      RandomOperands<T>(7).Matrix(root.m);
      std::vector<M> world(n + 1), expected(n);
      world[n] = M::Scaling(3, 3, 3);
      ASSERT_TRUE(M::UpdateHierarchy(world.data(), local.data(), parent.data(), n, root));
      for (std::size_t i = 0; i < n; ++i) {
        // The parent's product is ready because its index is below i. It is taken from expected,
        // not world, so a wrong result cannot leak into the reference.
        const M& above = parent[i] < 0 ? root : expected[parent[i]];
        ReferenceProduct(above.m, local[i].m, expected[i].m);
        ASSERT_EQ(FirstMismatch(world[i].m, expected[i].m), -1) << "node " << i << " of " << n;
      }
      EXPECT_EQ(world[n].m[0], T(3));  // nothing written past n
    }
  }

  template <typename M>
  static void ExpectBadParentsRefused() {
    std::vector<M> local;
    std::vector<std::int32_t> parent;
    MakeNodes(10, local, parent, 3);
    const M root = M::Translation(1, 2, 3);
    // Node 5 as its own parent, a later node, and two indices far outside the ten matrices.
    for (const std::int32_t bad : {5, 6, 1000000, std::numeric_limits<std::int32_t>::max()}) {
      std::vector<std::int32_t> p = parent;
      p[5] = bad;
      std::vector<M> world(10, M::Scaling(9, 9, 9)), expected(10);
      EXPECT_FALSE(M::UpdateHierarchy(world.data(), local.data(), p.data(), 10, root)) << bad;
      // The reference is the valid tree cut to its first five nodes.
      ASSERT_TRUE(M::UpdateHierarchy(expected.data(), local.data(), parent.data(), 5, root));
      // A refusal is not all or nothing: nodes before the bad one hold finished results, while
      // that node and all after it stay untouched.
      for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(M::BitwiseEqual(world[i], expected[i])) << i;
      for (std::size_t i = 5; i < 10; ++i) EXPECT_TRUE(M::BitwiseEqual(world[i], M::Scaling(9, 9, 9))) << i;
    }
  }
};

TEST_P(HierarchyTest, EveryWorldMatrixHasTheBitsOfTheReferenceChain) {
  // Named so that it lives to the end of the test; an unnamed temporary would be destroyed before
  // the first check.
  ScopedKernelSet installed(Set());
  ExpectBitsOfReferenceChain<QTR::vMatrix44f>();
  ExpectBitsOfReferenceChain<QTR::vMatrix44fA>();
  ExpectBitsOfReferenceChain<QTR::vMatrix44d>();
  ExpectBitsOfReferenceChain<QTR::vMatrix44dA>();
}

TEST_P(HierarchyTest, ParentsNotBeforeTheirChildrenAreRefusedWithoutReadingThem) {
  ScopedKernelSet installed(Set());
  ExpectBadParentsRefused<QTR::vMatrix44f>();
  ExpectBadParentsRefused<QTR::vMatrix44dA>();
}

// TEST_P bodies run only for the parameters instantiated here.
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(HierarchyTest);

}  // namespace
}  // namespace ostrel_test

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

// The fixture is empty and serves only to name the suite: each TYPED_TEST below is compiled once
// for each type in MatrixTypes, which it sees as TypeParam.
template <typename Matrix>
class TransformCompositionTest : public ::testing::Test {};
using MatrixTypes = ::testing::Types<QTR::vMatrix44f, QTR::vMatrix44fA, QTR::vMatrix44d, QTR::vMatrix44dA>;
struct MatrixTypeNames {
  // The name comes from the type's properties: a float matrix aligned to 16 bytes gives
  // "float_aligned", since 16 exceeds the element's 4, and one aligned to 4 gives "float". Without
  // this function the suites would be told apart by index only.
  template <typename M>
  static std::string GetName(int) {
    return std::string(sizeof(typename M::value_type) == 4 ? "float" : "double") +
           (alignof(M) > sizeof(typename M::value_type) ? "_aligned" : "");
  }
};
TYPED_TEST_SUITE(TransformCompositionTest, MatrixTypes, MatrixTypeNames);

// A table of T, R, S: identity, half turns, mirrors, tiny and huge scales.
template <typename T>
struct TRS {
  // The matrix is the product T * R * S, so a column vector is scaled first, then rotated, then
  // moved by t. A negative component of s mirrors that axis.
  vTVector3<T> t;
  vTQuaternion<T> r;
  vTVector3<T> s;
};
template <typename T>
std::vector<TRS<T>> TRSCases() {
  using Q = vTQuaternion<T>;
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
  // The fixed seed gives the same cases on each run, so a failing index can be reproduced.
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(-6, 6);
  for (int i = 0; i < 300; ++i) {
    // The exponent is drawn evenly, so small and large magnitudes between 1e-6 and 1e6 are equally
    // frequent. A negative sign can occur only in every third case. The sign's draw stands before
    // the test of i, so each call takes it whether or not it is used.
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
    // Exact equality is possible because T * R only places t beside the rotation, without
    // rounding, and S then multiplies each column by one factor, so each element is rounded once.
    // EXPECT_EQ compares values, so zeros of opposite sign pass; the batch below is held to the
    // bits of FromTRS.
    const M built = M::FromTRS(c.t, c.r, c.s);
    M product;
    M::MultiplyAB(product, M::Translation(c.t.x, c.t.y, c.t.z), M::Rotation(c.r));
    product = product * M::Scaling(c.s.x, c.s.y, c.s.z);
    for (unsigned e = 0; e < 16; ++e) EXPECT_EQ(built.m[e], product.m[e]) << e;
    t.push_back(c.t), r.push_back(c.r), s.push_back(c.s);
  }
  // One matrix more than is composed: the last is a guard whose 7 must survive the call.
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
    // The two != form an exclusive or, true for an odd number of negative scales. Two negative
    // scales amount to a half turn, which the rotation takes up, so s.x stays positive; with (-1,
    // -1, -1) one mirror remains.
    EXPECT_EQ(s.x < 0, mirrored);
    EXPECT_GT(s.y, T(0));
    EXPECT_GT(s.z, T(0));
    EXPECT_NEAR(std::abs(s.y), std::abs(c.s.y), 8 * eps * std::abs(c.s.y));
    EXPECT_NEAR(std::abs(vTQuaternion<T>::Dot(r, r)), T(1), 4 * eps);
    // The parts are not compared with c directly, because signs may move between rotation and
    // scale: (-1, -1, -1) comes back as a mirror in x and a rotation that differs by a half turn
    // about x. Only the recomposed matrix has to agree.
    const M back = M::FromTRS(t, r, s);
    const T scale[3] = {s.x, s.y, s.z};
    // The bound is relative to the column's own scale. With scales 1e-6 and 1e6 in one matrix, a
    // single absolute bound would be either too loose for the small column or too strict for the
    // large one.
    for (unsigned col = 0; col < 3; ++col)
      for (unsigned row = 0; row < 3; ++row)
        EXPECT_LE(std::abs(back(row, col) - original(row, col)), 16 * eps * std::abs(scale[col]))
            << "element (" << row << ", " << col << ")";
    // The last column holds the translation and the 1 below it, which go through no arithmetic
    // that rounds, so they must come back exactly.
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
    unsigned element;
    T value;
  };
  // Each row spoils one property of a matrix that Decompose would otherwise accept. Elements are
  // column-major, (r, c) at 4c + r, so 4 is the top of the second column, 12 the x translation and
  // 3 the start of the bottom row.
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
    M m = base;
    m.m[c.element] = c.value;
    // A column is degenerate only if all three of its elements are: with element 0 alone set to
    // zero, the other two would still give it a length. The square of the smallest subnormal
    // underflows to 0.
    if (c.element == 0 || c.element == 8) m.m[c.element + 1] = m.m[c.element + 2] = c.value;
    // The 9s are markers: a refusal must leave the three outputs as they were, and one component
    // of each is checked.
    vTVector3<T> t(9, 9, 9), s(9, 9, 9);
    vTQuaternion<T> r(9, 9, 9, 9);
    EXPECT_FALSE(M::Decompose(m, t, r, s)) << c.what;
    EXPECT_EQ(t.x, T(9)) << c.what;
    EXPECT_EQ(r.w, T(9)) << c.what;
    EXPECT_EQ(s.z, T(9)) << c.what;
  }
  // Two parallel columns: singular.
  M parallel = base;
  // Both columns are finite and nonzero, so checks of their lengths alone would pass; only
  // comparing the columns with each other shows the fault.
  for (unsigned row = 0; row < 3; ++row) parallel(row, 1) = 2 * parallel(row, 0);
  vTVector3<T> t, s;
  vTQuaternion<T> r;
  EXPECT_FALSE(M::Decompose(parallel, t, r, s));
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
    std::mt19937_64 engine(seed);
    local.resize(n);
    parent.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (T& e : local[i].m) e = operands.Mixed(3);
      // The test of i == 0 comes first and keeps the modulo from dividing by zero. About one node
      // in eight becomes a root, and the rest get a parent from 0 to i - 1, so node 5 gets one of
      // 0 to 4.
      parent[i] = i == 0 || engine() % 8 == 0 ? -1 : static_cast<std::int32_t>(engine() % i);
    }
  }

  template <typename M>
  static void ExpectBitsOfReferenceChain() {
    using T = typename M::value_type;
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{17}, std::size_t{300}}) {
      std::vector<M> local;
      std::vector<std::int32_t> parent;
      MakeNodes(n, local, parent, 100 + n);
      M root;
      RandomOperands<T>(7).Matrix(root.m);
      // world has one matrix more than there are nodes, a guard against writing past n; with n = 0
      // it is the only element.
      std::vector<M> world(n + 1), expected(n);
      world[n] = M::Scaling(3, 3, 3);
      ASSERT_TRUE(M::UpdateHierarchy(world.data(), local.data(), parent.data(), n, root));
      for (std::size_t i = 0; i < n; ++i) {
        // Since a parent comes before its child, expected[parent[i]] is already final here. The
        // chain is built from reference results alone and never from world, so an error in the
        // update cannot carry over into what it is compared with.
        const M& above = parent[i] < 0 ? root : expected[parent[i]];
        ReferenceProduct(above.m, local[i].m, expected[i].m);
        // FirstMismatch gives -1 when no element differs. The assertion stops at the first bad
        // node, because its descendants would inherit the error.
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
    // Node 5 gets itself, a later node, or an index far beyond the ten matrices. Following one of
    // the last two would read outside the array.
    for (const std::int32_t bad : {5, 6, 1000000, std::numeric_limits<std::int32_t>::max()}) {
      std::vector<std::int32_t> p = parent;
      p[5] = bad;
      std::vector<M> world(10, M::Scaling(9, 9, 9)), expected(10);
      EXPECT_FALSE(M::UpdateHierarchy(world.data(), local.data(), p.data(), 10, root)) << bad;
      // The first five nodes have good parents, so an update of just those gives what must stand
      // in world. The refusal comes at node 5 and does not undo the earlier nodes, while 5 to 9
      // keep their filling of 9s.
      ASSERT_TRUE(M::UpdateHierarchy(expected.data(), local.data(), parent.data(), 5, root));
      for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(M::BitwiseEqual(world[i], expected[i])) << i;
      for (std::size_t i = 5; i < 10; ++i) EXPECT_TRUE(M::BitwiseEqual(world[i], M::Scaling(9, 9, 9))) << i;
    }
  }
};

TEST_P(HierarchyTest, EveryWorldMatrixHasTheBitsOfTheReferenceChain) {
  // UpdateHierarchy takes no kernel set as an argument, so the set under test has to be installed
  // first. The object has a name in order to live until the end of the test; a temporary would be
  // gone before the first check.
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

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(HierarchyTest);

}  // namespace
}  // namespace ostrel_test

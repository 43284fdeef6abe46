// The product kernels against the plain reference, bit for bit, and against
// Eigen as an outside oracle: the kernel each set binds for each matrix type,
// once per kernel set, and the AVX kernel in its own argument order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"

#ifdef OSTREL_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace ostrel_test {
namespace {

template <typename M>
struct NamedProduct {
  std::string name;
  typename M::MultiplyFunction run;  // (out, A, B)
};

// The product the set binds for M, named after the set.
template <typename M>
NamedProduct<M> ProductOfSet(const QTR::kernels::KernelSet& set) {
  return {std::string(set.name) + " product", ProductKernelOf<M>(set)};
}

template <typename M>
M ProductByReference(const M& A, const M& B) {
  M out;
  ReferenceProduct(A.m, B.m, out.m);
  return out;
}

template <typename M>
std::string Describe(const M& got, const M& expected, int index) {
  return "element " + std::to_string(index) + ": got " + std::to_string(got.m[index]) + " expected " +
         std::to_string(expected.m[index]);
}

template <typename M>
bool ExpectMatchesReference(const NamedProduct<M>& kernel, const M& A, const M& B, const M& got) {
  const M expected = ProductByReference(A, B);
  const int index = FirstMismatch(got.m, expected.m);
  EXPECT_EQ(index, -1) << kernel.name << ", " << Describe(got, expected, index);
  return index == -1;
}

// Random operands with specials mixed in, out distinct from A and B. Stops at
// the first mismatch.
template <typename M>
void CheckRandomOperands(const NamedProduct<M>& kernel) {
  RandomOperands<typename M::value_type> random(20240611);
  for (int i = 0; i < 4000; ++i) {
    M A, B, out;
    random.Matrix(A.m);
    random.Matrix(B.m);
    kernel.run(out, A, B);
    if (!ExpectMatchesReference(kernel, A, B, out)) return;
  }
}

template <typename M>
M Identity() {
  M m;
  for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1 : 0;
  return m;
}

template <typename M>
void CheckEdgeCases(const NamedProduct<M>& kernel) {
  using T = typename M::value_type;
  // Grouping: row 0 of A is all ones, column 0 of B is (2^p, 1, 1, -2^p) with p
  // the number of mantissa bits. Left to right gives 0, pairwise 1, from the
  // right 2 (the exact value).
  {
    const T big = std::ldexp(T(1), std::numeric_limits<T>::digits);
    M A, B, out;
    for (int i = 0; i < 16; ++i) A.m[i] = B.m[i] = 0;
    A(0, 0) = A(0, 1) = A(0, 2) = A(0, 3) = 1;
    B(0, 0) = big;
    B(1, 0) = 1;
    B(2, 0) = 1;
    B(3, 0) = -big;
    kernel.run(out, A, B);
    EXPECT_EQ(QTR::bits::Bits(out(0, 0)), QTR::bits::Bits(T(0))) << kernel.name << ": grouping gave " << out(0, 0);
  }
  // Identity times B is B (up to the sign of zeros); an infinity in B turns
  // the rest of its column into NaN (zero times infinity).
  {
    RandomOperands<T> random(7);
    M B, out;
    for (int i = 0; i < 16; ++i) B.m[i] = random.Ordinary(30);
    B.m[5] = T(0);
    B.m[6] = -T(0);
    kernel.run(out, Identity<M>(), B);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], B.m[i]) << kernel.name << ": identity, element " << i;
    ExpectMatchesReference(kernel, Identity<M>(), B, out);

    B(1, 2) = std::numeric_limits<T>::infinity();
    kernel.run(out, Identity<M>(), B);
    EXPECT_EQ(out(1, 2), std::numeric_limits<T>::infinity()) << kernel.name;
    for (int r : {0, 2, 3}) EXPECT_TRUE(std::isnan(out(r, 2))) << kernel.name << ": row " << r;
    for (int c : {0, 1, 3})
      for (int r = 0; r < 4; ++r) EXPECT_EQ(out(r, c), B(r, c)) << kernel.name << ": (" << r << ", " << c << ")";
  }
}

// out the same object as A, as B, and as both: the result is the product of
// the values the operands held on entry. Stops at the first mismatch.
template <typename M>
void CheckAliasing(const NamedProduct<M>& kernel) {
  RandomOperands<typename M::value_type> random(99);
  for (int i = 0; i < 300; ++i) {
    M A, B;
    random.Matrix(A.m);
    random.Matrix(B.m);
    M outIsA = A;
    kernel.run(outIsA, outIsA, B);
    const int a = FirstMismatch(outIsA.m, ProductByReference(A, B).m);
    EXPECT_EQ(a, -1) << kernel.name << ": out = A";
    M outIsB = B;
    kernel.run(outIsB, A, outIsB);
    const int b = FirstMismatch(outIsB.m, ProductByReference(A, B).m);
    EXPECT_EQ(b, -1) << kernel.name << ": out = B";
    M all = A;
    kernel.run(all, all, all);
    const int both = FirstMismatch(all.m, ProductByReference(A, A).m);
    EXPECT_EQ(both, -1) << kernel.name << ": out = A = B";
    if (a != -1 || b != -1 || both != -1) return;
  }
}

// ---- the product each kernel set binds, for every matrix type ---------------

class ProductKernel : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(ProductKernel);

TEST_P(ProductKernel, MatchesReferenceBitForBit) {
  ForEachMatrixType([](auto type) { CheckRandomOperands(ProductOfSet<typename decltype(type)::type>(Set())); });
}
TEST_P(ProductKernel, GroupingIdentityAndInfinity) {
  ForEachMatrixType([](auto type) { CheckEdgeCases(ProductOfSet<typename decltype(type)::type>(Set())); });
}
TEST_P(ProductKernel, OutMayBeAOrB) {
  ForEachMatrixType([](auto type) { CheckAliasing(ProductOfSet<typename decltype(type)::type>(Set())); });
}

#ifdef OSTREL_HAVE_EIGEN
// Eigen's product as an outside oracle on finite operands: it may sum in
// another order, so compare within a few ulps of the sum of |A(r,k) B(k,c)|.
TEST_P(ProductKernel, AgreesWithEigen) {
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    using EigenMatrix = Eigen::Matrix<T, 4, 4>;  // column-major, as ours
    const auto kernel = ProductKernelOf<M>(Set());
    RandomOperands<T> random(31337);
    for (int i = 0; i < 500; ++i) {
      M A, B, out;
      for (int k = 0; k < 16; ++k) {
        A.m[k] = random.Ordinary(10);
        B.m[k] = random.Ordinary(10);
      }
      kernel(out, A, B);
      const EigenMatrix expected = Eigen::Map<const EigenMatrix>(A.m) * Eigen::Map<const EigenMatrix>(B.m);
      const EigenMatrix magnitude =
          Eigen::Map<const EigenMatrix>(A.m).cwiseAbs() * Eigen::Map<const EigenMatrix>(B.m).cwiseAbs();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          ASSERT_LE(std::abs(out(r, c) - expected(r, c)), 4 * std::numeric_limits<T>::epsilon() * magnitude(r, c))
              << "(" << r << ", " << c << ")";
    }
  });
}
#endif

// ---- the AVX product in its own argument order (A, B, out) -------------------
// _MultiplyABAVX is exported beside the table's entry: callers may use it
// directly, so it is held to the same checks.

template <typename M>
NamedProduct<M> ArgumentOrderAVXProduct() {
  return {"_MultiplyABAVX of " + MatrixTypeName<M>(),
          [](M& out, const M& A, const M& B) { M::_MultiplyABAVX(A, B, out); }};
}

// Whether `set` binds the AVX entry for the double types, the table's form
// of _MultiplyABAVX; the checks below then hold _MultiplyABAVX itself.
bool BindsTheAVXEntry(const QTR::kernels::KernelSet& set) {
  return ProductKernelOf<QTR::vMatrix44d>(set) == &QTR::vMatrix44d::_MultiplyABAVXEntry &&
         ProductKernelOf<QTR::vMatrix44dA>(set) == &QTR::vMatrix44dA::_MultiplyABAVXEntry;
}

class AVXProductInItsOwnOrder : public KernelSetTest {
 protected:
  void SetUp() override {
    KernelSetTest::SetUp();
    if (!IsSkipped() && !BindsTheAVXEntry(Set()))
      GTEST_SKIP() << "the " << Set().name << " set binds no product in (A, B, out) order";
  }
  template <typename Check>
  static void ForEachDoubleType(Check&& check) {
    check(ArgumentOrderAVXProduct<QTR::vMatrix44d>());
    check(ArgumentOrderAVXProduct<QTR::vMatrix44dA>());
  }
};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(AVXProductInItsOwnOrder);

TEST_P(AVXProductInItsOwnOrder, MatchesReferenceBitForBit) {
  ForEachDoubleType([](const auto& product) { CheckRandomOperands(product); });
}
TEST_P(AVXProductInItsOwnOrder, GroupingIdentityAndInfinity) {
  ForEachDoubleType([](const auto& product) { CheckEdgeCases(product); });
}
TEST_P(AVXProductInItsOwnOrder, OutMayBeAOrB) {
  ForEachDoubleType([](const auto& product) { CheckAliasing(product); });
}

}  // namespace
}  // namespace ostrel_test

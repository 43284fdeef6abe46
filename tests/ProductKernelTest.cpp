// The product kernels against the plain reference, bit for bit, and against
// Eigen as an outside oracle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/MatrixTestTypes.h"

#ifdef OSTREL_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace QTR {
namespace {

using reference::FirstMismatch;

template <typename M>
struct ProductKernel {
  const char* name;
  typename M::MultiplyFunction run;  // (out, A, B)
};

template <typename M>
std::vector<ProductKernel<M>> DefaultKernels() {
  return {{"_MultiplyABDefault", &M::_MultiplyABDefault}};
}

// The AVX kernel (wrapped into the pointer's argument order) and its entry.
template <typename M>
std::vector<ProductKernel<M>> AVXKernels() {
  return {{"_MultiplyABAVX", [](M& out, const M& A, const M& B) { M::_MultiplyABAVX(A, B, out); }},
          {"_MultiplyABAVXEntry", &M::_MultiplyABAVXEntry}};
}

template <typename M>
M ReferenceProduct(const M& A, const M& B) {
  M out;
  reference::Product(A.m, B.m, out.m);
  return out;
}

template <typename M>
std::string Describe(const M& got, const M& expected, int index) {
  return "element " + std::to_string(index) + ": got " + std::to_string(got.m[index]) + " expected " +
         std::to_string(expected.m[index]);
}

template <typename M>
void ExpectMatchesReference(const ProductKernel<M>& kernel, const M& A, const M& B, const M& got) {
  const M expected = ReferenceProduct(A, B);
  const int index = FirstMismatch(got.m, expected.m);
  EXPECT_EQ(index, -1) << kernel.name << ", " << Describe(got, expected, index);
}

// Random operands with specials mixed in, out distinct from A and B.
template <typename M>
void CheckRandomOperands(const ProductKernel<M>& kernel) {
  reference::RandomOperands<typename M::value_type> random(20240611);
  for (int i = 0; i < 4000; ++i) {
    M A, B, out;
    random.Matrix(A.m);
    random.Matrix(B.m);
    kernel.run(out, A, B);
    ExpectMatchesReference(kernel, A, B, out);
    if (::testing::Test::HasFailure()) return;
  }
}

template <typename M>
M Identity() {
  M m;
  for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1 : 0;
  return m;
}

template <typename M>
void CheckEdgeCases(const ProductKernel<M>& kernel) {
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
    EXPECT_EQ(reference::Bits(out(0, 0)), reference::Bits(T(0))) << kernel.name << ": grouping gave " << out(0, 0);
  }
  // Identity times B is B (up to the sign of zeros); an infinity in B turns
  // the rest of its column into NaN (zero times infinity).
  {
    reference::RandomOperands<T> random(7);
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
// the values the operands held on entry.
template <typename M>
void CheckAliasing(const ProductKernel<M>& kernel) {
  reference::RandomOperands<typename M::value_type> random(99);
  for (int i = 0; i < 300; ++i) {
    M A, B;
    random.Matrix(A.m);
    random.Matrix(B.m);
    M outIsA = A;
    kernel.run(outIsA, outIsA, B);
    EXPECT_EQ(FirstMismatch(outIsA.m, ReferenceProduct(A, B).m), -1) << kernel.name << ": out = A";
    M outIsB = B;
    kernel.run(outIsB, A, outIsB);
    EXPECT_EQ(FirstMismatch(outIsB.m, ReferenceProduct(A, B).m), -1) << kernel.name << ": out = B";
    M all = A;
    kernel.run(all, all, all);
    EXPECT_EQ(FirstMismatch(all.m, ReferenceProduct(A, A).m), -1) << kernel.name << ": out = A = B";
    if (::testing::Test::HasFailure()) return;
  }
}

using ostrel_test::AllMatrixTypes;
using ostrel_test::DoubleMatrixTypes;
using ostrel_test::MatrixTypeNames;

template <typename M>
class DefaultProduct : public ::testing::Test {};
TYPED_TEST_SUITE(DefaultProduct, AllMatrixTypes, MatrixTypeNames);

template <typename M>
class AVXProduct : public ostrel_test::RequiresAVX {};
TYPED_TEST_SUITE(AVXProduct, DoubleMatrixTypes, MatrixTypeNames);

TYPED_TEST(DefaultProduct, MatchesReferenceBitForBit) {
  for (const auto& kernel : DefaultKernels<TypeParam>()) CheckRandomOperands(kernel);
}
TYPED_TEST(DefaultProduct, GroupingIdentityAndInfinity) {
  for (const auto& kernel : DefaultKernels<TypeParam>()) CheckEdgeCases(kernel);
}
TYPED_TEST(DefaultProduct, OutMayBeAOrB) {
  for (const auto& kernel : DefaultKernels<TypeParam>()) CheckAliasing(kernel);
}

TYPED_TEST(AVXProduct, MatchesReferenceBitForBit) {
  for (const auto& kernel : AVXKernels<TypeParam>()) CheckRandomOperands(kernel);
}
TYPED_TEST(AVXProduct, GroupingIdentityAndInfinity) {
  for (const auto& kernel : AVXKernels<TypeParam>()) CheckEdgeCases(kernel);
}
TYPED_TEST(AVXProduct, OutMayBeAOrB) {
  for (const auto& kernel : AVXKernels<TypeParam>()) CheckAliasing(kernel);
}

#ifdef OSTREL_HAVE_EIGEN
// Eigen's product as an outside oracle on finite operands: it may sum in
// another order, so compare within a few ulps of the sum of |A(r,k) B(k,c)|.
TYPED_TEST(DefaultProduct, AgreesWithEigen) {
  using T = typename TypeParam::value_type;
  using EigenMatrix = Eigen::Matrix<T, 4, 4>;  // column-major, as ours
  reference::RandomOperands<T> random(31337);
  for (int i = 0; i < 500; ++i) {
    TypeParam A, B, out;
    for (int k = 0; k < 16; ++k) {
      A.m[k] = random.Ordinary(10);
      B.m[k] = random.Ordinary(10);
    }
    TypeParam::_MultiplyABDefault(out, A, B);
    const EigenMatrix expected = Eigen::Map<const EigenMatrix>(A.m) * Eigen::Map<const EigenMatrix>(B.m);
    const EigenMatrix magnitude =
        Eigen::Map<const EigenMatrix>(A.m).cwiseAbs() * Eigen::Map<const EigenMatrix>(B.m).cwiseAbs();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        ASSERT_LE(std::abs(out(r, c) - expected(r, c)), 4 * std::numeric_limits<T>::epsilon() * magnitude(r, c))
            << "(" << r << ", " << c << ")";
  }
}
#endif

}  // namespace
}  // namespace QTR

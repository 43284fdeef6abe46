// The affine inverse-transpose kernels against the plain references, bit for
// bit, against the default kernel (a measured ulp bound) and against Eigen:
// the kernel each set binds for each matrix type, once per kernel set, and
// what sets the default and the AVX kernels apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"

#ifdef OSTREL_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

namespace ostrel_test {
namespace {

template <typename M>
struct NamedInverseTranspose {
  std::string name;
  typename M::InverseTransposeFunction run;
};

// The inverse transpose the set binds for M, named after the set.
template <typename M>
NamedInverseTranspose<M> InverseTransposeOfSet(const QTR::kernels::KernelSet& set) {
  return {std::string(set.name) + " inverse transpose", InverseTransposeKernelOf<M>(set)};
}

template <typename M>
bool ExpectMatchesReference(const NamedInverseTranspose<M>& kernel, const M& in, const M& got) {
  M expected;
  ReferenceInverseTranspose(kernel.run, in, expected);
  const int index = FirstMismatch(got.m, expected.m);
  EXPECT_EQ(index, -1) << kernel.name << ": element " << index << " got " << got.m[index] << " expected "
                       << expected.m[index];
  return index == -1;
}

// Stops at the first mismatch.
template <typename M>
void CheckRandomOperands(const NamedInverseTranspose<M>& kernel) {
  using T = typename M::value_type;
  RandomOperands<T> random(424242);
  for (int i = 0; i < 4000; ++i) {
    M in, out;
    if (i % 4 == 0)
      random.OrthogonalAffine(in.m, T(0.001), T(1000));
    else
      random.Matrix(in.m);
    kernel.run(out, in);
    if (!ExpectMatchesReference(kernel, in, out)) return;
  }
}

template <typename M>
void CheckAliasing(const NamedInverseTranspose<M>& kernel) {
  using T = typename M::value_type;
  RandomOperands<T> random(5150);
  for (int i = 0; i < 300; ++i) {
    M in;
    if (i % 2 == 0)
      random.OrthogonalAffine(in.m, T(0.1), T(10));
    else
      random.Matrix(in.m);
    M inOut = in;
    kernel.run(inOut, inOut);
    if (!ExpectMatchesReference(kernel, in, inOut)) return;
  }
}

// The edge cases, with what each reference gives. NaN in `expected` stands
// for "a NaN".
template <typename T>
struct EdgeCase {
  const char* name;
  std::vector<T> matrix;           // rows of R with the translation, 3 x 4
  T bottomRight;                   // M(3,3)
  std::vector<T> expectedDefault;  // all sixteen elements, row-major
  std::vector<T> expectedAVX;
};

template <typename T>
std::vector<EdgeCase<T>> EdgeCases() {
  const T nan = std::numeric_limits<T>::quiet_NaN(), inf = std::numeric_limits<T>::infinity(), z = -T(0);
  const std::vector<T> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, z, z, z, 1};
  const std::vector<T> translated = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 2, T(-0.5), 1};
  const std::vector<T> scaled = {T(0.5), 0, 0, 0, 0, T(0.5), 0, 0, 0, 0, T(0.5), 0, -2, -3, 4, 1};
  const std::vector<T> zeroRow = {1, 0, 0, 0, nan, nan, nan, 0, 0, 0, 1, 0, nan, nan, nan, 1};
  const std::vector<T> infiniteCornerDefault = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
  const std::vector<T> infiniteCornerAVX = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nan, nan, nan, 1};
  return {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 1, identity, identity},
      {"identity with translation", {1, 0, 0, 5, 0, 1, 0, -2, 0, 0, 1, T(0.5)}, 1, translated, translated},
      {"twice identity with translation", {2, 0, 0, 4, 0, 2, 0, 6, 0, 0, 2, -8}, 1, scaled, scaled},
      {"zero row", {1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 3}, 1, zeroRow, zeroRow},
      {"infinite M(3,3)", {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}, inf, infiniteCornerDefault, infiniteCornerAVX},
  };
}

template <typename M>
void CheckEdgeCases(const NamedInverseTranspose<M>& kernel) {
  using T = typename M::value_type;
  const bool avx = HeldToAVXInverseTranspose<M>(kernel.run);
  for (const EdgeCase<T>& edge : EdgeCases<T>()) {
    M in = Affine<M>(edge.matrix);
    in(3, 3) = edge.bottomRight;
    M out;
    kernel.run(out, in);
    const std::vector<T>& expected = avx ? edge.expectedAVX : edge.expectedDefault;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(SameResult(out(r, c), expected[4 * r + c]))
            << kernel.name << ", " << edge.name << ": (" << r << ", " << c << ") is " << out(r, c) << ", expected "
            << expected[4 * r + c];
  }
}

// ---- the inverse transpose each kernel set binds, for every matrix type -----

class InverseTransposeKernel : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(InverseTransposeKernel);

TEST_P(InverseTransposeKernel, MatchesReferenceBitForBit) {
  ForEachMatrixType(
      [](auto type) { CheckRandomOperands(InverseTransposeOfSet<typename decltype(type)::type>(Set())); });
}
TEST_P(InverseTransposeKernel, EdgeCases) {
  ForEachMatrixType([](auto type) { CheckEdgeCases(InverseTransposeOfSet<typename decltype(type)::type>(Set())); });
}
TEST_P(InverseTransposeKernel, OutMayBeM) {
  ForEachMatrixType([](auto type) { CheckAliasing(InverseTransposeOfSet<typename decltype(type)::type>(Set())); });
}

// The AVX kernels round twice (reciprocal, then product) where the default
// rounds once, and sum the bottom row in another grouping. Over three million
// well-conditioned transforms with orthogonal rows (row scales 0.25 to 4) the
// 3x3 part never differed by more than 1 ulp, and the bottom row by at most
// 2.55 ulps of the magnitude of its terms (sum of |out(r,c) t_r|). The bound
// for the bottom row is the worst case of the error analysis: 1 ulp carried
// from the elements, half an ulp per product in each kernel, and two
// roundings per sum in each. Every other kernel gives the default's bits.
constexpr unsigned kRowUlps = 1;
constexpr double kBottomUlps = 4;

TEST_P(InverseTransposeKernel, WithinMeasuredUlpsOfDefault) {
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    const auto kernel = InverseTransposeKernelOf<M>(Set());
    const auto byDefaultKernel = InverseTransposeKernelOf<M>(QTR::kernels::kDefaultSet);
    RandomOperands<T> random(8086);
    std::uint64_t worstRow = 0;
    double worstBottom = 0;
    for (int i = 0; i < 20000; ++i) {
      M in, byDefault, bySet;
      random.OrthogonalAffine(in.m, T(0.25), T(4.0));
      byDefaultKernel(byDefault, in);
      kernel(bySet, in);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) worstRow = std::max(worstRow, UlpDistance(bySet(r, c), byDefault(r, c)));
      for (int c = 0; c < 3; ++c) {
        double magnitude = 0;
        for (int r = 0; r < 3; ++r) magnitude += std::abs(double(byDefault(r, c)) * double(in(r, 3)));
        const double difference = std::abs(double(bySet(3, c)) - double(byDefault(3, c)));
        const double ulps = difference == 0 ? 0 : difference / (double(std::numeric_limits<T>::epsilon()) * magnitude);
        worstBottom = std::max(worstBottom, ulps);
      }
    }
    EXPECT_LE(worstRow, kRowUlps);
    EXPECT_LE(worstBottom, kBottomUlps);
    const std::string suffix = "_" + MatrixTypeNames::GetName<M>(0);
    RecordProperty("worst_row_ulps" + suffix, std::to_string(worstRow));
    RecordProperty("worst_bottom_ulps" + suffix, std::to_string(worstBottom));
  });
}

#ifdef OSTREL_HAVE_EIGEN
// Eigen's inverse of the affine transform (a full 3x3 inverse), transposed, as
// an outside oracle: for orthogonal rows ours is within a few ulps relative to
// the scale of each row of the result and of each bottom-row sum.
TEST_P(InverseTransposeKernel, AgreesWithEigen) {
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    constexpr T kUlps = 8;
    const T eps = std::numeric_limits<T>::epsilon();
    const auto kernel = InverseTransposeKernelOf<M>(Set());
    RandomOperands<T> random(2718);
    for (int i = 0; i < 2000; ++i) {
      M in, out;
      random.OrthogonalAffine(in.m, T(0.5), T(2));
      kernel(out, in);
      Eigen::Transform<T, 3, Eigen::Affine> transform;
      transform.matrix() = Eigen::Map<const Eigen::Matrix<T, 4, 4>>(in.m);
      const Eigen::Matrix<T, 4, 4> expected = transform.inverse(Eigen::Affine).matrix().transpose();
      T rowScale[3];
      for (int r = 0; r < 3; ++r) rowScale[r] = expected.block(r, 0, 1, 3).norm();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          ASSERT_LE(std::abs(out(r, c) - expected(r, c)), kUlps * eps * rowScale[r]) << "(" << r << ", " << c << ")";
      for (int c = 0; c < 3; ++c) {
        T scale = 0;
        for (int r = 0; r < 3; ++r) scale += rowScale[r] * std::abs(in(r, 3));
        ASSERT_LE(std::abs(out(3, c) - expected(3, c)), kUlps * eps * scale) << "bottom row, column " << c;
      }
      for (int r = 0; r < 3; ++r) ASSERT_EQ(out(r, 3), T(0));
      ASSERT_EQ(out(3, 3), T(1));
    }
  });
}
#endif

// ---- what sets the default and the AVX kernels apart ------------------------

// A kernel that ignores M's bottom row (the default one) raises no
// floating-point exception for its NaNs, infinities and huge values (the
// vector lanes that hold it are masked). With R = 2*identity every other
// operation is exact, so no flag may be set. The kernels held to the AVX
// reference read the row (see EdgeCases and InverseTransposeBoundsTest.cpp).
TEST_P(InverseTransposeKernel, IgnoredBottomRowRaisesNoException) {
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    const auto kernel = InverseTransposeKernelOf<M>(Set());
    if (HeldToAVXInverseTranspose<M>(kernel)) return;
    M in = Affine<M>({2, 0, 0, 4, 0, 2, 0, 6, 0, 0, 2, -8});
    in(3, 0) = std::numeric_limits<T>::signaling_NaN();
    in(3, 1) = std::numeric_limits<T>::max();
    in(3, 2) = -std::numeric_limits<T>::infinity();
    in(3, 3) = std::numeric_limits<T>::signaling_NaN();
    M out;
    std::feclearexcept(FE_ALL_EXCEPT);
    kernel(out, in);
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(out(3, 0), T(-2));
    EXPECT_EQ(out(3, 1), T(-3));
    EXPECT_EQ(out(3, 2), T(4));
  });
}

// Rows (0, 1, 3), (0, 3, -1), (1, 0, 0): the default divides 3 by 10 and gets
// the double nearest 0.3; the AVX kernel multiplies 3 by the rounded 1/10 and
// gets the next double above it.
TEST_P(InverseTransposeKernel, ReciprocalDiffersFromDivisionInTheLastPlace) {
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    const auto kernel = InverseTransposeKernelOf<M>(Set());
    const M in = Affine<M>({0, 1, 3, 0, 0, 3, -1, 0, 1, 0, 0, 0});
    M out;
    kernel(out, in);
    const T tenth = T(1) / T(10), threeTenths = T(3) / T(10);
    const T reciprocal = HeldToAVXInverseTranspose<M>(kernel) ? T(3) * tenth : threeTenths;
    if (std::is_same<T, double>::value && HeldToAVXInverseTranspose<M>(kernel)) {
      EXPECT_EQ(reciprocal, std::nextafter(0.3, 1.0)) << "the case no longer tells the kernels apart";
    }
    const T expected[3][3] = {{0, tenth, reciprocal}, {0, reciprocal, -tenth}, {1, 0, 0}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(SameResult(out(r, c), expected[r][c])) << "(" << r << ", " << c << ")";
  });
}

}  // namespace
}  // namespace ostrel_test

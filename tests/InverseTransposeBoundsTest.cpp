// How far each set's inverse transpose of the double types strays from the
// default one (true divisions), region by region, as Matrix44.h and
// docs/behaviour.md state it for the AVX kernels (reciprocal, then products):
// the 3x3 block in ulps of the default's element, the bottom row against its
// largest term, and what the kernels make of rows too short or too long for
// the reciprocal and of M's bottom row. A set whose kernel is the default one
// gives the default's results, which the same tables state.
#include <fenv.h>
#include <gtest/gtest.h>

#if !defined(FE_INVALID)
// WebAssembly has no floating-point flags (FE_ALL_EXCEPT is 0, nothing is
// ever raised): the flags that the AVX kernels' cases name get values of
// their own, and only the checks that nothing is raised apply there.
#define FE_INVALID 0x01
#define FE_DIVBYZERO 0x04
#define FE_OVERFLOW 0x08
#define FE_UNDERFLOW 0x10
#define FE_INEXACT 0x20
#endif

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

class InverseTransposeBounds : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(InverseTransposeBounds);

// The set's kernel and the default set's, for the matrix type M.
template <typename M>
struct Kernels {
  typename M::InverseTransposeFunction ofSet, byDefault;
  bool reciprocal;  // held to the AVX reference: reciprocals, M's bottom row read
};
template <typename M>
Kernels<M> KernelsOf(const QTR::kernels::KernelSet& set) {
  const auto kernel = InverseTransposeKernelOf<M>(set);
  return {kernel, InverseTransposeKernelOf<M>(*QTR::kernels::kKernelSets[0]), HeldToAVXInverseTranspose<M>(kernel)};
}

// A region: the binary logarithm of every row's length lies in [lo, hi), so
// the squared lengths s_r lie in [2^(2 lo), 2^(2 hi)).
struct Region {
  const char* name;
  double lo, hi;
  std::uint64_t blockUlps;  // the stated bound on the 3x3 block
  double bottomRow;         // the stated bound on the bottom row, in 2^-52 times its largest term
  bool boundIsReached;      // whether the measured worst exceeds the next region's bound (1 ulp)
};

const Region kRegions[] = {
    {"s_r and 1/s_r normal", -510.9, 510.9, 1, 8, false},
    {"rows of about unit length", -2, 2, 1, 8, false},
    {"1/s_r subnormal (rows 2^511 to 2^512 long)", 511, 511.99, 4, 8, true},
    {"s_r subnormal, 1/s_r finite (rows 2^-512 to 2^-511 long)", -511.99, -511, 1, 8, false},
    {"rows from all of the above", -511.99, 511.99, 4, 8, true},
};

// Rows of a random rotation, row r scaled by 2^e_r with e_r uniform in the
// region; the translation of any size from 2^-20 to 2^20.
template <typename Matrix>
Matrix ScaledRotation(std::mt19937_64& engine, const Region& region) {
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> exponent(region.lo, region.hi);
  double q[4], length = 0;
  for (double& x : q) {
    x = normal(engine);
    length += x * x;
  }
  length = std::sqrt(length);
  for (double& x : q) x /= length;
  const double a = q[0], b = q[1], c = q[2], d = q[3];
  const double R[3][3] = {{a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c)},
                          {2 * (b * c + a * d), a * a - b * b + c * c - d * d, 2 * (c * d - a * b)},
                          {2 * (b * d - a * c), 2 * (c * d + a * b), a * a - b * b - c * c + d * d}};
  Matrix M;
  for (double& x : M.m) x = 0;
  M(3, 3) = 1;
  for (unsigned r = 0; r < 3; ++r) {
    const double scale = std::exp2(exponent(engine));
    for (unsigned k = 0; k < 3; ++k) M(r, k) = R[r][k] * scale;
    M(r, 3) = std::ldexp(normal(engine), static_cast<int>(engine() % 41) - 20);
  }
  return M;
}

template <typename Matrix>
void CheckRegions(const Kernels<Matrix>& kernels) {
  std::mt19937_64 engine(511);
  for (const Region& region : kRegions) {
    std::uint64_t worstBlock = 0;
    double worstBottom = 0;
    for (int i = 0; i < 100000; ++i) {
      const Matrix M = ScaledRotation<Matrix>(engine, region);
      Matrix byDefault, bySet;
      kernels.byDefault(byDefault, M);
      kernels.ofSet(bySet, M);
      for (unsigned c = 0; c < 3; ++c) {
        double largest = 0;
        for (unsigned r = 0; r < 3; ++r) {
          ASSERT_TRUE(std::isfinite(byDefault(r, c)) && std::isfinite(bySet(r, c))) << region.name;
          const std::uint64_t ulps = UlpDistance(byDefault(r, c), bySet(r, c));
          if (ulps > worstBlock) worstBlock = ulps;
          largest = std::fmax(largest, std::fabs(byDefault(r, c) * M(r, 3)));
        }
        if (largest == 0) continue;
        const double bottom = std::fabs(byDefault(3, c) - bySet(3, c)) / (largest * 0x1p-52);
        if (bottom > worstBottom) worstBottom = bottom;
      }
    }
    EXPECT_LE(worstBlock, region.blockUlps) << region.name;
    EXPECT_LE(worstBottom, region.bottomRow) << region.name;
    // Where the bound is above 1 ulp, it is needed: the region really goes there.
    if (region.boundIsReached && kernels.reciprocal) {
      EXPECT_GT(worstBlock, 1u) << region.name;
    }
  }
}

TEST_P(InverseTransposeBounds, EachRegionWithinItsStatedBound) {
  CheckRegions(KernelsOf<QTR::vMatrix44d>(Set()));
  CheckRegions(KernelsOf<QTR::vMatrix44dA>(Set()));
}

// Rows longer than about 2^512: s_r overflows, and both kernels give the
// same zeros (x / inf and (1 / inf) * x).
template <typename Matrix>
void CheckOverflowedSquaredLength(const Kernels<Matrix>& kernels) {
  Matrix M;
  for (double& x : M.m) x = 0;
  M(0, 0) = 0x1p513;
  M(0, 1) = -0x1p513;
  M(1, 1) = M(2, 2) = M(3, 3) = 1;
  Matrix byDefault, bySet;
  kernels.byDefault(byDefault, M);
  kernels.ofSet(bySet, M);
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned r = 0; r < 3; ++r) EXPECT_TRUE(SameResult(bySet(r, c), byDefault(r, c))) << r << ", " << c;
  EXPECT_TRUE(SameResult(bySet(0, 0), 0.0));
}

TEST_P(InverseTransposeBounds, OverflowedSquaredLengthGivesTheDefaultsZeros) {
  CheckOverflowedSquaredLength(KernelsOf<QTR::vMatrix44d>(Set()));
  CheckOverflowedSquaredLength(KernelsOf<QTR::vMatrix44dA>(Set()));
}

// Rows shorter than about 2^-512: 1/s_r overflows. Where the default gives
// finite values, the AVX kernels give infinities of the elements' signs, NaN
// for a zero element, and raise FE_OVERFLOW.
template <typename Matrix>
void CheckReciprocalOverflow(const Kernels<Matrix>& kernels) {
  Matrix M;
  for (double& x : M.m) x = 0;
  M(0, 0) = 0x1p-520;
  M(0, 1) = -0x1p-520;  // row 0: s_0 = 2^-1039, subnormal; 1/s_0 overflows
  M(1, 1) = M(2, 2) = M(3, 3) = 1;
  Matrix byDefault, bySet;
  kernels.byDefault(byDefault, M);
  feclearexcept(FE_ALL_EXCEPT);
  kernels.ofSet(bySet, M);
  const int raised = fetestexcept(FE_ALL_EXCEPT);
  feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(byDefault(0, 0), 0x1p519);
  EXPECT_EQ(byDefault(0, 1), -0x1p519);
  EXPECT_EQ(byDefault(0, 2), 0.0);
  if (!kernels.reciprocal) {
    for (unsigned c = 0; c < 3; ++c) EXPECT_TRUE(SameResult(bySet(0, c), byDefault(0, c))) << c;
    return;
  }
  EXPECT_EQ(bySet(0, 0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(bySet(0, 1), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(bySet(0, 2)));
  EXPECT_NE(raised & FE_OVERFLOW, 0);
}

TEST_P(InverseTransposeBounds, ReciprocalOverflowGivesInfinities) {
  CheckReciprocalOverflow(KernelsOf<QTR::vMatrix44d>(Set()));
  CheckReciprocalOverflow(KernelsOf<QTR::vMatrix44dA>(Set()));
}

// M's bottom row, which the AVX kernels read: what each value does to out's
// bottom row and which flags it raises. A kernel that ignores the row gives
// the exact result and raises nothing, whatever the row holds. R = 2 * identity, t = (4, 6, -8),
// whose exact result (-2, -3, 4) raises nothing by itself.
struct BottomRowCase {
  unsigned column;
  double value;
  bool nan[3];  // which of out(3,0), out(3,1), out(3,2) become NaN
  int raised;   // the flags raised
};

template <typename Matrix>
void CheckBottomRow(const Kernels<Matrix>& kernels) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const BottomRowCase cases[] = {
      {0, inf, {true, false, false}, FE_INVALID},
      {1, -inf, {false, true, false}, FE_INVALID},
      {2, inf, {false, false, true}, FE_INVALID},
      {3, inf, {true, true, true}, FE_INVALID},
      {0, nan, {true, true, true}, 0},
      {3, nan, {true, true, true}, 0},
      {0, std::numeric_limits<double>::signaling_NaN(), {true, true, true}, FE_INVALID},
      {1, 1e200, {false, false, false}, FE_OVERFLOW | FE_INEXACT},  // its square overflows, without effect
      {2, 1e-200, {false, false, false}, FE_UNDERFLOW | FE_INEXACT},
      {3, 1e300, {false, false, false}, 0},
  };
  const double expected[3] = {-2, -3, 4};
  for (const BottomRowCase& c : cases) {
    Matrix M;
    for (double& x : M.m) x = 0;
    M(0, 0) = M(1, 1) = M(2, 2) = 2;
    M(0, 3) = 4;
    M(1, 3) = 6;
    M(2, 3) = -8;
    M(3, 3) = 1;
    M(3, c.column) = c.value;
    Matrix out;
    feclearexcept(FE_ALL_EXCEPT);
    kernels.ofSet(out, M);
    const int raised = fetestexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    for (unsigned j = 0; j < 3; ++j) {
      if (c.nan[j] && kernels.reciprocal) {
        EXPECT_TRUE(std::isnan(out(3, j))) << "M(3," << c.column << ") = " << c.value << ", out(3," << j << ")";
      } else {
        EXPECT_EQ(out(3, j), expected[j]) << "M(3," << c.column << ") = " << c.value << ", out(3," << j << ")";
      }
    }
    EXPECT_EQ(raised, kernels.reciprocal ? c.raised : 0) << "M(3," << c.column << ") = " << c.value;
  }
}

TEST_P(InverseTransposeBounds, BottomRowOfM) {
  CheckBottomRow(KernelsOf<QTR::vMatrix44d>(Set()));
  CheckBottomRow(KernelsOf<QTR::vMatrix44dA>(Set()));
}

}  // namespace
}  // namespace ostrel_test

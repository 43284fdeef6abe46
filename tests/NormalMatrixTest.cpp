// The normal-matrix kernels: bit for bit against the plain reference and
// against each other, the refusals that leave out untouched, out = M, the
// kernel table, and the accuracy bound against an exact oracle over T*R*S
// transforms with shears and large condition numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/NormalMatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"
#include "support/SameResults.h"
#include "support/ScopedKernelSet.h"

#ifdef OSTREL_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

namespace ostrel_test {
namespace {

template <typename M>
struct NormalKernel {
  using Matrix = M;
  std::string name;
  typename M::NormalMatrixFunction run;
};

// The normal-matrix kernel `set` binds for M, named after the set.
template <typename M>
NormalKernel<M> NormalKernelOf(const QTR::kernels::KernelSet& set) {
  return {std::string(set.name) + " normal matrix of " + MatrixTypeName<M>(),
          KernelNamed<typename M::NormalMatrixFunction>(set, "_ComputeNormalMatrix")};
}

// A pattern that no kernel writes, to see that a refusal leaves out alone.
template <typename M>
M Sentinel() {
  M m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<typename M::value_type>(1000 + 17 * i);
  return m;
}

// ---- operands ---------------------------------------------------------------

template <typename T>
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : m_Random(seed), m_Engine(seed ^ 0x5EEDull) {}

  /// Affine T*R*S*H: a random rotation R, a non-uniform scale S with factors
  /// log-uniform in [1/maxScale, maxScale] and random signs, an upper shear H
  /// with off-diagonal elements in [-maxShear, maxShear], a translation in
  /// [-100, 100]^3; the bottom row (0, 0, 0, 1). Computed in double, then
  /// rounded to T: the oracle takes the rounded elements as exact.
  void TRS(T* out, double maxScale, double maxShear) {
    T rotation[16];
    m_Random.OrthogonalAffine(rotation, T(1), T(1));
    std::uniform_real_distribution<double> logScale(-std::log2(maxScale), std::log2(maxScale));
    std::uniform_real_distribution<double> shear(-maxShear, maxShear);
    std::uniform_real_distribution<double> translation(-100, 100);
    double S[3], H[3][3] = {{1, shear(m_Engine), shear(m_Engine)}, {0, 1, shear(m_Engine)}, {0, 0, 1}};
    for (double& s : S) s = std::exp2(logScale(m_Engine)) * (m_Engine() & 1 ? -1 : 1);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;  // (R*H*S)(r, c)
        for (int k = 0; k < 3; ++k) sum += static_cast<double>(rotation[4 * k + r]) * H[k][c] * S[c];
        out[4 * c + r] = static_cast<T>(sum);
      }
      out[12 + r] = static_cast<T>(translation(m_Engine));
      out[4 * r + 3] = T(0);
    }
    out[15] = T(1);
  }

  /// The operands of the bit-exact tests, by kind i % 6: random matrices
  /// with specials in about one element out of five (half of them); small
  /// integers (exact cancellations, zero determinants, signed zeros); a
  /// clean 3x3 block with a special translation (infinities, NaN and -0
  /// through the bottom row); subnormals and tiny values throughout; rows
  /// orthogonal; T*R*S with shears.
  void Next(int i, T* out) {
    switch (i % 6) {
      case 0:
        m_Random.Matrix(out);
        break;
      case 1:
        for (int k = 0; k < 16; ++k) out[k] = T(std::uniform_int_distribution<int>(-2, 2)(m_Engine));
        break;
      case 2:
        for (int k = 0; k < 16; ++k) out[k] = k >= 12 || k % 4 == 3 ? m_Random.Mixed(50) : m_Random.Ordinary(8);
        break;
      case 3:
        for (int k = 0; k < 16; ++k) {
          const T tiny = std::numeric_limits<T>::min() * T(std::uniform_int_distribution<int>(1, 64)(m_Engine));
          out[k] = Percent() < 40 ? m_Random.Special() : Percent() < 50 ? tiny : m_Random.Ordinary(3);
        }
        break;
      case 4:
        m_Random.OrthogonalAffine(out, T(0.001), T(1000));
        break;
      default:
        TRS(out, 64, 4);
        break;
    }
  }

 private:
  int Percent() { return std::uniform_int_distribution<int>(0, 99)(m_Engine); }

  RandomOperands<T> m_Random;
  std::mt19937_64 m_Engine;
};

// ---- bit for bit --------------------------------------------------------------

// Runs `kernel` on `in` and holds it to the reference: the same answer, and
// out the reference's bits (any NaN for a NaN) or, on a refusal, untouched.
// With `inPlace` the kernel writes over its operand.
template <typename M>
void ExpectReference(const NormalKernel<M>& kernel, const M& in, bool inPlace, int operand) {
  M expected = Sentinel<M>();
  const bool expectedOk = ReferenceNormalMatrix(in.m, expected.m);
  M got = inPlace ? in : Sentinel<M>();
  const bool ok = kernel.run(got, inPlace ? got : in);
  if (!expectedOk && inPlace) expected = in;
  ASSERT_EQ(ok, expectedOk) << kernel.name << ", operand " << operand;
  const int index = FirstMismatch(got.m, expected.m);
  ASSERT_EQ(index, -1) << kernel.name << (inPlace ? " (out = M)" : "") << ", operand " << operand << ": element "
                       << index << " got " << got.m[index] << " expected " << expected.m[index];
}

// Every test below runs once per kernel set, for each of the four matrix
// types with the kernel the set binds for it.
class NormalMatrix : public KernelSetTest {
 protected:
  // Calls visit(kernel) with the set's kernel of each matrix type.
  template <typename Visit>
  static void ForEachKernel(Visit&& visit) {
    ForEachMatrixType([&](auto type) { visit(NormalKernelOf<typename decltype(type)::type>(Set())); });
  }
};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(NormalMatrix);

TEST_P(NormalMatrix, MatchesReferenceBitForBit) {
  ForEachKernel([](const auto& kernel) {
    using M = typename std::decay_t<decltype(kernel)>::Matrix;
    Operands<typename M::value_type> operands(20260113);
    int accepted = 0;
    for (int i = 0; i < 12000; ++i) {
      M in;
      operands.Next(i, in.m);
      ExpectReference(kernel, in, false, i);
      if (::testing::Test::HasFatalFailure()) return;
      M scratch;
      accepted += ReferenceNormalMatrix(in.m, scratch.m);
    }
    // Both answers must be well represented for the comparison to mean much.
    EXPECT_GT(accepted, 3000);
    EXPECT_GT(12000 - accepted, 1500);
  });
}

TEST_P(NormalMatrix, OutMayBeM) {
  ForEachKernel([](const auto& kernel) {
    using M = typename std::decay_t<decltype(kernel)>::Matrix;
    Operands<typename M::value_type> operands(77);
    for (int i = 0; i < 3000; ++i) {
      M in;
      operands.Next(i, in.m);
      ExpectReference(kernel, in, true, i);
      if (::testing::Test::HasFatalFailure()) return;
    }
  });
}

// Each set's kernel gives the default set's bits directly, not only each
// through the reference, refusals and untouched outputs included.
TEST_P(NormalMatrix, GivesTheDefaultSetsBits) {
  ForEachKernel([](const auto& kernel) {
    using M = typename std::decay_t<decltype(kernel)>::Matrix;
    const auto byDefaultKernel = NormalKernelOf<M>(*QTR::kernels::kKernelSets[0]);
    Operands<typename M::value_type> operands(4711);
    for (int i = 0; i < 12000; ++i) {
      M in, byDefault = Sentinel<M>(), bySet = Sentinel<M>();
      operands.Next(i, in.m);
      const bool okDefault = byDefaultKernel.run(byDefault, in);
      const bool okSet = kernel.run(bySet, in);
      ASSERT_EQ(okDefault, okSet) << kernel.name << ", operand " << i;
      const int index = FirstMismatch(bySet.m, byDefault.m);
      ASSERT_EQ(index, -1) << kernel.name << ", operand " << i << ": element " << index << " default "
                           << byDefault.m[index] << ", this set " << bySet.m[index];
    }
  });
}

// ---- stated results and refusals ----------------------------------------------------

template <typename T>
struct Case {
  const char* name;
  std::vector<T> rows;      // the 3x3 block and the translation, three rows of four
  bool ok;                  // the answer
  std::vector<T> expected;  // all sixteen elements, row-major (when ok)
};

template <typename T>
std::vector<Case<T>> Cases() {
  using Limits = std::numeric_limits<T>;
  const T inf = Limits::infinity(), nan = Limits::quiet_NaN(), big = Limits::max() / 4, z = -T(0);
  const T tiny = std::sqrt(Limits::min()) / 4;  // its cube underflows to zero, its square does not
  // Uniform scales whose det is the smallest normal (accepted, exact) and
  // subnormal (refused: it has lost bits that every element would carry;
  // float 1e-15 per axis came out as 7.1e14 for 1e15 when it was accepted).
  const int e = std::is_same<T, float>::value ? 42 : 340;
  const T small = std::ldexp(T(1), -e), large = std::ldexp(T(1), e), third = std::ldexp(T(3), -e - 3);
  return {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, z, z, z, 1}},
      {"translation",
       {1, 0, 0, 5, 0, 1, 0, -2, 0, 0, 1, T(0.5)},
       true,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 2, T(-0.5), 1}},
      // Column scales 2, 4, 8 with a translation: L^-T = diag(1/2, 1/4, 1/8).
      {"non-uniform scale",
       {2, 0, 0, 4, 0, 4, 0, 8, 0, 0, 8, -16},
       true,
       {T(0.5), 0, 0, 0, 0, T(0.25), 0, 0, 0, 0, T(0.125), 0, -2, -2, 2, 1}},
      // A shear x += 2y: its rows are not orthogonal, the inverse transpose
      // of [[1, 2], [0, 1]] is [[1, 0], [-2, 1]].
      {"shear", {1, 2, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0}, true, {1, 0, 0, 0, -2, 1, 0, 0, 0, 0, 1, 0, 2, -1, z, 1}},
      {"smallest normal det",
       {small, 0, 0, 0, 0, small, 0, 0, 0, 0, small, 0},
       true,
       {large, 0, 0, 0, 0, large, 0, 0, 0, 0, large, 0, z, z, z, 1}},
      {"subnormal det", {third, 0, 0, 0, 0, third, 0, 0, 0, 0, third, 0}, false, {}},
      {"zero column", {1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 3}, false, {}},
      {"two equal columns", {1, 1, 2, 0, 3, 3, 4, 0, 5, 5, 6, 0}, false, {}},
      {"rank two", {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, false, {}},
      {"det underflows to zero", {tiny, 0, 0, 0, 0, tiny, 0, 0, 0, 0, tiny, 0}, false, {}},
      {"det overflows", {big, 0, 0, 0, 0, big, 0, 0, 0, 0, big, 0}, false, {}},
      {"infinite element", {1, 0, 0, 0, 0, inf, 0, 0, 0, 0, 1, 0}, false, {}},
      {"NaN element", {1, 0, 0, 0, 0, 1, nan, 0, 0, 0, 1, 0}, false, {}},
      {"all NaN", {nan, nan, nan, 0, nan, nan, nan, 0, nan, nan, nan, 0}, false, {}},
  };
}

TEST_P(NormalMatrix, StatedResultsAndRefusals) {
  ForEachKernel([](const auto& kernel) {
    using TypeParam = typename std::decay_t<decltype(kernel)>::Matrix;
    using T = typename TypeParam::value_type;
    for (const Case<T>& c : Cases<T>()) {
      const TypeParam in = Affine<TypeParam>(c.rows);
      TypeParam out = Sentinel<TypeParam>();
      ASSERT_EQ(kernel.run(out, in), c.ok) << kernel.name << ", " << c.name;
      if (!c.ok) {
        EXPECT_TRUE(TypeParam::BitwiseEqual(out, Sentinel<TypeParam>())) << kernel.name << ", " << c.name;
        TypeParam inPlace = in;
        EXPECT_FALSE(kernel.run(inPlace, inPlace));
        EXPECT_TRUE(TypeParam::BitwiseEqual(inPlace, in)) << kernel.name << ", " << c.name << " (out = M)";
        continue;
      }
      for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
          EXPECT_TRUE(SameResult(out(r, col), c.expected[4 * r + col]))
              << kernel.name << ", " << c.name << ": (" << r << ", " << col << ") is " << out(r, col) << ", expected "
              << c.expected[4 * r + col];
    }
  });
}

// M's bottom row is never read: NaNs, infinities and huge values there
// change no bit and raise no floating-point exception. With L = 2*identity
// every operation is exact, so no flag may be set at all.
TEST_P(NormalMatrix, BottomRowIsIgnored) {
  ForEachKernel([](const auto& kernel) {
    using TypeParam = typename std::decay_t<decltype(kernel)>::Matrix;
    using T = typename TypeParam::value_type;
    const TypeParam clean = Affine<TypeParam>({2, 0, 0, 4, 0, 2, 0, 6, 0, 0, 2, -8});
    TypeParam dirty = clean;
    dirty(3, 0) = std::numeric_limits<T>::signaling_NaN();
    dirty(3, 1) = std::numeric_limits<T>::max();
    dirty(3, 2) = -std::numeric_limits<T>::infinity();
    dirty(3, 3) = std::numeric_limits<T>::signaling_NaN();
    {
      TypeParam fromClean, fromDirty;
      ASSERT_TRUE(kernel.run(fromClean, clean));
      std::feclearexcept(FE_ALL_EXCEPT);
      ASSERT_TRUE(kernel.run(fromDirty, dirty));
      const int raised = std::fetestexcept(FE_ALL_EXCEPT);
      std::feclearexcept(FE_ALL_EXCEPT);
      EXPECT_EQ(raised, 0) << kernel.name;
      EXPECT_TRUE(TypeParam::BitwiseEqual(fromClean, fromDirty)) << kernel.name;
      EXPECT_EQ(fromDirty(3, 0), T(-2));
      EXPECT_EQ(fromDirty(3, 1), T(-3));
      EXPECT_EQ(fromDirty(3, 2), T(4));
    }
  });
}

// ---- the kernel table -----------------------------------------------------------

// The public operation reaches the kernel that each set binds, with its bits.
// (Which kernel each set puts behind the pointer is checked with every other
// pointer in KernelTableTest.cpp.)
TEST_P(NormalMatrix, PublicOperationGoesThroughTheTable) {
  const ScopedKernelSet scope(Set());
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    Operands<typename M::value_type> operands(99);
    for (int i = 0; i < 200; ++i) {
      M in, viaTable = Sentinel<M>(), viaReference = Sentinel<M>();
      operands.Next(i, in.m);
      ASSERT_EQ(M::ComputeNormalMatrix(viaTable, in), ReferenceNormalMatrix(in.m, viaReference.m));
      ASSERT_EQ(FirstMismatch(viaTable.m, viaReference.m), -1) << "operand " << i;
    }
  });
}

// ---- accuracy ---------------------------------------------------------------

// The bound stated in Matrix44.h, in units of epsilon of T (the measured
// errors reach 0.4 of it at most, float at kappa up to 1e16; for rotations
// about 2.5 eps): over the 3x3 block, max |out - exact| <= (kBlockBase + kBlockPerKappa *
// kappa) * eps * max |exact|; in the bottom row, max |out - exact| <= (kBottomBase + kBottomPerKappa * kappa) * eps *
// max |exact block| * (|t0| + |t1| + |t2|), kappa = ||L|| ||L^-1|| in the max-row-sum norm.
constexpr double kBlockBase = 2, kBlockPerKappa = 8;
constexpr double kBottomBase = 4, kBottomPerKappa = 4;

struct AccuracyCase {
  const char* name;
  double maxScale, maxShear;
  int count;
};

// The accuracy of `kernel` against the exact oracle; also the largest
// measured ratios for the record.
template <typename M>
void CheckAccuracy(const NormalKernel<M>& kernel, const AccuracyCase& c) {
  using T = typename M::value_type;
  const double eps = std::numeric_limits<T>::epsilon();
  Operands<T> operands(0xACC0 + c.count);
  double worstBlock = 0, worstBottom = 0, largestKappa = 0;
  for (int i = 0; i < c.count; ++i) {
    M in, out;
    operands.TRS(in.m, c.maxScale, c.maxShear);
    __float128 exact[16];
    if (!ExactNormalMatrix(in.m, exact) || !kernel.run(out, in)) continue;
    double normL = 0, normInverse = 0, largest = 0, translation = 0;
    for (int r = 0; r < 3; ++r) {
      double rowL = 0, rowInverse = 0;
      for (int k = 0; k < 3; ++k) {
        rowL += std::fabs(static_cast<double>(in(r, k)));
        rowInverse += std::fabs(static_cast<double>(exact[4 * r + k]));  // row r of L^-1 = column r of L^-T
        largest = std::max(largest, std::fabs(static_cast<double>(exact[4 * k + r])));
      }
      normL = std::max(normL, rowL);
      normInverse = std::max(normInverse, rowInverse);
      translation += std::fabs(static_cast<double>(in(r, 3)));
    }
    const double kappa = normL * normInverse;
    largestKappa = std::max(largestKappa, kappa);
    for (int col = 0; col < 3; ++col) {
      for (int r = 0; r < 4; ++r) {
        const double error = std::fabs(static_cast<double>(static_cast<__float128>(out(r, col)) - exact[4 * col + r]));
        if (r < 3) {
          const double ratio = error / (eps * largest);
          worstBlock = std::max(worstBlock, ratio / (kBlockBase + kBlockPerKappa * kappa));
          ASSERT_LE(ratio, kBlockBase + kBlockPerKappa * kappa)
              << c.name << ", operand " << i << ": (" << r << ", " << col << "), kappa " << kappa;
        } else {
          const double ratio = error / (eps * largest * translation);
          worstBottom = std::max(worstBottom, ratio / (kBottomBase + kBottomPerKappa * kappa));
          ASSERT_LE(ratio, kBottomBase + kBottomPerKappa * kappa)
              << c.name << ", operand " << i << ": bottom row " << col << ", kappa " << kappa;
        }
      }
    }
  }
  // How close the measured errors come to the bound (1 would touch it).
  ::testing::Test::RecordProperty(std::string(c.name) + " block", std::to_string(worstBlock));
  ::testing::Test::RecordProperty(std::string(c.name) + " bottom", std::to_string(worstBottom));
  ::testing::Test::RecordProperty(std::string(c.name) + " largest kappa", std::to_string(largestKappa));
}

TEST_P(NormalMatrix, WithinStatedBoundOfExactInverseTranspose) {
  ForEachKernel([](const auto& kernel) {
    const AccuracyCase cases[] = {
        {"rotations with translation", 1, 0, 2000},
        {"non-uniform scales", 1000, 0, 4000},
        {"scales and shears", 100, 10, 4000},
        {"large condition numbers", 4096, 1000, 4000},
    };
    for (const AccuracyCase& c : cases) {
      CheckAccuracy(kernel, c);
      if (::testing::Test::HasFatalFailure()) return;
    }
  });
}

#ifdef OSTREL_HAVE_EIGEN
// An independent oracle for what the result means: Eigen's affine inverse in
// long double, transposed into the layout of ComputeInverseTransposeTransform.
TEST_P(NormalMatrix, AgreesWithEigenAffineInverse) {
  ForEachKernel([](const auto& kernel) {
    using TypeParam = typename std::decay_t<decltype(kernel)>::Matrix;
    using T = typename TypeParam::value_type;
    using Affine = Eigen::Transform<long double, 3, Eigen::Affine>;
    Operands<T> operands(31337);
    for (int i = 0; i < 2000; ++i) {
      TypeParam in, out;
      operands.TRS(in.m, 16, 2);
      ASSERT_TRUE(kernel.run(out, in));
      Affine transform = Affine::Identity();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) transform.matrix()(r, c) = static_cast<long double>(in(r, c));
      const Affine inverse = transform.inverse(Eigen::Affine);
      long double largest = 0;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(inverse.linear()(c, r)));
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(static_cast<long double>(out(r, c)), inverse.linear()(c, r), 1e-3L * largest)
              << "operand " << i << " (" << r << ", " << c << ")";
        EXPECT_NEAR(static_cast<long double>(out(3, r)), inverse.translation()(r),
                    1e-3L * largest * (1 + inverse.translation().cwiseAbs().sum() / largest))
            << "operand " << i << " bottom row " << r;
        EXPECT_EQ(out(r, 3), T(0));
      }
      EXPECT_EQ(out(3, 3), T(1));
      if (::testing::Test::HasFailure()) return;
    }
  });
}
#endif

}  // namespace
}  // namespace ostrel_test

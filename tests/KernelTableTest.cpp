// The kernel table: the bindings at load, EnableStreamedVersion and
// DisableStreamedVersion, and each kernel set at work in the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OstrelKernel/TestSeam.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "kernels/KernelSets.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"
#include "support/ProcessorFeatures.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

using QTR::vStreamedActivation;
using QTR::kernels::CurrentBindings;
using QTR::kernels::kDefaultSet;
using QTR::kernels::KernelSet;
using QTR::kernels::kStreamedSet;
using QTR::KernelTestSeam::ClearForcedCpuFeatures;
using QTR::KernelTestSeam::ForceCpuFeatures;

// The table as this program found it when it started: read during static
// initialisation, after the library was loaded and before main, when nothing
// has called into the library yet. Whatever order the tests run in, this is
// the table right after load.
const KernelSet kAtLoad = CurrentBindings();

// A product and an inverse transpose through the pointers of every type,
// checked against the references of the kernels `expected` binds: what a
// caller gets from the table when it holds `expected`.
void ExpectTableComputesAs(const KernelSet& expected) {
  ForEachMatrixType([&](auto type) {
    using M = typename decltype(type)::type;
    using T = typename M::value_type;
    RandomOperands<T> random(1234);
    for (int i = 0; i < 50; ++i) {
      M A, B, product, expectedProduct;
      random.Matrix(A.m);
      random.Matrix(B.m);
      M::MultiplyAB(product, A, B);
      ReferenceProduct(A.m, B.m, expectedProduct.m);
      ASSERT_EQ(FirstMismatch(product.m, expectedProduct.m), -1) << "product";

      M in, inverse, expectedInverse;
      random.OrthogonalAffine(in.m, T(0.1), T(10));
      M::ComputeInverseTransposeTransform(inverse, in);
      ReferenceInverseTranspose(InverseTransposeKernelOf<M>(expected), in, expectedInverse);
      ASSERT_EQ(FirstMismatch(inverse.m, expectedInverse.m), -1) << "inverse transpose";
    }
  });
}

TEST(KernelTableAtLoad, HoldsTheDefaultKernels) {
  EXPECT_TRUE(SameBindings(kAtLoad, kDefaultSet));
  const ScopedKernelSet atLoad(kAtLoad);
  ExpectTableComputesAs(kDefaultSet);
}

// Every test starts from and leaves the table as it found it, with the
// processor seam cleared.
class KernelTable : public ::testing::Test {
 protected:
  void SetUp() override { ClearForcedCpuFeatures(); }
  void TearDown() override { ClearForcedCpuFeatures(); }

  const ScopedKernelSet m_Restore{CurrentBindings()};
};

// Only bit 5 of the first byte counts. These cases only look at the pointers,
// so forcing the bit is safe without AVX.
TEST_F(KernelTable, EnableLooksOnlyAtBitFive) {
  struct Case {
    std::uint8_t firstByte;
    bool switches;
  };
  for (const Case& c : {Case{0x20, true}, Case{0xFF, true}, Case{0xDF, false}, Case{0x00, false}, Case{0x1F, false}}) {
    vStreamedActivation::DisableStreamedVersion();
    ForceCpuFeatures(c.firstByte);
    vStreamedActivation::EnableStreamedVersion();
    EXPECT_TRUE(SameBindings(CurrentBindings(), c.switches ? kStreamedSet : kDefaultSet))
        << "first byte " << std::to_string(c.firstByte);
  }
}

TEST_F(KernelTable, EnableWithoutTheBitKeepsAnEarlierSwitch) {
  ForceCpuFeatures(0x20);
  vStreamedActivation::EnableStreamedVersion();
  ForceCpuFeatures(0xDF);
  vStreamedActivation::EnableStreamedVersion();
  EXPECT_TRUE(SameBindings(CurrentBindings(), kStreamedSet)) << "enable with bit 5, then without";
}

TEST_F(KernelTable, DisableRestoresTheBindingsAtLoad) {
  struct Case {
    const char* name;
    bool enableFirst;
    int disables;
  };
  for (const Case& c : {Case{"without an earlier enable", false, 1}, Case{"after an enable", true, 1},
                        Case{"twice in a row", true, 2}}) {
    vStreamedActivation::DisableStreamedVersion();
    if (c.enableFirst) {
      ForceCpuFeatures(0x20);
      vStreamedActivation::EnableStreamedVersion();
    }
    for (int i = 0; i < c.disables; ++i) vStreamedActivation::DisableStreamedVersion();
    EXPECT_TRUE(SameBindings(CurrentBindings(), kAtLoad)) << c.name;
  }
}

// With the real processor's answer: AVX where it runs, the default kernels
// everywhere else (this is what the no-AVX emulated run checks).
TEST_F(KernelTable, EnableFollowsTheProcessor) {
  const bool avx = ProcessorRuns(kStreamedSet);
  vStreamedActivation::DisableStreamedVersion();
  vStreamedActivation::EnableStreamedVersion();
  const KernelSet& expected = avx ? kStreamedSet : kDefaultSet;
  EXPECT_TRUE(SameBindings(CurrentBindings(), expected)) << (avx ? "processor with AVX" : "processor without AVX");
  ExpectTableComputesAs(expected);
}

// ---- each kernel set in the table ------------------------------------------

class KernelSetInTable : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(KernelSetInTable);

// Installing a set puts its kernel behind every pointer, and the table then
// computes what the set's kernels compute; leaving the scope puts back the
// table that was there.
TEST_P(KernelSetInTable, InstallsEveryPointerAndRestoresTheTable) {
  const KernelSet before = CurrentBindings();
  {
    const ScopedKernelSet installed(Set());
    EXPECT_TRUE(SameBindings(CurrentBindings(), Set()));
    ExpectTableComputesAs(Set());
  }
  EXPECT_TRUE(SameBindings(CurrentBindings(), before));
}

// Through every set's bindings the product keeps the default's bits and its
// operand order: MultiplyAB(out, B, A) is B*A.
TEST_P(KernelSetInTable, ProductGivesTheDefaultProduct) {
  const ScopedKernelSet installed(Set());
  ForEachMatrixType([](auto type) {
    using M = typename decltype(type)::type;
    const auto defaultProduct = ProductKernelOf<M>(kDefaultSet);
    RandomOperands<typename M::value_type> random(77);
    for (int i = 0; i < 200; ++i) {
      M A, B, viaTable, viaDefault, reversed, expectedReversed;
      random.Matrix(A.m);
      random.Matrix(B.m);
      M::MultiplyAB(viaTable, A, B);
      defaultProduct(viaDefault, A, B);
      ASSERT_EQ(FirstMismatch(viaTable.m, viaDefault.m), -1) << "A*B";
      M::MultiplyAB(reversed, B, A);
      ReferenceProduct(B.m, A.m, expectedReversed.m);
      ASSERT_EQ(FirstMismatch(reversed.m, expectedReversed.m), -1) << "B*A";
    }
  });
}

}  // namespace
}  // namespace ostrel_test

// The kernel table: the list it is made from, the bindings at load,
// EnableStreamedVersion and DisableStreamedVersion, and each kernel set at
// work in the table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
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

// ForEachBinding visits each pointer of the table once, each with its own
// field of KernelSet, and every set has a kernel for every pointer: a
// repeated or half-written line of KernelFamilies.h fails here.
TEST(KernelTableList, EveryPointerOnceWithItsOwnFieldAndAKernelInEverySet) {
  std::set<const void*> pointers;
  std::set<std::string> names;
  std::size_t visited = 0;
  QTR::kernels::ForEachBinding([&](const char* owner, const char* pointer, auto field, auto& live) {
    ++visited;
    const std::string name = std::string(owner) + "::" + pointer;
    EXPECT_TRUE(pointers.insert(static_cast<const void*>(&live)).second) << name << " visited twice";
    EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
    for (const KernelSet* set : QTR::kernels::kKernelSets) EXPECT_NE(set->*field, nullptr) << set->name << ", " << name;
    // The field holds this pointer's kernel: the default set's is the load-time binding.
    EXPECT_EQ(kAtLoad.*field, kDefaultSet.*field) << name;
  });
  EXPECT_EQ(visited, QTR::kernels::kPointerCount);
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
    EXPECT_TRUE(SameBindings(CurrentBindings(), c.switches ? SetBoundWithAVX() : kDefaultSet))
        << "first byte " << std::to_string(c.firstByte);
  }
}

TEST_F(KernelTable, EnableWithoutTheBitKeepsAnEarlierSwitch) {
  ForceCpuFeatures(0x20);
  vStreamedActivation::EnableStreamedVersion();
  ForceCpuFeatures(0xDF);
  vStreamedActivation::EnableStreamedVersion();
  EXPECT_TRUE(SameBindings(CurrentBindings(), SetBoundWithAVX())) << "enable with bit 5, then without";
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

// With the real processor's answer: the last set of kKernelSets it runs (AVX
// where it has AVX), the default kernels everywhere else (this is what the
// no-AVX emulated run checks).
TEST_F(KernelTable, EnableFollowsTheProcessor) {
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  const KernelSet& expected = QTR::kernels::PreferredSet(infos);
  for (const KernelSet* set : QTR::kernels::kKernelSets)
    EXPECT_EQ(ProcessorRuns(*set), QTR::kernels::Runs(*set, infos)) << set->name;
  vStreamedActivation::DisableStreamedVersion();
  vStreamedActivation::EnableStreamedVersion();
  EXPECT_TRUE(SameBindings(CurrentBindings(), expected)) << "processor running the " << expected.name << " set";
  ExpectTableComputesAs(expected);
}

// The record says what the processor and its operating system run, as the
// compiler's own detection does (which also asks XGETBV for the state).
TEST(ProcessorRecord, AgreesWithTheCompilersDetection) {
  ClearForcedCpuFeatures();
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
#if defined(__x86_64__) && defined(__GNUC__)
  EXPECT_EQ((infos.uFeatures & QTR::kCPUFeatureAVX) != 0, __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ((infos.uExtendedFeatures & QTR::kCPUFeatureAVX512) != 0,
            __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"));
#else
  EXPECT_EQ(infos.uFeatures, 0) << "no x86 feature outside x86-64";
  EXPECT_EQ(infos.uExtendedFeatures, 0);
#endif
  EXPECT_EQ(infos.uReserved[0] | infos.uReserved[1], 0);
}

// Forced features pick the widest set they allow: AVX-512 (the extended
// byte) only with AVX, and its kernels only in a set that needs both. Only
// the pointers are looked at, so forcing is safe on any processor.
TEST_F(KernelTable, EnableBindsTheWidestSetTheFeaturesAllow) {
  struct Case {
    std::uint8_t firstByte, extended;
  };
  for (const Case& c : {Case{0x20, 0x01}, Case{0x20, 0x00}, Case{0x00, 0x01}, Case{0xFF, 0xFF}}) {
    vStreamedActivation::DisableStreamedVersion();
    QTR::vCPUInfos infos{};
    infos.uFeatures = c.firstByte;
    infos.uExtendedFeatures = c.extended;
    ForceCpuFeatures(c.firstByte, c.extended);
    vStreamedActivation::EnableStreamedVersion();
    const KernelSet& expected = QTR::kernels::PreferredSet(infos);
    EXPECT_TRUE(SameBindings(CurrentBindings(), expected))
        << "features " << std::to_string(c.firstByte) << ", " << std::to_string(c.extended);
    EXPECT_STREQ(vStreamedActivation::KernelSetName(), expected.name);
  }
}

// EnableKernelSet binds a set by name where the processor runs it, refuses
// (and changes nothing) otherwise, and KernelSetName names what is bound.
TEST_F(KernelTable, EnableKernelSetBindsANamedSetTheProcessorRuns) {
  EXPECT_STREQ(vStreamedActivation::KernelSetName(), kDefaultSet.name) << "at load";
  ForceCpuFeatures(0xFF, 0xFF);  // every set runs, as far as the table knows
  for (const KernelSet* set : QTR::kernels::kKernelSets) {
    EXPECT_TRUE(vStreamedActivation::EnableKernelSet(set->name)) << set->name;
    EXPECT_TRUE(SameBindings(CurrentBindings(), *set));
    EXPECT_STREQ(vStreamedActivation::KernelSetName(), set->name);
  }
  const KernelSet before = CurrentBindings();
  for (const char* name : {"none", "", "avx", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(vStreamedActivation::EnableKernelSet(name)) << (name ? name : "null");
  EXPECT_TRUE(SameBindings(CurrentBindings(), before)) << "a refused name changes nothing";
  ForceCpuFeatures(0x00, 0x00);
  for (const KernelSet* set : QTR::kernels::kKernelSets) {
    if (set->requiredFeatures == 0) continue;
    EXPECT_FALSE(vStreamedActivation::EnableKernelSet(set->name)) << set->name << " on a processor without it";
  }
  EXPECT_TRUE(SameBindings(CurrentBindings(), before)) << "a refused set changes nothing";
  EXPECT_TRUE(vStreamedActivation::EnableKernelSet(kDefaultSet.name));
  EXPECT_STREQ(vStreamedActivation::KernelSetName(), kDefaultSet.name);
}

// A switch stores exactly the pointers whose kernel differs between the
// sets, and leaves the others alone: with every other pointer emptied first
// (nothing calls through the table meanwhile), only the switched ones are
// filled, with the set's kernels.
TEST_F(KernelTable, SwitchesStoreOnlyThePointersWhoseKernelDiffers) {
  for (const KernelSet* set : QTR::kernels::kKernelSets) {
    KernelSet emptied = CurrentBindings();
    std::size_t switched = 0;
    QTR::kernels::ForEachBinding([&](const char*, const char*, auto field, auto&) {
      bool differs = false;
      for (const KernelSet* other : QTR::kernels::kKernelSets) differs = differs || other->*field != set->*field;
      EXPECT_EQ(QTR::kernels::Switched(field), differs);
      if (differs) ++switched;
      emptied.*field = nullptr;
    });
    // More than one set (x86-64): some pointer tells them apart; one set
    // alone (AArch64): a switch stores nothing.
    EXPECT_EQ(switched > 0, std::size(QTR::kernels::kKernelSets) > 1) << switched << " pointers tell the sets apart";
    {
      const ScopedKernelSet scope(emptied);
      QTR::kernels::InstallSet(*set);
      QTR::kernels::ForEachBinding([&](const char* owner, const char* pointer, auto field, auto& live) {
        if (QTR::kernels::Switched(field))
          EXPECT_EQ(live, set->*field) << set->name << ": " << owner << "::" << pointer;
        else
          EXPECT_EQ(live, nullptr) << set->name << ": " << owner << "::" << pointer << " stored";
      });
    }
  }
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

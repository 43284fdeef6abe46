// The kernel table: the bindings at load, EnableStreamedVersion and
// DisableStreamedVersion, and the AVX binding in use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "OstrelKernel/TestSeam.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/ProcessorFeatures.h"

namespace QTR {
namespace {

// Reaches the protected inverse-transpose pointer.
template <typename T, bool Aligned>
struct Table : vTMatrix44<T, Aligned> {
  using Base = vTMatrix44<T, Aligned>;
  using Base::_ComputeInverseTransposeTransform;
};

using MatrixF = vTMatrix44<float, false>;
using MatrixFA = vTMatrix44<float, true>;
using MatrixD = vTMatrix44<double, false>;
using MatrixDA = vTMatrix44<double, true>;

// All eight pointers at one moment.
struct Bindings {
  MatrixF::MultiplyFunction productF;
  MatrixF::InverseTransposeFunction inverseF;
  MatrixFA::MultiplyFunction productFA;
  MatrixFA::InverseTransposeFunction inverseFA;
  MatrixD::MultiplyFunction productD;
  MatrixD::InverseTransposeFunction inverseD;
  MatrixDA::MultiplyFunction productDA;
  MatrixDA::InverseTransposeFunction inverseDA;

  static Bindings Current() {
    return {MatrixF::MultiplyAB,  Table<float, false>::_ComputeInverseTransposeTransform,
            MatrixFA::MultiplyAB, Table<float, true>::_ComputeInverseTransposeTransform,
            MatrixD::MultiplyAB,  Table<double, false>::_ComputeInverseTransposeTransform,
            MatrixDA::MultiplyAB, Table<double, true>::_ComputeInverseTransposeTransform};
  }
  void Install() const {
    MatrixF::MultiplyAB = productF;
    Table<float, false>::_ComputeInverseTransposeTransform = inverseF;
    MatrixFA::MultiplyAB = productFA;
    Table<float, true>::_ComputeInverseTransposeTransform = inverseFA;
    MatrixD::MultiplyAB = productD;
    Table<double, false>::_ComputeInverseTransposeTransform = inverseD;
    MatrixDA::MultiplyAB = productDA;
    Table<double, true>::_ComputeInverseTransposeTransform = inverseDA;
  }
};

const Bindings kDefaultBindings = {&MatrixF::_MultiplyABDefault,  &MatrixF::_ComputeInverseTransposeTransformDefault,
                                   &MatrixFA::_MultiplyABDefault, &MatrixFA::_ComputeInverseTransposeTransformDefault,
                                   &MatrixD::_MultiplyABDefault,  &MatrixD::_ComputeInverseTransposeTransformDefault,
                                   &MatrixDA::_MultiplyABDefault, &MatrixDA::_ComputeInverseTransposeTransformDefault};

const Bindings kAVXBindings = {&MatrixF::_MultiplyABDefault,   &MatrixF::_ComputeInverseTransposeTransformDefault,
                               &MatrixFA::_MultiplyABDefault,  &MatrixFA::_ComputeInverseTransposeTransformDefault,
                               &MatrixD::_MultiplyABAVXEntry,  &MatrixD::_ComputeInverseTransposeTransformAVX,
                               &MatrixDA::_MultiplyABAVXEntry, &MatrixDA::_ComputeInverseTransposeTransformAVX};

// The table as this program found it when it started: read during static
// initialisation, after the library was loaded and before main, when nothing
// has called into the library yet. Whatever order the tests run in, this is
// the table right after load.
const Bindings kAtLoad = Bindings::Current();

void ExpectBindings(const Bindings& got, const Bindings& expected, const std::string& context) {
  EXPECT_EQ(got.productF, expected.productF) << context << ": vTMatrix44<float, false>::MultiplyAB";
  EXPECT_EQ(got.inverseF, expected.inverseF) << context << ": vTMatrix44<float, false> inverse transpose";
  EXPECT_EQ(got.productFA, expected.productFA) << context << ": vTMatrix44<float, true>::MultiplyAB";
  EXPECT_EQ(got.inverseFA, expected.inverseFA) << context << ": vTMatrix44<float, true> inverse transpose";
  EXPECT_EQ(got.productD, expected.productD) << context << ": vTMatrix44<double, false>::MultiplyAB";
  EXPECT_EQ(got.inverseD, expected.inverseD) << context << ": vTMatrix44<double, false> inverse transpose";
  EXPECT_EQ(got.productDA, expected.productDA) << context << ": vTMatrix44<double, true>::MultiplyAB";
  EXPECT_EQ(got.inverseDA, expected.inverseDA) << context << ": vTMatrix44<double, true> inverse transpose";
}

// A product and an inverse transpose through the pointers of one type,
// checked against the reference of the family that is bound.
template <typename T, bool Aligned>
void ExpectTableComputes(bool avxBound) {
  using M = vTMatrix44<T, Aligned>;
  reference::RandomOperands<T> random(1234);
  for (int i = 0; i < 50; ++i) {
    M A, B, product, expectedProduct;
    random.Matrix(A.m);
    random.Matrix(B.m);
    M::MultiplyAB(product, A, B);
    reference::Product(A.m, B.m, expectedProduct.m);
    ASSERT_EQ(reference::FirstMismatch(product.m, expectedProduct.m), -1) << "product";

    M in, inverse, expectedInverse;
    random.OrthogonalAffine(in.m, T(0.1), T(10));
    Table<T, Aligned>::_ComputeInverseTransposeTransform(inverse, in);
    reference::BoundInverseTranspose(avxBound, in.m, expectedInverse.m);
    ASSERT_EQ(reference::FirstMismatch(inverse.m, expectedInverse.m), -1) << "inverse transpose";
  }
}

void ExpectAllTypesCompute(bool avxBound) {
  ExpectTableComputes<float, false>(avxBound);
  ExpectTableComputes<float, true>(avxBound);
  ExpectTableComputes<double, false>(avxBound);
  ExpectTableComputes<double, true>(avxBound);
}

TEST(KernelTableAtLoad, HoldsTheDefaultKernels) {
  ExpectBindings(kAtLoad, kDefaultBindings, "at load");
  const Bindings now = Bindings::Current();
  kAtLoad.Install();
  ExpectAllTypesCompute(false);
  now.Install();
}

// Every test starts from and leaves the table as it found it, with the
// processor seam cleared.
class KernelTable : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Saved = Bindings::Current();
    KernelTestSeam::ClearForcedCpuFeatures();
  }
  void TearDown() override {
    m_Saved.Install();
    KernelTestSeam::ClearForcedCpuFeatures();
  }

  Bindings m_Saved{};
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
    KernelTestSeam::ForceCpuFeatures(c.firstByte);
    vStreamedActivation::EnableStreamedVersion();
    ExpectBindings(Bindings::Current(), c.switches ? kAVXBindings : kDefaultBindings,
                   "first byte " + std::to_string(c.firstByte));
  }
}

TEST_F(KernelTable, EnableWithoutTheBitKeepsAnEarlierSwitch) {
  KernelTestSeam::ForceCpuFeatures(0x20);
  vStreamedActivation::EnableStreamedVersion();
  KernelTestSeam::ForceCpuFeatures(0xDF);
  vStreamedActivation::EnableStreamedVersion();
  ExpectBindings(Bindings::Current(), kAVXBindings, "enable with bit 5, then without");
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
      KernelTestSeam::ForceCpuFeatures(0x20);
      vStreamedActivation::EnableStreamedVersion();
    }
    for (int i = 0; i < c.disables; ++i) vStreamedActivation::DisableStreamedVersion();
    ExpectBindings(Bindings::Current(), kAtLoad, c.name);
  }
}

// With the real processor's answer: AVX where it runs, the default kernels
// everywhere else (this is what the no-AVX emulated run checks).
TEST_F(KernelTable, EnableFollowsTheProcessor) {
  const bool avx = ostrel_test::ProcessorHasAVX();
  vStreamedActivation::DisableStreamedVersion();
  vStreamedActivation::EnableStreamedVersion();
  ExpectBindings(Bindings::Current(), avx ? kAVXBindings : kDefaultBindings,
                 avx ? "processor with AVX" : "processor without AVX");
  ExpectAllTypesCompute(avx);
}

// Through the AVX binding the product keeps the default's bits and its
// operand order: MultiplyAB(out, B, A) is B*A.
TEST_F(KernelTable, AVXBindingGivesTheDefaultProduct) {
  if (!ostrel_test::ProcessorHasAVX()) GTEST_SKIP() << "the processor has no AVX";
  vStreamedActivation::EnableStreamedVersion();
  ASSERT_EQ(MatrixD::MultiplyAB, &MatrixD::_MultiplyABAVXEntry);
  ASSERT_EQ(MatrixDA::MultiplyAB, &MatrixDA::_MultiplyABAVXEntry);

  auto check = [](auto tag) {
    using M = decltype(tag);
    reference::RandomOperands<double> random(77);
    for (int i = 0; i < 200; ++i) {
      M A, B, viaTable, viaDefault, reversed, expectedReversed;
      random.Matrix(A.m);
      random.Matrix(B.m);
      M::MultiplyAB(viaTable, A, B);
      M::_MultiplyABDefault(viaDefault, A, B);
      ASSERT_EQ(reference::FirstMismatch(viaTable.m, viaDefault.m), -1) << "A*B";
      M::MultiplyAB(reversed, B, A);
      reference::Product(B.m, A.m, expectedReversed.m);
      ASSERT_EQ(reference::FirstMismatch(reversed.m, expectedReversed.m), -1) << "B*A";
    }
  };
  check(MatrixD{});
  check(MatrixDA{});
}

}  // namespace
}  // namespace QTR

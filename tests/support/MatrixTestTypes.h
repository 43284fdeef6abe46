// What the typed matrix suites share: the type lists, the names GoogleTest
// prints for them, and the base of fixtures that need AVX.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "support/ProcessorFeatures.h"

namespace ostrel_test {

using AllMatrixTypes = ::testing::Types<QTR::vTMatrix44<float, false>, QTR::vTMatrix44<float, true>,
                                        QTR::vTMatrix44<double, false>, QTR::vTMatrix44<double, true>>;
// The AVX kernels exist for double only.
using DoubleMatrixTypes = ::testing::Types<QTR::vTMatrix44<double, false>, QTR::vTMatrix44<double, true>>;

struct MatrixTypeNames {
  template <typename M>
  static std::string GetName(int) {
    return std::string(std::is_same<typename M::value_type, float>::value ? "float" : "double") +
           (alignof(M) > sizeof(typename M::value_type) ? "Aligned" : "");
  }
};

// Tests of a fixture built on this execute AVX: they skip on a processor
// without it.
class RequiresAVX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProcessorHasAVX()) GTEST_SKIP() << "the processor has no AVX";
  }
};

}  // namespace ostrel_test

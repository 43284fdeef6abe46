// What the matrix suites share: the type lists, the names GoogleTest prints
// for them, a loop over the four types for the suites parameterised by
// kernel set, and the base of typed fixtures that call AVX kernels directly.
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

/// The type as the library writes it, for messages.
template <typename M>
std::string MatrixTypeName() {
  return std::string("vTMatrix44<") + (std::is_same<typename M::value_type, float>::value ? "float" : "double") +
         (alignof(M) > sizeof(typename M::value_type) ? ", true>" : ", false>");
}

/// Stands for the matrix type M in a generic lambda: `using M = typename decltype(tag)::type`.
template <typename M>
struct MatrixType {
  using type = M;
};

/// Calls visit(MatrixType<M>{}) for each of the four matrix types, with the
/// type's name on every failure reported meanwhile.
template <typename Visit>
void ForEachMatrixType(Visit&& visit) {
  auto one = [&](auto tag) {
    SCOPED_TRACE(MatrixTypeName<typename decltype(tag)::type>());
    visit(tag);
  };
  one(MatrixType<QTR::vTMatrix44<float, false>>{});
  one(MatrixType<QTR::vTMatrix44<float, true>>{});
  one(MatrixType<QTR::vTMatrix44<double, false>>{});
  one(MatrixType<QTR::vTMatrix44<double, true>>{});
}

// Typed tests of a fixture built on this call the AVX kernels by name: they
// skip on a processor that cannot run the AVX set.
class RequiresAVX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(QTR::kernels::kAVXSet)) GTEST_SKIP() << "the processor cannot run the AVX kernels";
  }
};

}  // namespace ostrel_test

// Tests that run once per kernel set, the way SIMD libraries run a test once
// per target: every kernel test is a TEST_P on a fixture derived from
// KernelSetTest, instantiated with OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET
// over kernels::kKernelSets. Each instance is named after its set
// (`KernelSet/Suite.Test/default`, `KernelSet/Suite.Test/AVX`), which gives it
// the CTest labels `kernels` and `kernels.<set name in lower case>`
// (tests/LabelKernelSets.cmake), and skips, saying why, where the processor
// cannot run the set's kernels. A new set in kKernelSets gets every kernel
// test and its label.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernels/KernelSets.h"
#include "support/ProcessorFeatures.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {

/// A kernel set as a test parameter; GoogleTest prints it by its name.
struct KernelSetParameter {
  const QTR::kernels::KernelSet* set;
};
inline void PrintTo(const KernelSetParameter& parameter, std::ostream* out) {
  *out << "the " << parameter.set->name << " kernel set";
}

/// Every set of kernels::kKernelSets, default first.
inline std::vector<KernelSetParameter> EveryKernelSet() {
  std::vector<KernelSetParameter> sets;
  for (const QTR::kernels::KernelSet* set : QTR::kernels::kKernelSets) sets.push_back({set});
  return sets;
}

class KernelSetTest : public ::testing::TestWithParam<KernelSetParameter> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(Set())) GTEST_SKIP() << "the processor cannot run the " << Set().name << " kernels";
  }
  /// The set this instance runs with.
  static const QTR::kernels::KernelSet& Set() { return *GetParam().set; }
};

/// The set's name as the test name's suffix.
struct KernelSetName {
  std::string operator()(const ::testing::TestParamInfo<KernelSetParameter>& info) const {
    return info.param.set->name;
  }
};

// The prefix KernelSet/ is what tests/LabelKernelSets.cmake looks for.
#define OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(Suite)                                             \
  INSTANTIATE_TEST_SUITE_P(KernelSet, Suite, ::testing::ValuesIn(::ostrel_test::EveryKernelSet()), \
                           ::ostrel_test::KernelSetName())

/// Succeeds when both tables hold the same kernel behind every pointer;
/// otherwise names each pointer that differs.
inline ::testing::AssertionResult SameBindings(const QTR::kernels::KernelSet& got,
                                               const QTR::kernels::KernelSet& expected) {
  std::string differing;
  QTR::kernels::ForEachBinding([&](const char* matrixType, const char* pointer, auto field, auto&) {
    if (got.*field != expected.*field) differing += std::string(" ") + matrixType + "::" + pointer;
  });
  if (differing.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.name << " and " << expected.name << " differ at" << differing;
}

}  // namespace ostrel_test

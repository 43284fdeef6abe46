// The Debug check of the aligned matrix types: a misaligned object (undefined
// behaviour, which the AVX kernels would hide) stops the caller at the inline
// entry point. This unit is compiled without NDEBUG whatever the build type.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "OstrelMath/Matrix44.h"

#ifdef NDEBUG
#error "AlignmentCheckTest.cpp tests the checks that NDEBUG removes"
#endif

namespace {

using namespace QTR;

// Room for two matrices at an address one element past a multiple of the
// type's alignment: aligned for T, misaligned for M.
template <typename M>
struct MisalignedPair {
  alignas(M) unsigned char bytes[3 * sizeof(M)];
  M& first() { return *std::launder(reinterpret_cast<M*>(bytes + sizeof(typename M::value_type))); }
  M& second() { return *std::launder(reinterpret_cast<M*>(bytes + sizeof(M) + sizeof(typename M::value_type))); }
};

template <typename M>
class AlignmentCheck : public ::testing::Test {};
using AlignedMatrixTypes = ::testing::Types<vMatrix44fA, vMatrix44dA>;
struct AlignedNames {
  template <typename M>
  static std::string GetName(int) {
    return sizeof(typename M::value_type) == 4 ? "vMatrix44fA" : "vMatrix44dA";
  }
};
TYPED_TEST_SUITE(AlignmentCheck, AlignedMatrixTypes, AlignedNames);

TYPED_TEST(AlignmentCheck, MisalignedOperandStopsEveryInlineEntryPoint) {
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "no death tests here (WebAssembly: no child processes)";
#else
  using M = TypeParam;
  auto pair = std::make_unique<MisalignedPair<M> >();
  auto aligned = std::make_unique<M>(M(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  // Misaligned: the object's own address is not a multiple of alignof(M).
  EXPECT_DEATH(M::ComputeInverseTransposeTransform(pair->first(), *aligned), "misaligned") << "out";
  EXPECT_DEATH(M::ComputeInverseTransposeTransform(*aligned, pair->second()), "misaligned") << "M";
  EXPECT_DEATH(M::BitwiseEqual(pair->first(), *aligned), "misaligned") << "a";
  EXPECT_DEATH(M::BitwiseEqual(*aligned, pair->second()), "misaligned") << "b";
#endif
}

TYPED_TEST(AlignmentCheck, AlignedObjectsPassWhereverTheyLive) {
  using M = TypeParam;
  const M identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  M onStack;
  std::unique_ptr<M[]> onHeap(new M[3]);
  struct Holder {
    char before;
    M matrix;
  } member{};
  for (M* out : {&onStack, &onHeap[0], &onHeap[2], &member.matrix}) {
    M::ComputeInverseTransposeTransform(*out, identity);
    EXPECT_EQ((*out)(2, 2), 1);
    *out = identity;
    EXPECT_TRUE(M::BitwiseEqual(*out, identity));
  }
}

}  // namespace

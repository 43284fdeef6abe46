// vTMatrix44: element order, the identity constants and the alignment every
// object gets, wherever it lives.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "support/MatrixTestTypes.h"

namespace ostrel_test {
namespace {

using namespace QTR;

using ostrel_test::AllMatrixTypes;
using ostrel_test::MatrixTypeNames;

template <typename M>
class MatrixType : public ::testing::Test {};
TYPED_TEST_SUITE(MatrixType, AllMatrixTypes, MatrixTypeNames);

TYPED_TEST(MatrixType, ElementsAreColumnMajor) {
  TypeParam m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<typename TypeParam::value_type>(i);
  EXPECT_EQ(m(1, 0), 1);
  EXPECT_EQ(m(0, 1), 4);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(&m(r, c), &m.m[4 * c + r]);
  // The translation of an affine transform.
  EXPECT_EQ(m(0, 3), 12);
  EXPECT_EQ(m(1, 3), 13);
  EXPECT_EQ(m(2, 3), 14);
  EXPECT_EQ(static_cast<const void*>(&m), static_cast<const void*>(m.m));
}

template <typename M>
bool IsAligned(const M* p) {
  return reinterpret_cast<std::uintptr_t>(p) % alignof(M) == 0;
}

// Every object starts at a multiple of the type's alignment: 64 bytes for
// aligned double, 16 for aligned float.
TYPED_TEST(MatrixType, EveryObjectIsAligned) {
  constexpr std::size_t expected = !(alignof(TypeParam) > sizeof(typename TypeParam::value_type))
                                       ? sizeof(typename TypeParam::value_type)
                                       : (std::is_same<typename TypeParam::value_type, double>::value ? 64 : 16);
  static_assert(alignof(TypeParam) == expected, "alignment of the type");

  // On the stack.
  TypeParam local;
  EXPECT_TRUE(IsAligned(&local));

  // On the heap, alone and in arrays.
  const auto single = std::make_unique<TypeParam>();
  EXPECT_TRUE(IsAligned(single.get()));
  TypeParam* plain = new TypeParam;
  EXPECT_TRUE(IsAligned(plain));
  delete plain;
  const std::unique_ptr<TypeParam[]> array(new TypeParam[7]);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(IsAligned(&array[i])) << "heap array element " << i;

  // In an array on the stack and as a member behind a char.
  TypeParam onStack[3];
  for (const TypeParam& m : onStack) EXPECT_TRUE(IsAligned(&m));
  struct Holder {
    char tag;
    TypeParam matrix;
  };
  Holder holders[3];
  for (const Holder& h : holders) EXPECT_TRUE(IsAligned(&h.matrix));
  const auto heapHolder = std::make_unique<Holder>();
  EXPECT_TRUE(IsAligned(&heapHolder->matrix));
}

template <typename T>
void ExpectIdentityBits(const vTMatrix44<T, false>& identity) {
  for (int i = 0; i < 16; ++i) {
    const T expected = (i % 5 == 0) ? T(1) : T(0);  // T(0) is +0: all bits clear
    EXPECT_EQ(QTR::bits::Bits(identity.m[i]), QTR::bits::Bits(expected)) << "index " << i;
  }
}

TEST(MatrixIdentity, FloatHasExactOnesAndPositiveZeros) { ExpectIdentityBits(vTMatrix44<float, false>::kIdentity); }
TEST(MatrixIdentity, DoubleHasExactOnesAndPositiveZeros) { ExpectIdentityBits(vTMatrix44<double, false>::kIdentity); }

}  // namespace
}  // namespace ostrel_test

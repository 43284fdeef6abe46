// Where a virtual member function sits in its class's vtable, read from a
// pointer to it, for the suites that pin slots as part of the ABI.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace ostrel_test {

/// Succeeds when `f` is a virtual function in the slot `byteOffset` bytes
/// into the vtable. In the Itanium ABI a pointer to a virtual member function
/// holds 1 + the byte offset of its slot, and a this-adjustment of 0 in
/// single inheritance.
template <typename MemberFunction>
::testing::AssertionResult IsVirtualAtSlot(MemberFunction f, std::ptrdiff_t byteOffset) {
  static_assert(sizeof(f) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer");
  std::ptrdiff_t words[2];
  std::memcpy(words, &f, sizeof words);
  const bool isVirtual = (words[0] & 1) == 1;
  const std::ptrdiff_t slot = words[0] - 1, adjustment = words[1];
  if (isVirtual && slot == byteOffset && adjustment == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (isVirtual) {
    failure << "slot at byte offset " << slot << ", expected " << byteOffset;
  } else {
    failure << "not a virtual function";
  }
  return failure << "; this-adjustment " << adjustment << ", expected 0";
}

}  // namespace ostrel_test

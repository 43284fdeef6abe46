// Where a virtual member function sits in its class's vtable, read from a
// pointer to it, for the suites that pin slots as part of the ABI.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace ostrel_test {

/// Succeeds when `f` is a virtual function in the slot `byteOffset64` bytes
/// into the vtable of a 64-bit target (8-byte slots; on wasm32 the slot is
/// the same one, at half the offset), with a this-adjustment of 0 (single
/// inheritance). In the Itanium ABI a pointer to a virtual member function
/// holds 1 + the byte offset of its slot and then the adjustment; on ARM
/// (AArch64) and WebAssembly, whose code addresses may be odd, it holds the
/// byte offset itself and then twice the adjustment, plus 1 for a virtual
/// function.
template <typename MemberFunction>
::testing::AssertionResult IsVirtualAtSlot(MemberFunction f, std::ptrdiff_t byteOffset64) {
  static_assert(sizeof(f) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer");
  const std::ptrdiff_t byteOffset = byteOffset64 / 8 * static_cast<std::ptrdiff_t>(sizeof(void*));
  std::ptrdiff_t words[2];
  std::memcpy(words, &f, sizeof words);
#if defined(__aarch64__) || defined(__arm__) || defined(__wasm__)
  const bool isVirtual = (words[1] & 1) == 1;
  const std::ptrdiff_t slot = words[0], adjustment = words[1] >> 1;
#else
  const bool isVirtual = (words[0] & 1) == 1;
  const std::ptrdiff_t slot = words[0] - 1, adjustment = words[1];
#endif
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

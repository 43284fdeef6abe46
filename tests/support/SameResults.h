// The comparison every kernel test makes, as the library promises it: each
// result that is not NaN has the expected bits (so +0 and -0 differ, and a
// subnormal is not flushed), and a NaN stands exactly where a NaN is
// expected. Which NaN comes out (payload and sign) where NaN operands meet is
// the kernel's: two copies of one computation may commute the operands of an
// addition or product differently, and x86 then keeps the other operand's
// NaN. No GoogleTest here: the fuzzers include it too.
#pragma once

#include <cmath>

#include "Bits.h"

namespace ostrel_test {

/// True when `got` is what the kernels promise for `expected`.
template <typename T>
bool SameResult(T got, T expected) {
  if (std::isnan(got) || std::isnan(expected)) return std::isnan(got) && std::isnan(expected);
  return QTR::bits::Bits(got) == QTR::bits::Bits(expected);
}

/// Index of the first of the `count` elements (a matrix's sixteen unless
/// told) where got and expected differ under SameResult, or -1 when all match.
template <typename T>
int FirstMismatch(const T* got, const T* expected, int count = 16) {
  for (int i = 0; i < count; ++i)
    if (!SameResult(got[i], expected[i])) return i;
  return -1;
}

}  // namespace ostrel_test

// The length of N components as the new helpers state it: sqrt of the plain
// sum of squares, in order, where that sum is finite and normal (the common
// case, with glm's bits), and the scaled form of detail::algebra::LengthOf
// only where it overflows or falls below the smallest normal number.
#pragma once

#include <cmath>
#include <limits>

#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace detail {
namespace algebra {

template <typename T, int N>
inline T PlainOrScaledLength(T (&v)[N]) {
  const T s = SumOfSquares(v);
  if (s >= std::numeric_limits<T>::min() && s <= std::numeric_limits<T>::max()) return std::sqrt(s);
  return LengthOf(v);
}

}  // namespace algebra
}  // namespace detail
}  // namespace QTR

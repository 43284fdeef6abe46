// Errors in ulps against a quad-precision (libquadmath) value, for the
// trigonometry suites.
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <limits>

namespace ostrel_test {

// |result - exact| in units of the last place of the exact value, in the
// result's format (digits of precision, smallest exponent).
inline double UlpError(__float128 result, __float128 exact, int digits, int minExponent) {
  if (exact == 0) return result == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  const int exponent = std::max(ilogbq(exact), minExponent);
  return static_cast<double>(fabsq(result - exact) / ldexpq(static_cast<__float128>(1), exponent - digits + 1));
}

template <typename T>
struct Format;
template <>
struct Format<float> {
  static constexpr int kDigits = 24, kMinExponent = -126;
};
template <>
struct Format<double> {
  static constexpr int kDigits = 53, kMinExponent = -1022;
};

// The error of a result of type T in its own ulps.
template <typename T>
double UlpErrorOf(T result, __float128 exact) {
  return UlpError(result, exact, Format<T>::kDigits, Format<T>::kMinExponent);
}

}  // namespace ostrel_test

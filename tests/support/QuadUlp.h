// Binary128 functions and errors in ulps against a binary128 value, for the
// trigonometry suites: libquadmath's functions where Quad is __float128
// (x86-64, POWER), libm's long double ones where long double is binary128.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "reference/Quad.h"

#if defined(OSTREL_TEST_QUAD_IS_FLOAT128)
#include <quadmath.h>
#endif

namespace ostrel_test {

#if defined(OSTREL_TEST_QUAD_IS_FLOAT128)
inline Quad QuadSin(Quad x) { return sinq(x); }
inline Quad QuadCos(Quad x) { return cosq(x); }
inline Quad QuadAsin(Quad x) { return asinq(x); }
inline Quad QuadAcos(Quad x) { return acosq(x); }
inline Quad QuadAtan(Quad x) { return atanq(x); }
inline Quad QuadAtan2(Quad y, Quad x) { return atan2q(y, x); }
inline Quad QuadAbs(Quad x) { return fabsq(x); }
inline Quad QuadScale(Quad x, int e) { return ldexpq(x, e); }
inline int QuadExponent(Quad x) { return ilogbq(x); }
inline bool QuadIsFinite(Quad x) { return !isnanq(x) && !isinfq(x); }
inline Quad QuadFromString(const char* text) { return strtoflt128(text, nullptr); }
#else
inline Quad QuadSin(Quad x) { return std::sin(x); }
inline Quad QuadCos(Quad x) { return std::cos(x); }
inline Quad QuadAsin(Quad x) { return std::asin(x); }
inline Quad QuadAcos(Quad x) { return std::acos(x); }
inline Quad QuadAtan(Quad x) { return std::atan(x); }
inline Quad QuadAtan2(Quad y, Quad x) { return std::atan2(y, x); }
inline Quad QuadAbs(Quad x) { return std::fabs(x); }
inline Quad QuadScale(Quad x, int e) { return std::ldexp(x, e); }
inline int QuadExponent(Quad x) { return std::ilogb(x); }
inline bool QuadIsFinite(Quad x) { return std::isfinite(x); }
inline Quad QuadFromString(const char* text) { return std::strtold(text, nullptr); }
#endif

// |result - exact| in units of the last place of the exact value, in the
// result's format (digits of precision, smallest exponent).
inline double UlpError(Quad result, Quad exact, int digits, int minExponent) {
  if (exact == 0) return result == 0 ? 0.0 : std::numeric_limits<double>::infinity();
  const int exponent = std::max(QuadExponent(exact), minExponent);
  return static_cast<double>(QuadAbs(result - exact) / QuadScale(static_cast<Quad>(1), exponent - digits + 1));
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
double UlpErrorOf(T result, Quad exact) {
  return UlpError(result, exact, Format<T>::kDigits, Format<T>::kMinExponent);
}

}  // namespace ostrel_test

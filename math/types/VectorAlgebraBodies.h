// The bodies of the vector algebra: the exported functions of
// VectorAlgebra.cpp and the library's other units (builders, transforms)
// both use these. The exported ones are template instantiations, which bind
// through the PLT even inside the library; these inline helpers are hidden
// and bind where they are used. Compiled only into library units (never the
// units in avx/), so every copy has the library's rules and the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "Bits.h"
#include "OstrelMath/Vectors.h"

namespace QTR {
namespace detail {
namespace algebra {

// |x| with the sign bit cleared (one and with a mask, as fabs): no branch,
// so nothing built on it costs more on random signs. Every caller only
// compares the result, where -0 and +0, or NaN of either sign, agree.
template <typename T>
inline T Absolute(T x) {
  return std::fabs(x);
}

template <typename T>
inline bool IsFinite(T x) {
  return Absolute(x) <= std::numeric_limits<T>::max();
}

// The power of two p with m / p in [1, 2) for finite m > 0, with m first
// made normal by `prescale` (the components are multiplied by it too).
inline float PowerOfTwoBelow(float m) { return bits::FromBits(bits::Bits(m) & 0x7f800000u); }
inline double PowerOfTwoBelow(double m) { return bits::DoubleFromBits(bits::Bits(m) & 0x7ff0000000000000ULL); }

// Scales the N components of v by the power of two that brings the largest
// into [1, 2): v[i] = v[i] / p exactly (times 1/p, itself exact), and
// returns p; 0 for a zero vector, NaN for a non-finite component.
template <typename T, int N>
inline T ScaleToUnitRange(T (&v)[N]) {
  T m = 0;
  bool finite = true;
  for (int i = 0; i < N; ++i) {
    finite = finite & IsFinite(v[i]);  // no short circuit: no branch per component
    const T a = Absolute(v[i]);
    if (a > m) m = a;
  }
  if (!finite) return std::numeric_limits<T>::quiet_NaN();
  if (m == 0) return 0;
  T undo = 1;
  if (m < std::numeric_limits<T>::min()) {  // subnormal: make it normal first, exactly
    const T up = static_cast<T>(std::uint64_t{1} << (std::numeric_limits<T>::digits));
    for (int i = 0; i < N; ++i) v[i] = v[i] * up;
    m = m * up;
    undo = 1 / up;
  }
  const T p = PowerOfTwoBelow(m);
  const T inverse = 1 / p;  // exact for every normal power of two (2^-max_exponent is subnormal, still exact)
  for (int i = 0; i < N; ++i) v[i] = v[i] * inverse;
  return p * undo;
}

template <typename T, int N>
inline T SumOfSquares(const T (&v)[N]) {
  T sum = v[0] * v[0];
  for (int i = 1; i < N; ++i) sum = sum + v[i] * v[i];
  return sum;
}

template <typename T, int N>
inline T LengthOf(T (&v)[N]) {
  const T p = ScaleToUnitRange(v);
  if (!(p > 0)) {
    // Zero: 0; non-finite: +infinity when no component is NaN, as for sqrt.
    if (p == 0) return 0;
    for (int i = 0; i < N; ++i)
      if (v[i] != v[i]) return v[i] - v[i];
    return std::numeric_limits<T>::infinity();
  }
  return std::sqrt(SumOfSquares(v)) * p;
}

// Normalises v in place; true when v was finite and non-zero.
template <typename T, int N>
inline bool NormalizeInPlace(T (&v)[N]) {
  T scaled[N];
  for (int i = 0; i < N; ++i) scaled[i] = v[i];
  const T p = ScaleToUnitRange(scaled);
  if (p == 0) return false;  // zero stays as it is
  if (!(p > 0)) {
    for (int i = 0; i < N; ++i) v[i] = std::numeric_limits<T>::quiet_NaN();
    return false;
  }
  const T length = std::sqrt(SumOfSquares(scaled));
  for (int i = 0; i < N; ++i) v[i] = scaled[i] / length;
  return true;
}

template <typename T>
inline T Dot(const vTVector3<T>& a, const vTVector3<T>& b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

template <typename T, bool A>
inline T Dot(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

template <typename T>
inline vTVector3<T> Cross(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <typename T>
inline vTVector3<T> Normalized(const vTVector3<T>& v, bool& isUnit) {
  T c[3] = {v.x, v.y, v.z};
  isUnit = NormalizeInPlace(c);
  return {c[0], c[1], c[2]};
}

template <typename T>
inline vTVector3<T> Normalized(const vTVector3<T>& v) {
  bool isUnit;
  return detail::algebra::Normalized(v, isUnit);
}

}  // namespace algebra
}  // namespace detail
}  // namespace QTR

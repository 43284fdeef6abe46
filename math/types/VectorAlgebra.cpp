// Dot, Cross, Length and Normalized: compiled here under the library's rules
// (no contraction, no fast-math), so that their bits do not depend on how
// the caller is built.
#include "OstrelMath/VectorAlgebra.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Bits.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {

// Both products are summed left to right, x and y first and then z. Floating-point addition is not
// associative, so regrouping the sum would change the bits of the result.
template <typename T>
T Dot(const vTVector3<T>& a, const vTVector3<T>& b) {
  return detail::algebra::Dot(a, b);
}

template <typename T, bool A>
T Dot(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return detail::algebra::Dot(a, b);
}

template <typename T>
vTVector3<T> Cross(const vTVector3<T>& a, const vTVector3<T>& b) {
  return detail::algebra::Cross(a, b);
}

// The components are squared without the scaling that Length uses, so large values overflow: a
// float component of 1e20 gives infinity here, while Length still returns about 1e20.
template <typename T>
T LengthSquared(const vTVector3<T>& v) {
  return detail::algebra::Dot(v, v);
}

template <typename T, bool A>
T LengthSquared(const vTVec4<T, A>& v) {
  return detail::algebra::Dot(v, v);
}

template <typename T>
T Length(const vTVector3<T>& v) {
  // LengthOf scales its argument in place, so it works on a copy. For (3, 4, 0) the power of two
  // is 4, the scaled values are 0.75, 1 and 0, their squares sum to 1.5625, and the root 1.25
  // times 4 gives 5.
  T c[3] = {v.x, v.y, v.z};
  return detail::algebra::LengthOf(c);
}

template <typename T, bool A>
T Length(const vTVec4<T, A>& v) {
  T c[4] = {v.x, v.y, v.z, v.w};
  return detail::algebra::LengthOf(c);
}

// isUnit is false in two cases with different results: a zero vector comes back unchanged, and one
// with an infinite or NaN component comes back as NaN in all three.
template <typename T>
vTVector3<T> Normalized(const vTVector3<T>& v, bool& isUnit) {
  return detail::algebra::Normalized(v, isUnit);
}

template <typename T>
vTVector3<T> Normalized(const vTVector3<T>& v) {
  return detail::algebra::Normalized(v);
}

template <typename T, bool A>
vTVec4<T, A> Normalized(const vTVec4<T, A>& v, bool& isUnit) {
  T c[4] = {v.x, v.y, v.z, v.w};
  isUnit = detail::algebra::NormalizeInPlace(c);
  return {c[0], c[1], c[2], c[3]};
}

// Without the flag, a caller has to inspect the result itself to tell a zero or NaN vector from a
// unit one.
template <typename T, bool A>
vTVec4<T, A> Normalized(const vTVec4<T, A>& v) {
  T c[4] = {v.x, v.y, v.z, v.w};
  detail::algebra::NormalizeInPlace(c);
  return {c[0], c[1], c[2], c[3]};
}

// The template bodies above are defined in this unit, so a new element type needs its own line in
// the list below.
#define OSTREL_VECTOR3_ALGEBRA(T)                                        \
  template T Dot(const vTVector3<T>&, const vTVector3<T>&);              \
  template vTVector3<T> Cross(const vTVector3<T>&, const vTVector3<T>&); \
  template T LengthSquared(const vTVector3<T>&);                         \
  template T Length(const vTVector3<T>&);                                \
  template vTVector3<T> Normalized(const vTVector3<T>&);                 \
  template vTVector3<T> Normalized(const vTVector3<T>&, bool&);

#define OSTREL_VEC4_ALGEBRA(T, A)                           \
  template T Dot(const vTVec4<T, A>&, const vTVec4<T, A>&); \
  template T LengthSquared(const vTVec4<T, A>&);            \
  template T Length(const vTVec4<T, A>&);                   \
  template vTVec4<T, A> Normalized(const vTVec4<T, A>&);    \
  template vTVec4<T, A> Normalized(const vTVec4<T, A>&, bool&);

OSTREL_VECTOR3_ALGEBRA(float)
OSTREL_VECTOR3_ALGEBRA(double)
OSTREL_VEC4_ALGEBRA(float, false)
OSTREL_VEC4_ALGEBRA(float, true)
OSTREL_VEC4_ALGEBRA(double, false)
OSTREL_VEC4_ALGEBRA(double, true)

#undef OSTREL_VECTOR3_ALGEBRA
#undef OSTREL_VEC4_ALGEBRA

}  // namespace QTR

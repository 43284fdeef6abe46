/// \file
/// Vector algebra for vTVector3, vTPoint3 and vTVec4.
///
/// Where the code lives: an operation with one rounding step per component
/// (+, -, * and / by a scalar, unary -, Min, Max) is inline here; every
/// operation with more than one (Dot, Cross, Length, LengthSquared,
/// Normalized) is compiled inside the library with -ffp-contract=off and no
/// fast-math, so its bits are the same whatever compiler and flags the caller
/// uses (-ffast-math, -ffp-contract=fast, -march=native). Every product and
/// sum is rounded to T on its own, in the order stated.
///
/// Points and vectors are kept apart: point - point is a vector, point +
/// vector and point - vector are points, and point + point does not compile.
/// Explicit constructors convert a point to a vector and back, and float to
/// double and back (Vectors.h).
///
/// \code
/// vPoint3f a(0, 0, 0), b(3, 4, 0);
/// vVector3f ab = b - a;                           // point - point = vector
/// float length = Length(ab);                      // 5
/// bool isUnit;
/// vVector3f n = Normalized(Cross(ab, vVector3f(0, 0, 1)), isUnit);
/// vVector3f scaled = ab * vVector3f(2, 1, 1);      // component-wise, as glm's v * w
/// vPoint3f mid = Lerp(a, b, 0.5f);                 // (1.5, 2, 0)
/// float gap = Distance(a, b);                      // 5
/// \endcode
#pragma once

#include <cmath>

#include "OstrelMath/Export.h"
#include "OstrelMath/Vectors.h"
#include "OstrelMath/detail/NonDeduced.h"

namespace QTR {

// ---- element-wise, inline -------------------------------------------------

///@{
/// Element-wise sum and difference of two vectors.
template <typename T>
constexpr vTVector3<T> operator+(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T>
constexpr vTVector3<T> operator-(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator+(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator-(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
///@}

///@{
/// Each component times or divided by the scalar s (a division, not a
/// product with 1/s; a caller compiled with -freciprocal-math, which
/// -ffast-math includes, lets its compiler make it one).
template <typename T>
constexpr vTVector3<T> operator*(const vTVector3<T>& v, typename detail::NonDeduced<T>::type s) {
  return {v.x * s, v.y * s, v.z * s};
}
template <typename T>
constexpr vTVector3<T> operator*(typename detail::NonDeduced<T>::type s, const vTVector3<T>& v) {
  return {s * v.x, s * v.y, s * v.z};
}
template <typename T>
constexpr vTVector3<T> operator/(const vTVector3<T>& v, typename detail::NonDeduced<T>::type s) {
  return {v.x / s, v.y / s, v.z / s};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator*(const vTVec4<T, A>& v, typename detail::NonDeduced<T>::type s) {
  return {v.x * s, v.y * s, v.z * s, v.w * s};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator*(typename detail::NonDeduced<T>::type s, const vTVec4<T, A>& v) {
  return {s * v.x, s * v.y, s * v.z, s * v.w};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator/(const vTVec4<T, A>& v, typename detail::NonDeduced<T>::type s) {
  return {v.x / s, v.y / s, v.z / s, v.w / s};
}
///@}

///@{
/// Every component negated (the sign bit flipped, also of 0 and NaN).
template <typename T>
constexpr vTVector3<T> operator-(const vTVector3<T>& v) {
  return {-v.x, -v.y, -v.z};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator-(const vTVec4<T, A>& v) {
  return {-v.x, -v.y, -v.z, -v.w};
}
///@}

///@{
/// Points and vectors: p - q is the vector from q to p, p + v and p - v
/// the point moved by v. There is no point + point.
template <typename T>
constexpr vTVector3<T> operator-(const vTPoint3<T>& p, const vTPoint3<T>& q) {
  return {p.x - q.x, p.y - q.y, p.z - q.z};
}
template <typename T>
constexpr vTPoint3<T> operator+(const vTPoint3<T>& p, const vTVector3<T>& v) {
  return {p.x + v.x, p.y + v.y, p.z + v.z};
}
template <typename T>
constexpr vTPoint3<T> operator+(const vTVector3<T>& v, const vTPoint3<T>& p) {
  return {v.x + p.x, v.y + p.y, v.z + p.z};
}
template <typename T>
constexpr vTPoint3<T> operator-(const vTPoint3<T>& p, const vTVector3<T>& v) {
  return {p.x - v.x, p.y - v.y, p.z - v.z};
}
///@}

///@{
/// The same in place; each returns the object changed.
template <typename T>
constexpr vTVector3<T>& operator+=(vTVector3<T>& a, const vTVector3<T>& b) {
  return a = a + b;
}
template <typename T>
constexpr vTVector3<T>& operator-=(vTVector3<T>& a, const vTVector3<T>& b) {
  return a = a - b;
}
template <typename T>
constexpr vTVector3<T>& operator*=(vTVector3<T>& v, typename detail::NonDeduced<T>::type s) {
  return v = v * s;
}
template <typename T>
constexpr vTVector3<T>& operator/=(vTVector3<T>& v, typename detail::NonDeduced<T>::type s) {
  return v = v / s;
}
template <typename T>
constexpr vTPoint3<T>& operator+=(vTPoint3<T>& p, const vTVector3<T>& v) {
  return p = p + v;
}
template <typename T>
constexpr vTPoint3<T>& operator-=(vTPoint3<T>& p, const vTVector3<T>& v) {
  return p = p - v;
}
template <typename T, bool A>
constexpr vTVec4<T, A>& operator+=(vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return a = a + b;
}
template <typename T, bool A>
constexpr vTVec4<T, A>& operator-=(vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return a = a - b;
}
template <typename T, bool A>
constexpr vTVec4<T, A>& operator*=(vTVec4<T, A>& v, typename detail::NonDeduced<T>::type s) {
  return v = v * s;
}
template <typename T, bool A>
constexpr vTVec4<T, A>& operator/=(vTVec4<T, A>& v, typename detail::NonDeduced<T>::type s) {
  return v = v / s;
}
///@}

namespace detail {
// b < a ? b : a and a < b ? b : a: with a NaN the first operand is kept.
template <typename T>
constexpr T MinOf(T a, T b) {
  return b < a ? b : a;
}
template <typename T>
constexpr T MaxOf(T a, T b) {
  return a < b ? b : a;
}
}  // namespace detail

///@{
/// Component-wise minimum and maximum: per component b < a ? b : a (Min)
/// and a < b ? b : a (Max), so a NaN in b is ignored and a NaN in a kept,
/// and of +0 and -0 the first is kept.
template <typename T>
constexpr vTVector3<T> Min(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {detail::MinOf(a.x, b.x), detail::MinOf(a.y, b.y), detail::MinOf(a.z, b.z)};
}
template <typename T>
constexpr vTVector3<T> Max(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {detail::MaxOf(a.x, b.x), detail::MaxOf(a.y, b.y), detail::MaxOf(a.z, b.z)};
}
template <typename T>
constexpr vTPoint3<T> Min(const vTPoint3<T>& a, const vTPoint3<T>& b) {
  return {detail::MinOf(a.x, b.x), detail::MinOf(a.y, b.y), detail::MinOf(a.z, b.z)};
}
template <typename T>
constexpr vTPoint3<T> Max(const vTPoint3<T>& a, const vTPoint3<T>& b) {
  return {detail::MaxOf(a.x, b.x), detail::MaxOf(a.y, b.y), detail::MaxOf(a.z, b.z)};
}
template <typename T, bool A>
constexpr vTVec4<T, A> Min(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {detail::MinOf(a.x, b.x), detail::MinOf(a.y, b.y), detail::MinOf(a.z, b.z), detail::MinOf(a.w, b.w)};
}
template <typename T, bool A>
constexpr vTVec4<T, A> Max(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {detail::MaxOf(a.x, b.x), detail::MaxOf(a.y, b.y), detail::MaxOf(a.z, b.z), detail::MaxOf(a.w, b.w)};
}
///@}

///@{
/// Component-wise product and quotient of two vectors (glm's v * w, v / w;
/// true divisions).
template <typename T>
constexpr vTVector3<T> operator*(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
template <typename T>
constexpr vTVector3<T> operator/(const vTVector3<T>& a, const vTVector3<T>& b) {
  return {a.x / b.x, a.y / b.y, a.z / b.z};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator*(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
template <typename T, bool A>
constexpr vTVec4<T, A> operator/(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w};
}
///@}

///@{
/// Every component's magnitude (the sign bit cleared, also of -0 and NaN).
template <typename T>
inline vTVector3<T> Abs(const vTVector3<T>& v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
template <typename T, bool A>
inline vTVec4<T, A> Abs(const vTVec4<T, A>& v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)};
}
///@}

///@{
/// Each component held to [lo, hi]: Min(Max(v, lo), hi) component by
/// component, with bounds per component or one for all; a NaN component of
/// v stays NaN. Selection only: exact.
template <typename T>
constexpr vTVector3<T> Clamp(const vTVector3<T>& v, const vTVector3<T>& lo, const vTVector3<T>& hi) {
  return Min(Max(v, lo), hi);
}
template <typename T>
constexpr vTVector3<T> Clamp(const vTVector3<T>& v, typename detail::NonDeduced<T>::type lo,
                             typename detail::NonDeduced<T>::type hi) {
  return Clamp(v, vTVector3<T>(lo, lo, lo), vTVector3<T>(hi, hi, hi));
}
template <typename T>
constexpr vTPoint3<T> Clamp(const vTPoint3<T>& p, const vTPoint3<T>& lo, const vTPoint3<T>& hi) {
  return Min(Max(p, lo), hi);
}
template <typename T, bool A>
constexpr vTVec4<T, A> Clamp(const vTVec4<T, A>& v, const vTVec4<T, A>& lo, const vTVec4<T, A>& hi) {
  return Min(Max(v, lo), hi);
}
template <typename T, bool A>
constexpr vTVec4<T, A> Clamp(const vTVec4<T, A>& v, typename detail::NonDeduced<T>::type lo,
                             typename detail::NonDeduced<T>::type hi) {
  return Clamp(v, vTVec4<T, A>(lo, lo, lo, lo), vTVec4<T, A>(hi, hi, hi, hi));
}
///@}

// ---- compound, compiled in the library (T float or double) ----------------

///@{
/// (a.x*b.x + a.y*b.y) + a.z*b.z, and + a.w*b.w for four components.
template <typename T>
OSTREL_MATH_API T Dot(const vTVector3<T>& a, const vTVector3<T>& b);
template <typename T, bool A>
OSTREL_MATH_API T Dot(const vTVec4<T, A>& a, const vTVec4<T, A>& b);
///@}

/// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x).
template <typename T>
OSTREL_MATH_API vTVector3<T> Cross(const vTVector3<T>& a, const vTVector3<T>& b);

///@{
/// Dot(v, v): overflows to infinity beyond the square root of T's largest.
template <typename T>
OSTREL_MATH_API T LengthSquared(const vTVector3<T>& v);
template <typename T, bool A>
OSTREL_MATH_API T LengthSquared(const vTVec4<T, A>& v);
///@}

///@{
/// The Euclidean length, without overflow or underflow on the way: v is
/// scaled by the power of two 1/p that brings its largest component into
/// [1, 2) (exact), and the result is sqrt(Dot(v/p, v/p)) * p. Where
/// sqrt(Dot(v, v)) neither overflows nor underflows this is the same bits.
template <typename T>
OSTREL_MATH_API T Length(const vTVector3<T>& v);
template <typename T, bool A>
OSTREL_MATH_API T Length(const vTVec4<T, A>& v);
///@}

///@{
/// v / Length(v), computed as (v/p) / sqrt(Dot(v/p, v/p)) with p as for
/// Length, so that any finite non-zero v gives a unit vector. A zero vector
/// stays as it is (its zeros' signs kept); a non-finite component gives NaN
/// components. The form with `isUnit` says which: true for a finite
/// non-zero v, false for a zero or non-finite one.
template <typename T>
OSTREL_MATH_API vTVector3<T> Normalized(const vTVector3<T>& v);
template <typename T>
OSTREL_MATH_API vTVector3<T> Normalized(const vTVector3<T>& v, bool& isUnit);
template <typename T, bool A>
OSTREL_MATH_API vTVec4<T, A> Normalized(const vTVec4<T, A>& v);
template <typename T, bool A>
OSTREL_MATH_API vTVec4<T, A> Normalized(const vTVec4<T, A>& v, bool& isUnit);
///@}

///@{
/// Linear interpolation, per component a*(1 - t) + b*t (glm's mix,
/// three.js's lerp), with t = 0 giving a and t = 1 giving b exactly, bit for
/// bit, whatever a and b hold (-0, infinities, NaN).
template <typename T>
OSTREL_MATH_API vTVector3<T> Lerp(const vTVector3<T>& a, const vTVector3<T>& b, T t);
template <typename T>
OSTREL_MATH_API vTPoint3<T> Lerp(const vTPoint3<T>& a, const vTPoint3<T>& b, T t);
template <typename T, bool A>
OSTREL_MATH_API vTVec4<T, A> Lerp(const vTVec4<T, A>& a, const vTVec4<T, A>& b, T t);
///@}

///@{
/// The length of a - b (rounded per component first): sqrt(DistanceSquared)
/// where that is finite and at least the smallest normal T (glm's bits),
/// otherwise Length(a - b), which neither overflows nor underflows.
template <typename T>
OSTREL_MATH_API T Distance(const vTVector3<T>& a, const vTVector3<T>& b);
template <typename T>
OSTREL_MATH_API T Distance(const vTPoint3<T>& a, const vTPoint3<T>& b);
template <typename T, bool A>
OSTREL_MATH_API T Distance(const vTVec4<T, A>& a, const vTVec4<T, A>& b);
///@}

///@{
/// LengthSquared(a - b), the difference rounded per component first.
template <typename T>
OSTREL_MATH_API T DistanceSquared(const vTVector3<T>& a, const vTVector3<T>& b);
template <typename T>
OSTREL_MATH_API T DistanceSquared(const vTPoint3<T>& a, const vTPoint3<T>& b);
template <typename T, bool A>
OSTREL_MATH_API T DistanceSquared(const vTVec4<T, A>& a, const vTVec4<T, A>& b);
///@}

}  // namespace QTR

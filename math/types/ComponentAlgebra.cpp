// The component-wise helpers that round more than once (Lerp, Distance,
// DistanceSquared) and the four-component matrix product, compiled under the
// library's rules so their bits do not depend on how the caller is built.
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "types/LengthFastPath.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace {

// a*(1 - t) + b*t, with the ends selected so that they are exact whatever a
// and b hold (a*1 + b*0 would turn a = -0 into +0 and b = inf into NaN).
template <typename T>
inline T LerpOf(T a, T b, T t) {
  // A t of -0 compares equal to 0 and returns a as well. A NaN t fails both tests and comes out of
  // the sum below as NaN.
  if (t == 0) return a;
  if (t == 1) return b;
  // t is not clamped, so values outside [0, 1] extrapolate: a = 2, b = 4, t = 1.5 gives 2 * -0.5 +
  // 4 * 1.5 = 5.
  return a * (1 - t) + b * t;
}

}  // namespace

// The components share one t, so they all take the same branch of LerpOf: at t = 0 or 1 the whole
// result is a copy of one end.
template <typename T>
vTVector3<T> Lerp(const vTVector3<T>& a, const vTVector3<T>& b, T t) {
  return {LerpOf(a.x, b.x, t), LerpOf(a.y, b.y, t), LerpOf(a.z, b.z, t)};
}

template <typename T>
vTPoint3<T> Lerp(const vTPoint3<T>& a, const vTPoint3<T>& b, T t) {
  return {LerpOf(a.x, b.x, t), LerpOf(a.y, b.y, t), LerpOf(a.z, b.z, t)};
}

template <typename T, bool A>
vTVec4<T, A> Lerp(const vTVec4<T, A>& a, const vTVec4<T, A>& b, T t) {
  return {LerpOf(a.x, b.x, t), LerpOf(a.y, b.y, t), LerpOf(a.z, b.z, t), LerpOf(a.w, b.w, t)};
}

// Subtracts first, then takes the length of the difference: (1, 2, 3) and (4, 6, 3) give (-3, -4,
// 0), hence 5.
template <typename T>
T Distance(const vTVector3<T>& a, const vTVector3<T>& b) {
  T c[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
  return detail::algebra::PlainOrScaledLength(c);
}

template <typename T>
T Distance(const vTPoint3<T>& a, const vTPoint3<T>& b) {
  T c[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
  return detail::algebra::PlainOrScaledLength(c);
}

// w counts as a fourth coordinate and nothing is divided by it: (0, 0, 0, 1) and (0, 0, 0, 3) are
// 2 apart.
template <typename T, bool A>
T Distance(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  T c[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  return detail::algebra::PlainOrScaledLength(c);
}

// The result is in T, so it can overflow where the distance itself fits: float points 1e20 apart
// give infinity, as 1e40 is out of range.
template <typename T>
T DistanceSquared(const vTVector3<T>& a, const vTVector3<T>& b) {
  const vTVector3<T> c(a.x - b.x, a.y - b.y, a.z - b.z);
  return detail::algebra::Dot(c, c);
}

template <typename T>
T DistanceSquared(const vTPoint3<T>& a, const vTPoint3<T>& b) {
  const vTVector3<T> c(a.x - b.x, a.y - b.y, a.z - b.z);
  return detail::algebra::Dot(c, c);
}

template <typename T, bool A>
T DistanceSquared(const vTVec4<T, A>& a, const vTVec4<T, A>& b) {
  const vTVec4<T, A> c(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
  return detail::algebra::Dot(c, c);
}

// M is stored by columns, element (row, column) at m[4 * column + row]. With an identity M except
// m[12] = 5, v = (1, 2, 3, 1) gives x = 6, while w = 0 leaves x = 1. The result takes v's
// alignment, whatever M's is.
template <typename T, bool A, bool B>
vTVec4<T, B> Transform(const vTMatrix44<T, A>& M, const vTVec4<T, B>& v) {
  T r[4];
  // The parentheses fix the order of the additions; regrouping them could change the rounded bits.
  for (unsigned row = 0; row < 4; ++row)
    r[row] = ((M.m[row] * v.x + M.m[4 + row] * v.y) + M.m[8 + row] * v.z) + M.m[12 + row] * v.w;
  return {r[0], r[1], r[2], r[3]};
}

#define OSTREL_COMPONENT_ALGEBRA(T)                                        \
  template vTVector3<T> Lerp(const vTVector3<T>&, const vTVector3<T>&, T); \
  template vTPoint3<T> Lerp(const vTPoint3<T>&, const vTPoint3<T>&, T);    \
  template T Distance(const vTVector3<T>&, const vTVector3<T>&);           \
  template T Distance(const vTPoint3<T>&, const vTPoint3<T>&);             \
  template T DistanceSquared(const vTVector3<T>&, const vTVector3<T>&);    \
  template T DistanceSquared(const vTPoint3<T>&, const vTPoint3<T>&);

// Transform is instantiated for both matrix alignments, since M's may differ from the vector's.
#define OSTREL_VEC4_COMPONENT_ALGEBRA(T, A)                                          \
  template vTVec4<T, A> Lerp(const vTVec4<T, A>&, const vTVec4<T, A>&, T);           \
  template T Distance(const vTVec4<T, A>&, const vTVec4<T, A>&);                     \
  template T DistanceSquared(const vTVec4<T, A>&, const vTVec4<T, A>&);              \
  template vTVec4<T, A> Transform(const vTMatrix44<T, false>&, const vTVec4<T, A>&); \
  template vTVec4<T, A> Transform(const vTMatrix44<T, true>&, const vTVec4<T, A>&);

// The template bodies live in this source file, so a further scalar type needs its own line here
// for callers elsewhere to link.
OSTREL_COMPONENT_ALGEBRA(float)
OSTREL_COMPONENT_ALGEBRA(double)
OSTREL_VEC4_COMPONENT_ALGEBRA(float, false)
OSTREL_VEC4_COMPONENT_ALGEBRA(float, true)
OSTREL_VEC4_COMPONENT_ALGEBRA(double, false)
OSTREL_VEC4_COMPONENT_ALGEBRA(double, true)

#undef OSTREL_COMPONENT_ALGEBRA
#undef OSTREL_VEC4_COMPONENT_ALGEBRA

}  // namespace QTR

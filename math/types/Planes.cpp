// The plane builders and helpers, compiled under the library's rules.
#include "OstrelMath/Planes.h"

#include <limits>

#include "types/TransformsInternal.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace {

// Positive on the side the normal points to, and scaled by the normal's length: the plane 2z - 4 =
// 0 gives 6, not 3, for a point at z = 5.
template <typename T>
inline T DistanceOf(const vTPlane<T>& plane, const vTPoint3<T>& p) {
  return detail::algebra::Dot(plane.normal, vTVector3<T>(p)) + plane.d;
}

template <typename T>
inline vTPlane<T> NormalizedOf(const vTPlane<T>& plane, bool& isUnit) {
  T c[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
  const T length = detail::algebra::LengthOf(c);
  isUnit = length > 0 && length <= std::numeric_limits<T>::max();
  // A zero normal has no direction, so the plane comes back as it was, with isUnit false.
  if (length == 0) return plane;
  // What reaches here is an infinite or NaN length; all four terms turn NaN so that the failure
  // spreads to later results.
  if (!isUnit) {
    const T nan = std::numeric_limits<T>::quiet_NaN();
    return {vTVector3<T>(nan, nan, nan), nan};
  }
  // d is divided along with the normal, which keeps the same set of points on the plane.
  return {vTVector3<T>(plane.normal.x / length, plane.normal.y / length, plane.normal.z / length), plane.d / length};
}

}  // namespace

template <typename T>
vTPlane<T> vTPlane<T>::FromPointNormal(const vTPoint3<T>& p, const vTVector3<T>& normal) {
  return {normal, -detail::algebra::Dot(normal, vTVector3<T>(p))};
}

// The normal follows ab x ac, so swapping b and c flips it. Points (0,0,2), (1,0,2), (0,1,2) give
// normal (0,0,1) and d = -2. Collinear or coincident points have a zero cross product: the result
// is false and out keeps its value.
template <typename T>
bool vTPlane<T>::FromPoints(vTPlane& out, const vTPoint3<T>& a, const vTPoint3<T>& b, const vTPoint3<T>& c) {
  const vTVector3<T> ab(b.x - a.x, b.y - a.y, b.z - a.z), ac(c.x - a.x, c.y - a.y, c.z - a.z);
  bool isUnit;
  const vTVector3<T> n = detail::algebra::Normalized(detail::algebra::Cross(ab, ac), isUnit);
  if (!isUnit) return false;
  out = vTPlane(n, -detail::algebra::Dot(n, vTVector3<T>(a)));
  return true;
}

template <typename T>
T SignedDistance(const vTPlane<T>& plane, const vTPoint3<T>& p) {
  return DistanceOf(plane, p);
}

template <typename T>
vTPlane<T> Normalized(const vTPlane<T>& plane) {
  bool isUnit;
  return NormalizedOf(plane, isUnit);
}

template <typename T>
vTPlane<T> Normalized(const vTPlane<T>& plane, bool& isUnit) {
  return NormalizedOf(plane, isUnit);
}

template <typename T, bool A>
bool Transform(vTPlane<T>& out, const vTPlane<T>& plane, const vTMatrix44<T, A>& M) {
  vTMatrix44<T, A> inverse;
  if (!detail::InverseOf(inverse, M)) return false;
  const T p[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.d};
  T r[4];
  // A plane maps by the transposed inverse, hence inverse(i, j) summed over rows. Moving z = 2 up
  // by 3 gives d = -3 - 2 = -5, the plane z = 5. The result is not normalized again: a scaling by
  // 2 halves the normal.
  for (unsigned j = 0; j < 4; ++j)
    r[j] = ((inverse(0, j) * p[0] + inverse(1, j) * p[1]) + inverse(2, j) * p[2]) + inverse(3, j) * p[3];
  out = vTPlane<T>(vTVector3<T>(r[0], r[1], r[2]), r[3]);
  return true;
}

template <typename T>
vTPoint3<T> Project(const vTPlane<T>& plane, const vTPoint3<T>& p) {
  // Dividing by the squared length lets the normal be of any non-zero length: for 2z - 4 = 0 and z
  // = 5, s = 6 / 4 = 1.5 and z becomes 5 - 2 * 1.5 = 2.
  const T s = DistanceOf(plane, p) / detail::algebra::Dot(plane.normal, plane.normal);
  return {p.x - plane.normal.x * s, p.y - plane.normal.y * s, p.z - plane.normal.z * s};
}

// The template bodies are in this source file, so a function added here needs its line in this
// list for other units to link to it.
#define OSTREL_PLANE_FUNCTIONS(T)                                                                                \
  template vTPlane<T> vTPlane<T>::FromPointNormal(const vTPoint3<T>&, const vTVector3<T>&);                      \
  template bool vTPlane<T>::FromPoints(vTPlane<T>&, const vTPoint3<T>&, const vTPoint3<T>&, const vTPoint3<T>&); \
  template T SignedDistance(const vTPlane<T>&, const vTPoint3<T>&);                                              \
  template vTPlane<T> Normalized(const vTPlane<T>&);                                                             \
  template vTPlane<T> Normalized(const vTPlane<T>&, bool&);                                                      \
  template bool Transform(vTPlane<T>&, const vTPlane<T>&, const vTMatrix44<T, false>&);                          \
  template bool Transform(vTPlane<T>&, const vTPlane<T>&, const vTMatrix44<T, true>&);                           \
  template vTPoint3<T> Project(const vTPlane<T>&, const vTPoint3<T>&);

OSTREL_PLANE_FUNCTIONS(float)
OSTREL_PLANE_FUNCTIONS(double)

#undef OSTREL_PLANE_FUNCTIONS

}  // namespace QTR

// The quaternion functions beyond the static members: the length, the angle
// between two rotations and the axis-angle form, compiled under the
// library's rules with its own inverse trigonometry.
#include <limits>

#include "OstrelMath/Quaternion.h"
#include "types/InverseTrigonometryInternal.h"
#include "types/LengthFastPath.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {

template <typename T>
T Length(const vTQuaternion<T>& q) {
  T c[4] = {q.x, q.y, q.z, q.w};
  return detail::algebra::PlainOrScaledLength(c);
}

template <typename T>
T Angle(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  // The shorter arc: b and -b are the same rotation.
  const T dot = ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
  const T sign = dot < 0 ? T(-1) : T(1);
  T difference[4] = {a.x - sign * b.x, a.y - sign * b.y, a.z - sign * b.z, a.w - sign * b.w};
  T sum[4] = {a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
  const T d = detail::algebra::PlainOrScaledLength(difference), s = detail::algebra::PlainOrScaledLength(sum);
  return 4 * detail::Atan2Of(d, s);
}

template <typename T>
void ToAxisAngle(const vTQuaternion<T>& q, vTVector3<T>& axis, T& angle) {
  const T sign = q.w < 0 ? T(-1) : T(1);
  T v[3] = {sign * q.x, sign * q.y, sign * q.z};
  const T w = sign * q.w;
  T scratch[3] = {v[0], v[1], v[2]};  // the scaled form may scale its operand in place
  const T sine = detail::algebra::PlainOrScaledLength(scratch);
  if (sine == 0 && w == w) {
    axis = vTVector3<T>(1, 0, 0);
    angle = 0;
    return;
  }
  angle = 2 * detail::Atan2Of(sine, w);
  bool isUnit;
  axis = detail::algebra::Normalized(vTVector3<T>(v[0], v[1], v[2]), isUnit);
  if (!isUnit || !(angle == angle)) {
    const T nan = std::numeric_limits<T>::quiet_NaN();
    axis = vTVector3<T>(nan, nan, nan);
    angle = nan;
  }
}

#define OSTREL_QUATERNION_ALGEBRA(T)                                \
  template T Length(const vTQuaternion<T>&);                        \
  template T Angle(const vTQuaternion<T>&, const vTQuaternion<T>&); \
  template void ToAxisAngle(const vTQuaternion<T>&, vTVector3<T>&, T&);

OSTREL_QUATERNION_ALGEBRA(float)
OSTREL_QUATERNION_ALGEBRA(double)

#undef OSTREL_QUATERNION_ALGEBRA

}  // namespace QTR

/// \file
/// Rotations as unit quaternions: vTQuaternion of float or double, built
/// from an axis and angle, a rotation matrix, two directions or Euler
/// angles; composed, inverted, interpolated (Slerp, Nlerp) and applied to
/// vectors and points; and the angles read back. Everything with more than
/// one rounding is compiled inside the library, so the bits do not depend
/// on the caller's compiler or flags, and the sines, cosines and inverse
/// functions are the library's own (Trigonometry.h).
///
/// \code
/// #include <OstrelMath/Quaternion.h>
/// using namespace QTR;
///
/// const vQuatf yaw = vQuatf::FromAxisAngle(vVector3f(0, 1, 0), 0.5f);
/// const vQuatf pitch = vQuatf::FromAxisAngle(vVector3f(1, 0, 0), 0.2f);
/// const vQuatf turn = yaw * pitch;                 // pitch first, then yaw, as matrices compose
/// const vVector3f v = turn * vVector3f(0, 0, -1);  // the turned forward direction
/// const vQuatf halfway = vQuatf::Slerp(yaw, turn, 0.5f);
/// const vMatrix44f M = vMatrix44f::FromTRS(vVector3f(1, 2, 3), turn, vVector3f(2, 2, 2));
/// const float apart = Angle(yaw, turn);            // 0.2: the turn between two orientations
/// const float gap = Length(turn - halfway);        // quaternions add, scale and compare as 4-vectors
/// \endcode
///
/// Conventions: a right-handed frame, angles in radians, a positive angle
/// turning counter-clockwise when the axis points at the viewer (as the
/// matrix builders). q and -q are the same rotation. The functions that
/// rotate (Rotate, ToMatrix, the products with vectors) expect a unit
/// quaternion and use no division by its length.
#pragma once

#include <cstddef>

#include "OstrelMath/EulerOrder.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"
#include "OstrelMath/detail/NonDeduced.h"

namespace QTR {

/// A quaternion x i + y j + z k + w: four T in the order x, y, z, w, no
/// padding (16 bytes for float, 32 for double), aligned as T.
template <typename T>
struct OSTREL_MATH_API vTQuaternion {
  static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "vTQuaternion holds float or double");
  T x;  ///< i component: the axis times sin(angle / 2), x part.
  T y;  ///< j component.
  T z;  ///< k component.
  T w;  ///< Real part: cos(angle / 2).

  /// Leaves the components uninitialised, as a plain struct would.
  vTQuaternion() = default;
  /// The quaternion x i + y j + z k + w.
  constexpr vTQuaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

  /// The identity rotation (0, 0, 0, 1).
  static constexpr vTQuaternion Identity() { return vTQuaternion(0, 0, 0, 1); }
  /// The rotation by angle about axis (any non-zero finite length, made unit
  /// as Normalized does): (u * s, c) with SinCos(angle / 2, s, c). A zero
  /// axis gives NaN.
  static vTQuaternion FromAxisAngle(const vTVector3<T>& axis, T angle);
  /// The rotation of a rotation matrix's 3x3 block (any rotation, 180-degree
  /// turns included): the largest of w, x, y, z is taken from the trace or
  /// the largest diagonal element, the others from sums and differences of
  /// the off-diagonal pairs, and the result normalised. A block that is not
  /// a rotation (scaled, sheared) gives some unit quaternion, not a stated
  /// nearest one: take scales out first (Decompose).
  template <bool A>
  OSTREL_MATH_MEMBER_API static vTQuaternion FromRotationMatrix(const vTMatrix44<T, A>& M);
  /// The shortest turn that takes the direction of from to that of to (any
  /// non-zero lengths): Normalized((Cross(a, b), 1 + Dot(a, b))) of the
  /// unit directions a, b. Beyond 120 degrees (Dot < -1/2), where 1 + Dot
  /// cancels, the same quaternion from h = a + b: Normalized((Cross(a, h),
  /// Dot(h, h) / 2)), as accurate near opposite as anywhere; directions
  /// opposite to within eps (Dot(h, h) < eps^2) turn by 180 degrees about
  /// Normalized(Cross(a, e)), e the coordinate axis a is least along. Equal
  /// directions give the identity. Zero or non-finite vectors give NaN.
  static vTQuaternion FromTo(const vTVector3<T>& from, const vTVector3<T>& to);
  /// The orientation whose -z axis points along forward and whose y axis is
  /// as near up as it can be: the rotation with columns s, u, -f for
  /// f = Normalized(forward), s = Normalized(Cross(f, up)), u = Cross(s, f)
  /// (the inverse of LookAt's rotation). up must not be parallel to forward.
  static vTQuaternion LookRotation(const vTVector3<T>& forward, const vTVector3<T>& up);
  /// The rotation of the Euler angles (angles.x about x, and so on) in the
  /// given intrinsic order: the product of the three axis quaternions in
  /// that order, e.g. qx * qy * qz for eXYZ.
  static vTQuaternion FromEuler(const vTVector3<T>& angles, EEulerOrder order);

  /// (-x, -y, -z, w): the inverse of a unit quaternion.
  static vTQuaternion Conjugate(const vTQuaternion& q);
  /// The conjugate divided component by component by Dot(q, q); zero gives NaN.
  static vTQuaternion Inverse(const vTQuaternion& q);
  /// q / sqrt(Dot(q, q)); zero gives NaN.
  static vTQuaternion Normalized(const vTQuaternion& q);
  /// ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w.
  static T Dot(const vTQuaternion& a, const vTQuaternion& b);
  /// The unit quaternion q turns v by: v + w*t + Cross(q.xyz, t) with
  /// t = 2 * Cross(q.xyz, v) (the same rotation as ToMatrix(q) applied to v,
  /// within a few ulps of the largest component).
  static vTVector3<T> Rotate(const vTQuaternion& q, const vTVector3<T>& v);
  /// The point p turned about the origin, as Rotate of a vector.
  static vTPoint3<T> Rotate(const vTQuaternion& q, const vTPoint3<T>& p);
  /// The rotation matrix of a unit quaternion: the bits of
  /// vTMatrix44::Rotation of q.
  static vTMatrix44<T, false> ToMatrix(const vTQuaternion& q);
  /// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter
  /// arc: b is replaced by -b when Dot(a, b) < 0 (the same rotation). With
  /// d = |a - b|, s = |a + b|, the angle h = 2 Atan2(d, s) between them
  /// (stable near 0 and 180 degrees), q = sin(t h) / (2ds), the result is
  /// a * wa + b * wb with wb = q * (d^2 + s^2) = sin(t h) / sin h and
  /// wa = cos(t h) - (s^2 - d^2) * q = sin((1-t) h) / sin h, or the linear
  /// mix when h < 2^-10 (float) / 2^-26 (double).
  /// t = 0 gives a and t = 1 gives b (or -b) exactly. For unit a and b,
  /// 0 <= t <= 1, the result's squared length is within 8 eps of 1 (tested).
  static vTQuaternion Slerp(const vTQuaternion& a, const vTQuaternion& b, T t);
  /// Normalized(a * (1 - t) + b * t), along the shorter arc as Slerp; t = 0
  /// and t = 1 give Normalized(a) and Normalized(b or -b).
  static vTQuaternion Nlerp(const vTQuaternion& a, const vTQuaternion& b, T t);
  /// The Euler angles (x, y, z components by axis) of a unit quaternion in
  /// the given order: EulerAngles of ToMatrix(q).
  static vTVector3<T> EulerAngles(const vTQuaternion& q, EEulerOrder order);
  /// The Euler angles of the rotation block of M in the given order, so
  /// that FromEuler(angles, order) gives M back: the middle angle in
  /// [-pi/2, pi/2], the other two in [-pi, pi], all from Atan2, the last
  /// taken from M with the first turned back (stable near gimbal lock). At
  /// gimbal lock (the middle angle's cosine, read off M, at most 16 eps) the
  /// last angle of the order is 0 and the first takes the whole turn.
  template <bool A>
  OSTREL_MATH_MEMBER_API static vTVector3<T> EulerAngles(const vTMatrix44<T, A>& M, EEulerOrder order);

  // Over arrays: element i of out is exactly the per-call function of
  // element i (the same bits, the same NaN for bad input), for any n (0
  // touches nothing) and any alignment. out may be an input array of its own
  // type element over element (out == a: in place) but must not overlap the
  // inputs otherwise; Debug builds of the library assert it.

  /// out[i] = Slerp(a[i], b[i], t[i]).
  static void SlerpArray(const vTQuaternion* a, const vTQuaternion* b, const T* t, vTQuaternion* out, std::size_t n);
  /// out[i] = Slerp(a[i], b[i], t): one t for every pair.
  static void SlerpArray(const vTQuaternion* a, const vTQuaternion* b, T t, vTQuaternion* out, std::size_t n);
  /// out[i] = Nlerp(a[i], b[i], t[i]).
  static void NlerpArray(const vTQuaternion* a, const vTQuaternion* b, const T* t, vTQuaternion* out, std::size_t n);
  /// out[i] = Nlerp(a[i], b[i], t): one t for every pair.
  static void NlerpArray(const vTQuaternion* a, const vTQuaternion* b, T t, vTQuaternion* out, std::size_t n);
  /// out[i] = a[i] * b[i]; out may be a or b. float: through the kernel
  /// table (vRotationKernels), the same bits on every set.
  static void MultiplyArray(const vTQuaternion* a, const vTQuaternion* b, vTQuaternion* out, std::size_t n);
  /// out[i] = Rotate(q[i], in[i]); out may be in, element over element.
  static void RotateArray(const vTQuaternion* q, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n);
  /// out[i] = Rotate(q[i], in[i]) for points; out may be in, element over element.
  static void RotateArray(const vTQuaternion* q, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
  /// out[i] = ToMatrix(q[i]); out must not overlap q.
  static void ToMatrixArray(const vTQuaternion* q, vTMatrix44<T, false>* out, std::size_t n);
};

using vQuatf = vTQuaternion<float>;   ///< float quaternion.
using vQuatd = vTQuaternion<double>;  ///< double quaternion.

static_assert(sizeof(vQuatf) == 16 && alignof(vQuatf) == alignof(float), "layout");
static_assert(sizeof(vQuatd) == 32 && alignof(vQuatd) == alignof(double), "layout");
static_assert(std::is_trivially_copyable<vQuatd>::value && std::is_standard_layout<vQuatd>::value, "plain value");

/// The Hamilton product: a * b turns by b, then by a, as matrices compose
/// (ToMatrix(a * b) = ToMatrix(a) * ToMatrix(b) up to rounding), with
///   w = ((a.w*b.w - a.x*b.x) - a.y*b.y) - a.z*b.z
///   x = ((a.w*b.x + a.x*b.w) + a.y*b.z) - a.z*b.y
///   y = ((a.w*b.y - a.x*b.z) + a.y*b.w) + a.z*b.x
///   z = ((a.w*b.z + a.x*b.y) - a.y*b.x) + a.z*b.w
template <typename T>
OSTREL_MATH_API vTQuaternion<T> operator*(const vTQuaternion<T>& a, const vTQuaternion<T>& b);
/// Rotate(q, v).
template <typename T>
OSTREL_MATH_API vTVector3<T> operator*(const vTQuaternion<T>& q, const vTVector3<T>& v);
/// Rotate(q, p).
template <typename T>
OSTREL_MATH_API vTPoint3<T> operator*(const vTQuaternion<T>& q, const vTPoint3<T>& p);

/// The matrix's own Euler angles (declared in Matrix44.h): the static
/// member's call, its bits.
template <typename T, bool A>
inline vTVector3<T> vTMatrix44<T, A>::EulerAngles(EEulerOrder order) const {
  return vTQuaternion<T>::EulerAngles(*this, order);
}

// ---- free functions and 4-vector algebra ------------------------------------
// The algebra of quaternions as 4-vectors, as glm and DirectXMath give it.
// One rounding per component (+, -, * and / by a scalar) or none (unary -,
// ==, !=) is inline, as for the vectors (VectorAlgebra.h); everything with
// more goes to the library, and the free functions named like the static
// members call those members, so they give the same bits.

///@{
/// Component-wise sum and difference.
template <typename T>
constexpr vTQuaternion<T> operator+(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
template <typename T>
constexpr vTQuaternion<T> operator-(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
///@}
/// Every component negated (the sign bit flipped): the same rotation as q.
template <typename T>
constexpr vTQuaternion<T> operator-(const vTQuaternion<T>& q) {
  return {-q.x, -q.y, -q.z, -q.w};
}
///@{
/// Each component times, or divided by, the scalar s (a true division).
template <typename T>
constexpr vTQuaternion<T> operator*(const vTQuaternion<T>& q, typename detail::NonDeduced<T>::type s) {
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}
template <typename T>
constexpr vTQuaternion<T> operator*(typename detail::NonDeduced<T>::type s, const vTQuaternion<T>& q) {
  return {s * q.x, s * q.y, s * q.z, s * q.w};
}
template <typename T>
constexpr vTQuaternion<T> operator/(const vTQuaternion<T>& q, typename detail::NonDeduced<T>::type s) {
  return {q.x / s, q.y / s, q.z / s, q.w / s};
}
///@}
/// Component-wise `==` (+0 equals -0, NaN equals nothing; q and -q, the
/// same rotation, differ). Compiled with the caller's flags, with the
/// vectors' caveat under -ffast-math.
template <typename T>
constexpr bool operator==(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
/// !(a == b).
template <typename T>
constexpr bool operator!=(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return !(a == b);
}

/// vTQuaternion<T>::Dot(a, b): ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w.
template <typename T>
inline T Dot(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return vTQuaternion<T>::Dot(a, b);
}
/// Dot(q, q).
template <typename T>
inline T LengthSquared(const vTQuaternion<T>& q) {
  return vTQuaternion<T>::Dot(q, q);
}
/// The length of q as a 4-vector: sqrt(Dot(q, q)) where Dot is finite and
/// at least the smallest normal T; where it overflows or underflows, the
/// scaled form of Length(vTVec4), so any finite q has a finite length.
template <typename T>
OSTREL_MATH_API T Length(const vTQuaternion<T>& q);
/// vTQuaternion<T>::Normalized(q).
template <typename T>
inline vTQuaternion<T> Normalized(const vTQuaternion<T>& q) {
  return vTQuaternion<T>::Normalized(q);
}
/// vTQuaternion<T>::Conjugate(q).
template <typename T>
inline vTQuaternion<T> Conjugate(const vTQuaternion<T>& q) {
  return vTQuaternion<T>::Conjugate(q);
}
/// vTQuaternion<T>::Inverse(q).
template <typename T>
inline vTQuaternion<T> Inverse(const vTQuaternion<T>& q) {
  return vTQuaternion<T>::Inverse(q);
}
/// The angle of the rotation that takes unit a to unit b, in [0, pi]:
/// 4 Atan2(|a - e|, |a + e|) (lengths as Length(q)), e = b or -b,
/// whichever is nearer a (the shorter arc, as Slerp): stable near 0 and near
/// pi, where 2 acos(|Dot|) is not.
template <typename T>
OSTREL_MATH_API T Angle(const vTQuaternion<T>& a, const vTQuaternion<T>& b);
/// The axis and angle of unit q, angle in [0, pi]: q is taken with w >= 0
/// (-q is the same rotation), angle = 2 Atan2(|xyz|, w), axis =
/// Normalized(xyz). A q with x = y = z = 0 (the identity) gives axis
/// (1, 0, 0), angle 0; a non-finite q gives NaN in both.
template <typename T>
OSTREL_MATH_API void ToAxisAngle(const vTQuaternion<T>& q, vTVector3<T>& axis, T& angle);

}  // namespace QTR

// Small value types: vectors of two, three and four components, points,
// directions, spheres and planes, with their constant objects.
#pragma once

#include <type_traits>

#include "OstrelMath/Export.h"

namespace QTR {

template <typename T>
struct vTVector3;

/// Two components x, y; aligned as T.
template <typename T>
struct OSTREL_MATH_API vTVec2 {
  ///@{
  /// The components, in storage order.
  T x, y;
  ///@}

  vTVec2() = default;
  /// The components in order.
  constexpr vTVec2(T x_, T y_) : x(x_), y(y_) {}
  ///@{
  /// Component i (0 is x, 1 is y, ...); i is not checked.
  constexpr T& operator[](unsigned i) { return (&x)[i]; }
  constexpr const T& operator[](unsigned i) const { return (&x)[i]; }
  ///@}
  friend constexpr bool operator==(const vTVec2& a, const vTVec2& b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(const vTVec2& a, const vTVec2& b) { return !(a == b); }

  static const vTVec2 kAxis0;  ///< (0, 0)
  static const vTVec2 kAxis1;  ///< (1, 1)
  static const vTVec2 kAxisX;  ///< (1, 0)
  static const vTVec2 kAxisY;  ///< (0, 1)
};

/// Three components x, y, z and nothing else; aligned as T.
template <typename T>
struct OSTREL_MATH_API vTVec3 {
  ///@{
  /// The components, in storage order.
  T x, y, z;
  ///@}

  vTVec3() = default;
  /// The components in order.
  constexpr vTVec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  ///@{
  /// Component i (0 is x, 1 is y, ...); i is not checked.
  constexpr T& operator[](unsigned i) { return (&x)[i]; }
  constexpr const T& operator[](unsigned i) const { return (&x)[i]; }
  ///@}
  friend constexpr bool operator==(const vTVec3& a, const vTVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  friend constexpr bool operator!=(const vTVec3& a, const vTVec3& b) { return !(a == b); }

  static const vTVec3 kAxis0;  ///< (0, 0, 0)
  static const vTVec3 kAxis1;  ///< (1, 1, 1)
  static const vTVec3 kAxisX;  ///< (1, 0, 0)
  static const vTVec3 kAxisY;  ///< (0, 1, 0)
  static const vTVec3 kAxisZ;  ///< (0, 0, 1)
  static const vTVec3 kNull;   ///< (0, 0, 0): the value of kAxis0, another object
};

namespace detail {
template <typename T, bool Aligned>
constexpr unsigned kVec4Alignment = Aligned ? 4 * sizeof(T) : alignof(T);
}  // namespace detail

/// Four components x, y, z, w. Aligned: vTVec4<float, true> to 16 bytes,
/// vTVec4<double, true> to 32 bytes; otherwise as T.
template <typename T, bool Aligned>
struct OSTREL_MATH_API alignas(detail::kVec4Alignment<T, Aligned>) vTVec4 {
  ///@{
  /// The components, in storage order.
  T x, y, z, w;
  ///@}

  vTVec4() = default;
  /// The components in order.
  constexpr vTVec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
  /// Converts each component of a vector of the other element type or
  /// alignment (double to float rounds to nearest).
  template <typename U, bool B>
  explicit constexpr vTVec4(const vTVec4<U, B>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)), w(static_cast<T>(v.w)) {}
  ///@{
  /// Component i (0 is x, 1 is y, ...); i is not checked.
  constexpr T& operator[](unsigned i) { return (&x)[i]; }
  constexpr const T& operator[](unsigned i) const { return (&x)[i]; }
  ///@}
  friend constexpr bool operator==(const vTVec4& a, const vTVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  friend constexpr bool operator!=(const vTVec4& a, const vTVec4& b) { return !(a == b); }

  /// The constants of vTVec4<double, true> are filled in at load, after the
  /// computed scalar constants; all others hold their values from mapping.
  static const vTVec4 kAxis0;  ///< (0, 0, 0, 0)
  static const vTVec4 kAxis1;  ///< (1, 1, 1, 1)
  static const vTVec4 kAxisX;  ///< (1, 0, 0, 0)
  static const vTVec4 kAxisY;  ///< (0, 1, 0, 0)
  static const vTVec4 kAxisZ;  ///< (0, 0, 1, 0)
  static const vTVec4 kAxisW;  ///< (0, 0, 0, 1)
};

/// A position in 3D space: x, y, z, three consecutive T.
template <typename T>
struct OSTREL_MATH_API vTPoint3 {
  ///@{
  /// The components, in storage order.
  T x, y, z;
  ///@}

  vTPoint3() = default;
  /// The components in order.
  constexpr vTPoint3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  /// Converts each component of a point of the other element type (double
  /// to float rounds to nearest).
  template <typename U>
  explicit constexpr vTPoint3(const vTPoint3<U>& p)
      : x(static_cast<T>(p.x)), y(static_cast<T>(p.y)), z(static_cast<T>(p.z)) {}
  /// The point at displacement `v` from the origin.
  template <typename U>
  explicit constexpr vTPoint3(const vTVector3<U>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)) {}
  ///@{
  /// Component i (0 is x, 1 is y, ...); i is not checked.
  constexpr T& operator[](unsigned i) { return (&x)[i]; }
  constexpr const T& operator[](unsigned i) const { return (&x)[i]; }
  ///@}
  friend constexpr bool operator==(const vTPoint3& a, const vTPoint3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  friend constexpr bool operator!=(const vTPoint3& a, const vTPoint3& b) { return !(a == b); }

  static const vTPoint3 kAxis0;  ///< (0, 0, 0)
  static const vTPoint3 kAxis1;  ///< (1, 1, 1)
  static const vTPoint3 kAxisX;  ///< (1, 0, 0)
  static const vTPoint3 kAxisY;  ///< (0, 1, 0)
  static const vTPoint3 kAxisZ;  ///< (0, 0, 1)
};

/// A direction or displacement in 3D space: x, y, z, three consecutive T.
template <typename T>
struct OSTREL_MATH_API vTVector3 {
  ///@{
  /// The components, in storage order.
  T x, y, z;
  ///@}

  vTVector3() = default;
  /// The components in order.
  constexpr vTVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  /// Converts each component of a vector of the other element type (double
  /// to float rounds to nearest).
  template <typename U>
  explicit constexpr vTVector3(const vTVector3<U>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)) {}
  /// The displacement of `p` from the origin.
  template <typename U>
  explicit constexpr vTVector3(const vTPoint3<U>& p)
      : x(static_cast<T>(p.x)), y(static_cast<T>(p.y)), z(static_cast<T>(p.z)) {}
  ///@{
  /// Component i (0 is x, 1 is y, ...); i is not checked.
  constexpr T& operator[](unsigned i) { return (&x)[i]; }
  constexpr const T& operator[](unsigned i) const { return (&x)[i]; }
  ///@}
  friend constexpr bool operator==(const vTVector3& a, const vTVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  friend constexpr bool operator!=(const vTVector3& a, const vTVector3& b) { return !(a == b); }

  static const vTVector3 kAxis0;  ///< (0, 0, 0)
  static const vTVector3 kAxis1;  ///< (1, 1, 1)
  static const vTVector3 kAxisX;  ///< (1, 0, 0)
  static const vTVector3 kAxisY;  ///< (0, 1, 0)
  static const vTVector3 kAxisZ;  ///< (0, 0, 1)
};

/// A sphere: centre x, y, z, then the radius; four consecutive T.
template <typename T>
struct vTSphere {
  vTPoint3<T> center;  ///< Centre x, y, z.
  T radius;            ///< Radius; any value is kept as it is.

  vTSphere() = default;
  /// Centre and radius as given.
  constexpr vTSphere(const vTPoint3<T>& center_, T radius_) : center(center_), radius(radius_) {}
};

/// A plane: normal x, y, z, then d; four consecutive T. A point p lies on
/// the plane when normal . p + d = 0, and normal . p + d is positive on the
/// side to which the normal points. The normal need not have unit length.
template <typename T>
struct vTPlane {
  vTVector3<T> normal;  ///< Normal x, y, z; need not have unit length.
  T d;                  ///< Constant term: normal . p + d is 0 on the plane.

  vTPlane() = default;
  /// Normal and constant term as given.
  constexpr vTPlane(const vTVector3<T>& normal_, T d_) : normal(normal_), d(d_) {}
};

using vVec2f = vTVec2<float>;
using vVec2d = vTVec2<double>;
using vVec3f = vTVec3<float>;
using vVec3d = vTVec3<double>;
using vVec3u = vTVec3<unsigned int>;
using vVec4f = vTVec4<float, false>;
using vVec4fA = vTVec4<float, true>;
using vVec4d = vTVec4<double, false>;
using vVec4dA = vTVec4<double, true>;
using vPoint3f = vTPoint3<float>;
using vPoint3d = vTPoint3<double>;
using vVector3f = vTVector3<float>;
using vVector3d = vTVector3<double>;
using vSpheref = vTSphere<float>;
using vPlanef = vTPlane<float>;

// The constant objects are defined once, in the library; these declarations
// keep callers on the exported objects.
/// \cond
template <>
const vTVec2<float> vTVec2<float>::kAxis0;
template <>
const vTVec2<float> vTVec2<float>::kAxis1;
template <>
const vTVec2<float> vTVec2<float>::kAxisX;
template <>
const vTVec2<float> vTVec2<float>::kAxisY;
template <>
const vTVec2<double> vTVec2<double>::kAxis0;
template <>
const vTVec2<double> vTVec2<double>::kAxis1;
template <>
const vTVec2<double> vTVec2<double>::kAxisX;
template <>
const vTVec2<double> vTVec2<double>::kAxisY;
template <>
const vTVec3<float> vTVec3<float>::kAxis0;
template <>
const vTVec3<float> vTVec3<float>::kAxis1;
template <>
const vTVec3<float> vTVec3<float>::kAxisX;
template <>
const vTVec3<float> vTVec3<float>::kAxisY;
template <>
const vTVec3<float> vTVec3<float>::kAxisZ;
template <>
const vTVec3<float> vTVec3<float>::kNull;
template <>
const vTVec3<double> vTVec3<double>::kAxis0;
template <>
const vTVec3<double> vTVec3<double>::kAxis1;
template <>
const vTVec3<double> vTVec3<double>::kAxisX;
template <>
const vTVec3<double> vTVec3<double>::kAxisY;
template <>
const vTVec3<double> vTVec3<double>::kAxisZ;
template <>
const vTVec3<double> vTVec3<double>::kNull;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kAxis0;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kAxis1;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kAxisX;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kAxisY;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kAxisZ;
template <>
const vTVec3<unsigned int> vTVec3<unsigned int>::kNull;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxis0;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxis1;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxisX;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxisY;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxisZ;
template <>
const vTVec4<float, false> vTVec4<float, false>::kAxisW;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxis0;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxis1;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxisX;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxisY;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxisZ;
template <>
const vTVec4<float, true> vTVec4<float, true>::kAxisW;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxis0;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxis1;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxisX;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxisY;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxisZ;
template <>
const vTVec4<double, false> vTVec4<double, false>::kAxisW;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxis0;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxis1;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisX;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisY;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisZ;
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisW;
template <>
const vTPoint3<float> vTPoint3<float>::kAxis0;
template <>
const vTPoint3<float> vTPoint3<float>::kAxis1;
template <>
const vTPoint3<float> vTPoint3<float>::kAxisX;
template <>
const vTPoint3<float> vTPoint3<float>::kAxisY;
template <>
const vTPoint3<float> vTPoint3<float>::kAxisZ;
template <>
const vTPoint3<double> vTPoint3<double>::kAxis0;
template <>
const vTPoint3<double> vTPoint3<double>::kAxis1;
template <>
const vTPoint3<double> vTPoint3<double>::kAxisX;
template <>
const vTPoint3<double> vTPoint3<double>::kAxisY;
template <>
const vTPoint3<double> vTPoint3<double>::kAxisZ;
template <>
const vTVector3<float> vTVector3<float>::kAxis0;
template <>
const vTVector3<float> vTVector3<float>::kAxis1;
template <>
const vTVector3<float> vTVector3<float>::kAxisX;
template <>
const vTVector3<float> vTVector3<float>::kAxisY;
template <>
const vTVector3<float> vTVector3<float>::kAxisZ;
template <>
const vTVector3<double> vTVector3<double>::kAxis0;
template <>
const vTVector3<double> vTVector3<double>::kAxis1;
template <>
const vTVector3<double> vTVector3<double>::kAxisX;
template <>
const vTVector3<double> vTVector3<double>::kAxisY;
template <>
const vTVector3<double> vTVector3<double>::kAxisZ;

/// \endcond
static_assert(sizeof(vTVec2<float>) == 8 && sizeof(vTVec2<double>) == 16, "layout");
static_assert(sizeof(vTVec3<float>) == 12 && sizeof(vTVec3<double>) == 24 && sizeof(vTVec3<unsigned int>) == 12,
              "layout");
static_assert(sizeof(vTVec4<float, false>) == 16 && alignof(vTVec4<float, false>) == 4, "layout");
static_assert(sizeof(vTVec4<float, true>) == 16 && alignof(vTVec4<float, true>) == 16, "layout");
static_assert(sizeof(vTVec4<double, false>) == 32 && alignof(vTVec4<double, false>) == 8, "layout");
static_assert(sizeof(vTVec4<double, true>) == 32 && alignof(vTVec4<double, true>) == 32, "layout");
static_assert(sizeof(vTPoint3<float>) == 12 && alignof(vTPoint3<float>) == 4, "layout");
static_assert(sizeof(vTVector3<float>) == 12 && alignof(vTVector3<float>) == 4, "layout");
static_assert(sizeof(vTSphere<float>) == 16 && alignof(vTSphere<float>) == 4, "layout");
static_assert(sizeof(vTPlane<float>) == 16 && alignof(vTPlane<float>) == 4, "layout");
static_assert(std::is_trivially_copyable<vTPoint3<float>>::value && std::is_standard_layout<vTSphere<float>>::value,
              "plain value");

}  // namespace QTR

/// \file
/// Small value types: vectors of two, three and four components, points,
/// directions, spheres and planes, with their constant objects.
///
/// Every type is a plain aggregate-like value of consecutive components
/// (trivially copyable, standard layout): copy it, put it in arrays, pass it
/// to C. The constructors and the component access are `constexpr`; the
/// constant objects (`kAxisX`, `kAxis0`, ...) are exported objects of the
/// library, read at run time. The aliases at the end name the types callers
/// use: `vVec3f`, `vPoint3f`, `vVector3f`, `vSpheref`, `vPlanef`, ...
///
/// \code
/// #include <OstrelMath/Vectors.h>
/// using namespace QTR;
///
/// constexpr vVector3f up(0.0f, 0.0f, 1.0f);
/// static_assert(up[2] == 1.0f, "components index in constant expressions");
/// const vPlanef ground(up, 0.0f);                    // z = 0, normal pointing up
/// const vSpheref ball(vPoint3f(0.0f, 0.0f, 2.0f), 1.0f);
/// vVec4fA lane = vVec4fA::kAxisW;                    // 16-byte aligned (0, 0, 0, 1)
/// \endcode
///
/// The aligned four-component types (`vVec4fA`, `vVec4dA`) start at a
/// multiple of 16 and 32 bytes on the stack, in arrays and on the heap; an
/// object of such a type at any other address (for example through a cast
/// of a byte buffer) is undefined behaviour.
///
/// `operator==` and `operator!=` are inline and compiled with the caller's
/// flags: they compare components with `==` (+0 equals -0, a NaN component
/// makes two vectors unequal) only as long as the caller's build keeps IEEE
/// comparisons. Under `-ffast-math` or `-ffinite-math-only` the compiler may
/// assume there is no NaN, and vectors holding NaN may then compare equal.
#pragma once

#include <type_traits>

#include "OstrelMath/Export.h"
#include "OstrelMath/detail/Layout.h"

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

  /// Leaves the components uninitialised, as a plain array would.
  vTVec2() = default;
  /// The components in order.
  constexpr vTVec2(T x_, T y_) : x(x_), y(y_) {}
  ///@{
  /// Component i (0 is x, 1 is y); i is not checked. Usable in constant expressions.
  constexpr T& operator[](unsigned i) { return this->*detail::Components2<vTVec2, T>::kMembers[i]; }
  constexpr const T& operator[](unsigned i) const { return this->*detail::Components2<vTVec2, T>::kMembers[i]; }
  ///@}
  /// Component-wise `==`. Compiled with the caller's flags: under -ffast-math
  /// or -ffinite-math-only a NaN component may compare equal.
  friend constexpr bool operator==(const vTVec2& a, const vTVec2& b) { return a.x == b.x && a.y == b.y; }
  /// !(a == b); the same caveat under -ffast-math or -ffinite-math-only.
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

  /// Leaves the components uninitialised, as a plain array would.
  vTVec3() = default;
  /// The components in order.
  constexpr vTVec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  ///@{
  /// Component i (0 is x, 1 is y, 2 is z); i is not checked. Usable in constant expressions.
  constexpr T& operator[](unsigned i) { return this->*detail::Components3<vTVec3, T>::kMembers[i]; }
  constexpr const T& operator[](unsigned i) const { return this->*detail::Components3<vTVec3, T>::kMembers[i]; }
  ///@}
  /// Component-wise `==`. Compiled with the caller's flags: under -ffast-math
  /// or -ffinite-math-only a NaN component may compare equal.
  friend constexpr bool operator==(const vTVec3& a, const vTVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  /// !(a == b); the same caveat under -ffast-math or -ffinite-math-only.
  friend constexpr bool operator!=(const vTVec3& a, const vTVec3& b) { return !(a == b); }

  static const vTVec3 kAxis0;  ///< (0, 0, 0)
  static const vTVec3 kAxis1;  ///< (1, 1, 1)
  static const vTVec3 kAxisX;  ///< (1, 0, 0)
  static const vTVec3 kAxisY;  ///< (0, 1, 0)
  static const vTVec3 kAxisZ;  ///< (0, 0, 1)
  static const vTVec3 kNull;   ///< (0, 0, 0): the value of kAxis0, another object
};

/// Four components x, y, z, w. Aligned: vVec4fA to 16 bytes,
/// vVec4dA to 32 bytes, wherever the object is (an object of an
/// aligned type at another address is undefined behaviour); otherwise as T.
template <typename T, bool Aligned>
struct OSTREL_MATH_API alignas(detail::kVec4Alignment<T, Aligned>) vTVec4 {
  ///@{
  /// The components, in storage order.
  T x, y, z, w;
  ///@}

  /// Leaves the components uninitialised, as a plain array would.
  vTVec4() = default;
  /// The components in order.
  constexpr vTVec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
  /// Converts each component of a vector of the other element type or
  /// alignment (double to float rounds to nearest).
  template <typename U, bool B>
  explicit constexpr vTVec4(const vTVec4<U, B>& v)
      : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z)), w(static_cast<T>(v.w)) {}
  ///@{
  /// Component i (0 is x, 1 is y, 2 is z, 3 is w); i is not checked. Usable in constant expressions.
  constexpr T& operator[](unsigned i) { return this->*detail::Components4<vTVec4, T>::kMembers[i]; }
  constexpr const T& operator[](unsigned i) const { return this->*detail::Components4<vTVec4, T>::kMembers[i]; }
  ///@}
  /// Component-wise `==`. Compiled with the caller's flags: under -ffast-math
  /// or -ffinite-math-only a NaN component may compare equal.
  friend constexpr bool operator==(const vTVec4& a, const vTVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  /// !(a == b); the same caveat under -ffast-math or -ffinite-math-only.
  friend constexpr bool operator!=(const vTVec4& a, const vTVec4& b) { return !(a == b); }

  /// The constants of vVec4dA are filled in at load, after the
  /// computed scalar constants; all others hold their values from mapping.
  /// Linked statically, a host's own namespace-scope initialisers may run
  /// first and see them as zero (see Constants.h).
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

  /// Leaves the components uninitialised, as a plain array would.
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
  /// Component i (0 is x, 1 is y, 2 is z); i is not checked. Usable in constant expressions.
  constexpr T& operator[](unsigned i) { return this->*detail::Components3<vTPoint3, T>::kMembers[i]; }
  constexpr const T& operator[](unsigned i) const { return this->*detail::Components3<vTPoint3, T>::kMembers[i]; }
  ///@}
  /// Component-wise `==`. Compiled with the caller's flags: under -ffast-math
  /// or -ffinite-math-only a NaN component may compare equal.
  friend constexpr bool operator==(const vTPoint3& a, const vTPoint3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  /// !(a == b); the same caveat under -ffast-math or -ffinite-math-only.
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

  /// Leaves the components uninitialised, as a plain array would.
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
  /// Component i (0 is x, 1 is y, 2 is z); i is not checked. Usable in constant expressions.
  constexpr T& operator[](unsigned i) { return this->*detail::Components3<vTVector3, T>::kMembers[i]; }
  constexpr const T& operator[](unsigned i) const { return this->*detail::Components3<vTVector3, T>::kMembers[i]; }
  ///@}
  /// Component-wise `==`. Compiled with the caller's flags: under -ffast-math
  /// or -ffinite-math-only a NaN component may compare equal.
  friend constexpr bool operator==(const vTVector3& a, const vTVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  /// !(a == b); the same caveat under -ffast-math or -ffinite-math-only.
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

  /// Leaves centre and radius uninitialised.
  vTSphere() = default;
  /// Centre and radius as given.
  constexpr vTSphere(const vTPoint3<T>& center_, T radius_) : center(center_), radius(radius_) {}
};

/// A plane: normal x, y, z, then d; four consecutive T. A point p lies on
/// the plane when normal . p + d = 0, and normal . p + d is positive on the
/// side to which the normal points. The normal need not have unit length.
template <typename T>
struct OSTREL_MATH_API vTPlane {
  vTVector3<T> normal;  ///< Normal x, y, z; need not have unit length.
  T d;                  ///< Constant term: normal . p + d is 0 on the plane.

  /// Leaves normal and constant term uninitialised.
  vTPlane() = default;
  /// Normal and constant term as given.
  constexpr vTPlane(const vTVector3<T>& normal_, T d_) : normal(normal_), d(d_) {}

  /// The plane through p with the given normal (kept as it is, any length):
  /// d = -((n.x*p.x + n.y*p.y) + n.z*p.z). T float or double; compiled in
  /// the library (the other plane functions: Planes.h).
  static vTPlane FromPointNormal(const vTPoint3<T>& p, const vTVector3<T>& normal);
  /// The plane through a, b, c, with the unit normal Normalized(Cross(b -
  /// a, c - a)) (so a, b, c run counter-clockwise seen from its positive
  /// side) and d from a as FromPointNormal. Returns false and leaves out
  /// untouched when that cross product is zero (the points on one line,
  /// or two of them equal) or not finite.
  static bool FromPoints(vTPlane& out, const vTPoint3<T>& a, const vTPoint3<T>& b, const vTPoint3<T>& c);
};

using vVec2f = vTVec2<float>;          ///< Two floats.
using vVec2d = vTVec2<double>;         ///< Two doubles.
using vVec3f = vTVec3<float>;          ///< Three floats.
using vVec3d = vTVec3<double>;         ///< Three doubles.
using vVec3u = vTVec3<unsigned int>;   ///< Three unsigned ints.
using vVec4f = vTVec4<float, false>;   ///< Four floats, aligned as float.
using vVec4fA = vTVec4<float, true>;   ///< Four floats, aligned to 16 bytes.
using vVec4d = vTVec4<double, false>;  ///< Four doubles, aligned as double.
using vVec4dA = vTVec4<double, true>;  ///< Four doubles, aligned to 32 bytes.
using vPoint3f = vTPoint3<float>;      ///< A float point.
using vPoint3d = vTPoint3<double>;     ///< A double point.
using vVector3f = vTVector3<float>;    ///< A float direction.
using vVector3d = vTVector3<double>;   ///< A double direction.
using vSpheref = vTSphere<float>;      ///< A float sphere, as the volumes use it.
using vPlanef = vTPlane<float>;        ///< A float plane, as the volumes use it.
using vPlaned = vTPlane<double>;       ///< A double plane.

static_assert(sizeof(vVec2f) == 8 && sizeof(vVec2d) == 16, "layout");
static_assert(sizeof(vVec3f) == 12 && sizeof(vVec3d) == 24 && sizeof(vVec3u) == 12, "layout");
static_assert(sizeof(vVec4f) == 16 && alignof(vVec4f) == 4, "layout");
static_assert(sizeof(vVec4fA) == 16 && alignof(vVec4fA) == 16, "layout");
static_assert(sizeof(vVec4d) == 32 && alignof(vVec4d) == 8, "layout");
static_assert(sizeof(vVec4dA) == 32 && alignof(vVec4dA) == 32, "layout");
static_assert(sizeof(vPoint3f) == 12 && alignof(vPoint3f) == 4, "layout");
static_assert(sizeof(vVector3f) == 12 && alignof(vVector3f) == 4, "layout");
static_assert(sizeof(vSpheref) == 16 && alignof(vSpheref) == 4, "layout");
static_assert(sizeof(vPlanef) == 16 && alignof(vPlanef) == 4, "layout");
static_assert(std::is_trivially_copyable<vPoint3f>::value && std::is_standard_layout<vSpheref>::value, "plain value");

}  // namespace QTR

#include "OstrelMath/detail/VectorsMembers.h"

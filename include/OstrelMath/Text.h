/// \file
/// Text for every value type: `operator<<` for streams and `ToString`, as
/// glm's to_string and the peers' printing give it. Two forms of a number:
/// by default the shortest decimal that reads back (strtod, from_chars) to
/// the same value, `0.1` for 0.1f; with `exact` the hexadecimal form of
/// every bit, `0x1.99999ap-4`, which reads back to the same bits, -0, the
/// subnormals and NaN payloads included (FromString reads both back).
/// Neither depends on the locale.
///
/// \code
/// #include <OstrelMath/Text.h>
/// using namespace QTR;
///
/// std::cout << vVector3f(1, 0.5f, -2) << '\n';          // (1, 0.5, -2)
/// std::string bits = ToString(vQuatf::Identity(), true);  // (0x0p+0, 0x0p+0, 0x0p+0, 0x1p+0)
/// \endcode
///
/// The forms: a number as above, `inf`, `-inf`, `nan` (exact: `nan(0x<the
/// significand's bits>)`, `-` first for a set sign bit); vectors, points and quaternions
/// `(x, y, z, w)` in storage order; a sphere `((x, y, z), r)`; a plane
/// `((nx, ny, nz), d)`; a matrix its four rows, `[(row 0), (row 1), (row
/// 2), (row 3)]`; a ray `((origin), (direction))`; a hit `{index i, t t, u
/// u, v v}`; a viewport `(x, y, width, height)`; a box volume `box((center),
/// (half extents))`; a sphere volume `sphere((center), r)`; a frustum
/// `frustum[(left plane), (right), (bottom), (top), (near), (far)]`; the
/// enums their enumerator's name.
#pragma once

#include <iosfwd>
#include <string>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/EulerOrder.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

///@{
/// One number, as the file comment says.
OSTREL_MATH_API std::string ToString(float x, bool exact = false);
OSTREL_MATH_API std::string ToString(double x, bool exact = false);
///@}

///@{
/// Reads one number as ToString writes it, either form, into x and returns
/// true; false (x untouched) when text is not such a number as a whole. The
/// exact form gives back the same bits, signalling NaN included (a C
/// library's strtod keeps a quiet NaN's payload at best). Decimal text is
/// rounded to nearest as from_chars does.
OSTREL_MATH_API bool FromString(const std::string& text, float& x);
OSTREL_MATH_API bool FromString(const std::string& text, double& x);
///@}

///@{
/// A value of a library type, as the file comment says; unsigned components
/// (vVec3u) in decimal whatever `exact` says.
template <typename T>
OSTREL_MATH_API std::string ToString(const vTVec2<T>& v, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTVec3<T>& v, bool exact = false);
template <typename T, bool A>
OSTREL_MATH_API std::string ToString(const vTVec4<T, A>& v, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTPoint3<T>& p, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTVector3<T>& v, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTSphere<T>& s, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTPlane<T>& p, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTQuaternion<T>& q, bool exact = false);
template <typename T, bool A>
OSTREL_MATH_API std::string ToString(const vTMatrix44<T, A>& M, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTRay<T>& ray, bool exact = false);
template <typename T>
OSTREL_MATH_API std::string ToString(const vTRayHit<T>& hit, bool exact = false);
OSTREL_MATH_API std::string ToString(const vViewport& viewport, bool exact = false);
OSTREL_MATH_API std::string ToString(const vBoxVolume& box, bool exact = false);
OSTREL_MATH_API std::string ToString(const vSphereVolume& sphere, bool exact = false);
OSTREL_MATH_API std::string ToString(const vFrustum& frustum, bool exact = false);
OSTREL_MATH_API std::string ToString(EEulerOrder order, bool exact = false);
OSTREL_MATH_API std::string ToString(EDepthRange range, bool exact = false);
OSTREL_MATH_API std::string ToString(EContainment containment, bool exact = false);
///@}

///@{
/// Writes ToString(x) (the shortest decimal form) to the stream.
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTVec2<T>& v);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTVec3<T>& v);
template <typename T, bool A>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTVec4<T, A>& v);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTPoint3<T>& p);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTVector3<T>& v);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTSphere<T>& s);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTPlane<T>& p);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTQuaternion<T>& q);
template <typename T, bool A>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTMatrix44<T, A>& M);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTRay<T>& ray);
template <typename T>
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vTRayHit<T>& hit);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vViewport& viewport);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vBoxVolume& box);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vSphereVolume& sphere);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, const vFrustum& frustum);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, EEulerOrder order);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, EDepthRange range);
OSTREL_MATH_API std::ostream& operator<<(std::ostream& out, EContainment containment);
///@}

}  // namespace QTR

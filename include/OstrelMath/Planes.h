/// \file
/// Planes at work: the signed distance of a point, normalising, moving a
/// plane with a transform, projecting a point onto it. The builders are
/// static members of vTPlane (Vectors.h): FromPointNormal and FromPoints.
/// T is float or double; everything is compiled inside the library, every
/// product and sum rounded on its own in the order stated.
///
/// \code
/// #include <OstrelMath/Planes.h>
/// using namespace QTR;
///
/// vPlanef ground = vPlanef::FromPointNormal(vPoint3f(0, 0, 2), vVector3f(0, 0, 1));  // z = 2
/// float above = SignedDistance(ground, vPoint3f(1, 1, 5));                          // 3
/// vPoint3f foot = Project(ground, vPoint3f(1, 1, 5));                               // (1, 1, 2)
/// vPlanef moved;
/// if (Transform(moved, ground, vMatrix44f::Translation(0, 0, 1))) { /* z = 3 */ }
/// \endcode
#pragma once

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

/// ((n.x*p.x + n.y*p.y) + n.z*p.z) + d: the distance of p from the plane in
/// units of the normal's length (the true distance for a unit normal),
/// positive on the side the normal points to.
template <typename T>
OSTREL_MATH_API T SignedDistance(const vTPlane<T>& plane, const vTPoint3<T>& p);

///@{
/// The plane scaled to a unit normal: normal and d each divided by
/// Length(normal) (without overflow or underflow on the way). A zero normal
/// keeps the plane as it is, a non-finite one gives NaN; the form with
/// `isUnit` says which: true for a finite non-zero normal.
template <typename T>
OSTREL_MATH_API vTPlane<T> Normalized(const vTPlane<T>& plane);
template <typename T>
OSTREL_MATH_API vTPlane<T> Normalized(const vTPlane<T>& plane, bool& isUnit);
///@}

/// The plane moved by the transform M (the points p on the plane go to M p):
/// the 4-vector (normal, d) times the inverse of M, i.e. through the inverse
/// transpose, with the inverse from vTMatrix44::Inverse and each new
/// component ((I(0,j)*n.x + I(1,j)*n.y) + I(2,j)*n.z) + I(3,j)*d. Not
/// normalised. Returns false and leaves out untouched when M is singular
/// (Inverse refuses it). out may be plane.
template <typename T, bool A>
OSTREL_MATH_API bool Transform(vTPlane<T>& out, const vTPlane<T>& plane, const vTMatrix44<T, A>& M);

/// The point of the plane nearest p: p - normal * (SignedDistance(plane, p)
/// / Dot(normal, normal)), any non-zero normal length. A zero normal gives NaN.
template <typename T>
OSTREL_MATH_API vTPoint3<T> Project(const vTPlane<T>& plane, const vTPoint3<T>& p);

}  // namespace QTR

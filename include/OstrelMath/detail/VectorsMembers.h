// The constant objects of the vector and point types are defined once, in
// the library (math/types/Vectors.cpp, and module/LoadSequence.cpp for
// vVec4dA). These declarations, one per member and type, keep every caller
// on the exported objects: no caller folds a copy of a value.
// Included at the end of OstrelMath/Vectors.h; not part of the manual.
#pragma once

/// \cond
namespace QTR {

// vVec2f names a specialization of a class template, so template <> is required even though the
// alias shows no argument list. An explicit specialization is a declaration of its own, which is
// why each one carries OSTREL_MATH_MEMBER_API itself. The order of the declarations has no effect;
// they are grouped by type to make a gap easy to spot.
template <>
OSTREL_MATH_MEMBER_API const vVec2f vVec2f::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec2f vVec2f::kAxis1;
// kAxisX and kAxisY are objects distinct from kAxis0 and kAxis1, with addresses of their own.
// Compare axes by value, never by pointer.
template <>
OSTREL_MATH_MEMBER_API const vVec2f vVec2f::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec2f vVec2f::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec2d vVec2d::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec2d vVec2d::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec2d vVec2d::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec2d vVec2d::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kAxisZ;
// Among the types declared here, only vVec3f, vVec3d and vVec3u have a kNull. Code templated on
// the vector type cannot count on it for the two- and four-component types or for the point and
// vector types.
template <>
OSTREL_MATH_MEMBER_API const vVec3f vVec3f::kNull;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec3d vVec3d::kNull;
// vVec3u has the same six members as vVec3f and vVec3d, so code written for the three-component
// types finds each name in all three.
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec3u vVec3u::kNull;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec4f vVec4f::kAxisW;
// The aligned four-component types have constants of their own, because vVec4fA is a different
// type from vVec4f. By kVec4Alignment, an aligned float vector starts at a multiple of 4 * 4 = 16
// bytes, while the unaligned one needs only the alignment of float. A reference to a vVec4f
// constant therefore cannot stand in for a vVec4fA one.
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec4fA vVec4fA::kAxisW;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec4d vVec4d::kAxisW;
// These six are defined in a different source file from the rest, so a member added to all the
// four-component types needs its definitions in two places. The alignment here is 4 * 8 = 32
// bytes.
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVec4dA vVec4dA::kAxisW;
// The point types stop at kAxisZ, with five members each.
template <>
OSTREL_MATH_MEMBER_API const vPoint3f vPoint3f::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vPoint3f vPoint3f::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vPoint3f vPoint3f::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vPoint3f vPoint3f::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vPoint3f vPoint3f::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vPoint3d vPoint3d::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vPoint3d vPoint3d::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vPoint3d vPoint3d::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vPoint3d vPoint3d::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vPoint3d vPoint3d::kAxisZ;
// The vector types declare the same five names as the point types, so code templated over both can
// use any of them. The type of each constant is that of its class, so overloads that tell points
// from vectors see the right one.
template <>
OSTREL_MATH_MEMBER_API const vVector3f vVector3f::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVector3f vVector3f::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVector3f vVector3f::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVector3f vVector3f::kAxisY;
template <>
OSTREL_MATH_MEMBER_API const vVector3f vVector3f::kAxisZ;
template <>
OSTREL_MATH_MEMBER_API const vVector3d vVector3d::kAxis0;
template <>
OSTREL_MATH_MEMBER_API const vVector3d vVector3d::kAxis1;
template <>
OSTREL_MATH_MEMBER_API const vVector3d vVector3d::kAxisX;
template <>
OSTREL_MATH_MEMBER_API const vVector3d vVector3d::kAxisY;
// A type added to this header needs one declaration for each constant it offers, placed before the
// closing of the namespace, and a single definition of each in the library.
template <>
OSTREL_MATH_MEMBER_API const vVector3d vVector3d::kAxisZ;

}  // namespace QTR
/// \endcond

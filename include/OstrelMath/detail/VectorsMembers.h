// The constant objects of the vector and point types are defined once, in
// the library (math/types/Vectors.cpp, and module/LoadSequence.cpp for
// vVec4dA). These declarations, one per member and type, keep every caller
// on the exported objects: no caller folds a copy of a value.
// Included at the end of OstrelMath/Vectors.h; not part of the manual.
#pragma once

/// \cond
namespace QTR {

// The member has the type of its own class, which is still incomplete inside the class body, so
// the object can only be defined after the class. As no initialiser follows, this line constructs
// nothing, and adding braces would define the object once per including file.
template <>
const vVec2f vVec2f::kAxis0;
template <>
const vVec2f vVec2f::kAxis1;
// kAxisX is an object of its own, not another name for kAxis0, so the addresses of the two differ.
template <>
const vVec2f vVec2f::kAxisX;
template <>
const vVec2f vVec2f::kAxisY;
template <>
const vVec2d vVec2d::kAxis0;
template <>
const vVec2d vVec2d::kAxis1;
template <>
const vVec2d vVec2d::kAxisX;
template <>
const vVec2d vVec2d::kAxisY;
template <>
const vVec3f vVec3f::kAxis0;
template <>
const vVec3f vVec3f::kAxis1;
template <>
const vVec3f vVec3f::kAxisX;
template <>
const vVec3f vVec3f::kAxisY;
template <>
const vVec3f vVec3f::kAxisZ;
// Among the types declared here, only the three vVec3 types have a kNull; the others have axis
// constants alone.
template <>
const vVec3f vVec3f::kNull;
template <>
const vVec3d vVec3d::kAxis0;
template <>
const vVec3d vVec3d::kAxis1;
template <>
const vVec3d vVec3d::kAxisX;
template <>
const vVec3d vVec3d::kAxisY;
template <>
const vVec3d vVec3d::kAxisZ;
template <>
const vVec3d vVec3d::kNull;
template <>
const vVec3u vVec3u::kAxis0;
template <>
const vVec3u vVec3u::kAxis1;
template <>
const vVec3u vVec3u::kAxisX;
template <>
const vVec3u vVec3u::kAxisY;
template <>
const vVec3u vVec3u::kAxisZ;
template <>
const vVec3u vVec3u::kNull;
template <>
const vVec4f vVec4f::kAxis0;
template <>
const vVec4f vVec4f::kAxis1;
template <>
const vVec4f vVec4f::kAxisX;
template <>
const vVec4f vVec4f::kAxisY;
template <>
const vVec4f vVec4f::kAxisZ;
template <>
const vVec4f vVec4f::kAxisW;
// The aligned types need their own objects: with kVec4Alignment the float one starts at a multiple
// of 4 * 4 = 16 bytes, which a vVec4f constant does not promise.
template <>
const vVec4fA vVec4fA::kAxis0;
template <>
const vVec4fA vVec4fA::kAxis1;
template <>
const vVec4fA vVec4fA::kAxisX;
template <>
const vVec4fA vVec4fA::kAxisY;
template <>
const vVec4fA vVec4fA::kAxisZ;
template <>
const vVec4fA vVec4fA::kAxisW;
template <>
const vVec4d vVec4d::kAxis0;
template <>
const vVec4d vVec4d::kAxis1;
template <>
const vVec4d vVec4d::kAxisX;
template <>
const vVec4d vVec4d::kAxisY;
template <>
const vVec4d vVec4d::kAxisZ;
template <>
const vVec4d vVec4d::kAxisW;
// A declaration does not show when the value is set. These objects belong to the library's load
// sequence, so a static initialiser that reads one depends on that sequence having run first.
template <>
const vVec4dA vVec4dA::kAxis0;
template <>
const vVec4dA vVec4dA::kAxis1;
template <>
const vVec4dA vVec4dA::kAxisX;
template <>
const vVec4dA vVec4dA::kAxisY;
template <>
const vVec4dA vVec4dA::kAxisZ;
template <>
const vVec4dA vVec4dA::kAxisW;
// The point constants have the point type itself, so code that takes a vPoint3f can use them
// without converting from a vVec3f.
template <>
const vPoint3f vPoint3f::kAxis0;
template <>
const vPoint3f vPoint3f::kAxis1;
template <>
const vPoint3f vPoint3f::kAxisX;
template <>
const vPoint3f vPoint3f::kAxisY;
template <>
const vPoint3f vPoint3f::kAxisZ;
template <>
const vPoint3d vPoint3d::kAxis0;
template <>
const vPoint3d vPoint3d::kAxis1;
template <>
const vPoint3d vPoint3d::kAxisX;
template <>
const vPoint3d vPoint3d::kAxisY;
template <>
const vPoint3d vPoint3d::kAxisZ;
template <>
const vVector3f vVector3f::kAxis0;
template <>
const vVector3f vVector3f::kAxis1;
template <>
const vVector3f vVector3f::kAxisX;
template <>
const vVector3f vVector3f::kAxisY;
template <>
const vVector3f vVector3f::kAxisZ;
template <>
const vVector3d vVector3d::kAxis0;
template <>
const vVector3d vVector3d::kAxis1;
template <>
const vVector3d vVector3d::kAxisX;
template <>
const vVector3d vVector3d::kAxisY;
template <>
const vVector3d vVector3d::kAxisZ;

}  // namespace QTR
/// \endcond

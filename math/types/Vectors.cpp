// The constant objects of the vector and point types. Each is initialised
// from constant expressions, so it is static data, in place from the moment
// the library is mapped, and each is an object of its own even where values
// repeat (kNull and kAxis0). The six constants of vTVec4<double, true> are
// the exception: they are filled in at load, in module/LoadSequence.cpp.
#include "OstrelMath/Vectors.h"

namespace QTR {

// The integer literals convert exactly: 0 to a positive zero (all bits
// clear), 1 to exactly 1.
#define OSTREL_VEC2_CONSTANTS(Type)     \
  template <>                           \
  const Type Type::kAxis0 = Type(0, 0); \
  template <>                           \
  const Type Type::kAxis1 = Type(1, 1); \
  template <>                           \
  const Type Type::kAxisX = Type(1, 0); \
  template <>                           \
  const Type Type::kAxisY = Type(0, 1);

#define OSTREL_VEC3_AXES(Type)             \
  template <>                              \
  const Type Type::kAxis0 = Type(0, 0, 0); \
  template <>                              \
  const Type Type::kAxis1 = Type(1, 1, 1); \
  template <>                              \
  const Type Type::kAxisX = Type(1, 0, 0); \
  template <>                              \
  const Type Type::kAxisY = Type(0, 1, 0); \
  template <>                              \
  const Type Type::kAxisZ = Type(0, 0, 1);

#define OSTREL_VEC4_CONSTANTS(Type)           \
  template <>                                 \
  const Type Type::kAxis0 = Type(0, 0, 0, 0); \
  template <>                                 \
  const Type Type::kAxis1 = Type(1, 1, 1, 1); \
  template <>                                 \
  const Type Type::kAxisX = Type(1, 0, 0, 0); \
  template <>                                 \
  const Type Type::kAxisY = Type(0, 1, 0, 0); \
  template <>                                 \
  const Type Type::kAxisZ = Type(0, 0, 1, 0); \
  template <>                                 \
  const Type Type::kAxisW = Type(0, 0, 0, 1);

OSTREL_VEC2_CONSTANTS(vVec2f)
OSTREL_VEC2_CONSTANTS(vVec2d)

OSTREL_VEC3_AXES(vVec3f)
template <>
const vVec3f vVec3f::kNull = vVec3f(0.0f, 0.0f, 0.0f);
OSTREL_VEC3_AXES(vVec3d)
template <>
const vVec3d vVec3d::kNull = vVec3d(0.0, 0.0, 0.0);
OSTREL_VEC3_AXES(vVec3u)
template <>
const vVec3u vVec3u::kNull = vVec3u(0u, 0u, 0u);

OSTREL_VEC4_CONSTANTS(vVec4f)
OSTREL_VEC4_CONSTANTS(vVec4fA)
OSTREL_VEC4_CONSTANTS(vVec4d)

OSTREL_VEC3_AXES(vPoint3f)
OSTREL_VEC3_AXES(vPoint3d)

OSTREL_VEC3_AXES(vVector3f)
OSTREL_VEC3_AXES(vVector3d)

#undef OSTREL_VEC2_CONSTANTS
#undef OSTREL_VEC3_AXES
#undef OSTREL_VEC4_CONSTANTS

}  // namespace QTR

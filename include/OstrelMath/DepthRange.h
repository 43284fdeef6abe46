/// \file
/// EDepthRange: the depth range of clip space, for projections and frustums.
///
/// \code
/// vMatrix44f projection = vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 100.0f, eOneToZero);  // reversed depth
/// vFrustum frustum = vFrustum::FromViewProjection(projection, eOneToZero);                       // the same range
/// \endcode
#pragma once

namespace QTR {

/// The range that clip-space depth z/w covers between the near and the far
/// plane.
enum EDepthRange {
  eMinusOneToOne,  ///< near at -1, far at +1
  eZeroToOne,      ///< near at 0, far at 1
  eOneToZero       ///< reversed depth: near at 1, far at 0
};

}  // namespace QTR

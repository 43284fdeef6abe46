// EDepthRange: the depth range of clip space, for projections and frustums.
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

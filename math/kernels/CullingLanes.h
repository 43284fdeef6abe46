// The lane operations the culling bodies (ConeBody.h, OrientedBoxBody.h,
// ScreenBoundsBody.h) are written over, on the lane vocabulary
// (kernels/lanes/) at any width: comparisons as all-ones vectors, so that the
// bodies combine them with the values bitwise, and the groups' loads as the
// frustum's blocks. Internal linkage, always inlined: included by kernel
// units, compiled once per set.
#pragma once

#include <cstdint>

#include "kernels/AlwaysInline.h"
#include "kernels/FrustumBody.h"
#include "kernels/lanes/Lanes.h"

namespace QTR {
namespace culling_lanes {
namespace {

template <class Descriptor>
struct Ops {
  typedef Descriptor D;
  typedef lanes::Vec<D> V;
  enum { kLanes = D::kLanes };
  OSTREL_ALWAYS_INLINE static V Set1(float x) { return lanes::Set(D(), x); }
  OSTREL_ALWAYS_INLINE static V Zero() { return lanes::Zero(D()); }
  OSTREL_ALWAYS_INLINE static V AllOnes() { return lanes::AllOnes(D()); }
  OSTREL_ALWAYS_INLINE static V Add(V a, V b) { return lanes::Add(a, b); }
  OSTREL_ALWAYS_INLINE static V Sub(V a, V b) { return lanes::Sub(a, b); }
  OSTREL_ALWAYS_INLINE static V Mul(V a, V b) { return lanes::Mul(a, b); }
  OSTREL_ALWAYS_INLINE static V Div(V a, V b) { return lanes::Div(a, b); }
  // The second operand on NaN and on a tie of zeros (the vocabulary's rule).
  OSTREL_ALWAYS_INLINE static V Min(V a, V b) { return lanes::Min(a, b); }
  OSTREL_ALWAYS_INLINE static V Max(V a, V b) { return lanes::Max(a, b); }
  OSTREL_ALWAYS_INLINE static V Abs(V a) { return lanes::Abs(a); }
  OSTREL_ALWAYS_INLINE static V And(V a, V b) { return lanes::And(a, b); }
  OSTREL_ALWAYS_INLINE static V Or(V a, V b) { return lanes::Or(a, b); }
  OSTREL_ALWAYS_INLINE static V AndNot(V a, V b) { return lanes::AndNot(a, b); }
  // All bits set where a < b (ordered), zero elsewhere.
  OSTREL_ALWAYS_INLINE static V Less(V a, V b) { return lanes::VecFromMask(D(), lanes::Less(a, b)); }
  OSTREL_ALWAYS_INLINE static unsigned Signs(V mask) { return static_cast<unsigned>(lanes::SignMask(mask)); }
  OSTREL_ALWAYS_INLINE static void Store(float* p, V v) { lanes::Store(v, p); }
  // 16 bytes of each object of a group (block j from object k + 4j).
  OSTREL_ALWAYS_INLINE static V Row(const float* const* p, int k, int offset) {
    return frustum::Row(D(), p, k, offset);
  }
};

// Columns a, b, c, d of four rows [a b c d] (in each block).
template <class W>
OSTREL_ALWAYS_INLINE void Transpose(typename W::V r0, typename W::V r1, typename W::V r2, typename W::V r3,
                                    typename W::V* columns) {
  lanes::Transpose4x4(r0, r1, r2, r3);
  columns[0] = r0;
  columns[1] = r1;
  columns[2] = r2;
  columns[3] = r3;
}

}  // namespace
}  // namespace culling_lanes
}  // namespace QTR

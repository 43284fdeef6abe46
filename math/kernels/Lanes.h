// The 128-bit spellings that the bodies not yet written over the lane
// vocabulary use (Float4 for Vec<FloatLanes<4>>, SplatFloat for Set, Load(p)
// for Load(d, p), ...), each one line over kernels/lanes/Lanes.h, whose
// semantics they have. New code uses the vocabulary itself; this header goes
// when the last of those bodies is ported.
#pragma once

#include "kernels/lanes/Lanes.h"

namespace QTR {
namespace lanes {
namespace legacy {
namespace {

using Float4 = Vec<FloatLanes<4> >;
using Double2 = Vec<DoubleLanes<2> >;
using Int4 = Vec<IntLanes<4> >;

OSTREL_ALWAYS_INLINE Float4 Load(const float* p) { return ::QTR::lanes::Load(FloatLanes<4>(), p); }
OSTREL_ALWAYS_INLINE Double2 Load(const double* p) { return ::QTR::lanes::Load(DoubleLanes<2>(), p); }
OSTREL_ALWAYS_INLINE void Store(float* p, Float4 v) { ::QTR::lanes::Store(v, p); }
OSTREL_ALWAYS_INLINE void Store(double* p, Double2 v) { ::QTR::lanes::Store(v, p); }
OSTREL_ALWAYS_INLINE void StoreAligned(float* p, Float4 v) { ::QTR::lanes::StoreAligned(v, p); }
OSTREL_ALWAYS_INLINE void StoreAligned(double* p, Double2 v) { ::QTR::lanes::StoreAligned(v, p); }
OSTREL_ALWAYS_INLINE Float4 SplatFloat(float x) { return ::QTR::lanes::Set(FloatLanes<4>(), x); }
OSTREL_ALWAYS_INLINE Double2 SplatDouble(double x) { return ::QTR::lanes::Set(DoubleLanes<2>(), x); }
OSTREL_ALWAYS_INLINE Int4 SplatInt(int x) { return ::QTR::lanes::Set(IntLanes<4>(), x); }
OSTREL_ALWAYS_INLINE Float4 ZeroFloats() { return ::QTR::lanes::Zero(FloatLanes<4>()); }
OSTREL_ALWAYS_INLINE Double2 ZeroDoubles() { return ::QTR::lanes::Zero(DoubleLanes<2>()); }
OSTREL_ALWAYS_INLINE Int4 ZeroInts() { return ::QTR::lanes::Zero(IntLanes<4>()); }
// Lanes high first, as _mm_set_*.
OSTREL_ALWAYS_INLINE Float4 SetFloats(float l3, float l2, float l1, float l0) {
  const float lanes[4] = {l0, l1, l2, l3};
  return ::QTR::lanes::Load(FloatLanes<4>(), lanes);
}
OSTREL_ALWAYS_INLINE Double2 SetDoubles(double l1, double l0) {
  const double lanes[2] = {l0, l1};
  return ::QTR::lanes::Load(DoubleLanes<2>(), lanes);
}
OSTREL_ALWAYS_INLINE Int4 SetInts(int l3, int l2, int l1, int l0) {
  const std::int32_t lanes[4] = {l0, l1, l2, l3};
  return ::QTR::lanes::Load(IntLanes<4>(), lanes);
}
OSTREL_ALWAYS_INLINE Float4 AsFloats(Int4 v) { return ::QTR::lanes::BitCast(FloatLanes<4>(), v); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int4 v) { return ::QTR::lanes::BitCast(DoubleLanes<2>(), v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Float4 v) { return ::QTR::lanes::BitCast(IntLanes<4>(), v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Double2 v) { return ::QTR::lanes::BitCast(IntLanes<4>(), v); }
OSTREL_ALWAYS_INLINE float LowFloat(Float4 v) { return ::QTR::lanes::GetLane(v); }
OSTREL_ALWAYS_INLINE int LowInt(Int4 v) { return ::QTR::lanes::GetLane(v); }
OSTREL_ALWAYS_INLINE long long LowInt64(Int4 v) { return ::QTR::lanes::GetLane64(v); }
OSTREL_ALWAYS_INLINE Float4 NarrowToFloats(Double2 v) { return ::QTR::lanes::DemoteToFloat(v); }
OSTREL_ALWAYS_INLINE Double2 WidenLowToDoubles(Float4 v) { return ::QTR::lanes::PromoteLowToDouble(v); }
/// a where mask (all-ones lanes), b elsewhere.
OSTREL_ALWAYS_INLINE Float4 Select(Float4 mask, Float4 a, Float4 b) { return ::QTR::lanes::IfThenElse(mask, a, b); }
OSTREL_ALWAYS_INLINE Double2 Select(Double2 mask, Double2 a, Double2 b) { return ::QTR::lanes::IfThenElse(mask, a, b); }
/// (a0, a1, b0, b1) (movlhps) and (b2, b3, a2, a3) (movhlps).
OSTREL_ALWAYS_INLINE Float4 MoveLowToHigh(Float4 a, Float4 b) { return ::QTR::lanes::ConcatLowPairs(a, b); }
OSTREL_ALWAYS_INLINE Float4 MoveHighToLow(Float4 a, Float4 b) { return ::QTR::lanes::ConcatHighPairs(b, a); }
OSTREL_ALWAYS_INLINE void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  ::QTR::lanes::Transpose4x4(r0, r1, r2, r3);
}

}  // namespace
}  // namespace legacy
using namespace legacy;
}  // namespace lanes
}  // namespace QTR

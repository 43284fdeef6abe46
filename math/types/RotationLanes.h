// Four floats objects at a time for the float array forms of the rotation
// units: a lane type with the arithmetic the bodies of RotationBodies.h are
// written in, so each lane runs exactly the per-call steps, and the loads
// and stores that turn four consecutive objects into one register per
// component and back. Over the 128-bit lanes layer (SSE2, or NEON on
// AArch64); internal linkage, always inlined.
#pragma once

#include "OstrelMath/Quaternion.h"
#include "kernels/Lanes.h"
#include "types/RotationBodies.h"

namespace QTR {
namespace detail {
namespace rotation {
namespace {

// Four floats, one object's component per lane, with the arithmetic the
// bodies of RotationBodies.h are written in: each lane runs exactly the
// per-call steps.
struct Lane4 {
  lanes::Float4 v;
};
OSTREL_ALWAYS_INLINE Lane4 operator+(Lane4 a, Lane4 b) { return {lanes::Add(a.v, b.v)}; }
OSTREL_ALWAYS_INLINE Lane4 operator-(Lane4 a, Lane4 b) { return {lanes::Sub(a.v, b.v)}; }
OSTREL_ALWAYS_INLINE Lane4 operator*(Lane4 a, Lane4 b) { return {lanes::Mul(a.v, b.v)}; }
OSTREL_ALWAYS_INLINE Lane4 operator/(Lane4 a, Lane4 b) { return {lanes::Div(a.v, b.v)}; }
OSTREL_ALWAYS_INLINE Lane4 SquareRoot(Lane4 a) { return {lanes::Sqrt(a.v)}; }

using QuaternionLanes = QuaternionParts<Lane4>;
using VectorLanes = VectorParts<Lane4>;

// Four consecutive quaternions, x, y, z and w each in a register.
OSTREL_ALWAYS_INLINE QuaternionLanes LoadQuaternions(const vQuatf* q) {
  lanes::Float4 r0 = lanes::Load(&q[0].x), r1 = lanes::Load(&q[1].x), r2 = lanes::Load(&q[2].x),
                r3 = lanes::Load(&q[3].x);
  lanes::Transpose(r0, r1, r2, r3);
  return {{r0}, {r1}, {r2}, {r3}};
}

OSTREL_ALWAYS_INLINE void StoreQuaternions(vQuatf* out, const QuaternionLanes& p) {
  lanes::Float4 r0 = p.x.v, r1 = p.y.v, r2 = p.z.v, r3 = p.w.v;
  lanes::Transpose(r0, r1, r2, r3);
  lanes::Store(&out[0].x, r0);
  lanes::Store(&out[1].x, r1);
  lanes::Store(&out[2].x, r2);
  lanes::Store(&out[3].x, r3);
}

// ToMatrix of four consecutive quaternions into four float matrices.
OSTREL_ALWAYS_INLINE void RotationFour(float* out, const vQuatf* q) {
  const Lane4 one{lanes::SplatFloat(1.0f)}, two{lanes::SplatFloat(2.0f)};
  const BlockParts<Lane4> b = RotationBlock(LoadQuaternions(q), one, two);
  const lanes::Float4 zero = lanes::ZeroFloats(), last = lanes::SetFloats(1.0f, 0.0f, 0.0f, 0.0f);
  lanes::Float4 c[3][4] = {
      {b.m00.v, b.m10.v, b.m20.v, zero}, {b.m01.v, b.m11.v, b.m21.v, zero}, {b.m02.v, b.m12.v, b.m22.v, zero}};
  for (int column = 0; column < 3; ++column) {
    lanes::Transpose(c[column][0], c[column][1], c[column][2], c[column][3]);
    for (int node = 0; node < 4; ++node) lanes::Store(out + 16 * node + 4 * column, c[column][node]);
  }
  for (int node = 0; node < 4; ++node) lanes::Store(out + 16 * node + 12, last);
}

// Nlerp of four consecutive pairs at t: b replaced by -b (its sign bits
// flipped, as the per-call negation) where Dot(a, b) < 0.
OSTREL_ALWAYS_INLINE void NlerpFour(vQuatf* out, const vQuatf* a, const vQuatf* b, lanes::Float4 t) {
  const QuaternionLanes p = LoadQuaternions(a), q = LoadQuaternions(b);
  const Lane4 dot = ((p.x * q.x + p.y * q.y) + p.z * q.z) + p.w * q.w;
  const lanes::Float4 flip = lanes::And(lanes::Less(dot.v, lanes::ZeroFloats()), lanes::SplatFloat(-0.0f));
  const QuaternionLanes e = {
      {lanes::Xor(q.x.v, flip)}, {lanes::Xor(q.y.v, flip)}, {lanes::Xor(q.z.v, flip)}, {lanes::Xor(q.w.v, flip)}};
  StoreQuaternions(out, NlerpParts(p, e, Lane4{t}, Lane4{lanes::SplatFloat(1.0f)}));
}

}  // namespace
}  // namespace rotation
}  // namespace detail
}  // namespace QTR

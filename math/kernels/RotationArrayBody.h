// The float rotation arrays over the lane vocabulary: ComposeTRS, the
// quaternion product and Rotate of vectors and points, one object per lane
// (4, 8 or 16 per step), each lane running the per-call steps
// (types/RotationSteps.h), so every element has the per-call bits. Compiled
// by every kernel set's unit (units/RotationKernels.cpp): internal linkage
// and always inlined, no standard-library call.
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/lanes/Lanes.h"
#include "types/RotationSteps.h"

namespace QTR {
namespace rotation_arrays {
namespace {

// A lane vector with the arithmetic RotationSteps.h is written in.
template <class D>
struct Lane {
  lanes::Vec<D> v;
};
template <class D>
OSTREL_ALWAYS_INLINE Lane<D> operator+(Lane<D> a, Lane<D> b) {
  return {lanes::Add(a.v, b.v)};
}
template <class D>
OSTREL_ALWAYS_INLINE Lane<D> operator-(Lane<D> a, Lane<D> b) {
  return {lanes::Sub(a.v, b.v)};
}
template <class D>
OSTREL_ALWAYS_INLINE Lane<D> operator*(Lane<D> a, Lane<D> b) {
  return {lanes::Mul(a.v, b.v)};
}

// Lanes(d) consecutive objects of `stride` floats from p, their first four
// floats each: block j of row k from object k + 4j, then each block
// transposed, so that lane i of rows[c] is component c of object i. Reads 16
// bytes of every object: a 12-byte vector's load takes the next one's x.
template <class D>
OSTREL_ALWAYS_INLINE void LoadComponents(D d, const float* p, std::ptrdiff_t stride, lanes::Vec<D> (&rows)[4]) {
  for (int k = 0; k < 4; ++k) rows[k] = lanes::LoadBlocks(d, p + k * stride, 4 * stride);
  lanes::Transpose4x4(rows[0], rows[1], rows[2], rows[3]);
}

// FromTRS of the Lanes(d) nodes from index 0 of t, r, s (floats of
// 12, 16 and 12 bytes per node) into the matrices at out (16 floats each).
// Reads 4 bytes past the last node's t and s.
template <class D>
OSTREL_ALWAYS_INLINE void ComposeGroup(D d, float* out, const float* t, const float* r, const float* s) {
  typedef lanes::Vec<D> V;
  typedef Lane<D> L;
  V tv[4], rv[4], sv[4];
  LoadComponents(d, t, 3, tv);
  LoadComponents(d, r, 4, rv);
  LoadComponents(d, s, 3, sv);
  const L one{lanes::Set(d, 1.0f)}, two{lanes::Set(d, 2.0f)};
  const detail::rotation::BlockParts<L> b =
      detail::rotation::ScaledBlock<L>({{rv[0]}, {rv[1]}, {rv[2]}, {rv[3]}}, {{sv[0]}, {sv[1]}, {sv[2]}}, one, two);
  const V zero = lanes::Zero(d);
  V c[4][4] = {{b.m00.v, b.m10.v, b.m20.v, zero},
               {b.m01.v, b.m11.v, b.m21.v, zero},
               {b.m02.v, b.m12.v, b.m22.v, zero},
               {tv[0], tv[1], tv[2], one.v}};
  // After the transpose, block j of c[column][k] is that column of node
  // k + 4j.
  for (int column = 0; column < 4; ++column) {
    lanes::Transpose4x4(c[column][0], c[column][1], c[column][2], c[column][3]);
    for (int k = 0; k < 4; ++k) lanes::StoreBlocks(c[column][k], out + 16 * k + 4 * column, 64);
  }
}

// out[i] = FromTRS(t[i], r[i], s[i]) for i < n, the matrices `Matrix` (16
// floats at m, 64 bytes each). Whole groups while a node follows the group
// (its loads read 4 bytes into the next node); the rest through copies
// padded with the last node, of which only the nodes' own matrices are
// written back.
template <class D, typename Matrix, typename Vector, typename Quaternion>
OSTREL_ALWAYS_INLINE void ComposeAll(D d, Matrix* out, const Vector* t, const Quaternion* r, const Vector* s,
                                     std::size_t n) {
  constexpr std::size_t N = D::kLanes;
  std::size_t i = 0;
  for (; i + N < n; i += N) ComposeGroup(d, out[i].m, &t[i].x, &r[i].x, &s[i].x);
  if (i == n) return;
  const std::size_t count = n - i;
  float tc[3 * N + 4], rc[4 * N], sc[3 * N + 4], m[16 * N];
  for (std::size_t j = 0; j < N; ++j) {
    const std::size_t k = i + (j < count ? j : count - 1);
    tc[3 * j] = t[k].x, tc[3 * j + 1] = t[k].y, tc[3 * j + 2] = t[k].z;
    sc[3 * j] = s[k].x, sc[3 * j + 1] = s[k].y, sc[3 * j + 2] = s[k].z;
    rc[4 * j] = r[k].x, rc[4 * j + 1] = r[k].y, rc[4 * j + 2] = r[k].z, rc[4 * j + 3] = r[k].w;
  }
  for (int j = 0; j < 4; ++j) tc[3 * N + j] = 0, sc[3 * N + j] = 0;
  ComposeGroup(d, m, tc, rc, sc);
  for (std::size_t j = 0; j < count; ++j)
    for (int e = 0; e < 16; ++e) out[i + j].m[e] = m[16 * j + e];
}

// Lanes(d) consecutive 12-byte vectors at p, one register per coordinate:
// block j holds vectors 4j .. 4j + 3, the 48 bytes at p + 12j read as three
// 16-byte blocks and taken apart in registers. Reads exactly the vectors.
template <class D>
OSTREL_ALWAYS_INLINE void LoadVectors(D d, const float* p, lanes::Vec<D>& x, lanes::Vec<D>& y, lanes::Vec<D>& z) {
  typedef lanes::Vec<D> V;
  using lanes::Order;
  const V a0 = lanes::LoadBlocks(d, p, 12), a1 = lanes::LoadBlocks(d, p + 4, 12), a2 = lanes::LoadBlocks(d, p + 8, 12);
  // a0 = x0 y0 z0 x1, a1 = y1 z1 x2 y2, a2 = z2 x3 y3 z3
  const V q = lanes::Shuffle<Order(1, 0, 3, 2)>(a1, a2);  // x2 y2 z2 x3
  const V r = lanes::Shuffle<Order(1, 0, 2, 1)>(a0, a1);  // y0 z0 y1 z1
  const V s = lanes::Shuffle<Order(3, 2, 2, 1)>(q, a2);   // y2 z2 y3 z3
  x = lanes::Shuffle<Order(3, 0, 3, 0)>(a0, q);
  y = lanes::Shuffle<Order(2, 0, 2, 0)>(r, s);
  z = lanes::Shuffle<Order(3, 1, 3, 1)>(r, s);
}

// The reverse: exactly the Lanes(d) vectors' 12 bytes each are written.
template <class D>
OSTREL_ALWAYS_INLINE void StoreVectors(lanes::Vec<D> x, lanes::Vec<D> y, lanes::Vec<D> z, float* p) {
  typedef lanes::Vec<D> V;
  using lanes::Order;
  const V xyLow = lanes::InterleaveLow(x, y), xyHigh = lanes::InterleaveHigh(x, y);  // x0 y0 x1 y1, x2 y2 x3 y3
  const V yzLow = lanes::InterleaveLow(y, z), yzHigh = lanes::InterleaveHigh(y, z);  // y0 z0 y1 z1, y2 z2 y3 z3
  const V zx1 = lanes::Shuffle<Order(1, 1, 0, 0)>(z, x);                             // z0 z0 x1 x1
  const V zx3 = lanes::Shuffle<Order(3, 3, 2, 2)>(z, x);                             // z2 z2 x3 x3
  lanes::StoreBlocks(lanes::Shuffle<Order(2, 0, 1, 0)>(xyLow, zx1), p, 12);
  lanes::StoreBlocks(lanes::Shuffle<Order(1, 0, 3, 2)>(yzLow, xyHigh), p + 4, 12);
  lanes::StoreBlocks(lanes::Shuffle<Order(3, 2, 2, 0)>(zx3, yzHigh), p + 8, 12);
}

// Lanes(d) quaternions at p, one register per component.
template <class D>
OSTREL_ALWAYS_INLINE detail::rotation::QuaternionParts<Lane<D> > LoadQuaternions(D d, const float* p) {
  lanes::Vec<D> v[4];
  LoadComponents(d, p, 4, v);
  return {{v[0]}, {v[1]}, {v[2]}, {v[3]}};
}

template <class D>
OSTREL_ALWAYS_INLINE void StoreQuaternions(const detail::rotation::QuaternionParts<Lane<D> >& q, float* p) {
  lanes::Vec<D> r0 = q.x.v, r1 = q.y.v, r2 = q.z.v, r3 = q.w.v;
  lanes::Transpose4x4(r0, r1, r2, r3);
  lanes::StoreBlocks(r0, p, 16);
  lanes::StoreBlocks(r1, p + 4, 16);
  lanes::StoreBlocks(r2, p + 8, 16);
  lanes::StoreBlocks(r3, p + 12, 16);
}

// out[i] = a[i] * b[i] over Lanes(d) quaternions (4 floats each).
template <class D>
OSTREL_ALWAYS_INLINE void MultiplyGroup(D d, const float* a, const float* b, float* out) {
  StoreQuaternions<D>(detail::rotation::ProductParts(LoadQuaternions(d, a), LoadQuaternions(d, b)), out);
}

// out[i] = Rotate(q[i], in[i]) over Lanes(d) quaternions and 12-byte vectors.
template <class D>
OSTREL_ALWAYS_INLINE void RotateGroup(D d, const float* q, const float* in, float* out) {
  typedef Lane<D> L;
  lanes::Vec<D> x, y, z;
  LoadVectors(d, in, x, y, z);
  const detail::rotation::VectorParts<L> r =
      detail::rotation::RotateParts<L>(LoadQuaternions(d, q), {{x}, {y}, {z}}, L{lanes::Set(d, 2.0f)});
  StoreVectors<D>(r.x.v, r.y.v, r.z.v, out);
}

// Whole groups over arrays of `inFloats` and `outFloats` floats per element
// (up to 4 inputs each of a, b): `group(d, a, b, out)` per group, the tail
// through copies padded with its last element, of which only the
// elements' own results are written back. a, b and out may be the same
// array: a group reads all of its inputs before it writes.
template <class D, int AFloats, int BFloats, int OutFloats, typename Group>
OSTREL_ALWAYS_INLINE void OverArrays(D d, const float* a, const float* b, float* out, std::size_t n, Group group) {
  constexpr std::size_t N = D::kLanes;
  std::size_t i = 0;
  for (; i + N <= n; i += N) group(d, a + AFloats * i, b + BFloats * i, out + OutFloats * i);
  if (i == n) return;
  const std::size_t count = n - i;
  float ac[AFloats * N], bc[BFloats * N], oc[OutFloats * N];
  for (std::size_t j = 0; j < N; ++j) {
    const std::size_t k = i + (j < count ? j : count - 1);
    for (int e = 0; e < AFloats; ++e) ac[AFloats * j + e] = a[AFloats * k + e];
    for (int e = 0; e < BFloats; ++e) bc[BFloats * j + e] = b[BFloats * k + e];
  }
  group(d, ac, bc, oc);
  for (std::size_t j = 0; j < count * OutFloats; ++j) out[OutFloats * i + j] = oc[j];
}

template <class D>
struct MultiplyGroups {
  OSTREL_ALWAYS_INLINE void operator()(D d, const float* a, const float* b, float* out) const {
    MultiplyGroup(d, a, b, out);
  }
};
template <class D>
struct RotateGroups {
  OSTREL_ALWAYS_INLINE void operator()(D d, const float* q, const float* in, float* out) const {
    RotateGroup(d, q, in, out);
  }
};

}  // namespace
}  // namespace rotation_arrays
}  // namespace QTR

// ComposeTRS of the float matrix types over the lane vocabulary: one node
// per lane (4, 8 or 16 nodes per step), each lane running FromTRS's steps
// (types/RotationSteps.h), so every node has the bits of the per-call
// builder. Compiled by every kernel set's unit (units/ComposeKernels.cpp):
// internal linkage and always inlined, no standard-library call.
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/lanes/Lanes.h"
#include "types/RotationSteps.h"

namespace QTR {
namespace compose {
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

}  // namespace
}  // namespace compose
}  // namespace QTR

// The float point batch of the baseline code: a matrix applied to an array
// of points (with the translation) or of vectors (without it), four at a
// time in SSE registers, each lane computing exactly the scalar sums, so the
// bits are those of the single forms. The default TransformPoints kernel
// (PointKernels.cpp) and the vector array forms (types/VectorTransforms.cpp)
// compile it, and the AVX kernel its scalar tail (Row). Internal linkage and
// always inlined (AlwaysInline.h); SSE and SSE2 only.
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"

namespace QTR {
namespace points {
namespace {

// Row r of M applied to (x, y, z, 1) or, without the translation, to
// (x, y, z, 0): ((m(r,0)*x + m(r,1)*y) + m(r,2)*z) [+ m(r,3)].
template <bool Translate, typename T>
OSTREL_ALWAYS_INLINE T Row(const T* m, int r, T x, T y, T z) {
  const T s = (m[r] * x + m[4 + r] * y) + m[8 + r] * z;
  return Translate ? s + m[12 + r] : s;
}

// Four consecutive points are three 16-byte blocks, x0 y0 z0 x1 | y1 z1 x2
// y2 | z2 x3 y3 z3, and so are their results. Each result block is computed
// in place: lane j of block k holds row r of point i, and is
// ((m(r,0)*x_i + m(r,1)*y_i) + m(r,2)*z_i) + m(r,3), with the matrix elements
// laid out once per block (rows 0 1 2 0 | 1 2 0 1 | 2 0 1 2) and the point
// coordinates spread to match (points 0 0 0 1 | 1 1 2 2 | 2 3 3 3). No
// transposition, 13 shuffles per four points.
struct BlockMatrix {
  lanes::Float4 column[3][3];  // [block][k]: m(row of lane, k) for k = 0, 1, 2
  lanes::Float4 translation[3];
};

// A column's rows in the orders of the three blocks: 0 1 2 0, 1 2 0 1, 2 0 1 2.
OSTREL_ALWAYS_INLINE void Spread(lanes::Float4 column, lanes::Float4 (&out)[3]) {
  out[0] = lanes::Shuffle<lanes::Order(0, 2, 1, 0)>(column, column);
  out[1] = lanes::Shuffle<lanes::Order(1, 0, 2, 1)>(column, column);
  out[2] = lanes::Shuffle<lanes::Order(2, 1, 0, 2)>(column, column);
}

OSTREL_ALWAYS_INLINE BlockMatrix LayOut(const float* m, bool translate) {
  BlockMatrix b;
  lanes::Float4 spread[3];
  for (int c = 0; c < 3; ++c) {
    Spread(lanes::Load(m + 4 * c), spread);
    for (int k = 0; k < 3; ++k) b.column[k][c] = spread[k];
  }
  Spread(translate ? lanes::Load(m + 12) : lanes::ZeroFloats(), b.translation);
  return b;
}

template <bool Translate>
OSTREL_ALWAYS_INLINE lanes::Float4 Block(const BlockMatrix& b, int k, lanes::Float4 x, lanes::Float4 y,
                                         lanes::Float4 z) {
  lanes::Float4 s = lanes::Add(lanes::Mul(b.column[k][0], x), lanes::Mul(b.column[k][1], y));
  s = lanes::Add(s, lanes::Mul(b.column[k][2], z));
  if (Translate) s = lanes::Add(s, b.translation[k]);
  return s;
}

// Left to the compiler, which keeps it one local function for the kernel
// and the vector forms: forced into each, the main loop takes an
// instruction more.
template <bool Translate, typename In, typename Out>
inline void ThroughFloat(const float* m, const In* in, Out* out, std::size_t n) {
  const BlockMatrix b = LayOut(m, Translate);  // copied first: out may overlap M
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const float* f = &in[i].x;
    const lanes::Float4 p = lanes::Load(f), q = lanes::Load(f + 4), r = lanes::Load(f + 8);
    // Block 0: points 0 0 0 1.
    const lanes::Float4 y01 = lanes::Shuffle<lanes::Order(0, 0, 1, 1)>(p, q);  // y0 y0 y1 y1
    const lanes::Float4 z01 = lanes::Shuffle<lanes::Order(1, 1, 2, 2)>(p, q);  // z0 z0 z1 z1
    const lanes::Float4 o0 = Block<Translate>(b, 0, lanes::Shuffle<lanes::Order(3, 0, 0, 0)>(p, p),
                                              lanes::Shuffle<lanes::Order(2, 0, 0, 0)>(y01, y01),
                                              lanes::Shuffle<lanes::Order(2, 0, 0, 0)>(z01, z01));
    // Block 1: points 1 1 2 2.
    const lanes::Float4 o1 = Block<Translate>(b, 1, lanes::Shuffle<lanes::Order(2, 2, 3, 3)>(p, q),
                                              lanes::Shuffle<lanes::Order(3, 3, 0, 0)>(q, q),
                                              lanes::Shuffle<lanes::Order(0, 0, 1, 1)>(q, r));
    // Block 2: points 2 3 3 3.
    const lanes::Float4 x23 = lanes::Shuffle<lanes::Order(1, 1, 2, 2)>(q, r);  // x2 x2 x3 x3
    const lanes::Float4 y23 = lanes::Shuffle<lanes::Order(2, 2, 3, 3)>(q, r);  // y2 y2 y3 y3
    const lanes::Float4 o2 = Block<Translate>(b, 2, lanes::Shuffle<lanes::Order(2, 2, 2, 0)>(x23, x23),
                                              lanes::Shuffle<lanes::Order(2, 2, 2, 0)>(y23, y23),
                                              lanes::Shuffle<lanes::Order(3, 3, 3, 0)>(r, r));
    // All four points were read above: out may be in.
    float* g = &out[i].x;
    lanes::Store(g, o0);
    lanes::Store(g + 4, o1);
    lanes::Store(g + 8, o2);
  }
  for (; i < n; ++i) {
    const float x = in[i].x, y = in[i].y, z = in[i].z;
    out[i].x = Row<Translate>(m, 0, x, y, z);
    out[i].y = Row<Translate>(m, 1, x, y, z);
    out[i].z = Row<Translate>(m, 2, x, y, z);
  }
}

}  // namespace
}  // namespace points
}  // namespace QTR

// The float point batch, written once over the lane vocabulary: a matrix
// applied to an array of points (with the translation) or of vectors
// (without it), four points per 128-bit block, each lane computing exactly
// the scalar sums, so the bits are those of the single forms. Every set's
// TransformPoints (units/PointKernels.cpp) and the vector array forms
// (types/Transforms.cpp, at four lanes) compile it. Internal linkage
// and always inlined (AlwaysInline.h).
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/lanes/Lanes.h"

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
// transposition, 13 shuffles per four points. A wider vector holds a group
// of four points in each 128-bit block (the groups' first blocks in p, their
// second in q, their third in r), so every step is the same in each block.
template <class D>
struct BlockMatrix {
  lanes::Vec<D> column[3][3];  // [block][k]: m(row of lane, k) for k = 0, 1, 2
  lanes::Vec<D> translation[3];
};

// A column's rows in the orders of the three blocks: 0 1 2 0, 1 2 0 1, 2 0 1 2.
template <class V>
OSTREL_ALWAYS_INLINE void Spread(V column, V (&out)[3]) {
  out[0] = lanes::Shuffle<lanes::Order(0, 2, 1, 0)>(column, column);
  out[1] = lanes::Shuffle<lanes::Order(1, 0, 2, 1)>(column, column);
  out[2] = lanes::Shuffle<lanes::Order(2, 1, 0, 2)>(column, column);
}

template <class D>
OSTREL_ALWAYS_INLINE BlockMatrix<D> LayOut(D d, const float* m, bool translate) {
  BlockMatrix<D> b;
  lanes::Vec<D> spread[3];
  for (int c = 0; c < 3; ++c) {
    Spread(lanes::LoadDupBlock(d, m + 4 * c), spread);
    for (int k = 0; k < 3; ++k) b.column[k][c] = spread[k];
  }
  Spread(translate ? lanes::LoadDupBlock(d, m + 12) : lanes::Zero(d), b.translation);
  return b;
}

template <bool Translate, class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> Block(const BlockMatrix<D>& b, int k, lanes::Vec<D> x, lanes::Vec<D> y,
                                         lanes::Vec<D> z) {
  lanes::Vec<D> s = lanes::Add(lanes::Mul(b.column[k][0], x), lanes::Mul(b.column[k][1], y));
  s = lanes::Add(s, lanes::Mul(b.column[k][2], z));
  if (Translate) s = lanes::Add(s, b.translation[k]);
  return s;
}

// Lanes(d) points from f to g (3 * Lanes(d) floats each). All are read
// before any is written: g may be f.
template <bool Translate, class D>
OSTREL_ALWAYS_INLINE void Group(D d, const BlockMatrix<D>& b, const float* f, float* g) {
  typedef lanes::Vec<D> V;
  const V p = lanes::LoadBlocks(d, f, 12), q = lanes::LoadBlocks(d, f + 4, 12), r = lanes::LoadBlocks(d, f + 8, 12);
  // Block 0: points 0 0 0 1.
  const V y01 = lanes::Shuffle<lanes::Order(0, 0, 1, 1)>(p, q);  // y0 y0 y1 y1
  const V z01 = lanes::Shuffle<lanes::Order(1, 1, 2, 2)>(p, q);  // z0 z0 z1 z1
  const V o0 = Block<Translate>(b, 0, lanes::Shuffle<lanes::Order(3, 0, 0, 0)>(p, p),
                                lanes::Shuffle<lanes::Order(2, 0, 0, 0)>(y01, y01),
                                lanes::Shuffle<lanes::Order(2, 0, 0, 0)>(z01, z01));
  // Block 1: points 1 1 2 2.
  const V o1 =
      Block<Translate>(b, 1, lanes::Shuffle<lanes::Order(2, 2, 3, 3)>(p, q),
                       lanes::Shuffle<lanes::Order(3, 3, 0, 0)>(q, q), lanes::Shuffle<lanes::Order(0, 0, 1, 1)>(q, r));
  // Block 2: points 2 3 3 3.
  const V x23 = lanes::Shuffle<lanes::Order(1, 1, 2, 2)>(q, r);  // x2 x2 x3 x3
  const V y23 = lanes::Shuffle<lanes::Order(2, 2, 3, 3)>(q, r);  // y2 y2 y3 y3
  const V o2 = Block<Translate>(b, 2, lanes::Shuffle<lanes::Order(2, 2, 2, 0)>(x23, x23),
                                lanes::Shuffle<lanes::Order(2, 2, 2, 0)>(y23, y23),
                                lanes::Shuffle<lanes::Order(3, 3, 3, 0)>(r, r));
  lanes::StoreBlocks(o0, g, 12);
  lanes::StoreBlocks(o1, g + 4, 12);
  lanes::StoreBlocks(o2, g + 8, 12);
}

// The matrix's low halves: the same layout for half the width.
template <class D>
OSTREL_ALWAYS_INLINE BlockMatrix<lanes::FloatLanes<D::kLanes / 2> > LowerHalf(const BlockMatrix<D>& b) {
  BlockMatrix<lanes::FloatLanes<D::kLanes / 2> > half;
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) half.column[k][c] = lanes::LowerHalf(b.column[k][c]);
    half.translation[k] = lanes::LowerHalf(b.translation[k]);
  }
  return half;
}

// After the full groups: at most one group at each narrower width, down to
// four points, with the low halves of the matrix; returns where they stopped.
template <bool Translate, class D>
OSTREL_ALWAYS_INLINE std::size_t Tail(D d, const BlockMatrix<D>& b, const float* in, float* out, std::size_t i,
                                      std::size_t n) {
  if (i + D::kLanes <= n) {
    Group<Translate>(d, b, in + 3 * i, out + 3 * i);
    i += D::kLanes;
  }
  if constexpr (D::kLanes > 4) return Tail<Translate>(lanes::FloatLanes<D::kLanes / 2>(), LowerHalf(b), in, out, i, n);
  return i;
}

// Lanes(d) points per pass as one vector per coordinate (the interleaved
// loads and stores of 512-bit lanes): row r of every point is
// ((m(r,0)*x + m(r,1)*y) + m(r,2)*z) [+ m(r,3)], the same sums as the
// blocks'; returns where the passes stopped.
template <bool Translate, class D>
OSTREL_ALWAYS_INLINE std::size_t ByCoordinate(D d, const float* m, const float* in, float* out, std::size_t n) {
  typedef lanes::Vec<D> V;
  V e[4][3];  // e[c][r] = m(r, c) in every lane, copied first: out may overlap M
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) e[c][r] = (c < 3 || Translate) ? lanes::Set(d, m[4 * c + r]) : lanes::Zero(d);
  std::size_t i = 0;
  for (; i + D::kLanes <= n; i += D::kLanes) {
    V x, y, z, o[3];
    lanes::LoadInterleaved3(d, in + 3 * i, x, y, z);  // all read before any is written: out may be in
    for (int r = 0; r < 3; ++r) {
      V s = lanes::Add(lanes::Mul(e[0][r], x), lanes::Mul(e[1][r], y));
      s = lanes::Add(s, lanes::Mul(e[2][r], z));
      o[r] = Translate ? lanes::Add(s, e[3][r]) : s;
    }
    lanes::StoreInterleaved3(o[0], o[1], o[2], out + 3 * i);
  }
  return i;
}

/// n points (or vectors, without the translation) of 3 floats each, in to
/// out, through M at the width of d; the last n % 4 in scalars.
template <bool Translate, class D>
OSTREL_ALWAYS_INLINE void Transform(D d, const float* m, const float* in, float* out, std::size_t n) {
  std::size_t i = 0;
  if constexpr (D::kLanes == 16) {
    // Per width: at 512 bits a permute across the register deinterleaves 16
    // points in six shuffles, a quarter of the blocks' (AVX has none).
    i = ByCoordinate<Translate>(d, m, in, out, n);
    const lanes::FloatLanes<D::kLanes / 2> half;  // dependent: never formed at narrower widths
    i = Tail<Translate>(half, LayOut(half, m, Translate), in, out, i, n);
  } else {
    const BlockMatrix<D> b = LayOut(d, m, Translate);  // copied first: out may overlap M
    for (; i + D::kLanes <= n; i += D::kLanes) Group<Translate>(d, b, in + 3 * i, out + 3 * i);
    if constexpr (D::kLanes > 4) i = Tail<Translate>(lanes::FloatLanes<D::kLanes / 2>(), LowerHalf(b), in, out, i, n);
  }
  for (; i < n; ++i) {
    const float x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
    out[3 * i] = Row<Translate>(m, 0, x, y, z);
    out[3 * i + 1] = Row<Translate>(m, 1, x, y, z);
    out[3 * i + 2] = Row<Translate>(m, 2, x, y, z);
  }
}

// The vector array forms of types/ (baseline code) at four lanes.
template <bool Translate, typename In, typename Out>
inline void ThroughFloat(const float* m, const In* in, Out* out, std::size_t n) {
  if (n != 0) Transform<Translate>(lanes::FloatLanes<4>(), m, &in->x, &out->x, n);  // in, out may be null at n = 0
}

}  // namespace
}  // namespace points
}  // namespace QTR

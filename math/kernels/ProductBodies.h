// The product bodies of the baseline code: the 4x4 product (the single and
// the array product) and a matrix applied to a box (the box's operator*= and
// the box array kernels), so that each pair computes with the same
// instructions. Baseline lanes (SSE2 or NEON). Internal linkage and always inlined
// (AlwaysInline.h), so a unit in avx/ may compile these bodies too, with VEX
// encodings and the same bits: its box-transform tail does.
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"

namespace QTR {
namespace product {
namespace {

template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreColumn(float* p, lanes::Float4 v) {
  if (Aligned)
    lanes::StoreAligned(p, v);
  else
    lanes::Store(p, v);
}

template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreHalfColumn(double* p, lanes::Double2 v) {
  if (Aligned)
    lanes::StoreAligned(p, v);
  else
    lanes::Store(p, v);
}

// One column of A*B in float: ((a0*b0 + a1*b1) + a2*b2) + a3*b3, lane r being
// row r and b_k element k of B's column, broadcast from the column loaded
// whole (one load and four register shuffles instead of four loads and four
// shuffles: the product is bound by the vector pipes, not by the loads).
OSTREL_ALWAYS_INLINE lanes::Float4 ProductColumn(lanes::Float4 a0, lanes::Float4 a1, lanes::Float4 a2, lanes::Float4 a3,
                                                 lanes::Float4 b) {
  const lanes::Float4 s01 = lanes::Add(lanes::Mul(a0, lanes::Broadcast<0>(b)), lanes::Mul(a1, lanes::Broadcast<1>(b)));
  return lanes::Add(lanes::Add(s01, lanes::Mul(a2, lanes::Broadcast<2>(b))), lanes::Mul(a3, lanes::Broadcast<3>(b)));
}

/// out = A*B in float; every read of A and B comes before the first write,
/// so out may be A or B.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void Product(float* out, const float* A, const float* B) {
  const lanes::Float4 a0 = lanes::Load(A), a1 = lanes::Load(A + 4), a2 = lanes::Load(A + 8), a3 = lanes::Load(A + 12);
  const lanes::Float4 b0 = lanes::Load(B), b1 = lanes::Load(B + 4), b2 = lanes::Load(B + 8), b3 = lanes::Load(B + 12);
  const lanes::Float4 c0 = ProductColumn(a0, a1, a2, a3, b0);
  const lanes::Float4 c1 = ProductColumn(a0, a1, a2, a3, b1);
  const lanes::Float4 c2 = ProductColumn(a0, a1, a2, a3, b2);
  const lanes::Float4 c3 = ProductColumn(a0, a1, a2, a3, b3);
  StoreColumn<Aligned>(out, c0);
  StoreColumn<Aligned>(out + 4, c1);
  StoreColumn<Aligned>(out + 8, c2);
  StoreColumn<Aligned>(out + 12, c3);
}

// Half a column of A*B in double (rows 0-1 or rows 2-3), from the matching
// halves of A's columns and the four broadcast elements of B's column.
OSTREL_ALWAYS_INLINE lanes::Double2 ProductHalf(lanes::Double2 a0, lanes::Double2 a1, lanes::Double2 a2,
                                                lanes::Double2 a3, lanes::Double2 b0, lanes::Double2 b1,
                                                lanes::Double2 b2, lanes::Double2 b3) {
  return lanes::Add(lanes::Add(lanes::Add(lanes::Mul(a0, b0), lanes::Mul(a1, b1)), lanes::Mul(a2, b2)),
                    lanes::Mul(a3, b3));
}

struct DoubleColumns {
  lanes::Double2 a0l, a0h, a1l, a1h, a2l, a2h, a3l, a3h;
};

// Column c of A*B: B's column as two 16-byte pair loads, each element
// broadcast by a shuffle (two loads and eight shuffles instead of four loads,
// four shuffles and four copies).
OSTREL_ALWAYS_INLINE void ProductColumn(const DoubleColumns& a, const double* b, lanes::Double2& lo,
                                        lanes::Double2& hi) {
  const lanes::Double2 b01 = lanes::Load(b), b23 = lanes::Load(b + 2);
  lo = ProductHalf(a.a0l, a.a1l, a.a2l, a.a3l, lanes::Broadcast<0>(b01), lanes::Broadcast<1>(b01),
                   lanes::Broadcast<0>(b23), lanes::Broadcast<1>(b23));
  hi = ProductHalf(a.a0h, a.a1h, a.a2h, a.a3h, lanes::Broadcast<0>(b01), lanes::Broadcast<1>(b01),
                   lanes::Broadcast<0>(b23), lanes::Broadcast<1>(b23));
}

OSTREL_ALWAYS_INLINE DoubleColumns LoadColumns(const double* A) {
  return {lanes::Load(A),     lanes::Load(A + 2),  lanes::Load(A + 4),  lanes::Load(A + 6),
          lanes::Load(A + 8), lanes::Load(A + 10), lanes::Load(A + 12), lanes::Load(A + 14)};
}

/// out = A*B in double; every read of A and B comes before the first write,
/// so out may be A or B.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void Product(double* out, const double* A, const double* B) {
  const DoubleColumns a = LoadColumns(A);
  lanes::Double2 c0l, c0h, c1l, c1h, c2l, c2h, c3l, c3h;
  ProductColumn(a, B, c0l, c0h);
  ProductColumn(a, B + 4, c1l, c1h);
  ProductColumn(a, B + 8, c2l, c2h);
  ProductColumn(a, B + 12, c3l, c3h);
  StoreHalfColumn<Aligned>(out, c0l);
  StoreHalfColumn<Aligned>(out + 2, c0h);
  StoreHalfColumn<Aligned>(out + 4, c1l);
  StoreHalfColumn<Aligned>(out + 6, c1h);
  StoreHalfColumn<Aligned>(out + 8, c2l);
  StoreHalfColumn<Aligned>(out + 10, c2h);
  StoreHalfColumn<Aligned>(out + 12, c3l);
  StoreHalfColumn<Aligned>(out + 14, c3h);
}

// Column c of A*B computed and stored at once.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void StoreProductColumn(double* out, const DoubleColumns& a, const double* b) {
  lanes::Double2 lo, hi;
  ProductColumn(a, b, lo, hi);
  StoreHalfColumn<Aligned>(out, lo);
  StoreHalfColumn<Aligned>(out + 2, hi);
}

/// out = A*B in double, the same bits, each column stored as soon as it is
/// done, which keeps a loop of products in registers (about 10 % faster in
/// cache than holding all eight halves). out may still be A, B or both: all
/// of A is in registers before the first store, and column c's stores
/// overwrite only column c of out, which (when out is B) is B's column c,
/// read completely before them.
template <bool Aligned>
OSTREL_ALWAYS_INLINE void ProductStoringEachColumn(double* out, const double* A, const double* B) {
  const DoubleColumns a = LoadColumns(A);
  StoreProductColumn<Aligned>(out, a, B);
  StoreProductColumn<Aligned>(out + 4, a, B + 4);
  StoreProductColumn<Aligned>(out + 8, a, B + 8);
  StoreProductColumn<Aligned>(out + 12, a, B + 12);
}

// ---- over the lane vocabulary: every width ---------------------------------------

// Columns c .. c + Lanes/4 - 1 of A*B in float, one per 128-bit block: each
// block of `b` holds a column of B, each a_k holds A's column k in every
// block, and a block's result is ((a0*B(0,c) + a1*B(1,c)) + a2*B(2,c)) +
// a3*B(3,c), the single product's order, B's elements broadcast within
// their block.
template <class V>
OSTREL_ALWAYS_INLINE V ProductColumns(V a0, V a1, V a2, V a3, V b) {
  const V s01 = lanes::Add(lanes::Mul(a0, lanes::Broadcast<0>(b)), lanes::Mul(a1, lanes::Broadcast<1>(b)));
  return lanes::Add(lanes::Add(s01, lanes::Mul(a2, lanes::Broadcast<2>(b))), lanes::Mul(a3, lanes::Broadcast<3>(b)));
}

/// out = A*B in float at the width of d (4, 8 or 16 floats: 1, 2 or 4
/// columns per vector); every read of A and B comes before the first write,
/// so out may be A or B.
template <bool Aligned, class D>
OSTREL_ALWAYS_INLINE void Product(D d, float* out, const float* A, const float* B) {
  typedef lanes::Vec<D> V;
  constexpr int kLanes = D::kLanes, kVectors = 16 / kLanes;
  const V a0 = lanes::LoadDupBlock(d, A), a1 = lanes::LoadDupBlock(d, A + 4), a2 = lanes::LoadDupBlock(d, A + 8),
          a3 = lanes::LoadDupBlock(d, A + 12);
  V c[kVectors];
  for (int i = 0; i < kVectors; ++i) c[i] = lanes::Load(d, B + kLanes * i);
  for (int i = 0; i < kVectors; ++i) c[i] = ProductColumns(a0, a1, a2, a3, c[i]);
  // An aligned matrix is aligned to 16 bytes: to a vector only at 128 bits.
  for (int i = 0; i < kVectors; ++i) {
    if (Aligned && kLanes == 4)
      lanes::StoreAligned(c[i], out + kLanes * i);
    else
      lanes::Store(c[i], out + kLanes * i);
  }
}

// Column c of A*B in double, a whole column per vector of four doubles:
// ((B(0,c)*a0 + B(1,c)*a1) + B(2,c)*a2) + B(3,c)*a3, each element of B
// broadcast from memory.
template <class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> ProductColumn(D d, lanes::Vec<D> a0, lanes::Vec<D> a1, lanes::Vec<D> a2,
                                                 lanes::Vec<D> a3, const double* b) {
  typedef lanes::Vec<D> V;
  const V s01 = lanes::Add(lanes::Mul(lanes::Set(d, b[0]), a0), lanes::Mul(lanes::Set(d, b[1]), a1));
  return lanes::Add(lanes::Add(s01, lanes::Mul(lanes::Set(d, b[2]), a2)), lanes::Mul(lanes::Set(d, b[3]), a3));
}

/// out = A*B in double with four doubles per vector (a unit with 256-bit
/// lanes or wider), each column stored as soon as it is done. out may be A,
/// B or both: all of A is in registers before the first store, and the store
/// of column c overwrites only column c of out, which (when out is B) is B's
/// column c, read completely before; B's later columns lie elsewhere.
template <class D>
OSTREL_ALWAYS_INLINE void Product(D d, double* out, const double* A, const double* B) {
  static_assert(D::kLanes == 4, "a column per vector");
  typedef lanes::Vec<D> V;
  const V a0 = lanes::Load(d, A), a1 = lanes::Load(d, A + 4), a2 = lanes::Load(d, A + 8), a3 = lanes::Load(d, A + 12);
  lanes::Store(ProductColumn(d, a0, a1, a2, a3, B), out);
  lanes::Store(ProductColumn(d, a0, a1, a2, a3, B + 4), out + 4);
  lanes::Store(ProductColumn(d, a0, a1, a2, a3, B + 8), out + 8);
  lanes::Store(ProductColumn(d, a0, a1, a2, a3, B + 12), out + 12);
}

// Boxes [cx cy cz hx hy hz] transformed by matrix columns, one box per
// 128-bit block: c = (col0*cx + col1*cy) + (col2*cz + col3), h =
// (|col0|*hx + |col1|*hy) + |col2|*hz, the centre as two independent pairs
// (three dependent steps, not four). Block j of `from` is the 16 bytes at
// box j's centre (cx cy cz hx) and of `rest` the 16 bytes 8 bytes further
// (cz hx hy hz), both inside the object; lane 3 of the columns is never
// stored, so its contents are the caller's choice.
// Gives centre (cx cy . .) and rest (cz hx hy hz) of each block.
template <class V>
OSTREL_ALWAYS_INLINE void TransformBoxes(V from, V rest, V col0, V col1, V col2, V col3, V& centre, V& restOut) {
  const V cxy = lanes::Add(lanes::Mul(col0, lanes::Broadcast<0>(from)), lanes::Mul(col1, lanes::Broadcast<1>(from)));
  const V czt = lanes::Add(lanes::Mul(col2, lanes::Broadcast<0>(rest)), col3);
  const V c = lanes::Add(cxy, czt);
  V h = lanes::Add(lanes::Mul(lanes::Abs(col0), lanes::Broadcast<1>(rest)),
                   lanes::Mul(lanes::Abs(col1), lanes::Broadcast<2>(rest)));
  h = lanes::Add(h, lanes::Mul(lanes::Abs(col2), lanes::Broadcast<3>(rest)));
  const V zx = lanes::Shuffle<lanes::Order(0, 0, 2, 2)>(c, h);  // cz cz hx hx
  centre = c;
  restOut = lanes::Shuffle<lanes::Order(2, 1, 2, 0)>(zx, h);  // cz hx hy hz
}

// Lanes(d)/4 boxes at `from` to `to`, `stride` floats apart, each
// transformed by the columns of its block. Both blocks of every box are read before any is
// written: to may be from. The centre's 16-byte store reaches cz and hx,
// which the second store then writes: each store stays inside its box.
template <class D>
OSTREL_ALWAYS_INLINE void TransformBoxGroup(D d, float* to, const float* from, std::ptrdiff_t stride,
                                            lanes::Vec<D> col0, lanes::Vec<D> col1, lanes::Vec<D> col2,
                                            lanes::Vec<D> col3) {
  const lanes::Vec<D> f = lanes::LoadBlocks(d, from, stride), r = lanes::LoadBlocks(d, from + 2, stride);
  lanes::Vec<D> centre, rest;
  TransformBoxes(f, r, col0, col1, col2, col3, centre, rest);
  lanes::StoreBlocks(centre, to, stride);
  lanes::StoreBlocks(rest, to + 2, stride);
}

/// One box at `from` to `to` (the box's operator*= and every set's tail),
/// by the columns col0..col3 of one matrix.
OSTREL_ALWAYS_INLINE void TransformBox(float* to, const float* from, lanes::Float4 col0, lanes::Float4 col1,
                                       lanes::Float4 col2, lanes::Float4 col3) {
  TransformBoxGroup(lanes::FloatLanes<4>(), to, from, 0, col0, col1, col2, col3);
}

// After the full groups: at most one group at each narrower width, with the
// low halves of the columns.
template <class D>
OSTREL_ALWAYS_INLINE void TailBoxes(D d, float* to, const float* from, std::ptrdiff_t stride, std::size_t n,
                                    lanes::Vec<D> c0, lanes::Vec<D> c1, lanes::Vec<D> c2, lanes::Vec<D> c3) {
  constexpr std::size_t kBoxes = D::kLanes / 4;
  if (n >= kBoxes) {
    TransformBoxGroup(d, to, from, stride, c0, c1, c2, c3);
    to += stride * kBoxes, from += stride * kBoxes, n -= kBoxes;
  }
  if constexpr (kBoxes > 1)
    if (n != 0)
      TailBoxes(lanes::FloatLanes<D::kLanes / 2>(), to, from, stride, n, lanes::LowerHalf(c0), lanes::LowerHalf(c1),
                lanes::LowerHalf(c2), lanes::LowerHalf(c3));
}

/// n boxes (`stride` floats apart) by one matrix M, Lanes(d)/4 per vector,
/// the rest at half the width down to one box per block.
template <class D>
OSTREL_ALWAYS_INLINE void TransformBoxes(D d, float* to, const float* from, std::ptrdiff_t stride, std::size_t n,
                                         const float* M) {
  constexpr std::size_t kBoxes = D::kLanes / 4;
  const lanes::Vec<D> c0 = lanes::LoadDupBlock(d, M), c1 = lanes::LoadDupBlock(d, M + 4),
                      c2 = lanes::LoadDupBlock(d, M + 8), c3 = lanes::LoadDupBlock(d, M + 12);
  std::size_t i = 0;
  for (; i + kBoxes <= n; i += kBoxes) TransformBoxGroup(d, to + stride * i, from + stride * i, stride, c0, c1, c2, c3);
  if constexpr (kBoxes > 1)
    if (i < n)
      TailBoxes(lanes::FloatLanes<D::kLanes / 2>(), to + stride * i, from + stride * i, stride, n - i,
                lanes::LowerHalf(c0), lanes::LowerHalf(c1), lanes::LowerHalf(c2), lanes::LowerHalf(c3));
}

/// n boxes, box i by the matrix at M + 16 * i; after the full groups (Tail:
/// at most one group) the rest at half the width.
template <class D, bool Tail = false>
OSTREL_ALWAYS_INLINE void TransformBoxesEach(D d, float* to, const float* from, std::ptrdiff_t stride, std::size_t n,
                                             const float* M) {
  constexpr std::size_t kBoxes = D::kLanes / 4;
  std::size_t i = 0;
  for (; i + kBoxes <= n; i += kBoxes) {
    const float* m = M + 16 * i;
    TransformBoxGroup(d, to + stride * i, from + stride * i, stride, lanes::LoadBlocks(d, m, 16),
                      lanes::LoadBlocks(d, m + 4, 16), lanes::LoadBlocks(d, m + 8, 16),
                      lanes::LoadBlocks(d, m + 12, 16));
    if (Tail) {
      i += kBoxes;
      break;
    }
  }
  if constexpr (kBoxes > 1)
    if (i < n)
      TransformBoxesEach<lanes::FloatLanes<D::kLanes / 2>, true>(lanes::FloatLanes<D::kLanes / 2>(), to + stride * i,
                                                                 from + stride * i, stride, n - i, M + 16 * i);
}

}  // namespace
}  // namespace product
}  // namespace QTR

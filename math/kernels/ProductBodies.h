// The product bodies of the baseline code: the 4x4 product (the single and
// the array product) and a matrix applied to a box (the box's operator*= and
// the box array kernels), so that each pair computes with the same
// instructions. Baseline lanes (SSE2 or NEON). Internal linkage and always inlined
// (AlwaysInline.h), so a unit in avx/ may compile these bodies too, with VEX
// encodings and the same bits: its box-transform tail does.
#pragma once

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

// A box [cx cy cz hx hy hz] at `from` (read as 8 + 16 bytes, nothing past
// the object) transformed by the columns: c = (col0*cx + col1*cy) +
// (col2*cz + col3), h = (|col0|*hx + |col1|*hy) + |col2|*hz, the centre as
// two independent pairs (three dependent steps, not four). Stored at `to`
// in the same two widths; lane 3 is never stored, so its contents are the
// caller's choice. Both blocks are read before either is written: to may be
// from.
OSTREL_ALWAYS_INLINE void TransformBox(float* to, const float* from, lanes::Float4 col0, lanes::Float4 col1,
                                       lanes::Float4 col2, lanes::Float4 col3) {
  const lanes::Float4 abs = lanes::AsFloats(lanes::SplatInt(0x7fffffff));
  const lanes::Float4 xy = lanes::LoadLowPair(lanes::ZeroFloats(), from);  // cx cy
  const lanes::Float4 rest = lanes::Load(from + 2);                        // cz hx hy hz
  const lanes::Float4 cxy =
      lanes::Add(lanes::Mul(col0, lanes::Broadcast<0>(xy)), lanes::Mul(col1, lanes::Broadcast<1>(xy)));
  const lanes::Float4 czt = lanes::Add(lanes::Mul(col2, lanes::Broadcast<0>(rest)), col3);
  const lanes::Float4 c = lanes::Add(cxy, czt);
  lanes::Float4 h = lanes::Add(lanes::Mul(lanes::And(col0, abs), lanes::Broadcast<1>(rest)),
                               lanes::Mul(lanes::And(col1, abs), lanes::Broadcast<2>(rest)));
  h = lanes::Add(h, lanes::Mul(lanes::And(col2, abs), lanes::Broadcast<3>(rest)));
  const lanes::Float4 zx = lanes::Shuffle<lanes::Order(0, 0, 2, 2)>(c, h);    // cz cz hx hx
  const lanes::Float4 out = lanes::Shuffle<lanes::Order(2, 1, 2, 0)>(zx, h);  // cz hx hy hz
  lanes::StoreLowPair(to, c);
  lanes::Store(to + 2, out);
}

}  // namespace
}  // namespace product
}  // namespace QTR

// The part the inverse transpose and the normal matrix share, per element
// type:
// from the three columns of the inverse's transposed 3x3 block and the
// translation, the bottom row and the stores. Internal linkage and always
// inlined, so the units in avx/ may compile it too (see NormalMatrixBody.h).
#pragma once

#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"

namespace QTR {
namespace affine {
namespace {

/// Writes out = [q0 q1 q2 e] with out(3, j) = -d_j, d_j = (q_j0*t_0 +
/// q_j1*t_1) + q_j2*t_2, where q_j holds column j of the 3x3 block in lanes
/// 0-2 and 0 in lane 3, and t the translation with 0 in lane 3. The minus
/// flips the sign bit, so +0 gives -0. e = (0, 0, 0, 1).
OSTREL_ALWAYS_INLINE void StoreWithBottomRow(float* out, lanes::Float4 q0, lanes::Float4 q1, lanes::Float4 q2,
                                             lanes::Float4 t) {
  // Lane r of p_j: q_jr*t_r; lane 3 is 0. Transposed, the three sums
  // d_j = (p_j0 + p_j1) + p_j2 become lane-wise additions.
  const lanes::Float4 p0 = lanes::Mul(q0, t), p1 = lanes::Mul(q1, t), p2 = lanes::Mul(q2, t);
  const lanes::Float4 zero = lanes::ZeroFloats();
  const lanes::Float4 lo01 = lanes::InterleaveLow(p0, p1), hi01 = lanes::InterleaveHigh(p0, p1);
  const lanes::Float4 lo2 = lanes::InterleaveLow(p2, zero), hi2 = lanes::InterleaveHigh(p2, zero);
  const lanes::Float4 row0 = lanes::MoveLowToHigh(lo01, lo2), row1 = lanes::MoveHighToLow(lo2, lo01),
                      row2 = lanes::MoveLowToHigh(hi01, hi2);
  const lanes::Float4 d = lanes::Add(lanes::Add(row0, row1), row2);
  const lanes::Float4 negd = lanes::Xor(d, lanes::SplatFloat(-0.0f));

  // Column j = (q_j0, q_j1, q_j2, -d_j).
  const lanes::Float4 x0 = lanes::Shuffle<lanes::Order(0, 0, 2, 2)>(q0, negd);
  const lanes::Float4 x1 = lanes::Shuffle<lanes::Order(1, 1, 2, 2)>(q1, negd);
  const lanes::Float4 x2 = lanes::Shuffle<lanes::Order(2, 2, 2, 2)>(q2, negd);
  lanes::Store(out, lanes::Shuffle<lanes::Order(2, 0, 1, 0)>(q0, x0));
  lanes::Store(out + 4, lanes::Shuffle<lanes::Order(2, 0, 1, 0)>(q1, x1));
  lanes::Store(out + 8, lanes::Shuffle<lanes::Order(2, 0, 1, 0)>(q2, x2));
  lanes::Store(out + 12, lanes::SetFloats(1.0f, 0.0f, 0.0f, 0.0f));
}

/// The same for double, rows 0-1 of a column in one vector and row 2 on its
/// own: q_j = (out(0,j), out(1,j)), r2 = (out(2,0), out(2,1)), r22 =
/// (out(2,2), -), t01 = (t_0, t_1), t2 = (t_2, -). Writes the whole of out.
OSTREL_ALWAYS_INLINE void StoreWithBottomRow(double* out, lanes::Double2 q0, lanes::Double2 q1, lanes::Double2 q2,
                                             lanes::Double2 r2, lanes::Double2 r22, lanes::Double2 t01,
                                             lanes::Double2 t2) {
  // (d_0, d_1) lane-wise from the rows of out, d_2 on its own; each is
  // (out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2. Broadcasts by pshufd, which
  // writes a fresh register.
  const lanes::Double2 t0b = lanes::AsDoubles(lanes::ShuffleInts<lanes::Order(1, 0, 1, 0)>(lanes::AsInts(t01)));
  const lanes::Double2 t1b = lanes::AsDoubles(lanes::ShuffleInts<lanes::Order(3, 2, 3, 2)>(lanes::AsInts(t01)));
  const lanes::Double2 t2b = lanes::AsDoubles(lanes::ShuffleInts<lanes::Order(1, 0, 1, 0)>(lanes::AsInts(t2)));
  const lanes::Double2 row0 = lanes::InterleaveLow(q0, q1), row1 = lanes::InterleaveHigh(q0, q1);
  const lanes::Double2 d01 = lanes::Add(lanes::Add(lanes::Mul(row0, t0b), lanes::Mul(row1, t1b)), lanes::Mul(r2, t2b));
  const lanes::Double2 p2 = lanes::Mul(q2, t01);
  const lanes::Double2 p2high = lanes::AsDoubles(lanes::ShuffleInts<lanes::Order(3, 2, 3, 2)>(lanes::AsInts(p2)));
  const lanes::Double2 d2 = lanes::AddLow(lanes::AddLow(p2, p2high), lanes::MulLow(r22, t2));
  const lanes::Double2 sign = lanes::SplatDouble(-0.0);  // sign flip, so +0 gives -0
  const lanes::Double2 negd01 = lanes::Xor(d01, sign), negd2 = lanes::Xor(d2, sign);

  lanes::Store(out, q0);
  lanes::Store(out + 2, lanes::InterleaveLow(r2, negd01));
  lanes::Store(out + 4, q1);
  lanes::Store(out + 6, lanes::InterleaveHigh(r2, negd01));
  lanes::Store(out + 8, q2);
  lanes::Store(out + 10, lanes::InterleaveLow(r22, negd2));
  lanes::Store(out + 12, lanes::ZeroDoubles());
  lanes::Store(out + 14, lanes::SetDoubles(1.0, 0.0));
}

}  // namespace
}  // namespace affine
}  // namespace QTR

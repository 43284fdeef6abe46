// The normal matrix with one matrix per lane, over the lane vocabulary
// (kernels/lanes/): a group of Lanes(d) matrices whose columns are
// transposed on load, so that lane k of every vector belongs to one matrix
// and every step of the order stated with ComputeNormalMatrix is one
// vertical operation for the whole group (no shuffle between the
// transposes). Each lane sees exactly the scalar steps, so the bits are
// those of NormalMatrixBody.h, which takes a refused group and the last
// matrices of a batch.
//
// Lane l of 128-bit block j belongs to matrix j * P + l, P the lanes of a
// block (4 floats, 2 doubles): the transposes stay within the blocks, which
// every backend has at every width.
//
// Internal linkage and always inlined (AlwaysInline.h), like every body
// that units of more than one instruction set compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/AlwaysInline.h"
#include "kernels/NormalMatrixBody.h"
#include "kernels/lanes/Lanes.h"

namespace QTR {
namespace normal {
namespace {

// Elements from block j's matrix to block j + 1's.
template <class D>
constexpr std::ptrdiff_t kBlockStride = 16 * (16 / static_cast<std::ptrdiff_t>(sizeof(typename D::Lane)));

// Rows 0-2 of the column at `offset` of the group at M: lane k of r_r is
// element r of matrix k's column. Row 3 (M's bottom row) is never used.
template <class D>
OSTREL_ALWAYS_INLINE void LoadRows(D d, const float* M, int offset, lanes::Vec<D>& r0, lanes::Vec<D>& r1,
                                   lanes::Vec<D>& r2) {
  constexpr std::ptrdiff_t s = kBlockStride<D>;
  const lanes::Vec<D> w = lanes::LoadBlocks(d, M + offset, s), x = lanes::LoadBlocks(d, M + 16 + offset, s);
  const lanes::Vec<D> y = lanes::LoadBlocks(d, M + 32 + offset, s), z = lanes::LoadBlocks(d, M + 48 + offset, s);
  // Transpose4x4's first three rows.
  const lanes::Vec<D> wx01 = lanes::InterleaveLow(w, x), yz01 = lanes::InterleaveLow(y, z);
  r0 = lanes::ConcatLowPairs(wx01, yz01);
  r1 = lanes::ConcatHighPairs(wx01, yz01);
  r2 = lanes::ConcatLowPairs(lanes::InterleaveHigh(w, x), lanes::InterleaveHigh(y, z));
}
template <class D>
OSTREL_ALWAYS_INLINE void LoadRows(D d, const double* M, int offset, lanes::Vec<D>& r0, lanes::Vec<D>& r1,
                                   lanes::Vec<D>& r2) {
  constexpr std::ptrdiff_t s = kBlockStride<D>;
  const lanes::Vec<D> w01 = lanes::LoadBlocks(d, M + offset, s), x01 = lanes::LoadBlocks(d, M + 16 + offset, s);
  const lanes::Vec<D> w23 = lanes::LoadBlocks(d, M + offset + 2, s);
  const lanes::Vec<D> x23 = lanes::LoadBlocks(d, M + 16 + offset + 2, s);
  r0 = lanes::InterleaveLow(w01, x01);
  r1 = lanes::InterleaveHigh(w01, x01);
  r2 = lanes::InterleaveLow(w23, x23);
}

// The column at `offset` of the group from rows r0..r3.
template <class V>
OSTREL_ALWAYS_INLINE void StoreColumns(float* out, std::ptrdiff_t s, int offset, V r0, V r1, V r2, V r3) {
  lanes::Transpose4x4(r0, r1, r2, r3);
  lanes::StoreBlocks(r0, out + offset, s);
  lanes::StoreBlocks(r1, out + 16 + offset, s);
  lanes::StoreBlocks(r2, out + 32 + offset, s);
  lanes::StoreBlocks(r3, out + 48 + offset, s);
}
template <class V>
OSTREL_ALWAYS_INLINE void StoreColumns(double* out, std::ptrdiff_t s, int offset, V r0, V r1, V r2, V r3) {
  lanes::StoreBlocks(lanes::InterleaveLow(r0, r1), out + offset, s);
  lanes::StoreBlocks(lanes::InterleaveHigh(r0, r1), out + 16 + offset, s);
  lanes::StoreBlocks(lanes::InterleaveLow(r2, r3), out + offset + 2, s);
  lanes::StoreBlocks(lanes::InterleaveHigh(r2, r3), out + 16 + offset + 2, s);
}

// Column 3 = (0, 0, 0, 1) of each of n matrices: one store per matrix where
// four lanes of T make a vector of the set.
OSTREL_ALWAYS_INLINE void StoreLastColumns(float* out, int n) {
  const float last[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const lanes::Vec<lanes::FloatLanes<4> > v = lanes::Load(lanes::FloatLanes<4>(), last);
  for (int k = 0; k < n; ++k) lanes::Store(v, out + 16 * k + 12);
}
OSTREL_ALWAYS_INLINE void StoreLastColumns(double* out, int n) {
#if !defined(OSTREL_LANES_GENERIC) && defined(__AVX__)
  const double last[4] = {0.0, 0.0, 0.0, 1.0};
  const lanes::Vec<lanes::DoubleLanes<4> > v = lanes::Load(lanes::DoubleLanes<4>(), last);
  for (int k = 0; k < n; ++k) lanes::Store(v, out + 16 * k + 12);
#else
  const double last[2] = {0.0, 1.0};
  const lanes::Vec<lanes::DoubleLanes<2> > zero = lanes::Zero(lanes::DoubleLanes<2>());
  const lanes::Vec<lanes::DoubleLanes<2> > v = lanes::Load(lanes::DoubleLanes<2>(), last);
  for (int k = 0; k < n; ++k) {
    lanes::Store(zero, out + 16 * k + 12);
    lanes::Store(v, out + 16 * k + 14);
  }
#endif
}

// True when every lane's det is normal and finite, as UsableDeterminant:
// the magnitude in [smallest normal, largest finite], so that a NaN raises
// nothing. Above 128 bits (the AVX and AVX-512 backends): |det| between the
// two bounds is that decision (a subnormal det is refused, also where the
// control register reads subnormals as zero), with NaN lanes made +0 first
// by the quiet cmpord, so that no NaN reaches an ordered compare: Clang
// encodes the quiet predicates as the signalling ones, which raise the
// invalid flag on a quiet NaN; the barrier keeps it from folding the select
// into the compare. At 128 bits the bits are compared as integers, as
// UsableDeterminant does (AVX has no 256-bit integer compare, hence the form
// above). A double's range is decided by its high 32 bits alone (the
// bounds' low words are all zeros and all ones), so 32-bit compares serve
// both types there: the odd int lanes carry the answers.
template <class D>
OSTREL_ALWAYS_INLINE bool AllUsable(D d, lanes::Vec<D> det) {
  using T = typename D::Lane;
  constexpr bool kFloat = sizeof(T) == 4;
  if constexpr (D::kBlocks > 1) {
    lanes::Vec<D> magnitude = lanes::IfThenElseZero(lanes::Ordered(det, det), lanes::Abs(det));
    lanes::Barrier(magnitude);
    const T smallest = kFloat ? static_cast<T>(__FLT_MIN__) : static_cast<T>(__DBL_MIN__);
    const T largest = kFloat ? static_cast<T>(__FLT_MAX__) : static_cast<T>(__DBL_MAX__);
    const auto usable = lanes::And(lanes::LessEqual(lanes::Set(d, smallest), magnitude),
                                   lanes::LessEqual(magnitude, lanes::Set(d, largest)));
    return lanes::MaskBits(usable) == (1u << D::kLanes) - 1u;
  } else {
    constexpr int kInts = static_cast<int>(D::kLanes * sizeof(T) / 4);
    const lanes::IntLanes<kInts> di;
    const auto magnitude = lanes::And(lanes::BitCast(di, det), lanes::Set(di, 0x7FFFFFFF));
    const auto usable = lanes::And(lanes::Greater(magnitude, lanes::Set(di, kFloat ? 0x007FFFFF : 0x000FFFFF)),
                                   lanes::Less(magnitude, lanes::Set(di, kFloat ? 0x7F800000 : 0x7FF00000)));
    if constexpr (kFloat) {
      return lanes::MaskBits(usable) == 0xFu;
    } else {
      return (lanes::MaskBits(usable) & 0xAu) == 0xAu;
    }
  }
}

// C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1}, step 1, for one r.
template <typename V>
OSTREL_ALWAYS_INLINE V Cofactor(V x1, V y2, V x2, V y1) {
  return lanes::Sub(lanes::Mul(x1, y2), lanes::Mul(x2, y1));
}

// out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2); the negation
// flips the sign bit, so +0 gives -0.
template <typename V>
OSTREL_ALWAYS_INLINE V NegatedDot(V q0, V q1, V q2, V t0, V t1, V t2) {
  return lanes::Negate(lanes::Add(lanes::Add(lanes::Mul(q0, t0), lanes::Mul(q1, t1)), lanes::Mul(q2, t2)));
}

// Normal matrices of the group at M into the same places from out; the
// answers in invertible[0 .. Lanes(d) - 1] when it is not null. Reads the
// whole group before any store, so out may be M. If any matrix is refused,
// the whole group goes through the one-matrix body, and a refused one's
// answer is delivered as Deliver says.
template <class D, typename T>
OSTREL_ALWAYS_INLINE void NormalMatrixGroup(D d, T* out, const T* M, bool* invertible) {
  using V = lanes::Vec<D>;
  constexpr int kMatrices = D::kLanes;
  V a0, a1, a2, b0, b1, b2, c0, c1, c2;
  LoadRows(d, M, 0, a0, a1, a2);
  LoadRows(d, M, 4, b0, b1, b2);
  LoadRows(d, M, 8, c0, c1, c2);

  // Column j of C from (x, y) = (b, c), (c, a), (a, b); column 0 first, for
  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0).
  const V C00 = Cofactor(b1, c2, b2, c1), C10 = Cofactor(b2, c0, b0, c2), C20 = Cofactor(b0, c1, b1, c0);
  const V det = lanes::Add(lanes::Add(lanes::Mul(a0, C00), lanes::Mul(a1, C10)), lanes::Mul(a2, C20));
  if (!AllUsable(d, det)) {
    // The rare path reads the matrices again: without the barrier the
    // compiler keeps every loaded vector for it and spills them on the
    // common path.
    __asm__ volatile("" ::: "memory");
    for (int k = 0; k < kMatrices; ++k)
      Deliver(NormalMatrixBody(out + 16 * k, M + 16 * k), out + 16 * k, invertible, k);
    return;
  }
  const V C01 = Cofactor(c1, a2, c2, a1), C11 = Cofactor(c2, a0, c0, a2), C21 = Cofactor(c0, a1, c1, a0);
  const V C02 = Cofactor(a1, b2, a2, b1), C12 = Cofactor(a2, b0, a0, b2), C22 = Cofactor(a0, b1, a1, b0);
  // The translations only now, and still before any store: loaded with the
  // block they would sit in spilled registers across the check.
  V t0, t1, t2;
  LoadRows(d, M, 12, t0, t1, t2);

  const V q00 = lanes::Div(C00, det), q10 = lanes::Div(C10, det), q20 = lanes::Div(C20, det);
  const V q01 = lanes::Div(C01, det), q11 = lanes::Div(C11, det), q21 = lanes::Div(C21, det);
  const V q02 = lanes::Div(C02, det), q12 = lanes::Div(C12, det), q22 = lanes::Div(C22, det);

  const V n0 = NegatedDot(q00, q10, q20, t0, t1, t2);
  const V n1 = NegatedDot(q01, q11, q21, t0, t1, t2);
  const V n2 = NegatedDot(q02, q12, q22, t0, t1, t2);

  constexpr std::ptrdiff_t s = kBlockStride<D>;
  StoreColumns(out, s, 0, q00, q10, q20, n0);
  StoreColumns(out, s, 4, q01, q11, q21, n1);
  StoreColumns(out, s, 8, q02, q12, q22, n2);
  StoreLastColumns(out, kMatrices);
  if (invertible) {
    for (int k = 0; k < kMatrices; ++k) invertible[k] = true;
  }
}

// ---- a matrix per 128-bit block: the last two doubles of a batch ----------
//
// The divider bounds the double batch: it takes a 128-bit and a 256-bit
// division in the same time, and the one-matrix body spends five divisions
// on a matrix. With matrix A in block 0 and matrix B (A + 16) in block 1 of
// every vector, the body's steps run once for both: five divisions for two
// matrices, where a group of two lanes spends nine. Every operation is
// within a block, so each lane sees exactly the body's operation on the
// same operands; where the body computes a scalar (C(2,2), det, d_2) this
// form computes it in both lanes of a block from the same operands, so the
// spare lane repeats a step of the body and raises nothing it would not.

// (a1, b0) of each block's a = (a0, a1) and b = (b0, b1): shufps through
// the bits (the vocabulary's shuffles are of floats), one instruction.
template <class V>
OSTREL_ALWAYS_INLINE V HighLow(V a, V b) {
  constexpr int kFloats = static_cast<int>(sizeof(V) / 4);
  const lanes::FloatLanes<kFloats> f;
  const lanes::IntLanes<kFloats> i;
  const auto shuffled = lanes::Shuffle<lanes::Order(1, 0, 3, 2)>(lanes::BitCast(f, lanes::BitCast(i, a)),
                                                                 lanes::BitCast(f, lanes::BitCast(i, b)));
  return lanes::BitCast(lanes::DoubleLanes<kFloats / 2>(), lanes::BitCast(i, shuffled));
}
// (x1, x0) of each block's (x0, x1).
template <class V>
OSTREL_ALWAYS_INLINE V Swap(V x) {
  return HighLow(x, x);
}

// Normal matrices of the two at M into the same places from out; the
// answers in invertible[0, 1] when it is not null. Reads both before any
// store, so out may be M. If either is refused, both go through the
// one-matrix body.
template <class D>
OSTREL_ALWAYS_INLINE void NormalMatrixPair(D d, double* out, const double* M, bool* invertible) {
  static_assert(D::kBlocks == 2, "a matrix per block, two matrices");
  using V = lanes::Vec<D>;
  const V a01 = lanes::LoadBlocks(d, M + 0, 16), b01 = lanes::LoadBlocks(d, M + 4, 16);
  const V c01 = lanes::LoadBlocks(d, M + 8, 16);
  const V a12 = lanes::LoadBlocks(d, M + 1, 16), b12 = lanes::LoadBlocks(d, M + 5, 16);
  const V c12 = lanes::LoadBlocks(d, M + 9, 16);
  const V t01 = lanes::LoadBlocks(d, M + 12, 16), t12 = lanes::LoadBlocks(d, M + 13, 16);
  // (x2, x0), as the body's unpacklo(x2, x01).
  const V a20 = HighLow(a12, a01), b20 = HighLow(b12, b01), c20 = HighLow(c12, c01);

  // C(0..1, j), as the body.
  const V k0 = Cofactor(b12, c20, b20, c12);
  const V k1 = Cofactor(c12, a20, c20, a12);
  const V k2 = Cofactor(a12, b20, a20, b12);
  // (C(2,0), C(2,1)) = (b0*c1 - b1*c0, c0*a1 - c1*a0): the body's two scalar
  // steps side by side.
  const V k2x = Cofactor(lanes::InterleaveLow(b01, c01), lanes::InterleaveHigh(c01, a01),
                         lanes::InterleaveHigh(b01, c01), lanes::InterleaveLow(c01, a01));
  // C(2,2) = a0*b1 - a1*b0 in both lanes.
  const V k22 =
      Cofactor(lanes::Broadcast<0>(a01), lanes::Broadcast<1>(b01), lanes::Broadcast<1>(a01), lanes::Broadcast<0>(b01));

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0) in both lanes: addition is
  // commutative, so p1 + p0 has the bits of p0 + p1.
  const V p01 = lanes::Mul(a01, k0);
  const V det = lanes::Add(lanes::Add(p01, Swap(p01)), lanes::Mul(lanes::Broadcast<1>(a12), lanes::Broadcast<0>(k2x)));
  if (!AllUsable(d, det)) {
    // The rare path reads the matrices again: without the barrier the
    // compiler keeps every loaded vector for it and spills them on the
    // common path.
    __asm__ volatile("" ::: "memory");
    for (int k = 0; k < 2; ++k) Deliver(NormalMatrixBody(out + 16 * k, M + 16 * k), out + 16 * k, invertible, k);
    return;
  }

  // Ten divisions of the body's in five.
  const V q0 = lanes::Div(k0, det), q1 = lanes::Div(k1, det), q2 = lanes::Div(k2, det);
  const V r2 = lanes::Div(k2x, det);   // (out(2,0), out(2,1))
  const V r22 = lanes::Div(k22, det);  // out(2,2) in both lanes

  // d_j = (out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2, as the body.
  const V t0b = lanes::Broadcast<0>(t01), t1b = lanes::Broadcast<1>(t01), t2b = lanes::Broadcast<1>(t12);
  const V row0 = lanes::InterleaveLow(q0, q1), row1 = lanes::InterleaveHigh(q0, q1);
  const V d01 = lanes::Add(lanes::Add(lanes::Mul(row0, t0b), lanes::Mul(row1, t1b)), lanes::Mul(r2, t2b));
  const V p2 = lanes::Mul(q2, t01);
  const V d2 = lanes::Add(lanes::Add(p2, Swap(p2)), lanes::Mul(r22, t2b));
  const V negd01 = lanes::Negate(d01), negd2 = lanes::Negate(d2);  // +0 gives -0

  lanes::StoreBlocks(q0, out + 0, 16);
  lanes::StoreBlocks(lanes::InterleaveLow(r2, negd01), out + 2, 16);
  lanes::StoreBlocks(q1, out + 4, 16);
  lanes::StoreBlocks(lanes::InterleaveHigh(r2, negd01), out + 6, 16);
  lanes::StoreBlocks(q2, out + 8, 16);
  lanes::StoreBlocks(lanes::InterleaveLow(r22, negd2), out + 10, 16);
  StoreLastColumns(out, 2);
  if (invertible) invertible[0] = invertible[1] = true;
}

// Whole groups of d's width from `first` on, then of half that width down
// to kNarrowest lanes; returns where they stopped.
template <int kNarrowest, class D, typename T>
OSTREL_ALWAYS_INLINE std::size_t NormalMatrixGroups(D d, T* out, const T* M, std::size_t first, std::size_t n,
                                                    bool* invertible) {
  constexpr int N = D::kLanes;
  std::size_t i = first;
  for (; i + N <= n; i += N) NormalMatrixGroup(d, out + 16 * i, M + 16 * i, invertible ? invertible + i : nullptr);
  if constexpr (N / 2 >= kNarrowest) {
    return NormalMatrixGroups<kNarrowest>(lanes::Simd<T, N / 2>(), out, M, i, n, invertible);
  } else {
    return i;
  }
}

// Matrices first .. n - 1 of a batch through the one-matrix body.
template <typename T>
OSTREL_ALWAYS_INLINE void NormalMatricesOneByOne(T* out, const T* M, std::size_t first, std::size_t n,
                                                 bool* invertible) {
  for (std::size_t i = first; i < n; ++i)
    Deliver(NormalMatrixBody(out + 16 * i, M + 16 * i), out + 16 * i, invertible, i);
}

}  // namespace
}  // namespace normal
}  // namespace QTR

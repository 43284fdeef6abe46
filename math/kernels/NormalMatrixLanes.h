// The normal matrix with one matrix per lane: a group of Width::kMatrices
// matrices whose columns are transposed on load, so that lane k of every
// vector belongs to matrix k and every step of the order stated with
// ComputeNormalMatrix is one vertical operation for the whole group (no
// shuffle between the transposes). Each lane sees exactly the scalar steps,
// so the bits are those of NormalMatrixBody.h, which takes a refused group.
//
// Written once over a lane-width trait; only the width and the transposes
// differ between its users (the AVX set's four doubles and eight floats per
// register, avx/AVXNormalMatrix.cpp). Width provides:
//   Vector, Element, kMatrices (matrices 16 elements apart from M)
//   Add, Sub, Mul, Div, Xor        the lane-wise operations
//   Set1(Element)                  a broadcast
//   LoadRows(M, offset, r0, r1, r2)    rows 0-2 of column offset / 4
//   StoreColumns(out, offset, r0, r1, r2, r3)
//   StoreLastColumns(out)          column 3 = (0, 0, 0, 1) of every matrix
//   AllUsable(det)                 UsableDeterminant in every lane
// Internal linkage and always inlined (AlwaysInline.h), like every body
// that units of more than one instruction set may compile.
#pragma once

#include <cstddef>

#include "kernels/AlwaysInline.h"
#include "kernels/NormalMatrixBody.h"

namespace QTR {
namespace normal {
namespace {

// C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1}, step 1, for one r.
template <typename Width>
OSTREL_ALWAYS_INLINE typename Width::Vector Cofactor(typename Width::Vector x1, typename Width::Vector y2,
                                                     typename Width::Vector x2, typename Width::Vector y1) {
  return Width::Sub(Width::Mul(x1, y2), Width::Mul(x2, y1));
}

// out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2), the sign
// flipped, so +0 gives -0.
template <typename Width>
OSTREL_ALWAYS_INLINE typename Width::Vector NegatedDot(typename Width::Vector q0, typename Width::Vector q1,
                                                       typename Width::Vector q2, typename Width::Vector t0,
                                                       typename Width::Vector t1, typename Width::Vector t2) {
  using W = Width;
  return W::Xor(W::Add(W::Add(W::Mul(q0, t0), W::Mul(q1, t1)), W::Mul(q2, t2)), W::Set1(typename W::Element(-0.0)));
}

// Normal matrices of the group at M into the same places from out; the
// answers in invertible[0 .. kMatrices - 1] when it is not null. Reads the
// whole group before any store, so out may be M. If any matrix is refused,
// the whole group goes through the one-matrix body, which leaves a refused
// one's out untouched.
template <typename Width>
OSTREL_ALWAYS_INLINE void NormalMatrixLanes(typename Width::Element* out, const typename Width::Element* M,
                                            bool* invertible) {
  using W = Width;
  using V = typename W::Vector;
  V a0, a1, a2, b0, b1, b2, c0, c1, c2;
  W::LoadRows(M, 0, a0, a1, a2);
  W::LoadRows(M, 4, b0, b1, b2);
  W::LoadRows(M, 8, c0, c1, c2);

  // Column j of C from (x, y) = (b, c), (c, a), (a, b); column 0 first, for
  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0).
  const V C00 = Cofactor<W>(b1, c2, b2, c1), C10 = Cofactor<W>(b2, c0, b0, c2), C20 = Cofactor<W>(b0, c1, b1, c0);
  const V det = W::Add(W::Add(W::Mul(a0, C00), W::Mul(a1, C10)), W::Mul(a2, C20));
  if (!W::AllUsable(det)) {
    // The rare path reads the matrices again: without the barrier the
    // compiler keeps every loaded vector for it and spills them on the
    // common path.
    __asm__ volatile("" ::: "memory");
    for (int k = 0; k < W::kMatrices; ++k) {
      const bool ok = NormalMatrixBody(out + 16 * k, M + 16 * k);
      if (invertible) invertible[k] = ok;
    }
    return;
  }
  const V C01 = Cofactor<W>(c1, a2, c2, a1), C11 = Cofactor<W>(c2, a0, c0, a2), C21 = Cofactor<W>(c0, a1, c1, a0);
  const V C02 = Cofactor<W>(a1, b2, a2, b1), C12 = Cofactor<W>(a2, b0, a0, b2), C22 = Cofactor<W>(a0, b1, a1, b0);
  // The translations only now, and still before any store: loaded with the
  // block they would sit in spilled registers across the check.
  V t0, t1, t2;
  W::LoadRows(M, 12, t0, t1, t2);

  const V q00 = W::Div(C00, det), q10 = W::Div(C10, det), q20 = W::Div(C20, det);
  const V q01 = W::Div(C01, det), q11 = W::Div(C11, det), q21 = W::Div(C21, det);
  const V q02 = W::Div(C02, det), q12 = W::Div(C12, det), q22 = W::Div(C22, det);

  const V n0 = NegatedDot<W>(q00, q10, q20, t0, t1, t2);
  const V n1 = NegatedDot<W>(q01, q11, q21, t0, t1, t2);
  const V n2 = NegatedDot<W>(q02, q12, q22, t0, t1, t2);

  W::StoreColumns(out, 0, q00, q10, q20, n0);
  W::StoreColumns(out, 4, q01, q11, q21, n1);
  W::StoreColumns(out, 8, q02, q12, q22, n2);
  W::StoreLastColumns(out);
  if (invertible) {
    for (int k = 0; k < W::kMatrices; ++k) invertible[k] = true;
  }
}

// Whole groups from the start of a batch of n; returns how many matrices
// they took (a multiple of kMatrices).
template <typename Width>
OSTREL_ALWAYS_INLINE std::size_t NormalMatrixGroups(typename Width::Element* out, const typename Width::Element* M,
                                                    std::size_t n, bool* invertible) {
  std::size_t i = 0;
  for (; i + Width::kMatrices <= n; i += Width::kMatrices)
    NormalMatrixLanes<Width>(out + 16 * i, M + 16 * i, invertible ? invertible + i : nullptr);
  return i;
}

// Matrices first .. n - 1 of a batch through the one-matrix body.
template <typename T>
OSTREL_ALWAYS_INLINE void NormalMatricesOneByOne(T* out, const T* M, std::size_t first, std::size_t n,
                                                 bool* invertible) {
  for (std::size_t i = first; i < n; ++i) {
    const bool ok = NormalMatrixBody(out + 16 * i, M + 16 * i);
    if (invertible) invertible[i] = ok;
  }
}

}  // namespace
}  // namespace normal
}  // namespace QTR

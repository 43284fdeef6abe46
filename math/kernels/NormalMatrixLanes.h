// The normal matrix with one matrix per lane: a group of Width::kMatrices
// matrices whose columns are transposed on load, so that lane k of every
// vector belongs to matrix k and every step of the order stated with
// ComputeNormalMatrix is one vertical operation for the whole group (no
// shuffle between the transposes). Each lane sees exactly the scalar steps,
// so the bits are those of NormalMatrixBody.h, which takes a refused group.
//
// Written once over a lane-width trait; only the width and the transposes
// differ between its users (four floats per register in the default set,
// four doubles and eight floats in the AVX set). The arithmetic is written
// with the vector types' own operators (GCC and Clang give +, -, *, / on
// them lane by lane, one instruction each, never fused: the kernel units
// build with -ffp-contract=off), so it reads as the stated order. Width
// provides:
//   Vector, Element, kMatrices (matrices 16 elements apart from M)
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
template <typename V>
OSTREL_ALWAYS_INLINE V Cofactor(V x1, V y2, V x2, V y1) {
  return x1 * y2 - x2 * y1;
}

// out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2); unary minus
// flips the sign bit, so +0 gives -0.
template <typename V>
OSTREL_ALWAYS_INLINE V NegatedDot(V q0, V q1, V q2, V t0, V t1, V t2) {
  return -((q0 * t0 + q1 * t1) + q2 * t2);
}

// Normal matrices of the group at M into the same places from out; the
// answers in invertible[0 .. kMatrices - 1] when it is not null. Reads the
// whole group before any store, so out may be M. If any matrix is refused,
// the whole group goes through the one-matrix body, and a refused one's
// answer is delivered as Deliver says.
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
  const V C00 = Cofactor(b1, c2, b2, c1), C10 = Cofactor(b2, c0, b0, c2), C20 = Cofactor(b0, c1, b1, c0);
  const V det = (a0 * C00 + a1 * C10) + a2 * C20;
  if (!W::AllUsable(det)) {
    // The rare path reads the matrices again: without the barrier the
    // compiler keeps every loaded vector for it and spills them on the
    // common path.
    __asm__ volatile("" ::: "memory");
    for (int k = 0; k < W::kMatrices; ++k)
      Deliver(NormalMatrixBody(out + 16 * k, M + 16 * k), out + 16 * k, invertible, k);
    return;
  }
  const V C01 = Cofactor(c1, a2, c2, a1), C11 = Cofactor(c2, a0, c0, a2), C21 = Cofactor(c0, a1, c1, a0);
  const V C02 = Cofactor(a1, b2, a2, b1), C12 = Cofactor(a2, b0, a0, b2), C22 = Cofactor(a0, b1, a1, b0);
  // The translations only now, and still before any store: loaded with the
  // block they would sit in spilled registers across the check.
  V t0, t1, t2;
  W::LoadRows(M, 12, t0, t1, t2);

  const V q00 = C00 / det, q10 = C10 / det, q20 = C20 / det;
  const V q01 = C01 / det, q11 = C11 / det, q21 = C21 / det;
  const V q02 = C02 / det, q12 = C12 / det, q22 = C22 / det;

  const V n0 = NegatedDot(q00, q10, q20, t0, t1, t2);
  const V n1 = NegatedDot(q01, q11, q21, t0, t1, t2);
  const V n2 = NegatedDot(q02, q12, q22, t0, t1, t2);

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
  for (std::size_t i = first; i < n; ++i)
    Deliver(NormalMatrixBody(out + 16 * i, M + 16 * i), out + 16 * i, invertible, i);
}

}  // namespace
}  // namespace normal
}  // namespace QTR

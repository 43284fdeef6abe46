// Plain scalar reference of the normal-matrix kernels in the order that
// Matrix44.h states with ComputeNormalMatrix, and an exact oracle in
// Quad for the accuracy tests. Build with -ffp-contract=off (as the
// whole project is) so that no product is fused with a sum here either.
//
// Matrices are sixteen elements in column-major order: element (r, c) at
// index 4c + r.
#pragma once

#include <cmath>
#include <limits>

#include "reference/MatrixReference.h"
#include "reference/Quad.h"

namespace ostrel_test {

/// The normal matrix of M in the stated order: cofactor column j of L is the
/// cross product of columns j+1 and j+2, C(r,j) = x_{r+1}y_{r+2} -
/// x_{r+2}y_{r+1}; det = (a0 C(0,0) + a1 C(1,0)) + a2 C(2,0); false, with out
/// untouched, unless det is finite and normal; out(r,j) = C(r,j) / det;
/// bottom row -((out(0,j)t0 + out(1,j)t1) + out(2,j)t2); last column
/// (0, 0, 0, 1). M's bottom row is not read. out may be M.
template <typename T>
bool ReferenceNormalMatrix(const T* M, T* out) {
  T C[3][3];  // C[j][r] = C(r, j)
  for (int j = 0; j < 3; ++j) {
    const T* x = M + 4 * ((j + 1) % 3);
    const T* y = M + 4 * ((j + 2) % 3);
    for (int r = 0; r < 3; ++r) {
      const T first = x[(r + 1) % 3] * y[(r + 2) % 3];
      const T second = x[(r + 2) % 3] * y[(r + 1) % 3];
      C[j][r] = first - second;
    }
  }
  T det = M[0] * C[0][0];
  det = det + M[1] * C[0][1];
  det = det + M[2] * C[0][2];
  if (!std::isfinite(det) || std::fabs(det) < std::numeric_limits<T>::min()) return false;

  T result[16];
  for (int j = 0; j < 3; ++j)
    for (int r = 0; r < 3; ++r) result[4 * j + r] = C[j][r] / det;
  ReferenceAffineBorder(result, M[12], M[13], M[14]);
  for (int i = 0; i < 16; ++i) out[i] = result[i];
  return true;
}

/// The exact inverse transpose of the affine M (its 3x3 block L and its
/// translation t, the elements taken as exact), by the adjugate in
/// Quad: 113 bits, so its own error (about kappa * 2^-113 relative) is
/// far below the kernels' bounds. Returns false for a singular L.
template <typename T>
bool ExactNormalMatrix(const T* M, Quad* out) {
  Quad L[3][3], t[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) L[r][c] = static_cast<Quad>(M[4 * c + r]);
    t[r] = static_cast<Quad>(M[12 + r]);
  }
  Quad C[3][3];  // cofactors: C[r][c]
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      C[r][c] = L[(r + 1) % 3][(c + 1) % 3] * L[(r + 2) % 3][(c + 2) % 3] -
                L[(r + 1) % 3][(c + 2) % 3] * L[(r + 2) % 3][(c + 1) % 3];
  const Quad det = L[0][0] * C[0][0] + L[1][0] * C[1][0] + L[2][0] * C[2][0];
  if (det == 0) return false;
  // (L^-T)(r, c) = C(r, c) / det; the bottom row is -(L^-1 t).
  for (int c = 0; c < 3; ++c) {
    Quad d = 0;
    for (int r = 0; r < 3; ++r) {
      out[4 * c + r] = C[r][c] / det;
      d += out[4 * c + r] * t[r];
    }
    out[4 * c + 3] = -d;
  }
  out[12] = out[13] = out[14] = 0;
  out[15] = 1;
  return true;
}

}  // namespace ostrel_test

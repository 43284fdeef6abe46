// Plain scalar references of the matrix kernels, one operation at a time in
// the order the kernels promise. Every kernel is checked bit for bit against
// these. Build with -ffp-contract=off (as the whole project is) so that no
// product is fused with a sum here either.
//
// Matrices are sixteen elements in column-major order: element (r, c) at
// index 4c + r. The functions take raw arrays so that any matrix type (and a
// fuzzer's byte buffer) can use them; out must not overlap the operands.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Bits.h"
#include "OstrelMath/Matrix44.h"
#include "support/SameResults.h"

namespace ostrel_test {

/// out = A*B: out(r,c) = ((A(r,0)B(0,c) + A(r,1)B(1,c)) + A(r,2)B(2,c)) + A(r,3)B(3,c).
template <typename T>
void ReferenceProduct(const T* A, const T* B, T* out) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      T sum = A[r] * B[4 * c];
      sum = sum + A[4 + r] * B[4 * c + 1];
      sum = sum + A[8 + r] * B[4 * c + 2];
      sum = sum + A[12 + r] * B[4 * c + 3];
      out[4 * c + r] = sum;
    }
  }
}

/// Completes an affine inverse transpose whose 3x3 block is in out, for
/// the translation (t_0, t_1, t_2): bottom row
/// -((out(0,c)t_0 + out(1,c)t_1) + out(2,c)t_2), last column (0, 0, 0, 1).
template <typename T>
void ReferenceAffineBorder(T* out, T t0, T t1, T t2) {
  for (int c = 0; c < 3; ++c) {
    T d = out[4 * c] * t0;
    d = d + out[4 * c + 1] * t1;
    d = d + out[4 * c + 2] * t2;
    out[4 * c + 3] = -d;  // negation flips the sign bit: +0 gives -0
  }
  out[12] = T(0);
  out[13] = T(0);
  out[14] = T(0);
  out[15] = T(1);
}

/// The default inverse transpose: each row of the 3x3 block divided by its
/// squared length (true division), last column (0, 0, 0, 1), bottom row
/// -((out(0,c)t_0 + out(1,c)t_1) + out(2,c)t_2). M's bottom row is not read.
template <typename T>
void ReferenceInverseTransposeDefault(const T* M, T* out) {
  T s[3];
  for (int r = 0; r < 3; ++r) {
    T sum = M[r] * M[r];
    sum = sum + M[4 + r] * M[4 + r];
    sum = sum + M[8 + r] * M[8 + r];
    s[r] = sum;
  }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[4 * c + r] = M[4 * c + r] / s[r];
  ReferenceAffineBorder(out, M[12], M[13], M[14]);
}

/// The AVX inverse transpose, lane by lane as the vector code does it, with
/// e = (0, 0, 0, 1) and u = (1, 1, 1, 0): s = ((q1 + e) + (q0 + e)) + (q2 + e),
/// w = u / s, column j = w*m_j, and the bottom row -((p2 + p3) + (p0 + p1))
/// with p = column j times m_3, p3 coming from lane 3. M's bottom row is read,
/// so its NaNs and infinities reach the result the way they do in the kernel.
template <typename T>
void ReferenceInverseTransposeAVX(const T* M, T* out) {
  const T e[4] = {T(0), T(0), T(0), T(1)};
  const T u[4] = {T(1), T(1), T(1), T(0)};
  T w[4];
  for (int lane = 0; lane < 4; ++lane) {
    const T q0 = M[lane] * M[lane];
    const T q1 = M[4 + lane] * M[4 + lane];
    const T q2 = M[8 + lane] * M[8 + lane];
    const T s = ((q1 + e[lane]) + (q0 + e[lane])) + (q2 + e[lane]);
    w[lane] = u[lane] / s;
  }
  T column[3][4];
  for (int j = 0; j < 3; ++j)
    for (int lane = 0; lane < 4; ++lane) column[j][lane] = w[lane] * M[4 * j + lane];
  T bottom[3];
  for (int j = 0; j < 3; ++j) {
    T p[4];
    for (int lane = 0; lane < 4; ++lane) p[lane] = column[j][lane] * M[12 + lane];
    const T d = (p[2] + p[3]) + (p[0] + p[1]);
    bottom[j] = -d;
  }
  for (int j = 0; j < 3; ++j)
    for (int lane = 0; lane < 4; ++lane) out[4 * j + lane] = column[j][lane];
  for (int lane = 0; lane < 4; ++lane) out[12 + lane] = e[lane];
  for (int j = 0; j < 3; ++j) out[4 * j + 3] = bottom[j];
}

/// True for the kernels held to ReferenceInverseTransposeAVX: the AVX
/// kernels, which multiply by reciprocals and read M's bottom row. Every
/// other inverse-transpose kernel gives the default's bits.
template <typename Matrix>
bool HeldToAVXInverseTranspose(typename Matrix::InverseTransposeFunction kernel) {
  if constexpr (std::is_same<typename Matrix::value_type, double>::value) {
    return kernel == &Matrix::_ComputeInverseTransposeTransformAVX;
  } else {
    return false;
  }
}

/// out = what `kernel` gives for M, by the reference it is held to.
template <typename Matrix>
void ReferenceInverseTranspose(typename Matrix::InverseTransposeFunction kernel, const Matrix& M, Matrix& out) {
  if (HeldToAVXInverseTranspose<Matrix>(kernel)) {
    ReferenceInverseTransposeAVX(M.m, out.m);
  } else {
    ReferenceInverseTransposeDefault(M.m, out.m);
  }
}

/// Distance in units in the last place between two finite values of the same
/// type: the number of representable values between them (0 when equal,
/// +0 and -0 count as equal).
template <typename T>
std::uint64_t UlpDistance(T a, T b) {
  // Map the sign-magnitude bit pattern onto a monotonic unsigned scale.
  auto ordered = [](T x) {
    const auto bits = QTR::bits::Bits(x);
    using U = decltype(bits);
    const U sign = U(1) << (sizeof(U) * 8 - 1);
    return (bits & sign) ? static_cast<std::uint64_t>(sign - (bits & ~sign)) : static_cast<std::uint64_t>(sign + bits);
  };
  const std::uint64_t x = ordered(a), y = ordered(b);
  return x > y ? x - y : y - x;
}

}  // namespace ostrel_test

// vTMatrix44: the library's 4x4 matrix, and the kernel table through which
// its two hot operations are reached.
#pragma once

#include <cstring>
#include <type_traits>

#include "OstrelMath/Export.h"

namespace QTR {

class vStreamedActivation;
class vMathModule;

namespace detail {
// Alignment of vTMatrix44<T, Aligned>: 64 bytes for aligned double, 16 for
// aligned float, that of T otherwise. Fixed here, never by ISA flags.
template <typename T, bool Aligned>
constexpr unsigned kMatrixAlignment = !Aligned ? alignof(T) : (std::is_same<T, double>::value ? 64 : 16);
}  // namespace detail

/// A 4x4 matrix of `float` or `double` acting on column vectors.
///
/// Storage is sixteen elements in column-major order: element (r, c) is at
/// index 4c + r, so column c occupies indices 4c to 4c + 3. In an affine
/// transform the 3x3 linear block is at indices 0-2, 4-6, 8-10, the
/// translation at 12, 13, 14 and the bottom row (3, 7, 11, 15) is (0, 0, 0, 1).
///
/// `Aligned` selects over-aligned storage: every vTMatrix44<float, true> starts
/// at a multiple of 16 bytes, every vTMatrix44<double, true> at a multiple of
/// 64, on the heap too. The unaligned types promise the alignment of T only.
///
/// The product and the affine inverse transpose are reached through the
/// static pointers MultiplyAB and _ComputeInverseTransposeTransform. They hold
/// the default (SSE2) kernels from load; for `double`,
/// vStreamedActivation::EnableStreamedVersion switches them to AVX kernels.
/// Switching uses plain stores: make it while no other thread calls through
/// the pointers of the affected types (during start-up). Calls through the
/// pointers may then come from any number of threads at once.
template <typename T, bool Aligned>
class OSTREL_MATH_API alignas(detail::kMatrixAlignment<T, Aligned>) vTMatrix44 {
  static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "vTMatrix44 holds float or double");

 public:
  /// The element type, float or double.
  using value_type = T;
  /// Signature of the product: out = A * B.
  using MultiplyFunction = void (*)(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B);
  /// Signature of the affine inverse transpose: out = inverse transpose of M.
  using InverseTransposeFunction = void (*)(vTMatrix44& out, const vTMatrix44& M);
  /// Signature of the normal matrix: out = inverse transpose of M, true on success.
  using NormalMatrixFunction = bool (*)(vTMatrix44& out, const vTMatrix44& M);

  /// The sixteen elements, column-major: element (r, c) at index 4c + r.
  T m[16];

  /// Leaves the elements uninitialised, as a plain array would.
  vTMatrix44() = default;
  /// The sixteen elements in storage (column-major) order.
  constexpr vTMatrix44(T e0, T e1, T e2, T e3, T e4, T e5, T e6, T e7, T e8, T e9, T e10, T e11, T e12, T e13, T e14,
                       T e15)
      : m{e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15} {}

  ///@{
  /// Element (row, column), at index 4 * column + row; not checked.
  constexpr T& operator()(unsigned row, unsigned column) { return m[4 * column + row]; }
  constexpr const T& operator()(unsigned row, unsigned column) const { return m[4 * column + row]; }
  ///@}
  ///@{
  /// Element at storage index i (column-major); not checked.
  constexpr T& operator[](unsigned i) { return m[i]; }
  constexpr const T& operator[](unsigned i) const { return m[i]; }
  ///@}
  ///@{
  /// Pointer to the sixteen elements, column-major.
  T* Data() { return m; }
  const T* Data() const { return m; }
  ///@}

  /// True when both matrices hold the same bits in all sixteen elements
  /// (so +0 and -0 differ and a NaN equals the same NaN).
  static bool BitwiseEqual(const vTMatrix44& a, const vTMatrix44& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

  /// out = inverse transpose of the affine transform M, through the kernel
  /// table. Exact for a 3x3 block with mutually orthogonal rows: each row is
  /// divided by its squared length; the bottom row of out holds minus the
  /// translation of the inverse, the last column is (0, 0, 0, 1). M's bottom
  /// row is taken to be (0, 0, 0, 1). out may be M: every kernel reads all of
  /// M before it writes. The AVX kernels multiply by reciprocals and can
  /// differ from the default in the last place (1 ulp at most in the 3x3
  /// block over the tested operands).
  static void ComputeInverseTransposeTransform(vTMatrix44& out, const vTMatrix44& M) {
    _ComputeInverseTransposeTransform(out, M);
  }

  /// out = the normal matrix of the affine transform M: the inverse
  /// transpose of any M whose 3x3 block L is invertible, in the layout of
  /// ComputeInverseTransposeTransform (3x3 block L^-T, bottom row the
  /// translation of the inverse, last column (0, 0, 0, 1)). M's bottom row is
  /// taken to be (0, 0, 0, 1) and never read. Returns false, leaving out
  /// unchanged, when det L is 0, infinite or NaN (then L has an infinity or a
  /// NaN, or is singular in T). out may be M. Every kernel gives the same bits.
  ///
  /// With a, b, c the columns of L (a_r = M(r, 0)), indices taken modulo 3,
  /// every product, sum, difference and quotient rounded to T, no fused
  /// multiply-add:
  ///   1. cofactors, column j of C the cross product of columns j+1 and j+2
  ///      of L: C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1} with
  ///      (x, y) = (b, c), (c, a), (a, b) for j = 0, 1, 2;
  ///   2. det = (a_0*C(0,0) + a_1*C(1,0)) + a_2*C(2,0);
  ///   3. out(r, j) = C(r, j) / det: nine true divisions, one rounding
  ///      each, right for any finite non-zero det (1 / det overflows for
  ///      a subnormal one); one reciprocal and nine products measured at
  ///      most 4 % faster;
  ///   4. out(3, j) = -((out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2) from the
  ///      rounded elements of step 3 and the translation t = (M(0,3),
  ///      M(1,3), M(2,3)), the minus a sign flip (+0 gives -0); out(0..2, 3)
  ///      = 0 and out(3, 3) = 1.
  ///
  /// Accuracy, tested against an exact oracle over T*R*S transforms with
  /// non-uniform scales and shears: with eps the epsilon of T, N the exact
  /// L^-T and kappa = ||L|| ||L^-1|| (max-row-sum norm), every element of the
  /// 3x3 block is within (2 + 8 kappa) eps max|N| of N, and every element of
  /// the bottom row within (4 + 4 kappa) eps max|N| (|t_0| + |t_1| + |t_2|)
  /// of the exact one. For a rotation (kappa <= 3) that is a few ulps of the
  /// largest element. A cofactor can overflow for a finite det (an L whose
  /// columns differ greatly in scale): that element is then infinite.
  static bool ComputeNormalMatrix(vTMatrix44& out, const vTMatrix44& M) { return _ComputeNormalMatrix(out, M); }

  /// The identity matrix (unaligned types only): 1 at 0, 5, 10, 15, +0 elsewhere.
  static const vTMatrix44 kIdentity;

  /// out = A * B: out(r, c) = ((A(r,0)B(0,c) + A(r,1)B(1,c)) + A(r,2)B(2,c)) + A(r,3)B(3,c),
  /// summed left to right with every product and sum rounded to T. Every
  /// kernel of a type gives the same bits. out may be A, B or both.
  static MultiplyFunction MultiplyAB;

  // The kernels behind the pointers. Callers go through the pointers.

  /// SSE2 product; reads all of A and B, then writes out in 16-byte blocks
  /// (aligned stores for the aligned types). out may be A or B.
  static void _MultiplyABDefault(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B);
  /// AVX product (double only): arguments in the order (A, B, out). out may
  /// be A or B. Runs only on a processor with AVX.
  static void _MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out);
  /// Entry with the pointer's order (out, A, B); hands over to _MultiplyABAVX.
  static void _MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B);
  /// SSE2 inverse transpose: divides by the squared row lengths. out may be M.
  static void _ComputeInverseTransposeTransformDefault(vTMatrix44& out, const vTMatrix44& M);
  /// AVX inverse transpose (double only): multiplies by the reciprocals of
  /// the squared row lengths. out may be M. Runs only on a processor with AVX.
  static void _ComputeInverseTransposeTransformAVX(vTMatrix44& out, const vTMatrix44& M);
  /// SSE/SSE2 normal matrix: one computation per element type, the aligned
  /// and the unaligned type alike. out may be M.
  static bool _ComputeNormalMatrixDefault(vTMatrix44& out, const vTMatrix44& M);
  /// AVX normal matrix (double only): the default kernel's operations with
  /// VEX encodings, so the same bits.
  /// out may be M. Runs only on a processor with AVX.
  static bool _ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M);

 protected:
  /// out = inverse transpose of M; see ComputeInverseTransposeTransform.
  static InverseTransposeFunction _ComputeInverseTransposeTransform;
  /// out = normal matrix of M; see ComputeNormalMatrix.
  static NormalMatrixFunction _ComputeNormalMatrix;

 private:
  friend class vStreamedActivation;

  /// Binds the AVX kernels of this type (double only). Asks nothing of the
  /// processor: vStreamedActivation::EnableStreamedVersion does.
  static void EnableAVXImplementation();
};

using vMatrix44f = vTMatrix44<float, false>;
using vMatrix44fA = vTMatrix44<float, true>;
using vMatrix44d = vTMatrix44<double, false>;
using vMatrix44dA = vTMatrix44<double, true>;

// The static members are defined once, in the library; these declarations
// keep callers on the exported objects.
/// \cond
template <>
const vTMatrix44<float, false> vTMatrix44<float, false>::kIdentity;
template <>
const vTMatrix44<double, false> vTMatrix44<double, false>::kIdentity;

template <>
vTMatrix44<float, false>::MultiplyFunction vTMatrix44<float, false>::MultiplyAB;
template <>
vTMatrix44<float, true>::MultiplyFunction vTMatrix44<float, true>::MultiplyAB;
template <>
vTMatrix44<double, false>::MultiplyFunction vTMatrix44<double, false>::MultiplyAB;
template <>
vTMatrix44<double, true>::MultiplyFunction vTMatrix44<double, true>::MultiplyAB;

template <>
vTMatrix44<float, false>::InverseTransposeFunction vTMatrix44<float, false>::_ComputeInverseTransposeTransform;
template <>
vTMatrix44<float, true>::InverseTransposeFunction vTMatrix44<float, true>::_ComputeInverseTransposeTransform;
template <>
vTMatrix44<double, false>::InverseTransposeFunction vTMatrix44<double, false>::_ComputeInverseTransposeTransform;
template <>
vTMatrix44<double, true>::InverseTransposeFunction vTMatrix44<double, true>::_ComputeInverseTransposeTransform;

template <>
vTMatrix44<float, false>::NormalMatrixFunction vTMatrix44<float, false>::_ComputeNormalMatrix;
template <>
vTMatrix44<float, true>::NormalMatrixFunction vTMatrix44<float, true>::_ComputeNormalMatrix;
template <>
vTMatrix44<double, false>::NormalMatrixFunction vTMatrix44<double, false>::_ComputeNormalMatrix;
template <>
vTMatrix44<double, true>::NormalMatrixFunction vTMatrix44<double, true>::_ComputeNormalMatrix;

// The AVX members exist for the double types only.
template <>
void vTMatrix44<double, false>::_MultiplyABAVX(const vTMatrix44<double, false>& A, const vTMatrix44<double, false>& B,
                                               vTMatrix44<double, false>& out);
template <>
void vTMatrix44<double, false>::_MultiplyABAVXEntry(vTMatrix44<double, false>& out, const vTMatrix44<double, false>& A,
                                                    const vTMatrix44<double, false>& B);
template <>
void vTMatrix44<double, false>::_ComputeInverseTransposeTransformAVX(vTMatrix44<double, false>& out,
                                                                     const vTMatrix44<double, false>& M);
template <>
void vTMatrix44<double, false>::EnableAVXImplementation();
template <>
bool vTMatrix44<double, false>::_ComputeNormalMatrixAVX(vTMatrix44<double, false>& out,
                                                        const vTMatrix44<double, false>& M);
template <>
void vTMatrix44<double, true>::_MultiplyABAVX(const vTMatrix44<double, true>& A, const vTMatrix44<double, true>& B,
                                              vTMatrix44<double, true>& out);
template <>
void vTMatrix44<double, true>::_MultiplyABAVXEntry(vTMatrix44<double, true>& out, const vTMatrix44<double, true>& A,
                                                   const vTMatrix44<double, true>& B);
template <>
void vTMatrix44<double, true>::_ComputeInverseTransposeTransformAVX(vTMatrix44<double, true>& out,
                                                                    const vTMatrix44<double, true>& M);
template <>
void vTMatrix44<double, true>::EnableAVXImplementation();
template <>
bool vTMatrix44<double, true>::_ComputeNormalMatrixAVX(vTMatrix44<double, true>& out,
                                                       const vTMatrix44<double, true>& M);
/// \endcond

static_assert(sizeof(vTMatrix44<float, false>) == 64 && alignof(vTMatrix44<float, false>) == 4, "layout");
static_assert(sizeof(vTMatrix44<float, true>) == 64 && alignof(vTMatrix44<float, true>) == 16, "layout");
static_assert(sizeof(vTMatrix44<double, false>) == 128 && alignof(vTMatrix44<double, false>) == 8, "layout");
static_assert(sizeof(vTMatrix44<double, true>) == 128 && alignof(vTMatrix44<double, true>) == 64, "layout");
static_assert(std::is_trivially_copyable<vTMatrix44<double, true>>::value, "plain value");
static_assert(std::is_standard_layout<vTMatrix44<double, true>>::value, "plain value");

}  // namespace QTR

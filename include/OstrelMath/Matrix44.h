// vTMatrix44: the library's 4x4 matrix, and the kernel table through which
// its two hot operations are reached.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Vectors.h"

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
/// static pointers MultiplyAB and _ComputeInverseTransposeTransform, and
/// TransformPoints of the float types through _TransformPoints. They hold
/// the default (SSE2) kernels from load; vStreamedActivation::
/// EnableStreamedVersion switches those with an AVX kernel (the double
/// product and inverse transpose, the float point batch).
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
  /// Signature of the point batch (float types): out[i] = TransformPoint(M, in[i]).
  using TransformPointsFunction = void (*)(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);

  /// The sixteen elements, column-major: element (r, c) at index 4c + r.
  T m[16];

  /// Leaves the elements uninitialised, as a plain array would.
  vTMatrix44() = default;
  /// The sixteen elements in storage (column-major) order.
  constexpr vTMatrix44(T e0, T e1, T e2, T e3, T e4, T e5, T e6, T e7, T e8, T e9, T e10, T e11, T e12, T e13, T e14,
                       T e15)
      : m{e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15} {}

  /// Converts every element of a matrix of the other element type or
  /// alignment (one conversion per element: float to double is exact,
  /// double to float rounds to nearest).
  template <typename U, bool B>
  explicit vTMatrix44(const vTMatrix44<U, B>& other) {
    for (unsigned i = 0; i < 16; ++i) m[i] = static_cast<T>(other.m[i]);
  }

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

  // Builders. Compiled inside the library, so their bits do not depend on
  // the caller's compiler or flags; every product and sum is rounded to T on
  // its own, in the order stated. Angles are in radians and turn
  // counter-clockwise when the axis points at the viewer (right-handed);
  // their sine and cosine come from QTR::SinCos, never from the C library.
  // Elements not named are 0, except the diagonal, which is 1.

  /// The translation by (x, y, z): column 3 holds (x, y, z, 1).
  static vTMatrix44 Translation(T x, T y, T z);
  /// The scaling by x, y, z along the axes: the diagonal (x, y, z, 1).
  static vTMatrix44 Scaling(T x, T y, T z);
  /// Rotation about the x axis: (1,1) = (2,2) = c, (1,2) = -s, (2,1) = s,
  /// with SinCos(angle, s, c).
  static vTMatrix44 RotationX(T angle);
  /// Rotation about the y axis: (0,0) = (2,2) = c, (0,2) = s, (2,0) = -s.
  static vTMatrix44 RotationY(T angle);
  /// Rotation about the z axis: (0,0) = (1,1) = c, (0,1) = -s, (1,0) = s.
  static vTMatrix44 RotationZ(T angle);
  /// Rotation about `axis`, of any non-zero finite length, by `angle`: u is
  /// Normalized(axis) (scaled by a power of two first, so tiny and huge axes
  /// work), t = 1 - c, and the 3x3 block is
  ///   (t*ux)*ux + c      (t*ux)*uy - s*uz   (t*ux)*uz + s*uy
  ///   (t*ux)*uy + s*uz   (t*uy)*uy + c      (t*uy)*uz - s*ux
  ///   (t*ux)*uz - s*uy   (t*uy)*uz + s*ux   (t*uz)*uz + c
  /// A zero axis gives NaN in the block.
  static vTMatrix44 RotationAxis(const vTVector3<T>& axis, T angle);
  /// The right-handed view matrix of a camera at `eye` looking at `target`
  /// (down its -z axis) with `up` above it: f = Normalized(target - eye),
  /// s = Normalized(Cross(f, up)), u = Cross(s, f); rows 0-2 of the 3x3
  /// block are s, u, -f and column 3 holds (-Dot(s, eye), -Dot(u, eye),
  /// Dot(f, eye), 1). `up` must not be parallel to the view direction.
  static vTMatrix44 LookAt(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
  /// Perspective projection for a right-handed view space (the camera looks
  /// down -z), w' = -z: g = c / s with SinCos(fovY / 2, s, c); (0,0) =
  /// g / aspect, (1,1) = g, (3,2) = -1, (3,3) = 0, and with n = zNear,
  /// f = zFar the depth row (2,2), (2,3) maps z = -n and z = -f to
  ///   eMinusOneToOne: -1, +1 with (f + n) / (n - f), ((2 * f) * n) / (n - f)
  ///   eZeroToOne:      0, 1  with f / (n - f), (f * n) / (n - f)
  ///   eOneToZero:      1, 0  with n / (f - n), (f * n) / (f - n)
  static vTMatrix44 Perspective(T fovY, T aspect, T zNear, T zFar, EDepthRange range);
  /// Orthographic projection of the box [left, right] x [bottom, top] x
  /// [-zNear, -zFar] (right-handed: the camera looks down -z): (0,0) =
  /// 2 / (r - l), (1,1) = 2 / (t - b), (0,3) = -(r + l) / (r - l), (1,3) =
  /// -(t + b) / (t - b), and the depth row (2,2), (2,3), with d = f - n:
  ///   eMinusOneToOne: -2 / d, -(f + n) / d
  ///   eZeroToOne:     -1 / d, -n / d
  ///   eOneToZero:      1 / d,  f / d
  static vTMatrix44 Orthographic(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
  /// The transpose of M: element (r, c) of the result is M(c, r).
  static vTMatrix44 Transposed(const vTMatrix44& M);
  /// out = the inverse of the general 4x4 matrix M, by cofactors: the twelve
  /// 2x2 minors of rows 0-1 (s_k) and rows 2-3 (c_k), each a*b - c*d,
  /// det = ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0, and each
  /// element a sum of three minor products in column order, divided by det
  /// (16 divisions, no reciprocal). Returns false and leaves out unchanged
  /// when det is 0 or not finite. out may be M. Accuracy: the largest
  /// element error is at most kappa * eps * max|inverse| over the tested
  /// matrices (kappa the condition number in the infinity norm, eps that of
  /// T; 0.4 of it measured against long double).
  static bool Inverse(vTMatrix44& out, const vTMatrix44& M);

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
  /// SSE point batch (float only), behind TransformPoints: four points per
  /// step in 128-bit registers, each lane the scalar sums of TransformPoint.
  static void _TransformPointsDefault(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
  /// AVX point batch (float only): eight points per step in 256-bit
  /// registers, the same bits as the default kernel. Runs only on a
  /// processor with AVX.
  static void _TransformPointsAVX(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);

 protected:
  /// out = inverse transpose of M; see ComputeInverseTransposeTransform.
  static InverseTransposeFunction _ComputeInverseTransposeTransform;
  /// The point batch behind TransformPoints (float types only).
  static TransformPointsFunction _TransformPoints;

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

// The point batch exists for the float types only.
template <>
vTMatrix44<float, false>::TransformPointsFunction vTMatrix44<float, false>::_TransformPoints;
template <>
vTMatrix44<float, true>::TransformPointsFunction vTMatrix44<float, true>::_TransformPoints;
template <>
void vTMatrix44<float, false>::_TransformPointsDefault(const vTMatrix44<float, false>& M, const vTPoint3<float>* in,
                                                       vTPoint3<float>* out, std::size_t n);
template <>
void vTMatrix44<float, true>::_TransformPointsDefault(const vTMatrix44<float, true>& M, const vTPoint3<float>* in,
                                                      vTPoint3<float>* out, std::size_t n);
template <>
void vTMatrix44<float, false>::_TransformPointsAVX(const vTMatrix44<float, false>& M, const vTPoint3<float>* in,
                                                   vTPoint3<float>* out, std::size_t n);
template <>
void vTMatrix44<float, true>::_TransformPointsAVX(const vTMatrix44<float, true>& M, const vTPoint3<float>* in,
                                                  vTPoint3<float>* out, std::size_t n);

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
/// \endcond

static_assert(sizeof(vTMatrix44<float, false>) == 64 && alignof(vTMatrix44<float, false>) == 4, "layout");
static_assert(sizeof(vTMatrix44<float, true>) == 64 && alignof(vTMatrix44<float, true>) == 16, "layout");
static_assert(sizeof(vTMatrix44<double, false>) == 128 && alignof(vTMatrix44<double, false>) == 8, "layout");
static_assert(sizeof(vTMatrix44<double, true>) == 128 && alignof(vTMatrix44<double, true>) == 64, "layout");
static_assert(std::is_trivially_copyable<vTMatrix44<double, true>>::value, "plain value");
static_assert(std::is_standard_layout<vTMatrix44<double, true>>::value, "plain value");

}  // namespace QTR

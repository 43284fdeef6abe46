/// \file
/// The 4x4 matrix vTMatrix44 of float or double, and the kernel table
/// through which its hot operations are reached: the product, the affine
/// inverse transpose and the normal matrix, and the batch calls (array
/// product, point batch, batch normal matrix, hierarchy update).
///
/// Four types, named by the aliases: `vMatrix44f`, `vMatrix44d` (aligned as
/// their element) and `vMatrix44fA`, `vMatrix44dA` (every object at a
/// multiple of 16 and 64 bytes). Elements are column-major and the matrices
/// act on column vectors. Call the operations through the type:
///
/// \code
/// #include <OstrelMath/Matrix44.h>
/// using namespace QTR;
///
/// vMatrix44d world = vMatrix44d::kIdentity, view = world, viewWorld, normal;
/// world(0, 3) = 5.0;                                     // translate by x = 5
/// vMatrix44d::MultiplyAB(viewWorld, view, world);        // viewWorld = view * world
/// vMatrix44d::ComputeNormalMatrix(normal, viewWorld);    // its normal matrix; false if singular
/// \endcode
///
/// ComputeNormalMatrix is the normal matrix of any invertible affine
/// transform. ComputeInverseTransposeTransform is right only when the rows of
/// the 3x3 block are orthogonal (rotations, uniform scales, T*S*R): for T*R*S
/// with a non-uniform S it gives normals far off their faces.
///
/// Every kernel gives the same bits for every non-NaN result and the same
/// positions of NaN; which NaN payload and sign come out where NaN operands
/// meet is left to the kernel. Switching to AVX (vStreamedActivation, at
/// start-up) changes speed only, except that the double inverse transpose of
/// the AVX kernels can differ in the last place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "OstrelMath/DepthRange.h"
#include "OstrelMath/EulerOrder.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Vectors.h"
#include "OstrelMath/detail/Layout.h"

namespace QTR {

class vStreamedActivation;
template <typename T>
struct OSTREL_MATH_API vTQuaternion;  // Quaternion.h; the attribute on the first declaration, for Clang

namespace detail {
// kIdentity is defined for the unaligned types only. The aligned types
// declare it with this incomplete type, so that reading their kIdentity fails
// to compile instead of failing to link; the unaligned types declare it with
// their own type. The choice is written as the type of a call (decltype), not
// as an alias, so that the unaligned types' kIdentity keeps its plain type in
// the debug information the ABI check reads.
struct kIdentityExistsForTheUnalignedMatrixTypesOnly;
template <typename Matrix>
Matrix IdentityTypeOf(std::false_type aligned);
template <typename Matrix>
kIdentityExistsForTheUnalignedMatrixTypesOnly IdentityTypeOf(std::true_type aligned);
}  // namespace detail

/// A 4x4 matrix of `float` or `double` acting on column vectors.
///
/// Storage is sixteen elements in column-major order: element (r, c) is at
/// index 4c + r, so column c occupies indices 4c to 4c + 3. In an affine
/// transform the 3x3 linear block is at indices 0-2, 4-6, 8-10, the
/// translation at 12, 13, 14 and the bottom row (3, 7, 11, 15) is (0, 0, 0, 1).
///
/// `Aligned` selects over-aligned storage: every vMatrix44fA starts
/// at a multiple of 16 bytes, every vMatrix44dA at a multiple of
/// 64, on the stack, in arrays, as a member and on the heap. The unaligned
/// types promise the alignment of T only. An object of an aligned type at
/// any other address (a cast byte buffer, a packed struct, memory from an
/// allocator that ignores the alignment) is undefined behaviour: the default
/// kernels of the aligned types store with aligned instructions and crash on
/// it, while the AVX kernels happen to work, so such a bug hides on machines
/// with AVX. Debug builds of the caller (NDEBUG not defined) assert the
/// alignment in ComputeInverseTransposeTransform and BitwiseEqual; MultiplyAB
/// is a pointer, called directly, and checks nothing.
///
/// The hot operations are reached through static pointers: MultiplyAB,
/// _ComputeInverseTransposeTransform, _ComputeNormalMatrix, _MultiplyArray,
/// _ComputeNormalMatrices, _UpdateHierarchy and, for the float types,
/// _TransformPoints. They hold the default (SSE2) kernels from load;
/// vStreamedActivation::EnableStreamedVersion puts an AVX kernel behind
/// every one of them that has one: the double types' MultiplyAB, inverse
/// transpose and normal matrix, every type's MultiplyArray,
/// ComputeNormalMatrices and UpdateHierarchy, the float types'
/// TransformPoints (and the frustum's, box's, ray's and eye-relative batch
/// kernels; the full list is in StreamedActivation.h). Switching uses plain stores: make
/// it while no other thread calls any of those operations (during start-up).
/// Calls through the pointers may then come from any number of threads at
/// once.
///
/// Members that exist for some of the four types only: kIdentity (unaligned
/// types); EnableAVXImplementation and the one-matrix AVX kernels
/// _MultiplyABAVX, _MultiplyABAVXEntry, _ComputeInverseTransposeTransformAVX
/// and _ComputeNormalMatrixAVX (double types); the kernels behind
/// _TransformPoints (float types). The array kernels exist for all four.
/// Using one on another type fails to compile.
///
/// On AArch64 the pointers hold the NEON kernels, the only set, with the
/// x86 default kernels' bits (a NaN's sign and payload are the
/// architecture's). There is no AVX: EnableAVXImplementation keeps the NEON
/// kernels, and the AVX-named kernels are declared but not built (a call
/// does not link).
template <typename T, bool Aligned>
class OSTREL_MATH_API alignas(detail::kMatrixAlignment<T, Aligned>) vTMatrix44 {
  static_assert(std::is_same<T, float>::value || std::is_same<T, double>::value, "vTMatrix44 holds float or double");

 public:
  // ---- types ----------------------------------------------------------------

  /// The element type, float or double.
  using value_type = T;
  /// Signature of the product: out = A * B.
  using MultiplyFunction = void (*)(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B);
  /// Signature of the affine inverse transpose: out = inverse transpose of M.
  using InverseTransposeFunction = void (*)(vTMatrix44& out, const vTMatrix44& M);
  /// Signature of the normal matrix: out = inverse transpose of M, true on success.
  using NormalMatrixFunction = bool (*)(vTMatrix44& out, const vTMatrix44& M);
  /// Signature of the batch normal matrix: out[i] = normal matrix of M[i].
  using NormalMatricesFunction = void (*)(vTMatrix44* out, const vTMatrix44* M, std::size_t n, bool* invertible);

  /// Signature of the array product: out[i] = A[i] * B[i] for i < n.
  using MultiplyArrayFunction = void (*)(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B, std::size_t n);

  /// Signature of the point batch (float types): out[i] = TransformPoint(M, in[i]).
  using TransformPointsFunction = void (*)(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
  /// Signature of the hierarchy update: world[i] = world[parent[i]] * local[i].
  using HierarchyFunction = bool (*)(vTMatrix44* world, const vTMatrix44* local, const std::int32_t* parent,
                                     std::size_t n, const vTMatrix44& rootWorld);

  // ---- elements ---------------------------------------------------------------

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

  // ---- operations ---------------------------------------------------------------

  /// True when both matrices hold the same bits in all sixteen elements
  /// (so +0 and -0 differ and a NaN equals the same NaN).
  static bool BitwiseEqual(const vTMatrix44& a, const vTMatrix44& b) {
    if constexpr (Aligned) {
      detail::AssertAligned(a);
      detail::AssertAligned(b);
    }
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
  }

  /// out = inverse transpose of the affine transform M, through the kernel
  /// table. Exact for a 3x3 block with mutually orthogonal rows: each row is
  /// divided by its squared length; the bottom row of out holds the
  /// translation of the inverse, -(L^-1 t) for M's translation t (so -t for
  /// a pure translation), the last column is (0, 0, 0, 1). M's bottom
  /// row is taken to be (0, 0, 0, 1). out may be M: every kernel reads all of
  /// M before it writes.
  ///
  /// The AVX kernels (double) multiply each row by the rounded reciprocal of
  /// its squared length s_r where the default kernels divide by s_r. Against
  /// the default kernel's result, by region:
  /// - s_r and 1/s_r normal (rows about 2^-511 to 2^511 long), or s_r
  ///   subnormal and 1/s_r finite (rows 2^-512 to 2^-511 long): the 3x3 block
  ///   within 1 ulp;
  /// - 1/s_r subnormal (rows 2^511 to 2^512 long): within 4 ulp;
  /// - s_r overflows (rows longer than about 2^512): the same zeros;
  /// - 1/s_r overflows (rows shorter than about 2^-512, where the default is
  ///   still finite): infinities of the elements' signs, NaN for a zero
  ///   element, NaN or infinities in the bottom row, and FE_OVERFLOW;
  /// - the bottom row, wherever the 3x3 block is finite: out(3,c) within
  ///   8 * 2^-52 * max_r |out(r,c) * t_r| (measured: up to 6.1), since its
  ///   sum is grouped differently and its terms differ in the last place.
  ///
  /// The AVX kernels read M's bottom row: an infinite M(3,c), c < 3, makes
  /// out(3,c) NaN, an infinite M(3,3) or a NaN anywhere there makes all three
  /// NaN, and infinities and signalling NaN raise FE_INVALID; an M(3,c) whose
  /// square overflows or underflows raises FE_OVERFLOW or FE_UNDERFLOW and
  /// changes nothing. The default kernels never read it and raise nothing
  /// for it.
  static void ComputeInverseTransposeTransform(vTMatrix44& out, const vTMatrix44& M) {
    if constexpr (Aligned) {
      detail::AssertAligned(out);
      detail::AssertAligned(M);
    }
    _ComputeInverseTransposeTransform(out, M);
  }

  /// out = the normal matrix of the affine transform M: the inverse
  /// transpose of any M whose 3x3 block L is invertible, in the layout of
  /// ComputeInverseTransposeTransform (3x3 block L^-T, bottom row the
  /// translation of the inverse, -(L^-1 t), last column (0, 0, 0, 1)). M's
  /// bottom row is taken to be (0, 0, 0, 1) and never read. Returns false,
  /// leaving out unchanged, when det L is not a normal finite number: 0,
  /// subnormal, infinite or NaN. Then L is singular, holds an infinity or a
  /// NaN, or is scaled so far that det leaves T's normal range (a uniform
  /// float scale beyond about 2^42 or below 2^-42 per axis); a subnormal det
  /// has lost bits that every element would carry. out may be M. Every
  /// kernel gives the same bits.
  ///
  /// With a, b, c the columns of L (a_r = M(r, 0)), indices taken modulo 3,
  /// every product, sum, difference and quotient rounded to T, no fused
  /// multiply-add:
  ///   1. cofactors, column j of C the cross product of columns j+1 and j+2
  ///      of L: C(r, j) = x_{r+1}*y_{r+2} - x_{r+2}*y_{r+1} with
  ///      (x, y) = (b, c), (c, a), (a, b) for j = 0, 1, 2;
  ///   2. det = (a_0*C(0,0) + a_1*C(1,0)) + a_2*C(2,0);
  ///   3. out(r, j) = C(r, j) / det: nine true divisions, one rounding
  ///      each; one reciprocal and nine products measured at most 4 %
  ///      faster;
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
  /// out[i] = A[i] * B[i] for i < n, each with exactly the bits of
  /// MultiplyAB, through the kernel table. Any n (0 does nothing); the arrays
  /// need only the alignment of the type. out[i] may be A[i], B[i] or both
  /// (every element of a pair is read before its product is stored); out must
  /// not overlap A or B at other offsets. An output of 16 MiB or more (256 Ki
  /// float or 128 Ki double matrices) at a 16-byte aligned address is
  /// written with non-temporal stores, past the caches, and fenced before the
  /// call returns: the same bits, only the stores differ.
  /// Debug builds of the caller assert these rules.
  static void MultiplyArray(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B, std::size_t n) {
    detail::AssertInPlaceOrDisjoint(out, A, n * sizeof(vTMatrix44));
    detail::AssertInPlaceOrDisjoint(out, B, n * sizeof(vTMatrix44));
    _MultiplyArray(out, A, B, n);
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
  /// Dot(f, eye), 1). Degenerate input gives what those steps give: eye =
  /// target a zero 3x3 block, `up` zero or parallel to the view direction
  /// zero rows 0 and 1 (with their zeros' signs), a non-finite point or a
  /// target - eye that overflows NaN. The checked form below refuses them.
  static vTMatrix44 LookAt(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
  /// LookAt into out, with the value form's bits, returning true; returns
  /// false and leaves out untouched when eye, target or up has a non-finite
  /// component, target - eye is zero or overflows, Cross(f, up) is zero (up
  /// zero or parallel to the view direction) or an element of the result is
  /// not finite (Dot(s, eye) beyond the largest T).
  static bool LookAt(vTMatrix44& out, const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
  /// Perspective projection for a right-handed view space (the camera looks
  /// down -z), w' = -z: g = c / s with SinCos(fovY / 2, s, c); (0,0) =
  /// g / aspect, (1,1) = g, (3,2) = -1, (3,3) = 0, and with n = zNear,
  /// f = zFar the depth row (2,2), (2,3) maps z = -n and z = -f to
  ///   eMinusOneToOne: -1, +1 with (f + n) / (n - f), ((2 * f) * n) / (n - f)
  ///   eZeroToOne:      0, 1  with f / (n - f), (f * n) / (n - f)
  ///   eOneToZero:      1, 0  with n / (f - n), (f * n) / (f - n)
  /// zFar = +infinity gives the limits of these as f grows, exactly what
  /// PerspectiveInfinite gives: (2,2), (2,3) = -1, -(2 * n); -1, -n; +0, n.
  /// Other degenerate input gives what the formulas give in IEEE arithmetic:
  /// near = far, a zero fovY or a zero aspect infinities, NaN input NaN;
  /// near > far, near <= 0, a negative aspect and fovY outside (0, pi) are
  /// computed as written. The checked form below refuses them.
  static vTMatrix44 Perspective(T fovY, T aspect, T zNear, T zFar, EDepthRange range);
  /// Perspective into out, with the value form's bits, returning true;
  /// returns false and leaves out untouched unless 0 < fovY < pi (radians:
  /// 45, 90 or -4 are refused), g > 0, aspect and zNear are finite, aspect > 0,
  /// 0 < zNear < zFar (zFar may be +infinity), and every element of the
  /// result is finite with (0,0) and (2,3) non-zero.
  static bool Perspective(vTMatrix44& out, T fovY, T aspect, T zNear, T zFar, EDepthRange range);
  /// Perspective with the far plane at infinity: the same bits as
  /// Perspective(fovY, aspect, zNear, +infinity, range), finite for finite
  /// input. With eOneToZero (reversed depth, depth n / z' for the distance
  /// z') float keeps about the same relative depth resolution at every
  /// distance; docs/depth-precision.md has the figures.
  static vTMatrix44 PerspectiveInfinite(T fovY, T aspect, T zNear, EDepthRange range);
  /// Orthographic projection of the box [left, right] x [bottom, top] x
  /// [-zNear, -zFar] (right-handed: the camera looks down -z): (0,0) =
  /// 2 / (r - l), (1,1) = 2 / (t - b), (0,3) = -(r + l) / (r - l), (1,3) =
  /// -(t + b) / (t - b), and the depth row (2,2), (2,3), with d = f - n:
  ///   eMinusOneToOne: -2 / d, -(f + n) / d
  ///   eZeroToOne:     -1 / d, -n / d
  ///   eOneToZero:      1 / d,  f / d
  /// Degenerate input gives what the formulas give: left = right, bottom =
  /// top or near = far infinities (NaN for 0 / 0), non-finite input NaN or
  /// zeros. The checked form below refuses them.
  static vTMatrix44 Orthographic(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
  /// Orthographic into out, with the value form's bits, returning true;
  /// returns false and leaves out untouched unless all six bounds are
  /// finite and the result is finite with non-zero (0,0), (1,1) and (2,2):
  /// so it refuses left = right, bottom = top, near = far and spans that
  /// overflow. Mirrored boxes (left > right, bottom > top, near > far) are
  /// accepted.
  static bool Orthographic(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
  /// The transpose of M: element (r, c) of the result is M(c, r).
  static vTMatrix44 Transposed(const vTMatrix44& M);
  /// out = the inverse of the general 4x4 matrix M, by cofactors: the twelve
  /// 2x2 minors of rows 0-1 (s_k) and rows 2-3 (c_k), each a*b - c*d,
  /// det = ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0, and each
  /// element a sum of three minor products in column order, divided by det
  /// (16 divisions, no reciprocal). Returns false and leaves out unchanged
  /// when det is 0, subnormal (it has lost bits every element would carry)
  /// or not finite. out may be M. Accuracy: the largest
  /// element error is at most kappa * eps * max|inverse| over the tested
  /// matrices (kappa the condition number in the infinity norm, eps that of
  /// T; 0.4 of it measured against long double).
  static bool Inverse(vTMatrix44& out, const vTMatrix44& M);

  // Rotations, composition and decomposition (quaternions: Quaternion.h).
  /// The rotation of a unit quaternion q, with xx = q.x*q.x, xy = q.x*q.y,
  /// wz = q.w*q.z and so on, the 3x3 block
  ///   1 - 2*(yy + zz)   2*(xy - wz)       2*(xz + wy)
  ///   2*(xy + wz)       1 - 2*(xx + zz)   2*(yz - wx)
  ///   2*(xz - wy)       2*(yz + wx)       1 - 2*(xx + yy)
  static vTMatrix44 Rotation(const vTQuaternion<T>& q);
  /// Translation t * Rotation(r) * Scaling(s) in one call: the 3x3 block is
  /// Rotation(r)(i, j) * s_j, column 3 holds (t, 1). For finite operands
  /// every element equals (==) the one of the two MultiplyAB products of
  /// the builders; a zero may differ in sign.
  static vTMatrix44 FromTRS(const vTVector3<T>& t, const vTQuaternion<T>& r, const vTVector3<T>& s);
  /// The rotation of the Euler angles (angles.x about x, and so on) in the
  /// given intrinsic order: the bits of MultiplyAB over the three axis
  /// builders in that order, e.g. RotationX(x) * RotationY(y) * RotationZ(z)
  /// for eXYZ, the first two multiplied first.
  static vTMatrix44 FromEuler(const vTVector3<T>& angles, EEulerOrder order);
  /// Takes an affine M apart into FromTRS(t, r, s) and returns true, or
  /// returns false, leaving t, r and s unchanged, when M holds a NaN or an
  /// infinity, its bottom row is not (0, 0, 0, 1) (projective), a column of
  /// its 3x3 block has zero, non-normal or overflowing length (singular, or
  /// a scale T cannot hold), or two columns, made unit, have a dot product
  /// beyond 2^-12 in magnitude (sheared, or nearly singular). The tolerance
  /// is 2^-12 in double too, so that a matrix built in float and widened
  /// (its columns' dots near 2^-24) is taken apart whenever the float one
  /// is. s holds the column lengths; a negative determinant (a mirror)
  /// makes s.x negative. r is the normalised quaternion of the columns
  /// divided by s. With d the largest |dot| of the unit columns (the shear
  /// accepted, at most 2^-12), FromTRS(t, r, s) gives M back within
  /// (16 eps + 2 d) |s_j| per element of column j: 16 eps for a rotation
  /// and scales (the tests hold both over scales 1e-6 to 1e6; a search over
  /// sheared and strained columns found at most 16 eps + 1.53 d), so a
  /// double caller who needs double accuracy checks the columns' dots.
  static bool Decompose(const vTMatrix44& M, vTVector3<T>& t, vTQuaternion<T>& r, vTVector3<T>& s);
  /// world[i] = world[parent[i]] * local[i] for i < n, or rootWorld *
  /// local[i] where parent[i] < 0, each product exactly the bits of
  /// MultiplyAB, through the kernel table (every set's kernel inlines its
  /// product body and gives the same bits). Parents must come first: a
  /// parent[i] >= i is refused, returning false with world[0 .. i-1]
  /// computed and world[i ..] untouched; nothing at or past index n is
  /// read. true when every i was computed. world must not overlap local or
  /// parent, and rootWorld must not be an element of world.
  static bool UpdateHierarchy(vTMatrix44* world, const vTMatrix44* local, const std::int32_t* parent, std::size_t n,
                              const vTMatrix44& rootWorld) {
    return _UpdateHierarchy(world, local, parent, n, rootWorld);
  }
  /// out[i] = FromTRS(t[i], r[i], s[i]) for i < n, the same bits on every
  /// kernel set (the float types through the kernel table, a node per lane;
  /// see vRotationKernels). The arrays need the alignment of their types only
  /// and must not overlap out.
  static void ComposeTRS(vTMatrix44* out, const vTVector3<T>* t, const vTQuaternion<T>* r, const vTVector3<T>* s,
                         std::size_t n);

  // Loading and storing, the Euler angles, off-centre and left-handed
  // builders. The copies are exact and inline; the builders are compiled in
  // the library as the others.

  /// The matrix of sixteen elements in column-major order (OpenGL's and
  /// glm's layout, value_ptr): m16[4c + r] is element (r, c). An exact copy.
  static vTMatrix44 FromColumnMajor(const T* m16) {
    vTMatrix44 r;
    std::memcpy(r.m, m16, sizeof r.m);
    return r;
  }
  /// The matrix of sixteen elements in row-major order (C's T[4][4],
  /// DirectXMath's XMFLOAT4X4): m16[4r + c] is element (r, c). Exact.
  static vTMatrix44 FromRowMajor(const T* m16) {
    vTMatrix44 r;
    for (unsigned row = 0; row < 4; ++row)
      for (unsigned column = 0; column < 4; ++column) r.m[4 * column + row] = m16[4 * row + column];
    return r;
  }
  /// Stores the sixteen elements in column-major order: m16[4c + r] = (r, c).
  void ToColumnMajor(T* m16) const { std::memcpy(m16, m, sizeof m); }
  /// Stores the sixteen elements in row-major order: m16[4r + c] = (r, c).
  void ToRowMajor(T* m16) const {
    for (unsigned row = 0; row < 4; ++row)
      for (unsigned column = 0; column < 4; ++column) m16[4 * row + column] = m[4 * column + row];
  }
  /// The Euler angles of this matrix's rotation block in the given order:
  /// vTQuaternion<T>::EulerAngles(*this, order), its bits (defined inline in
  /// Quaternion.h, which this header includes at its end).
  vTVector3<T> EulerAngles(EEulerOrder order) const;
  /// Perspective projection of the off-centre view volume whose near face is
  /// [left, right] x [bottom, top] at z = -zNear (right-handed, as glFrustum
  /// and three.js's makePerspective): (0,0) = (2 * n) / (r - l), (1,1) =
  /// (2 * n) / (t - b), (0,2) = (r + l) / (r - l), (1,2) = (t + b) / (t - b),
  /// (3,2) = -1, (3,3) = 0, and Perspective's depth row for zNear, zFar and
  /// range (zFar = +infinity as Perspective takes it). Degenerate input gives
  /// what the formulas give; the checked form refuses it.
  static vTMatrix44 PerspectiveOffCenter(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
  /// PerspectiveOffCenter into out, with the value form's bits, returning
  /// true; returns false and leaves out untouched unless the four bounds and
  /// zNear are finite, 0 < zNear < zFar (zFar may be +infinity), and every
  /// element is finite with (0,0), (1,1) and (2,3) non-zero (so left = right
  /// and bottom = top are refused; mirrored bounds are accepted).
  static bool PerspectiveOffCenter(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar,
                                   EDepthRange range);
  /// Orthographic(left, right, bottom, top, zNear, zFar, range), already
  /// off-centre; the name DirectXMath users look for.
  static vTMatrix44 OrthographicOffCenter(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range) {
    return Orthographic(left, right, bottom, top, zNear, zFar, range);
  }
  /// The checked Orthographic, under the DirectXMath name.
  static bool OrthographicOffCenter(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar,
                                    EDepthRange range) {
    return Orthographic(out, left, right, bottom, top, zNear, zFar, range);
  }
  /// The left-handed view matrix (the camera looks down its +z axis, as
  /// Direct3D's): rows s, u, f and column 3 (-Dot(s, eye), -Dot(u, eye),
  /// -Dot(f, eye), 1) for f = Normalized(target - eye), s =
  /// Normalized(Cross(up, f)), u = Cross(f, s). Computed as LookAt with rows
  /// 0 and 2 turned to 0 - x, which is those formulas' bits exactly (zeros
  /// come out +0). Degenerate input as LookAt.
  static vTMatrix44 LookAtLH(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
  /// LookAtLH into out, refusing what the checked LookAt refuses.
  static bool LookAtLH(vTMatrix44& out, const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
  /// Perspective projection for a left-handed view space (w' = +z): the
  /// bits of Perspective with column 2 turned to 0 - x, so (3,2) = +1 and
  /// z = +zNear, +zFar map to the range's near and far depth (zFar may be
  /// +infinity). Degenerate input as Perspective.
  static vTMatrix44 PerspectiveLH(T fovY, T aspect, T zNear, T zFar, EDepthRange range);
  /// PerspectiveLH into out, refusing what the checked Perspective refuses.
  static bool PerspectiveLH(vTMatrix44& out, T fovY, T aspect, T zNear, T zFar, EDepthRange range);
  /// Orthographic projection of the box [left, right] x [bottom, top] x
  /// [zNear, zFar] (left-handed: the camera looks down +z): the bits of
  /// Orthographic with column 2 turned to 0 - x.
  static vTMatrix44 OrthographicLH(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
  /// OrthographicLH into out, refusing what the checked Orthographic refuses.
  static bool OrthographicLH(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);

  /// The normal matrices of n transforms in one call: for each i < n,
  /// out[i] gets exactly the bits ComputeNormalMatrix(out[i], M[i]) gives.
  /// Where that returns false: with invertible not null, invertible[i] gets
  /// the answer (true or false for every i) and a refused out[i] is left
  /// unchanged; with invertible null, a refused out[i] becomes sixteen quiet
  /// NaN, so a caller finds it by any element being NaN (an accepted one has
  /// out(3, 3) = 1). n = 0 touches nothing (the
  /// pointers may then be null). The arrays need only the alignment of the
  /// type; the kernels have no preferred start. out may be M (the same
  /// array, element i over element i): every element is read before it is
  /// written. Arrays that overlap otherwise (out shifted against M) are not
  /// allowed: elements would be read after they were written. invertible
  /// must not overlap out or M; Debug builds of the caller assert both
  /// rules. Every kernel gives the same bits: the batch
  /// kernels put one matrix in each lane of a vector (four per SSE vector
  /// for float, four double or eight float per AVX vector) and do the steps
  /// of ComputeNormalMatrix lane for lane; a group with a refused matrix, and
  /// the last few, go matrix by matrix. Re-entrant: threads may work on
  /// disjoint parts of the arrays at once.
  static void ComputeNormalMatrices(vTMatrix44* out, const vTMatrix44* M, std::size_t n, bool* invertible = nullptr) {
    if constexpr (Aligned) {
      if (n != 0) {
        detail::AssertAligned(*out);
        detail::AssertAligned(*M);
      }
    }
    detail::AssertInPlaceOrDisjoint(out, M, n * sizeof(vTMatrix44));
    if (invertible) {
      detail::AssertDisjoint(invertible, n, out, n * sizeof(vTMatrix44));
      detail::AssertDisjoint(invertible, n, M, n * sizeof(vTMatrix44));
    }
    _ComputeNormalMatrices(out, M, n, invertible);
  }

  /// out = A * B: out(r, c) = ((A(r,0)B(0,c) + A(r,1)B(1,c)) + A(r,2)B(2,c)) + A(r,3)B(3,c),
  /// summed left to right with every product and sum rounded to T. Every
  /// kernel of a type gives the same bits. out may be A, B or both.
  static MultiplyFunction MultiplyAB;

  /// The identity matrix, of the unaligned types only: 1 at 0, 5, 10, 15, +0
  /// elsewhere. On the aligned types its type is incomplete, so reading it
  /// does not compile (only taking its address or binding a reference to it
  /// still compiles, and then fails to link).
  static const decltype(detail::IdentityTypeOf<vTMatrix44>(std::integral_constant<bool, Aligned>())) kIdentity;

  // ---- kernels ------------------------------------------------------------------
  // The kernels behind the pointers. Callers go through the pointers. The
  // one-matrix AVX kernels (product, inverse transpose, normal matrix) exist
  // for the double types only and are deleted for float
  // (detail/Matrix44Members.h); the batch kernels' AVX forms (array product,
  // batch normal matrix, hierarchy update, and the float point batch) exist
  // for every type that has the batch.

  /// SSE2 product; reads all of A and B, then writes out in 16-byte blocks
  /// (aligned stores for the aligned types). out may be A or B.
  static void _MultiplyABDefault(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B);
  /// AVX product (double only): arguments in the order (A, B, out). out may
  /// be A or B. Runs only on a processor with AVX.
  static void _MultiplyABAVX(const vTMatrix44& A, const vTMatrix44& B, vTMatrix44& out);
  /// The AVX product with the pointer's argument order (out, A, B) (double
  /// only); what MultiplyAB holds after the switch to AVX.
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
  /// Array product, SSE2: the default kernel's arithmetic per element.
  static void _MultiplyArrayDefault(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B, std::size_t n);
  /// Array product, AVX (every type; float: two columns per vector). Runs
  /// only on a processor with AVX.
  static void _MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B, std::size_t n);
  /// SSE point batch (float only), behind TransformPoints: four points per
  /// step in 128-bit registers, each lane the scalar sums of TransformPoint.
  static void _TransformPointsDefault(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
  /// AVX point batch (float only): eight points per step in 256-bit
  /// registers, the same bits as the default kernel. Runs only on a
  /// processor with AVX.
  static void _TransformPointsAVX(const vTMatrix44& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
  /// SSE/SSE2 batch normal matrix: four float matrices per vector, or the
  /// double body in a loop. out may be M.
  static void _ComputeNormalMatricesDefault(vTMatrix44* out, const vTMatrix44* M, std::size_t n, bool* invertible);
  /// AVX batch normal matrix (all four types): four double or eight float
  /// matrices per 256-bit vector, the same bits. out may be M. Runs only on
  /// a processor with AVX.
  static void _ComputeNormalMatricesAVX(vTMatrix44* out, const vTMatrix44* M, std::size_t n, bool* invertible);
  /// SSE/SSE2 hierarchy update: the default product body per node.
  static bool _UpdateHierarchyDefault(vTMatrix44* world, const vTMatrix44* local, const std::int32_t* parent,
                                      std::size_t n, const vTMatrix44& rootWorld);
  /// AVX hierarchy update (all four types): the AVX array product's body
  /// per node, the same bits. Runs only on a processor with AVX.
  static bool _UpdateHierarchyAVX(vTMatrix44* world, const vTMatrix44* local, const std::int32_t* parent, std::size_t n,
                                  const vTMatrix44& rootWorld);

 protected:
  /// out = inverse transpose of M; see ComputeInverseTransposeTransform.
  static InverseTransposeFunction _ComputeInverseTransposeTransform;
  /// out = normal matrix of M; see ComputeNormalMatrix.
  static NormalMatrixFunction _ComputeNormalMatrix;
  /// out[i] = A[i] * B[i]; see MultiplyArray.
  static MultiplyArrayFunction _MultiplyArray;
  /// The point batch behind TransformPoints (float types only).
  static TransformPointsFunction _TransformPoints;
  /// out[i] = normal matrix of M[i]; see ComputeNormalMatrices.
  static NormalMatricesFunction _ComputeNormalMatrices;
  /// The hierarchy update; see UpdateHierarchy.
  static HierarchyFunction _UpdateHierarchy;

 private:
  friend class vStreamedActivation;

  /// Kept for the exported interface (double types only; private, so only
  /// vStreamedActivation could call it, and it does not): stores the AVX
  /// set's product and inverse-transpose kernels of this type through the
  /// same install path as the switches, without asking the processor.
  /// EnableStreamedVersion is the switch to use.
  static void EnableAVXImplementation();
};

using vMatrix44f = vTMatrix44<float, false>;   ///< float matrix, aligned as float.
using vMatrix44fA = vTMatrix44<float, true>;   ///< float matrix, every object at a multiple of 16 bytes.
using vMatrix44d = vTMatrix44<double, false>;  ///< double matrix, aligned as double.
using vMatrix44dA = vTMatrix44<double, true>;  ///< double matrix, every object at a multiple of 64 bytes.

/// A * B through MultiplyAB: the same kernel and bits, so that world =
/// parent * local reads as algebra.
template <typename T, bool A>
inline vTMatrix44<T, A> operator*(const vTMatrix44<T, A>& a, const vTMatrix44<T, A>& b) {
  vTMatrix44<T, A> out;
  vTMatrix44<T, A>::MultiplyAB(out, a, b);
  return out;
}

static_assert(sizeof(vMatrix44f) == 64 && alignof(vMatrix44f) == 4, "layout");
static_assert(sizeof(vMatrix44fA) == 64 && alignof(vMatrix44fA) == 16, "layout");
static_assert(sizeof(vMatrix44d) == 128 && alignof(vMatrix44d) == 8, "layout");
static_assert(sizeof(vMatrix44dA) == 128 && alignof(vMatrix44dA) == 64, "layout");
static_assert(std::is_trivially_copyable<vMatrix44dA>::value, "plain value");
static_assert(std::is_standard_layout<vMatrix44dA>::value, "plain value");

}  // namespace QTR

#include "OstrelMath/detail/Matrix44Members.h"
// The quaternion type, for the matrix's EulerAngles (Quaternion.h includes
// this header in turn; each is read once).
#include "OstrelMath/Quaternion.h"

namespace QTR {

/// The kernel table's entries behind the float rotation arrays:
/// vTMatrix44::ComposeTRS of both float matrix types, and
/// vTQuaternion<float>::MultiplyArray and both RotateArray forms. The
/// pointers are switched with the others (plain stores, at start-up); every
/// kernel set puts a kernel with the per-call bits behind each. Callers use
/// those calls.
class OSTREL_MATH_API vRotationKernels {
 public:
  /// Signature of the kernels for the unaligned float matrix.
  using ComposeFunction = void (*)(vTMatrix44<float, false>* out, const vTVector3<float>* t,
                                   const vTQuaternion<float>* r, const vTVector3<float>* s, std::size_t n);
  /// Signature of the kernels for the aligned float matrix.
  using ComposeAlignedFunction = void (*)(vTMatrix44<float, true>* out, const vTVector3<float>* t,
                                          const vTQuaternion<float>* r, const vTVector3<float>* s, std::size_t n);
  /// Signature of the quaternion product kernels.
  using ProductFunction = void (*)(const vTQuaternion<float>* a, const vTQuaternion<float>* b, vTQuaternion<float>* out,
                                   std::size_t n);
  /// Signature of the kernels that rotate vectors.
  using RotateVectorsFunction = void (*)(const vTQuaternion<float>* q, const vTVector3<float>* in,
                                         vTVector3<float>* out, std::size_t n);
  /// Signature of the kernels that rotate points.
  using RotatePointsFunction = void (*)(const vTQuaternion<float>* q, const vTPoint3<float>* in, vTPoint3<float>* out,
                                        std::size_t n);

 protected:
  /// The kernel behind vMatrix44f::ComposeTRS.
  static ComposeFunction _ComposeTRS;
  /// The kernel behind vMatrix44fA::ComposeTRS.
  static ComposeAlignedFunction _ComposeTRSAligned;
  /// The kernel behind vTQuaternion<float>::MultiplyArray.
  static ProductFunction _MultiplyArray;
  /// The kernel behind vTQuaternion<float>::RotateArray of vectors.
  static RotateVectorsFunction _RotateVectors;
  /// The kernel behind vTQuaternion<float>::RotateArray of points.
  static RotatePointsFunction _RotatePoints;

  template <typename, bool>
  friend class vTMatrix44;
  template <typename>
  friend struct vTQuaternion;
};

}  // namespace QTR

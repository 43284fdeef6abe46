/// \file
/// Points, vectors and normals through 4x4 matrices, one at a time and over
/// arrays. Compiled inside the library (see VectorAlgebra.h), so the bits do
/// not depend on the caller's compiler or flags. M is any vTMatrix44<T, A>
/// with T float or double, acting on column vectors; every product and sum
/// is rounded to T on its own. With M(r, c) = M.m[4c + r], per row r:
///   TransformPoint:  ((M(r,0)*x + M(r,1)*y) + M(r,2)*z) + M(r,3)    (rows 0-2)
///   TransformVector: (M(r,0)*x + M(r,1)*y) + M(r,2)*z               (rows 0-2)
///   ProjectPoint:    TransformPoint's sums for rows 0-3, then rows 0-2
///                    each divided by row 3 (w)
/// TransformPoint and TransformVector ignore the bottom row (an affine M).
/// The array forms give, element for element, the bits of the single forms;
/// they take any n (0 included) and any alignment of T, and `out` may be
/// `in` (each element is read before it is written) but must not overlap it
/// otherwise (a Debug build of the library asserts it).
///
/// \code
/// const vMatrix44f M = vMatrix44f::Translation(1, 2, 3);
/// vPoint3f p = TransformPoint(M, vPoint3f(0, 0, 0));        // (1, 2, 3)
/// vVector3f v = TransformVector(M, vVector3f(1, 0, 0));     // (1, 0, 0): no translation
/// TransformPoints(M, points.data(), points.data(), points.size());  // in place, the same bits
/// vPoint3f q = M * vPoint3f(0, 0, 0);                       // TransformPoint, as glm's M * p
/// TransformPoints(M, &vertices[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), n);  // interleaved
/// \endcode
#pragma once

#include <cstddef>

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/VectorAlgebra.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

/// The point p moved by the affine transform M (translation included).
template <typename T, bool A>
OSTREL_MATH_API vTPoint3<T> TransformPoint(const vTMatrix44<T, A>& M, const vTPoint3<T>& p);
/// The vector v through the 3x3 block of M (no translation).
template <typename T, bool A>
OSTREL_MATH_API vTVector3<T> TransformVector(const vTMatrix44<T, A>& M, const vTVector3<T>& v);
/// The normal n through the normal matrix N: TransformVector(N, n), not
/// normalised. N from ComputeNormalMatrix of the world matrix (any affine
/// one), or from ComputeInverseTransposeTransform where the world matrix's
/// 3x3 rows are mutually orthogonal (S*R, not T*R*S with a non-uniform S).
template <typename T, bool A>
OSTREL_MATH_API vTVector3<T> TransformNormal(const vTMatrix44<T, A>& N, const vTVector3<T>& n);
/// The point p through the projective M, divided by w (three divisions).
template <typename T, bool A>
OSTREL_MATH_API vTPoint3<T> ProjectPoint(const vTMatrix44<T, A>& M, const vTPoint3<T>& p);

/// out[i] = TransformPoint(M, in[i]) for i < n. For float through the
/// kernel table (vTMatrix44::_TransformPoints: SSE from load, AVX after
/// vStreamedActivation::EnableStreamedVersion; the same bits).
template <typename T, bool A>
OSTREL_MATH_API void TransformPoints(const vTMatrix44<T, A>& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);
/// out[i] = TransformVector(M, in[i]) for i < n.
template <typename T, bool A>
OSTREL_MATH_API void TransformVectors(const vTMatrix44<T, A>& M, const vTVector3<T>* in, vTVector3<T>* out,
                                      std::size_t n);
/// out[i] = TransformNormal(N, in[i]) for i < n.
template <typename T, bool A>
OSTREL_MATH_API void TransformNormals(const vTMatrix44<T, A>& N, const vTVector3<T>* in, vTVector3<T>* out,
                                      std::size_t n);
/// out[i] = ProjectPoint(M, in[i]) for i < n.
template <typename T, bool A>
OSTREL_MATH_API void ProjectPoints(const vTMatrix44<T, A>& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n);

/// The four-component product M v of every row r:
/// ((M(r,0)*x + M(r,1)*y) + M(r,2)*z) + M(r,3)*w, bottom row included (no
/// division by w). The vector may have either alignment.
template <typename T, bool A, bool B>
OSTREL_MATH_API vTVec4<T, B> Transform(const vTMatrix44<T, A>& M, const vTVec4<T, B>& v);

/// out[i] = TransformPoint(M, in[i]) for i < n over interleaved data: point
/// i is read from the bytes at in + i * inStride and written to out + i *
/// outStride (three consecutive T each, any alignment, other bytes of a
/// vertex untouched), with exactly the bits of TransformPoint. For float
/// through the point batch kernel, a few dozen points at a time. Any stride
/// of at least 3 * sizeof(T); out may be in with the same stride, and must
/// not overlap it otherwise.
template <typename T, bool A>
OSTREL_MATH_API void TransformPoints(const vTMatrix44<T, A>& M, const void* in, std::size_t inStride, void* out,
                                     std::size_t outStride, std::size_t n);

///@{
/// The matrix acting as in glm and three.js: M * p is TransformPoint (the
/// translation applied, the bottom row ignored: use ProjectPoint for a
/// projection), M * v is TransformVector (no translation), M * v4 is
/// Transform (the full product). Calls into the library; the same bits.
template <typename T, bool A>
inline vTPoint3<T> operator*(const vTMatrix44<T, A>& M, const vTPoint3<T>& p) {
  return TransformPoint(M, p);
}
template <typename T, bool A>
inline vTVector3<T> operator*(const vTMatrix44<T, A>& M, const vTVector3<T>& v) {
  return TransformVector(M, v);
}
template <typename T, bool A, bool B>
inline vTVec4<T, B> operator*(const vTMatrix44<T, A>& M, const vTVec4<T, B>& v) {
  return Transform(M, v);
}
///@}

}  // namespace QTR

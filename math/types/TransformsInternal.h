// What the library's own units call of the builders and the inverse,
// bound inside the library: the exported template instantiations are weak
// symbols, and a call to one from another unit would go through the PLT.
#pragma once

#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace detail {

/// vMatrix44d::Inverse, its body inlined here.
[[gnu::flatten]] bool InverseOfDouble(vMatrix44d& out, const vMatrix44d& M);

/// The right-handed camera builders of the matrix type M, value and checked
/// forms, their bodies inlined here: what the left-handed ones turn.
/// M::Inverse, its body inlined here (for the plane transform).
template <typename M>
bool InverseOf(M& out, const M& matrix);
template <typename M, typename T>
M LookAtOf(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
template <typename M, typename T>
bool LookAtOf(M& out, const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up);
template <typename M, typename T>
M PerspectiveOf(T fovY, T aspect, T zNear, T zFar, EDepthRange range);
template <typename M, typename T>
bool PerspectiveOf(M& out, T fovY, T aspect, T zNear, T zFar, EDepthRange range);
template <typename M, typename T>
M OrthographicOf(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);
template <typename M, typename T>
bool OrthographicOf(M& out, T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range);

}  // namespace detail
}  // namespace QTR

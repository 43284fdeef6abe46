// detail::NonDeduced, for the scalar operands of the vector and quaternion
// operators. Not part of the manual.
#pragma once

/// \cond
namespace QTR {
namespace detail {
// Keeps a scalar parameter out of deduction, so that v * 2 and v * 0.5 work
// for float vectors too (the scalar converts to T).
template <typename T>
struct NonDeduced {
  using type = T;
};
}  // namespace detail
}  // namespace QTR
/// \endcond

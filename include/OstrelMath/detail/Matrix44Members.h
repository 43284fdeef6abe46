// Declarations of vTMatrix44's static members, one per member and type. The library defines each once
// (math/types/Matrix44.cpp, math/kernels/); declaring them here keeps every caller on the exported objects and
// functions. Included at the end of OstrelMath/Matrix44.h; not part of the manual.
//
// One block per static member, in the order of the class. A member that
// exists for some types only is deleted for the others, so that using it
// there fails to compile rather than to link. A new static member adds its
// block here.
#pragma once

/// \cond
namespace QTR {

// kIdentity: the unaligned types only (the aligned types declare it with an
// incomplete type, see detail::IdentityTypeOf).
template <>
OSTREL_MATH_MEMBER_API const vMatrix44f vMatrix44f::kIdentity;
template <>
OSTREL_MATH_MEMBER_API const vMatrix44d vMatrix44d::kIdentity;

// MultiplyAB: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::MultiplyFunction vMatrix44f::MultiplyAB;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::MultiplyFunction vMatrix44fA::MultiplyAB;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::MultiplyFunction vMatrix44d::MultiplyAB;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::MultiplyFunction vMatrix44dA::MultiplyAB;

// _ComputeInverseTransposeTransform: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::InverseTransposeFunction vMatrix44f::_ComputeInverseTransposeTransform;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::InverseTransposeFunction vMatrix44fA::_ComputeInverseTransposeTransform;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::InverseTransposeFunction vMatrix44d::_ComputeInverseTransposeTransform;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::InverseTransposeFunction vMatrix44dA::_ComputeInverseTransposeTransform;

// _MultiplyABAVX: the double types; deleted for float.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::_MultiplyABAVX(const vMatrix44d& A, const vMatrix44d& B, vMatrix44d& out);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::_MultiplyABAVX(const vMatrix44dA& A, const vMatrix44dA& B, vMatrix44dA& out);
template <>
void vMatrix44f::_MultiplyABAVX(const vMatrix44f& A, const vMatrix44f& B, vMatrix44f& out) = delete;
template <>
void vMatrix44fA::_MultiplyABAVX(const vMatrix44fA& A, const vMatrix44fA& B, vMatrix44fA& out) = delete;

// _MultiplyABAVXEntry: the double types; deleted for float.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::_MultiplyABAVXEntry(vMatrix44d& out, const vMatrix44d& A, const vMatrix44d& B);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::_MultiplyABAVXEntry(vMatrix44dA& out, const vMatrix44dA& A,
                                                             const vMatrix44dA& B);
template <>
void vMatrix44f::_MultiplyABAVXEntry(vMatrix44f& out, const vMatrix44f& A, const vMatrix44f& B) = delete;
template <>
void vMatrix44fA::_MultiplyABAVXEntry(vMatrix44fA& out, const vMatrix44fA& A, const vMatrix44fA& B) = delete;

// _ComputeInverseTransposeTransformAVX: the double types; deleted for float.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::_ComputeInverseTransposeTransformAVX(vMatrix44d& out, const vMatrix44d& M);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::_ComputeInverseTransposeTransformAVX(vMatrix44dA& out, const vMatrix44dA& M);
template <>
void vMatrix44f::_ComputeInverseTransposeTransformAVX(vMatrix44f& out, const vMatrix44f& M) = delete;
template <>
void vMatrix44fA::_ComputeInverseTransposeTransformAVX(vMatrix44fA& out, const vMatrix44fA& M) = delete;

// _ComputeNormalMatrix: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::NormalMatrixFunction vMatrix44f::_ComputeNormalMatrix;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::NormalMatrixFunction vMatrix44fA::_ComputeNormalMatrix;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::NormalMatrixFunction vMatrix44d::_ComputeNormalMatrix;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::NormalMatrixFunction vMatrix44dA::_ComputeNormalMatrix;

// _ComputeNormalMatrixAVX: the double types; deleted for float.
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44d::_ComputeNormalMatrixAVX(vMatrix44d& out, const vMatrix44d& M);
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44dA::_ComputeNormalMatrixAVX(vMatrix44dA& out, const vMatrix44dA& M);
template <>
bool vMatrix44f::_ComputeNormalMatrixAVX(vMatrix44f& out, const vMatrix44f& M) = delete;
template <>
bool vMatrix44fA::_ComputeNormalMatrixAVX(vMatrix44fA& out, const vMatrix44fA& M) = delete;

// _MultiplyArray: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::MultiplyArrayFunction vMatrix44f::_MultiplyArray;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::MultiplyArrayFunction vMatrix44fA::_MultiplyArray;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::MultiplyArrayFunction vMatrix44d::_MultiplyArray;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::MultiplyArrayFunction vMatrix44dA::_MultiplyArray;

// _MultiplyArrayAVX: all four types (float: two columns per vector), each
// defined once in the AVX kernels.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44f::_MultiplyArrayAVX(vMatrix44f* out, const vMatrix44f* A, const vMatrix44f* B,
                                                          std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44fA::_MultiplyArrayAVX(vMatrix44fA* out, const vMatrix44fA* A, const vMatrix44fA* B,
                                                           std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::_MultiplyArrayAVX(vMatrix44d* out, const vMatrix44d* A, const vMatrix44d* B,
                                                          std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::_MultiplyArrayAVX(vMatrix44dA* out, const vMatrix44dA* A, const vMatrix44dA* B,
                                                           std::size_t n);

// _TransformPoints and its kernels: the float types only; the kernels are
// deleted for double (TransformPoints of double is a plain loop).
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::TransformPointsFunction vMatrix44f::_TransformPoints;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::TransformPointsFunction vMatrix44fA::_TransformPoints;
template <>
OSTREL_MATH_MEMBER_API void vMatrix44f::_TransformPointsDefault(const vMatrix44f& M, const vPoint3f* in, vPoint3f* out,
                                                                std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44fA::_TransformPointsDefault(const vMatrix44fA& M, const vPoint3f* in,
                                                                 vPoint3f* out, std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44f::_TransformPointsAVX(const vMatrix44f& M, const vPoint3f* in, vPoint3f* out,
                                                            std::size_t n);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44fA::_TransformPointsAVX(const vMatrix44fA& M, const vPoint3f* in, vPoint3f* out,
                                                             std::size_t n);
template <>
void vMatrix44d::_TransformPointsDefault(const vMatrix44d& M, const vPoint3d* in, vPoint3d* out,
                                         std::size_t n) = delete;
template <>
void vMatrix44dA::_TransformPointsDefault(const vMatrix44dA& M, const vPoint3d* in, vPoint3d* out,
                                          std::size_t n) = delete;
template <>
void vMatrix44d::_TransformPointsAVX(const vMatrix44d& M, const vPoint3d* in, vPoint3d* out, std::size_t n) = delete;
template <>
void vMatrix44dA::_TransformPointsAVX(const vMatrix44dA& M, const vPoint3d* in, vPoint3d* out, std::size_t n) = delete;

// _ComputeNormalMatrices: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::NormalMatricesFunction vMatrix44f::_ComputeNormalMatrices;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::NormalMatricesFunction vMatrix44fA::_ComputeNormalMatrices;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::NormalMatricesFunction vMatrix44d::_ComputeNormalMatrices;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::NormalMatricesFunction vMatrix44dA::_ComputeNormalMatrices;

// _ComputeNormalMatricesAVX: all four types.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44f::_ComputeNormalMatricesAVX(vMatrix44f* out, const vMatrix44f* M, std::size_t n,
                                                                  bool* invertible);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44fA::_ComputeNormalMatricesAVX(vMatrix44fA* out, const vMatrix44fA* M,
                                                                   std::size_t n, bool* invertible);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::_ComputeNormalMatricesAVX(vMatrix44d* out, const vMatrix44d* M, std::size_t n,
                                                                  bool* invertible);
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::_ComputeNormalMatricesAVX(vMatrix44dA* out, const vMatrix44dA* M,
                                                                   std::size_t n, bool* invertible);

// _UpdateHierarchy: all four types.
template <>
OSTREL_MATH_MEMBER_API vMatrix44f::HierarchyFunction vMatrix44f::_UpdateHierarchy;
template <>
OSTREL_MATH_MEMBER_API vMatrix44fA::HierarchyFunction vMatrix44fA::_UpdateHierarchy;
template <>
OSTREL_MATH_MEMBER_API vMatrix44d::HierarchyFunction vMatrix44d::_UpdateHierarchy;
template <>
OSTREL_MATH_MEMBER_API vMatrix44dA::HierarchyFunction vMatrix44dA::_UpdateHierarchy;

// _UpdateHierarchyAVX: all four types, each defined once in the AVX unit.
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44f::_UpdateHierarchyAVX(vMatrix44f* world, const vMatrix44f* local,
                                                            const std::int32_t* parent, std::size_t n,
                                                            const vMatrix44f& rootWorld);
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44fA::_UpdateHierarchyAVX(vMatrix44fA* world, const vMatrix44fA* local,
                                                             const std::int32_t* parent, std::size_t n,
                                                             const vMatrix44fA& rootWorld);
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44d::_UpdateHierarchyAVX(vMatrix44d* world, const vMatrix44d* local,
                                                            const std::int32_t* parent, std::size_t n,
                                                            const vMatrix44d& rootWorld);
template <>
OSTREL_MATH_MEMBER_API bool vMatrix44dA::_UpdateHierarchyAVX(vMatrix44dA* world, const vMatrix44dA* local,
                                                             const std::int32_t* parent, std::size_t n,
                                                             const vMatrix44dA& rootWorld);

// EnableAVXImplementation: the double types; deleted for float.
template <>
OSTREL_MATH_MEMBER_API void vMatrix44d::EnableAVXImplementation();
template <>
OSTREL_MATH_MEMBER_API void vMatrix44dA::EnableAVXImplementation();
template <>
void vMatrix44f::EnableAVXImplementation() = delete;
template <>
void vMatrix44fA::EnableAVXImplementation() = delete;

}  // namespace QTR
/// \endcond

// The kernel table: its pointers with their bindings at load, and the
// switches between the kernel sets. Baseline code: nothing here may execute
// an AVX instruction.
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "kernels/KernelSets.h"

namespace QTR {

using kernels::kAVXSet;
using kernels::kDefaultSet;

// The default set is a constant expression, so the pointers are
// constant-initialised: static data, in place when the library is mapped,
// before any load-time code runs.
template <>
vMatrix44f::MultiplyFunction vMatrix44f::MultiplyAB = kDefaultSet.productF;
template <>
vMatrix44fA::MultiplyFunction vMatrix44fA::MultiplyAB = kDefaultSet.productFA;
template <>
vMatrix44d::MultiplyFunction vMatrix44d::MultiplyAB = kDefaultSet.productD;
template <>
vMatrix44dA::MultiplyFunction vMatrix44dA::MultiplyAB = kDefaultSet.productDA;

template <>
vMatrix44f::InverseTransposeFunction vMatrix44f::_ComputeInverseTransposeTransform = kDefaultSet.inverseTransposeF;
template <>
vMatrix44fA::InverseTransposeFunction vMatrix44fA::_ComputeInverseTransposeTransform = kDefaultSet.inverseTransposeFA;
template <>
vMatrix44d::InverseTransposeFunction vMatrix44d::_ComputeInverseTransposeTransform = kDefaultSet.inverseTransposeD;
template <>
vMatrix44dA::InverseTransposeFunction vMatrix44dA::_ComputeInverseTransposeTransform = kDefaultSet.inverseTransposeDA;

template <>
vMatrix44f::NormalMatrixFunction vMatrix44f::_ComputeNormalMatrix = kDefaultSet.normalMatrixF;
template <>
vMatrix44fA::NormalMatrixFunction vMatrix44fA::_ComputeNormalMatrix = kDefaultSet.normalMatrixFA;
template <>
vMatrix44d::NormalMatrixFunction vMatrix44d::_ComputeNormalMatrix = kDefaultSet.normalMatrixD;
template <>
vMatrix44dA::NormalMatrixFunction vMatrix44dA::_ComputeNormalMatrix = kDefaultSet.normalMatrixDA;

template <>
vMatrix44f::TransformPointsFunction vMatrix44f::_TransformPoints = kDefaultSet.transformPointsF;
template <>
vMatrix44fA::TransformPointsFunction vMatrix44fA::_TransformPoints = kDefaultSet.transformPointsFA;

template <>
vMatrix44f::NormalMatricesFunction vMatrix44f::_ComputeNormalMatrices = kDefaultSet.normalMatricesF;
template <>
vMatrix44fA::NormalMatricesFunction vMatrix44fA::_ComputeNormalMatrices = kDefaultSet.normalMatricesFA;
template <>
vMatrix44d::NormalMatricesFunction vMatrix44d::_ComputeNormalMatrices = kDefaultSet.normalMatricesD;
template <>
vMatrix44dA::NormalMatricesFunction vMatrix44dA::_ComputeNormalMatrices = kDefaultSet.normalMatricesDA;

vFrustum::ClassifyBoxesFunction vFrustum::_ClassifyBoxes = kDefaultSet.classifyBoxes;
vFrustum::ClassifySpheresFunction vFrustum::_ClassifySpheres = kDefaultSet.classifySpheres;
vFrustum::CollectVisibleFunction vFrustum::_CollectVisible = kDefaultSet.collectVisible;

vBoxVolume::TransformArrayFunction vBoxVolume::_TransformArray = kDefaultSet.transformBoxes;
vBoxVolume::TransformArrayEachFunction vBoxVolume::_TransformArrayEach = kDefaultSet.transformBoxesEach;

template <>
vMatrix44f::MultiplyArrayFunction vMatrix44f::_MultiplyArray = kDefaultSet.productArrayF;
template <>
vMatrix44fA::MultiplyArrayFunction vMatrix44fA::_MultiplyArray = kDefaultSet.productArrayFA;
template <>
vMatrix44d::MultiplyArrayFunction vMatrix44d::_MultiplyArray = kDefaultSet.productArrayD;
template <>
vMatrix44dA::MultiplyArrayFunction vMatrix44dA::_MultiplyArray = kDefaultSet.productArrayDA;

template <>
vMatrix44f::HierarchyFunction vMatrix44f::_UpdateHierarchy = kDefaultSet.hierarchyF;
template <>
vMatrix44fA::HierarchyFunction vMatrix44fA::_UpdateHierarchy = kDefaultSet.hierarchyFA;
template <>
vMatrix44d::HierarchyFunction vMatrix44d::_UpdateHierarchy = kDefaultSet.hierarchyD;
template <>
vMatrix44dA::HierarchyFunction vMatrix44dA::_UpdateHierarchy = kDefaultSet.hierarchyDA;

template <>
void vMatrix44d::EnableAVXImplementation() {
  MultiplyAB = kAVXSet.productD;
  _ComputeInverseTransposeTransform = kAVXSet.inverseTransposeD;
}
template <>
void vMatrix44dA::EnableAVXImplementation() {
  MultiplyAB = kAVXSet.productDA;
  _ComputeInverseTransposeTransform = kAVXSet.inverseTransposeDA;
}

void vStreamedActivation::EnableStreamedVersion() {
  vCPUInfos infos;  // filled by GetCPUInfos; the answer is not kept
  GetCPUInfos(infos);
  if (kernels::Runs(kAVXSet, infos)) kernels::InstallSet(kAVXSet);
}

void vStreamedActivation::DisableStreamedVersion() { kernels::InstallSet(kDefaultSet); }

}  // namespace QTR

// The batch kernels' pointers, with their bindings at load: constant-
// initialised from the default set, so they are in place when the library is
// mapped. The switches (KernelTable.cpp) store them with the others.
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/KernelSets.h"

namespace QTR {

using kernels::kDefaultSet;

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

}  // namespace QTR

// The kernel table, described once. A kernel set names the processor
// features it needs and the kernel it puts behind every pointer of the table;
// ForEachBinding walks the pointers, so that installing a set, reading the
// table, comparing two tables and reporting one are each written once.
//
// Adding a kernel family: declare its pointer and kernels in the class's
// public header (and their per-type declarations in its detail/ list), write the
// kernels in a kernel unit, define the pointer in KernelTable.cpp
// (constant-initialised from kDefaultSet), add a field per pointer to
// KernelSet, fill it in both sets, and add one line per pointer to
// ForEachBinding. The switches, the module hook, the tests of the table, the
// fuzzers, the benchmarks and the demo's report then take it up unchanged.
//
// Baseline code: never include this from the AVX unit (it would emit the
// inline functions below with AVX encodings).
#pragma once

#include <cstdint>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace kernels {

/// The kernel behind every pointer of the table.
struct KernelSet {
  const char* name;               ///< "default" or "AVX"
  std::uint8_t requiredFeatures;  ///< bits of vCPUInfos::uFeatures the kernels execute

  vMatrix44f::MultiplyFunction productF;
  vMatrix44f::InverseTransposeFunction inverseTransposeF;
  vMatrix44fA::MultiplyFunction productFA;
  vMatrix44fA::InverseTransposeFunction inverseTransposeFA;
  vMatrix44d::MultiplyFunction productD;
  vMatrix44d::InverseTransposeFunction inverseTransposeD;
  vMatrix44dA::MultiplyFunction productDA;
  vMatrix44dA::InverseTransposeFunction inverseTransposeDA;

  vMatrix44f::NormalMatrixFunction normalMatrixF;
  vMatrix44fA::NormalMatrixFunction normalMatrixFA;
  vMatrix44d::NormalMatrixFunction normalMatrixD;
  vMatrix44dA::NormalMatrixFunction normalMatrixDA;
  // Batch kernels: one call over an array.
  vFrustum::ClassifyBoxesFunction classifyBoxes;
  vFrustum::ClassifySpheresFunction classifySpheres;
  vFrustum::CollectVisibleFunction collectVisible;
  vBoxVolume::TransformArrayFunction transformBoxes;
  vBoxVolume::TransformArrayEachFunction transformBoxesEach;
  vMatrix44f::MultiplyArrayFunction productArrayF;
  vMatrix44fA::MultiplyArrayFunction productArrayFA;
  vMatrix44d::MultiplyArrayFunction productArrayD;
  vMatrix44dA::MultiplyArrayFunction productArrayDA;
  vMatrix44f::TransformPointsFunction transformPointsF;
  vMatrix44fA::TransformPointsFunction transformPointsFA;

  vMatrix44f::NormalMatricesFunction normalMatricesF;
  vMatrix44fA::NormalMatricesFunction normalMatricesFA;
  vMatrix44d::NormalMatricesFunction normalMatricesD;
  vMatrix44dA::NormalMatricesFunction normalMatricesDA;

  vMatrix44f::HierarchyFunction hierarchyF;
  vMatrix44fA::HierarchyFunction hierarchyFA;
  vMatrix44d::HierarchyFunction hierarchyD;
  vMatrix44dA::HierarchyFunction hierarchyDA;
};

/// SSE2 only: the bindings at load.
inline constexpr KernelSet kDefaultSet = {
    "default",
    0,
    &vMatrix44f::_MultiplyABDefault,
    &vMatrix44f::_ComputeInverseTransposeTransformDefault,
    &vMatrix44fA::_MultiplyABDefault,
    &vMatrix44fA::_ComputeInverseTransposeTransformDefault,
    &vMatrix44d::_MultiplyABDefault,
    &vMatrix44d::_ComputeInverseTransposeTransformDefault,
    &vMatrix44dA::_MultiplyABDefault,
    &vMatrix44dA::_ComputeInverseTransposeTransformDefault,
    &vMatrix44f::_ComputeNormalMatrixDefault,
    &vMatrix44fA::_ComputeNormalMatrixDefault,
    &vMatrix44d::_ComputeNormalMatrixDefault,
    &vMatrix44dA::_ComputeNormalMatrixDefault,
    &vFrustum::_ClassifyBoxesDefault,
    &vFrustum::_ClassifySpheresDefault,
    &vFrustum::_CollectVisibleDefault,
    &vBoxVolume::_TransformArrayDefault,
    &vBoxVolume::_TransformArrayEachDefault,
    &vMatrix44f::_MultiplyArrayDefault,
    &vMatrix44fA::_MultiplyArrayDefault,
    &vMatrix44d::_MultiplyArrayDefault,
    &vMatrix44dA::_MultiplyArrayDefault,
    &vMatrix44f::_TransformPointsDefault,
    &vMatrix44fA::_TransformPointsDefault,
    &vMatrix44f::_ComputeNormalMatricesDefault,
    &vMatrix44fA::_ComputeNormalMatricesDefault,
    &vMatrix44d::_ComputeNormalMatricesDefault,
    &vMatrix44dA::_ComputeNormalMatricesDefault,
    &vMatrix44f::_UpdateHierarchyDefault,
    &vMatrix44fA::_UpdateHierarchyDefault,
    &vMatrix44d::_UpdateHierarchyDefault,
    &vMatrix44dA::_UpdateHierarchyDefault,
};

/// What EnableStreamedVersion binds on a processor with AVX. The float
/// product, inverse transpose and normal matrix have no AVX kernel: they
/// stay default. The batch kernels (normal matrices included) and the float
/// point transform have AVX kernels for float too.
inline constexpr KernelSet kAVXSet = {
    "AVX",
    kCPUFeatureAVX,
    &vMatrix44f::_MultiplyABDefault,
    &vMatrix44f::_ComputeInverseTransposeTransformDefault,
    &vMatrix44fA::_MultiplyABDefault,
    &vMatrix44fA::_ComputeInverseTransposeTransformDefault,
    &vMatrix44d::_MultiplyABAVXEntry,
    &vMatrix44d::_ComputeInverseTransposeTransformAVX,
    &vMatrix44dA::_MultiplyABAVXEntry,
    &vMatrix44dA::_ComputeInverseTransposeTransformAVX,
    &vMatrix44f::_ComputeNormalMatrixDefault,
    &vMatrix44fA::_ComputeNormalMatrixDefault,
    &vMatrix44d::_ComputeNormalMatrixAVX,
    &vMatrix44dA::_ComputeNormalMatrixAVX,
    &vFrustum::_ClassifyBoxesAVX,
    &vFrustum::_ClassifySpheresAVX,
    &vFrustum::_CollectVisibleAVX,
    &vBoxVolume::_TransformArrayAVX,
    &vBoxVolume::_TransformArrayEachAVX,
    &vMatrix44f::_MultiplyArrayAVX,
    &vMatrix44fA::_MultiplyArrayAVX,
    &vMatrix44d::_MultiplyArrayAVX,
    &vMatrix44dA::_MultiplyArrayAVX,
    &vMatrix44f::_TransformPointsAVX,
    &vMatrix44fA::_TransformPointsAVX,
    &vMatrix44f::_ComputeNormalMatricesAVX,
    &vMatrix44fA::_ComputeNormalMatricesAVX,
    &vMatrix44d::_ComputeNormalMatricesAVX,
    &vMatrix44dA::_ComputeNormalMatricesAVX,
    &vMatrix44f::_UpdateHierarchyAVX,
    &vMatrix44fA::_UpdateHierarchyAVX,
    &vMatrix44d::_UpdateHierarchyAVX,
    &vMatrix44dA::_UpdateHierarchyAVX,
};

/// Every set, default first.
inline constexpr const KernelSet* kKernelSets[] = {&kDefaultSet, &kAVXSet};

namespace detail {
// The inverse-transpose and normal-matrix pointers are protected; a derived
// type may name them.
template <typename M>
struct TableAccess : M {
  using M::_ComputeInverseTransposeTransform;
  using M::_ComputeNormalMatrices;
  using M::_ComputeNormalMatrix;
  using M::_MultiplyArray;
  using M::_TransformPoints;
  using M::_UpdateHierarchy;
};
// The same for the batch pointers of the volumes.
struct FrustumAccess : vFrustum {
  using vFrustum::_ClassifyBoxes;
  using vFrustum::_ClassifySpheres;
  using vFrustum::_CollectVisible;
};
struct BoxAccess : vBoxVolume {
  using vBoxVolume::_TransformArray;
  using vBoxVolume::_TransformArrayEach;
};
}  // namespace detail

/// Calls visit(matrixType, pointerName, field, pointer) for every pointer of
/// the table, in the order the switches store them: field is the member of
/// KernelSet that holds its kernel, pointer the live pointer itself.
template <typename Visitor>
void ForEachBinding(Visitor&& visit) {
  visit("vTMatrix44<float, false>", "MultiplyAB", &KernelSet::productF, vMatrix44f::MultiplyAB);
  visit("vTMatrix44<float, false>", "_ComputeInverseTransposeTransform", &KernelSet::inverseTransposeF,
        detail::TableAccess<vMatrix44f>::_ComputeInverseTransposeTransform);
  visit("vTMatrix44<float, true>", "MultiplyAB", &KernelSet::productFA, vMatrix44fA::MultiplyAB);
  visit("vTMatrix44<float, true>", "_ComputeInverseTransposeTransform", &KernelSet::inverseTransposeFA,
        detail::TableAccess<vMatrix44fA>::_ComputeInverseTransposeTransform);
  visit("vTMatrix44<double, false>", "MultiplyAB", &KernelSet::productD, vMatrix44d::MultiplyAB);
  visit("vTMatrix44<double, false>", "_ComputeInverseTransposeTransform", &KernelSet::inverseTransposeD,
        detail::TableAccess<vMatrix44d>::_ComputeInverseTransposeTransform);
  visit("vTMatrix44<double, true>", "MultiplyAB", &KernelSet::productDA, vMatrix44dA::MultiplyAB);
  visit("vTMatrix44<double, true>", "_ComputeInverseTransposeTransform", &KernelSet::inverseTransposeDA,
        detail::TableAccess<vMatrix44dA>::_ComputeInverseTransposeTransform);
  visit("vTMatrix44<float, false>", "_ComputeNormalMatrix", &KernelSet::normalMatrixF,
        detail::TableAccess<vMatrix44f>::_ComputeNormalMatrix);
  visit("vTMatrix44<float, true>", "_ComputeNormalMatrix", &KernelSet::normalMatrixFA,
        detail::TableAccess<vMatrix44fA>::_ComputeNormalMatrix);
  visit("vTMatrix44<double, false>", "_ComputeNormalMatrix", &KernelSet::normalMatrixD,
        detail::TableAccess<vMatrix44d>::_ComputeNormalMatrix);
  visit("vTMatrix44<double, true>", "_ComputeNormalMatrix", &KernelSet::normalMatrixDA,
        detail::TableAccess<vMatrix44dA>::_ComputeNormalMatrix);
  visit("vFrustum", "_ClassifyBoxes", &KernelSet::classifyBoxes, detail::FrustumAccess::_ClassifyBoxes);
  visit("vFrustum", "_ClassifySpheres", &KernelSet::classifySpheres, detail::FrustumAccess::_ClassifySpheres);
  visit("vFrustum", "_CollectVisible", &KernelSet::collectVisible, detail::FrustumAccess::_CollectVisible);
  visit("vBoxVolume", "_TransformArray", &KernelSet::transformBoxes, detail::BoxAccess::_TransformArray);
  visit("vBoxVolume", "_TransformArrayEach", &KernelSet::transformBoxesEach, detail::BoxAccess::_TransformArrayEach);
  visit("vTMatrix44<float, false>", "_MultiplyArray", &KernelSet::productArrayF,
        detail::TableAccess<vMatrix44f>::_MultiplyArray);
  visit("vTMatrix44<float, true>", "_MultiplyArray", &KernelSet::productArrayFA,
        detail::TableAccess<vMatrix44fA>::_MultiplyArray);
  visit("vTMatrix44<double, false>", "_MultiplyArray", &KernelSet::productArrayD,
        detail::TableAccess<vMatrix44d>::_MultiplyArray);
  visit("vTMatrix44<double, true>", "_MultiplyArray", &KernelSet::productArrayDA,
        detail::TableAccess<vMatrix44dA>::_MultiplyArray);
  visit("vTMatrix44<float, false>", "_TransformPoints", &KernelSet::transformPointsF,
        detail::TableAccess<vMatrix44f>::_TransformPoints);
  visit("vTMatrix44<float, true>", "_TransformPoints", &KernelSet::transformPointsFA,
        detail::TableAccess<vMatrix44fA>::_TransformPoints);
  visit("vTMatrix44<float, false>", "_ComputeNormalMatrices", &KernelSet::normalMatricesF,
        detail::TableAccess<vMatrix44f>::_ComputeNormalMatrices);
  visit("vTMatrix44<float, true>", "_ComputeNormalMatrices", &KernelSet::normalMatricesFA,
        detail::TableAccess<vMatrix44fA>::_ComputeNormalMatrices);
  visit("vTMatrix44<double, false>", "_ComputeNormalMatrices", &KernelSet::normalMatricesD,
        detail::TableAccess<vMatrix44d>::_ComputeNormalMatrices);
  visit("vTMatrix44<double, true>", "_ComputeNormalMatrices", &KernelSet::normalMatricesDA,
        detail::TableAccess<vMatrix44dA>::_ComputeNormalMatrices);
  visit("vTMatrix44<float, false>", "_UpdateHierarchy", &KernelSet::hierarchyF,
        detail::TableAccess<vMatrix44f>::_UpdateHierarchy);
  visit("vTMatrix44<float, true>", "_UpdateHierarchy", &KernelSet::hierarchyFA,
        detail::TableAccess<vMatrix44fA>::_UpdateHierarchy);
  visit("vTMatrix44<double, false>", "_UpdateHierarchy", &KernelSet::hierarchyD,
        detail::TableAccess<vMatrix44d>::_UpdateHierarchy);
  visit("vTMatrix44<double, true>", "_UpdateHierarchy", &KernelSet::hierarchyDA,
        detail::TableAccess<vMatrix44dA>::_UpdateHierarchy);
}

/// Which pointers an installation writes.
enum class Install {
  kSwitched,  ///< only those whose kernel differs between the sets (what the switches do)
  kEvery,     ///< all of them (tests that put a whole set in place)
};

/// Puts `set` in the table with plain stores, one pointer after the other:
/// nobody may call through the affected pointers meanwhile.
inline void InstallSet(const KernelSet& set, Install which = Install::kSwitched) {
  ForEachBinding([&](const char*, const char*, auto field, auto& pointer) {
    if (which == Install::kEvery || kDefaultSet.*field != kAVXSet.*field) pointer = set.*field;
  });
}

/// The table as it is now, as a set named "current".
inline KernelSet CurrentBindings() {
  KernelSet current{};
  current.name = "current";
  ForEachBinding([&](const char*, const char*, auto field, auto& pointer) { current.*field = pointer; });
  return current;
}

/// True when the processor described by `infos` runs every kernel of `set`.
inline bool Runs(const KernelSet& set, const vCPUInfos& infos) {
  return (infos.uFeatures & set.requiredFeatures) == set.requiredFeatures;
}

}  // namespace kernels
}  // namespace QTR

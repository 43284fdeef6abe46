// The kernel table: the eight pointers with their bindings at load, the AVX
// entries, and the switches between the default and the AVX kernels.
// Baseline code: nothing here may execute an AVX instruction.
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"

namespace QTR {
namespace {

// The bindings at load as constant expressions, so that the pointers below are
// constant-initialised: static data, in place when the library is mapped,
// before any load-time code runs.
template <typename T, bool Aligned>
constexpr typename vTMatrix44<T, Aligned>::MultiplyFunction kDefaultProduct =
    &vTMatrix44<T, Aligned>::_MultiplyABDefault;

template <typename T, bool Aligned>
constexpr typename vTMatrix44<T, Aligned>::InverseTransposeFunction kDefaultInverseTranspose =
    &vTMatrix44<T, Aligned>::_ComputeInverseTransposeTransformDefault;

}  // namespace

template <>
vTMatrix44<float, false>::MultiplyFunction vTMatrix44<float, false>::MultiplyAB = kDefaultProduct<float, false>;
template <>
vTMatrix44<float, true>::MultiplyFunction vTMatrix44<float, true>::MultiplyAB = kDefaultProduct<float, true>;
template <>
vTMatrix44<double, false>::MultiplyFunction vTMatrix44<double, false>::MultiplyAB = kDefaultProduct<double, false>;
template <>
vTMatrix44<double, true>::MultiplyFunction vTMatrix44<double, true>::MultiplyAB = kDefaultProduct<double, true>;

template <>
vTMatrix44<float, false>::InverseTransposeFunction vTMatrix44<float, false>::_ComputeInverseTransposeTransform =
    kDefaultInverseTranspose<float, false>;
template <>
vTMatrix44<float, true>::InverseTransposeFunction vTMatrix44<float, true>::_ComputeInverseTransposeTransform =
    kDefaultInverseTranspose<float, true>;
template <>
vTMatrix44<double, false>::InverseTransposeFunction vTMatrix44<double, false>::_ComputeInverseTransposeTransform =
    kDefaultInverseTranspose<double, false>;
template <>
vTMatrix44<double, true>::InverseTransposeFunction vTMatrix44<double, true>::_ComputeInverseTransposeTransform =
    kDefaultInverseTranspose<double, true>;

// The entries only reorder (out, A, B) into (A, B, out) and jump to the
// kernel, which returns straight to the caller. The kernel lives in another
// unit, so it cannot be inlined here and no AVX instruction lands in this one.
template <>
void vTMatrix44<double, false>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  _MultiplyABAVX(A, B, out);
}
template <>
void vTMatrix44<double, true>::_MultiplyABAVXEntry(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  _MultiplyABAVX(A, B, out);
}

template <>
void vTMatrix44<double, false>::EnableAVXImplementation() {
  MultiplyAB = &_MultiplyABAVXEntry;
  _ComputeInverseTransposeTransform = &_ComputeInverseTransposeTransformAVX;
}
template <>
void vTMatrix44<double, true>::EnableAVXImplementation() {
  MultiplyAB = &_MultiplyABAVXEntry;
  _ComputeInverseTransposeTransform = &_ComputeInverseTransposeTransformAVX;
}

void vStreamedActivation::EnableStreamedVersion() {
  vCPUInfos infos;  // filled by GetCPUInfos; the answer is not kept
  GetCPUInfos(infos);
  if (infos.uFeatures & kCPUFeatureAVX) {
    vTMatrix44<double, false>::EnableAVXImplementation();
    vTMatrix44<double, true>::EnableAVXImplementation();
  }
}

void vStreamedActivation::DisableStreamedVersion() {
  vTMatrix44<double, false>::MultiplyAB = kDefaultProduct<double, false>;
  vTMatrix44<double, false>::_ComputeInverseTransposeTransform = kDefaultInverseTranspose<double, false>;
  vTMatrix44<double, true>::MultiplyAB = kDefaultProduct<double, true>;
  vTMatrix44<double, true>::_ComputeInverseTransposeTransform = kDefaultInverseTranspose<double, true>;
}

}  // namespace QTR

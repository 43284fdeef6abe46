// The kernel table: the eight pointers, their bindings at load, and the
// switches between the default and the AVX kernels. A first version.
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"

namespace QTR {

template <>
vTMatrix44<float, false>::MultiplyFunction vTMatrix44<float, false>::MultiplyAB = &vTMatrix44<float, false>::_MultiplyABDefault;
template <>
vTMatrix44<float, true>::MultiplyFunction vTMatrix44<float, true>::MultiplyAB = &vTMatrix44<float, true>::_MultiplyABDefault;
template <>
vTMatrix44<double, false>::MultiplyFunction vTMatrix44<double, false>::MultiplyAB = &vTMatrix44<double, false>::_MultiplyABDefault;
template <>
vTMatrix44<double, true>::MultiplyFunction vTMatrix44<double, true>::MultiplyAB = &vTMatrix44<double, true>::_MultiplyABDefault;

template <>
vTMatrix44<float, false>::InverseTransposeFunction vTMatrix44<float, false>::_ComputeInverseTransposeTransform =
    &vTMatrix44<float, false>::_ComputeInverseTransposeTransformDefault;
template <>
vTMatrix44<float, true>::InverseTransposeFunction vTMatrix44<float, true>::_ComputeInverseTransposeTransform =
    &vTMatrix44<float, true>::_ComputeInverseTransposeTransformDefault;
template <>
vTMatrix44<double, false>::InverseTransposeFunction vTMatrix44<double, false>::_ComputeInverseTransposeTransform =
    &vTMatrix44<double, false>::_ComputeInverseTransposeTransformDefault;
template <>
vTMatrix44<double, true>::InverseTransposeFunction vTMatrix44<double, true>::_ComputeInverseTransposeTransform =
    &vTMatrix44<double, true>::_ComputeInverseTransposeTransformDefault;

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
  vCPUInfos infos;
  GetCPUInfos(infos);
  if (infos.uFeatures & kCPUFeatureAVX) {
    vTMatrix44<double, false>::EnableAVXImplementation();
    vTMatrix44<double, true>::EnableAVXImplementation();
  }
}

void vStreamedActivation::DisableStreamedVersion() {
  vTMatrix44<double, false>::MultiplyAB = &vTMatrix44<double, false>::_MultiplyABDefault;
  vTMatrix44<double, false>::_ComputeInverseTransposeTransform = &vTMatrix44<double, false>::_ComputeInverseTransposeTransformDefault;
  vTMatrix44<double, true>::MultiplyAB = &vTMatrix44<double, true>::_MultiplyABDefault;
  vTMatrix44<double, true>::_ComputeInverseTransposeTransform = &vTMatrix44<double, true>::_ComputeInverseTransposeTransformDefault;
}

}  // namespace QTR

// The kernel table: its pointers with their bindings at load, and the
// switches between the kernel sets. Baseline code: nothing here may execute
// an AVX instruction.
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Culling.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/StreamedActivation.h"
#include "kernels/KernelFamilies.h"
#include "kernels/KernelSets.h"

namespace QTR {

// The default set is a constant expression, so the pointers are
// constant-initialised: static data, in place when the library is mapped,
// before any load-time code runs. A matrix type's pointer is a member of a
// specialisation of the class template, a plain class's an ordinary one.
#define OSTREL_DEFINE_MATRIX_POINTER(field, Owner, pointer, ...) \
  template <>                                                    \
  kernels::detail::field##Binding::Function Owner::pointer = kernels::kDefaultSet.field;
#define OSTREL_DEFINE_CLASS_POINTER(field, Owner, pointer, ...) \
  kernels::detail::field##Binding::Function Owner::pointer = kernels::kDefaultSet.field;
OSTREL_KERNEL_FAMILIES(OSTREL_DEFINE_MATRIX_POINTER, OSTREL_DEFINE_CLASS_POINTER)
#undef OSTREL_DEFINE_MATRIX_POINTER
#undef OSTREL_DEFINE_CLASS_POINTER

#if defined(__x86_64__)
// The AVX set's product and inverse transpose of one double type, through
// the one install path; the processor is not asked.
template <>
void vMatrix44d::EnableAVXImplementation() {
  kernels::InstallSet(kernels::kAVXSet, kernels::Install::kSwitched, [](const void* pointer) {
    return pointer == &MultiplyAB || pointer == &_ComputeInverseTransposeTransform;
  });
}
template <>
void vMatrix44dA::EnableAVXImplementation() {
  kernels::InstallSet(kernels::kAVXSet, kernels::Install::kSwitched, [](const void* pointer) {
    return pointer == &MultiplyAB || pointer == &_ComputeInverseTransposeTransform;
  });
}
#else
// AArch64: no AVX to bind; the NEON kernels bound at load stay.
template <>
void vMatrix44d::EnableAVXImplementation() {}
template <>
void vMatrix44dA::EnableAVXImplementation() {}
#endif

void vStreamedActivation::EnableStreamedVersion() {
  vCPUInfos infos;  // filled by GetCPUInfos; the answer is not kept
  GetCPUInfos(infos);
  // Without a set beyond the default one, nothing changes: a table switched
  // before stays so.
  const kernels::KernelSet& preferred = kernels::PreferredSet(infos);
  if (&preferred != kernels::kKernelSets[0]) kernels::InstallSet(preferred);
}

void vStreamedActivation::DisableStreamedVersion() { kernels::InstallSet(*kernels::kKernelSets[0]); }

}  // namespace QTR

// The kernel table: its pointers with their bindings at load, and the
// switches between the kernel sets. Baseline code: nothing here may execute
// an AVX instruction.
#include <cstring>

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
namespace kernels {

// The readers of a set's entry of a line; X is (name, fixedColumn).
#define OSTREL_SET_NAMESPACE(name, column) name
#define OSTREL_SET_FIXED_COLUMN(name, column) OSTREL_FIXED_##column
#define OSTREL_FIXED_DEFAULT(Owner, defaultKernel, avxKernel) &Owner::defaultKernel
#define OSTREL_FIXED_AVX(Owner, defaultKernel, avxKernel) &Owner::avxKernel
#define OSTREL_ENTRY_EACH(X, field, Owner, kernel) \
  static_cast<detail::field##Binding::Function>(&OSTREL_SET_NAMESPACE X::kernel)
#define OSTREL_ENTRY_FIXED(X, field, Owner, defaultKernel, avxKernel) \
  OSTREL_SET_FIXED_COLUMN X(Owner, defaultKernel, avxKernel)
#define OSTREL_SET_ENTRY(X, kind, field, Owner, pointer, ...) OSTREL_ENTRY_##kind(X, field, Owner, __VA_ARGS__),

// Each set of KernelSetList.h, a constant expression.
#define OSTREL_DEFINE_SET(name, Name, features, column, flags)                                                    \
  namespace name {                                                                                                \
  extern constexpr KernelSet kSet = {Name, features,                                                              \
                                     OSTREL_KERNEL_FAMILIES(OSTREL_SET_ENTRY, OSTREL_SET_ENTRY, (name, column))}; \
  }
OSTREL_KERNEL_SETS(OSTREL_DEFINE_SET)
#undef OSTREL_DEFINE_SET

#define OSTREL_SET_ADDRESS(name, ...) &name::kSet,
extern constexpr const KernelSet* const kKernelSets[kSetCount] = {OSTREL_KERNEL_SETS(OSTREL_SET_ADDRESS)};
#undef OSTREL_SET_ADDRESS

static_assert(kKernelSets[0]->requiredFeatures == 0, "the first set is the load-time one, which every processor runs");

#undef OSTREL_SET_ENTRY
#undef OSTREL_ENTRY_FIXED
#undef OSTREL_ENTRY_EACH
#undef OSTREL_FIXED_AVX
#undef OSTREL_FIXED_DEFAULT
#undef OSTREL_SET_FIXED_COLUMN
#undef OSTREL_SET_NAMESPACE

}  // namespace kernels

// The default set is a constant expression, so the pointers are
// constant-initialised: static data, in place when the library is mapped,
// before any load-time code runs. A matrix type's pointer is a member of a
// specialisation of the class template, a plain class's an ordinary one.
#define OSTREL_DEFINE_MATRIX_POINTER(X, kind, field, Owner, pointer, ...) \
  template <>                                                             \
  kernels::detail::field##Binding::Function Owner::pointer = kernels::kKernelSets[0]->field;
#define OSTREL_DEFINE_CLASS_POINTER(X, kind, field, Owner, pointer, ...) \
  kernels::detail::field##Binding::Function Owner::pointer = kernels::kKernelSets[0]->field;
OSTREL_KERNEL_FAMILIES(OSTREL_DEFINE_MATRIX_POINTER, OSTREL_DEFINE_CLASS_POINTER, ~)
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

bool vStreamedActivation::EnableKernelSet(const char* name) {
  if (name == nullptr) return false;
  for (const kernels::KernelSet* set : kernels::kKernelSets) {
    if (std::strcmp(set->name, name) != 0) continue;
    vCPUInfos infos;
    GetCPUInfos(infos);
    if (!kernels::Runs(*set, infos)) return false;
    kernels::InstallSet(*set);
    return true;
  }
  return false;
}

const char* vStreamedActivation::KernelSetName() {
  // The set whose kernel is behind every pointer whose kernels tell the sets
  // apart (the EACH lines, where each set has its own).
  for (const kernels::KernelSet* set : kernels::kKernelSets) {
    bool bound = true;
    kernels::ForEachBinding([&](const char*, const char*, auto field, auto& pointer) {
      bool distinct = true;
      for (const kernels::KernelSet* other : kernels::kKernelSets)
        if (other != set && other->*field == set->*field) distinct = false;
      if (distinct && pointer != set->*field) bound = false;
    });
    if (bound) return set->name;
  }
  return nullptr;
}

}  // namespace QTR

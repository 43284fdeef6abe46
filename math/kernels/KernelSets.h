// The kernel table, described once. A kernel set names the processor
// features it needs and the kernel it puts behind every pointer of the table;
// ForEachBinding walks the pointers, so that installing a set, reading the
// table, comparing two tables and reporting one are each written once. All of
// it is generated from the two lists: the families (KernelFamilies.h) and the
// sets (KernelSetList.h). A new family is its body, its unit and its line
// there; a new set its backend and its line. The switches, the
// tests of the table, the fuzzers, the benchmarks and the demo's report then
// take it up unchanged. The module's hook (MathModule.cpp) is the exception:
// it stores two pointers it names itself.
//
// Baseline code: never include this from a unit in avx/ (it would emit the
// inline functions below with AVX encodings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Culling.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Ray.h"
#include "kernels/KernelFamilies.h"
#include "kernels/KernelSetList.h"

namespace QTR {
namespace kernels {

/// A processor's features as one mask: vCPUInfos::uFeatures in the low byte,
/// uExtendedFeatures in the high one.
inline std::uint16_t Features(const vCPUInfos& infos) {
  return static_cast<std::uint16_t>(infos.uFeatures | infos.uExtendedFeatures << 8);
}
/// What the sets of KernelSetList.h name as their required features.
inline constexpr std::uint16_t kAVXFeatures = kCPUFeatureAVX;
inline constexpr std::uint16_t kAVX512Features = kCPUFeatureAVX | kCPUFeatureAVX512 << 8;

namespace detail {
// One accessor per pointer: most pointers are protected, and a derived type
// may name them. Function is the pointer's type, Live() the pointer itself.
#define OSTREL_BINDING_ACCESS(X, kind, field, Owner, pointer, ...) \
  struct field##Binding : Owner {                                  \
    using Function = decltype(Owner::pointer);                     \
    static Function& Live() { return Owner::pointer; }             \
  };
OSTREL_KERNEL_FAMILIES(OSTREL_BINDING_ACCESS, OSTREL_BINDING_ACCESS, ~)
#undef OSTREL_BINDING_ACCESS

// What a KernelSet holds before its kernels.
struct KernelSetIdentity {
  const char* name;
  std::uint16_t requiredFeatures;
};
}  // namespace detail

/// The kernel behind every pointer of the table, one field per line of
/// KernelFamilies.h, in its order.
struct KernelSet {
  const char* name;                ///< "default", "AVX", ...
  std::uint16_t requiredFeatures;  ///< what the kernels execute, as Features() gives it
#define OSTREL_KERNEL_FIELD(X, kind, field, ...) detail::field##Binding::Function field;
  OSTREL_KERNEL_FAMILIES(OSTREL_KERNEL_FIELD, OSTREL_KERNEL_FIELD, ~)
#undef OSTREL_KERNEL_FIELD
};

/// How many pointers the table has: the lines of KernelFamilies.h.
#define OSTREL_COUNT_ONE(...) +1
inline constexpr std::size_t kPointerCount = 0 OSTREL_KERNEL_FAMILIES(OSTREL_COUNT_ONE, OSTREL_COUNT_ONE, ~);
#undef OSTREL_COUNT_ONE
static_assert(sizeof(KernelSet) == sizeof(detail::KernelSetIdentity) + kPointerCount * sizeof(void (*)()),
              "KernelSet holds exactly one kernel per line of KernelFamilies.h");

// Every set's kernels of the EACH lines, declared in the set's namespace
// with the pointer's type (for a matrix pointer, one overload per matrix
// type); the set's units define them (units/).
#define OSTREL_DECLARE_KIND_EACH(field, kernel) std::remove_pointer_t<detail::field##Binding::Function> kernel;
#define OSTREL_DECLARE_KIND_FIXED(field, ...)
#define OSTREL_DECLARE_KERNEL(X, kind, field, Owner, pointer, ...) OSTREL_DECLARE_KIND_##kind(field, __VA_ARGS__)
#define OSTREL_DECLARE_SET(name, ...)                                     \
  namespace name {                                                        \
  OSTREL_KERNEL_FAMILIES(OSTREL_DECLARE_KERNEL, OSTREL_DECLARE_KERNEL, ~) \
  }
OSTREL_KERNEL_SETS(OSTREL_DECLARE_SET)
#undef OSTREL_DECLARE_SET
#undef OSTREL_DECLARE_KERNEL
#undef OSTREL_DECLARE_KIND_FIXED
#undef OSTREL_DECLARE_KIND_EACH

// Kernels of the sets' units that no pointer binds: the array forms of
// types/ (baseline code) call the load-time set's, which alone defines them.
#define OSTREL_DECLARE_UNBOUND_KERNELS(name, ...)                                                                \
  namespace name {                                                                                               \
  void TransformVectors(const vMatrix44f& M, const vTVector3<float>* in, vTVector3<float>* out, std::size_t n);  \
  void TransformVectors(const vMatrix44fA& M, const vTVector3<float>* in, vTVector3<float>* out, std::size_t n); \
  }
OSTREL_KERNEL_SETS(OSTREL_DECLARE_UNBOUND_KERNELS)
#undef OSTREL_DECLARE_UNBOUND_KERNELS

/// Each set of KernelSetList.h, as kernels::<name>::kSet: objects of the
/// library (KernelTable.cpp), never copies in a user's binary, whose kernel
/// addresses would be import thunks across a Windows DLL boundary.
#define OSTREL_DECLARE_SET_OBJECT(name, ...)   \
  namespace name {                             \
  OSTREL_MATH_API extern const KernelSet kSet; \
  }
OSTREL_KERNEL_SETS(OSTREL_DECLARE_SET_OBJECT)
#undef OSTREL_DECLARE_SET_OBJECT

/// How many sets the architecture has: the lines of KernelSetList.h.
#define OSTREL_COUNT_SET(...) +1
inline constexpr std::size_t kSetCount = 0 OSTREL_KERNEL_SETS(OSTREL_COUNT_SET);
#undef OSTREL_COUNT_SET

/// Every set, default first, then in the order of preference: the switch
/// binds the last one the processor runs.
OSTREL_MATH_API extern const KernelSet* const kKernelSets[kSetCount];

/// The bindings at load (the first set): SSE2 only on x86-64, NEON on
/// AArch64.
inline const KernelSet& kDefaultSet = *kKernelSets[0];
#if defined(__x86_64__) || defined(_M_X64)
/// What EnableStreamedVersion binds on a processor with AVX.
inline const KernelSet& kAVXSet = avx::kSet;
#endif

/// Calls visit(ownerType, pointerName, field, pointer) for every pointer of
/// the table, in the order of KernelFamilies.h (the order the switches store
/// them): ownerType and pointerName spell the pointer as the list does
/// ("vMatrix44d", "MultiplyAB"), field is the member of KernelSet that holds
/// its kernel, pointer the live pointer itself.
template <typename Visitor>
void ForEachBinding(Visitor&& visit) {
#define OSTREL_VISIT_BINDING(X, kind, field, Owner, pointer, ...) \
  visit(#Owner, #pointer, &KernelSet::field, detail::field##Binding::Live());
  OSTREL_KERNEL_FAMILIES(OSTREL_VISIT_BINDING, OSTREL_VISIT_BINDING, ~)
#undef OSTREL_VISIT_BINDING
}

/// True when the sets do not all put the same kernel behind `field`: the
/// pointers a switch stores.
template <typename Field>
bool Switched(Field field) {
  for (const KernelSet* set : kKernelSets) {
    if (set->*field != kDefaultSet.*field) return true;
  }
  return false;
}

/// Which pointers an installation writes.
enum class Install {
  kSwitched,  ///< only those whose kernel differs between the sets (what the switches do)
  kEvery,     ///< all of them (tests that put a whole set in place)
};

/// Selects every pointer.
struct EveryPointer {
  bool operator()(const void*) const { return true; }
};

/// Puts `set` in the table with plain stores, one pointer after the other in
/// the list's order: nobody may call through the affected pointers meanwhile.
/// `selected(&pointer)` narrows the stores to some pointers (the module's
/// hook, EnableAVXImplementation).
template <typename Selection = EveryPointer>
void InstallSet(const KernelSet& set, Install which = Install::kSwitched, Selection selected = {}) {
  ForEachBinding([&](const char*, const char*, auto field, auto& pointer) {
    if ((which == Install::kEvery || Switched(field)) && selected(static_cast<const void*>(&pointer)))
      pointer = set.*field;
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
  return (Features(infos) & set.requiredFeatures) == set.requiredFeatures;
}

/// The last set of kKernelSets that the processor described by `infos` runs
/// (the default set when it runs no other).
inline const KernelSet& PreferredSet(const vCPUInfos& infos) {
  const KernelSet* preferred = kKernelSets[0];
  for (const KernelSet* set : kKernelSets) {
    if (Runs(*set, infos)) preferred = set;
  }
  return *preferred;
}

}  // namespace kernels
}  // namespace QTR

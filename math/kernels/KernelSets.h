// The kernel table, described once. A kernel set names the processor
// features it needs and the kernel it puts behind every pointer of the table;
// ForEachBinding walks the pointers, so that installing a set, reading the
// table, comparing two tables and reporting one are each written once. All of
// it is generated from the one list in KernelFamilies.h: a new family is its
// kernels, their public declarations and its line there. The switches, the
// tests of the table, the fuzzers, the benchmarks and the demo's report then
// take it up unchanged. The module's hook (MathModule.cpp) is the exception:
// it stores two pointers it names itself.
//
// Baseline code: never include this from a unit in avx/ (it would emit the
// inline functions below with AVX encodings).
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Culling.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Ray.h"
#include "kernels/KernelFamilies.h"

namespace QTR {
namespace kernels {

namespace detail {
// One accessor per pointer: most pointers are protected, and a derived type
// may name them. Function is the pointer's type, Live() the pointer itself.
#define OSTREL_BINDING_ACCESS(field, Owner, pointer, ...) \
  struct field##Binding : Owner {                         \
    using Function = decltype(Owner::pointer);            \
    static Function& Live() { return Owner::pointer; }    \
  };
OSTREL_KERNEL_FAMILIES(OSTREL_BINDING_ACCESS, OSTREL_BINDING_ACCESS)
#undef OSTREL_BINDING_ACCESS

// What a KernelSet holds before its kernels.
struct KernelSetIdentity {
  const char* name;
  std::uint8_t requiredFeatures;
};
}  // namespace detail

/// The kernel behind every pointer of the table, one field per line of
/// KernelFamilies.h, in its order.
struct KernelSet {
  const char* name;               ///< "default", "AVX", ...
  std::uint8_t requiredFeatures;  ///< bits of vCPUInfos::uFeatures the kernels execute
#define OSTREL_KERNEL_FIELD(field, ...) detail::field##Binding::Function field;
  OSTREL_KERNEL_FAMILIES(OSTREL_KERNEL_FIELD, OSTREL_KERNEL_FIELD)
#undef OSTREL_KERNEL_FIELD
};

/// How many pointers the table has: the lines of KernelFamilies.h.
#define OSTREL_COUNT_ONE(...) +1
inline constexpr std::size_t kPointerCount = 0 OSTREL_KERNEL_FAMILIES(OSTREL_COUNT_ONE, OSTREL_COUNT_ONE);
#undef OSTREL_COUNT_ONE
static_assert(sizeof(KernelSet) == sizeof(detail::KernelSetIdentity) + kPointerCount * sizeof(void (*)()),
              "KernelSet holds exactly one kernel per line of KernelFamilies.h");

// The column readers: each set's kernel of a line.
#define OSTREL_DEFAULT_COLUMN(field, Owner, pointer, defaultKernel, avxKernel) &Owner::defaultKernel,
#define OSTREL_AVX_COLUMN(field, Owner, pointer, defaultKernel, avxKernel) &Owner::avxKernel,

/// The bindings at load: SSE2 only on x86-64; on AArch64 the same bodies
/// compiled for NEON (over kernels/Lanes.h).
#if defined(__x86_64__)
inline constexpr KernelSet kDefaultSet = {"default", 0,
                                          OSTREL_KERNEL_FAMILIES(OSTREL_DEFAULT_COLUMN, OSTREL_DEFAULT_COLUMN)};

/// What EnableStreamedVersion binds on a processor with AVX: the AVX column
/// of KernelFamilies.h (the float product, inverse transpose and normal
/// matrix stay default there).
inline constexpr KernelSet kAVXSet = {"AVX", kCPUFeatureAVX,
                                      OSTREL_KERNEL_FAMILIES(OSTREL_AVX_COLUMN, OSTREL_AVX_COLUMN)};

/// Every set, default first, then in the order of preference: the switch
/// binds the last one the processor runs.
inline constexpr const KernelSet* kKernelSets[] = {&kDefaultSet, &kAVXSet};
#elif defined(__aarch64__)
inline constexpr KernelSet kDefaultSet = {"NEON", 0,
                                          OSTREL_KERNEL_FAMILIES(OSTREL_DEFAULT_COLUMN, OSTREL_DEFAULT_COLUMN)};

/// The NEON set alone: there is no AVX column to read, and
/// EnableStreamedVersion has nothing to bind.
inline constexpr const KernelSet* kKernelSets[] = {&kDefaultSet};
#endif

#undef OSTREL_DEFAULT_COLUMN
#undef OSTREL_AVX_COLUMN

static_assert(kKernelSets[0] == &kDefaultSet && kDefaultSet.requiredFeatures == 0,
              "the first set is the load-time one, which every processor runs");

/// Calls visit(ownerType, pointerName, field, pointer) for every pointer of
/// the table, in the order of KernelFamilies.h (the order the switches store
/// them): ownerType and pointerName spell the pointer as the list does
/// ("vMatrix44d", "MultiplyAB"), field is the member of KernelSet that holds
/// its kernel, pointer the live pointer itself.
template <typename Visitor>
void ForEachBinding(Visitor&& visit) {
#define OSTREL_VISIT_BINDING(field, Owner, pointer, ...) \
  visit(#Owner, #pointer, &KernelSet::field, detail::field##Binding::Live());
  OSTREL_KERNEL_FAMILIES(OSTREL_VISIT_BINDING, OSTREL_VISIT_BINDING)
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
  return (infos.uFeatures & set.requiredFeatures) == set.requiredFeatures;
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

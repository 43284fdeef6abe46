// Putting a kernel set in the table for a while, and finding the kernel a
// set puts behind a pointer. No GoogleTest here: the fuzzers include it too.
#pragma once

#include <cstring>
#include <type_traits>

#include "kernels/KernelSets.h"

namespace ostrel_test {

/// Installs every pointer of `set` for as long as the object lives, and puts
/// back the table it found on every way out of the scope (a failed ASSERT,
/// an early return, an exception). Installing calls nothing through the
/// pointers; whether the processor runs the set is the caller's question
/// (ProcessorRuns). Plain stores, like the switches: no other thread may use
/// the table meanwhile.
class ScopedKernelSet {
 public:
  explicit ScopedKernelSet(const QTR::kernels::KernelSet& set) : saved_(QTR::kernels::CurrentBindings()) {
    QTR::kernels::InstallSet(set, QTR::kernels::Install::kEvery);
  }
  ~ScopedKernelSet() { QTR::kernels::InstallSet(saved_, QTR::kernels::Install::kEvery); }
  ScopedKernelSet(const ScopedKernelSet&) = delete;
  ScopedKernelSet& operator=(const ScopedKernelSet&) = delete;

 private:
  const QTR::kernels::KernelSet saved_;
};

/// The kernel that `set` puts behind `pointer`, one of the table's pointers
/// (named by the pointer object itself, so two pointers of one type cannot
/// be mixed up). Null when `pointer` is not in the table.
template <typename Function>
Function KernelBehind(const QTR::kernels::KernelSet& set, const Function& pointer) {
  Function kernel = nullptr;
  QTR::kernels::ForEachBinding([&](const char*, const char*, auto field, auto& live) {
    if constexpr (std::is_same<std::decay_t<decltype(live)>, Function>::value) {
      if (&live == &pointer) kernel = set.*field;
    }
  });
  return kernel;
}

/// The kernel that `set` puts behind the pointer of type Function named
/// `pointerName` (the pointer's type names its class: the matrix types'
/// signatures differ). For the protected pointers. Null when there is none.
template <typename Function>
Function KernelNamed(const QTR::kernels::KernelSet& set, const char* pointerName) {
  Function kernel = nullptr;
  QTR::kernels::ForEachBinding([&](const char*, const char* name, auto field, auto& live) {
    if constexpr (std::is_same<std::decay_t<decltype(live)>, Function>::value) {
      if (std::strcmp(name, pointerName) == 0) kernel = set.*field;
    }
  });
  return kernel;
}

/// The product kernel `set` binds for the matrix type M.
template <typename M>
typename M::MultiplyFunction ProductKernelOf(const QTR::kernels::KernelSet& set) {
  return KernelBehind(set, M::MultiplyAB);
}

/// The inverse-transpose kernel `set` binds for the matrix type M.
template <typename M>
typename M::InverseTransposeFunction InverseTransposeKernelOf(const QTR::kernels::KernelSet& set) {
  return KernelNamed<typename M::InverseTransposeFunction>(set, "_ComputeInverseTransposeTransform");
}

}  // namespace ostrel_test

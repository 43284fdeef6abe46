// Lets a test make the library's allocations fail, through the kernel
// library's test seam: modules and the volumes the library hands out take
// their memory from the kernel's heap (OstrelKernel/Memory.h), whichever
// binary allocates or deletes them (the test program, or on Windows the
// DLL). Allocations of the test itself (GoogleTest's, the standard
// library's) are never made to fail.
#pragma once

#include <cstddef>

#include "OstrelKernel/TestSeam.h"

namespace ostrel_test {

/// The next `count` allocations from the kernel's heap fail (the throwing
/// operator new of a volume throws std::bad_alloc, the nothrow form and
/// AllocateMemory give null).
inline void FailNextAllocations(std::size_t count) { QTR::KernelTestSeam::FailNextAllocations(count); }
/// Allocations succeed again.
inline void StopFailingAllocations() { QTR::KernelTestSeam::StopFailingAllocations(); }
/// Allocations from the kernel's heap that succeeded since the program started.
inline std::size_t SuccessfulAllocations() { return QTR::KernelTestSeam::SuccessfulAllocations(); }
/// Blocks given back to the kernel's heap since the program started.
inline std::size_t Deallocations() { return QTR::KernelTestSeam::Releases(); }

/// Fails the next allocations for as long as the object lives.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(std::size_t count = static_cast<std::size_t>(-1)) { FailNextAllocations(count); }
  ~ScopedAllocationFailure() { StopFailingAllocations(); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

}  // namespace ostrel_test

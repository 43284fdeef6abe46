// Lets a test make the global operator new fail. Linking this support
// library replaces every form of the global operator new and delete in the
// test program (they use malloc and free, so the sanitizers still see them).
#pragma once

#include <cstddef>

namespace ostrel_test {

/// The next `count` calls of any operator new in the process fail (the
/// throwing forms throw std::bad_alloc, the nothrow forms return null).
void FailNextAllocations(std::size_t count);
/// Allocations succeed again.
void StopFailingAllocations();
/// Calls of operator new that succeeded since the program started.
std::size_t SuccessfulAllocations();
/// Calls of operator delete with a non-null pointer since the program started.
std::size_t Deallocations();

/// Fails the next allocations for as long as the object lives.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(std::size_t count = static_cast<std::size_t>(-1)) { FailNextAllocations(count); }
  ~ScopedAllocationFailure() { StopFailingAllocations(); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

}  // namespace ostrel_test

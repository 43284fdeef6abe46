// Replacement of the global operator new and delete that a test can make fail.
#include "AllocationControl.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ostrel_test {
namespace {

// Number of allocations still to fail, shared by all threads and every operator new form below. It
// is constant-initialized, so it already reads zero if operator new runs during static
// initialization.
std::atomic<std::size_t> g_FailuresLeft{0};
std::atomic<std::size_t> g_Successes{0};
std::atomic<std::size_t> g_Deallocations{0};

// Claims one pending failure. The exchange only decrements a nonzero count, so racing threads
// cannot wrap it below zero; a failed exchange reloads `left` and tries again. With 2 pending, two
// calls return true and the third false.
bool ShouldFail() {
  std::size_t left = g_FailuresLeft.load(std::memory_order_relaxed);
  while (left != 0) {
    if (g_FailuresLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (ShouldFail()) return nullptr;
  // malloc(0) may return null, which callers would take for a failure, while operator new must
  // return a non-null pointer even for size zero.
  if (size == 0) size = 1;
  void* p = nullptr;
  // The forms without an alignment pass 0 and land here. A larger one, such as 64, goes to
  // posix_memalign; free accepts memory from both, so Release needs no alignment.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, alignment, size) != 0) {
    p = nullptr;
  }
  if (p) g_Successes.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = Allocate(size, alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

void Release(void* p) {
  // Deleting null is legal and frees nothing, so it stays out of the count, just as failed
  // allocations stay out of g_Successes.
  if (!p) return;
  g_Deallocations.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

// Replaces any count still pending instead of adding to it.
void FailNextAllocations(std::size_t count) { g_FailuresLeft.store(count); }
void StopFailingAllocations() { g_FailuresLeft.store(0); }
std::size_t SuccessfulAllocations() { return g_Successes.load(); }
std::size_t Deallocations() { return g_Deallocations.load(); }

}  // namespace ostrel_test

using ostrel_test::Allocate;
using ostrel_test::AllocateOrThrow;
using ostrel_test::Release;

void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
// The nothrow forms call Allocate directly, since an exception leaving a noexcept function would
// terminate the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }

// The kernel library's heap: the C library's, with the test seam's failure
// injection and counts in front of it.
#include "OstrelKernel/Memory.h"

#include <cstdlib>

#include "KernelState.h"

namespace QTR {

void* AllocateMemory(std::size_t size) noexcept {
  if (kernel_state::g_Memory.TakeFailure()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) kernel_state::g_Memory.allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void ReleaseMemory(void* block) noexcept {
  if (block == nullptr) return;
  kernel_state::g_Memory.releases.fetch_add(1, std::memory_order_relaxed);
  std::free(block);
}

}  // namespace QTR

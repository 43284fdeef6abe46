// Process-wide state of the stand-in that its test seam steers.
#pragma once

#include <atomic>
#include <cstddef>

#include "OstrelKernel/Result.h"

namespace QTR {
namespace kernel_state {

// A forced first byte of vCPUInfos, or -1 for none.
extern std::atomic<int> g_ForcedCpuFeatures;

// A forced result of one of the base's lifecycle operations.
struct ForcedResult {
  std::atomic<bool> bForced{false};
  std::atomic<vResult> result{0};
  std::atomic<unsigned> calls{0};

  vResult Apply(vResult own) {
    calls.fetch_add(1, std::memory_order_relaxed);
    return bForced.load(std::memory_order_relaxed) ? result.load(std::memory_order_relaxed) : own;
  }
};

// The heap's injected failures and its counts.
struct MemoryState {
  std::atomic<std::size_t> failuresLeft{0};
  std::atomic<std::size_t> allocations{0};
  std::atomic<std::size_t> releases{0};

  // True when this allocation is to fail (one injected failure used up).
  bool TakeFailure() {
    std::size_t left = failuresLeft.load(std::memory_order_relaxed);
    while (left != 0) {
      if (failuresLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    }
    return false;
  }
};

extern MemoryState g_Memory;

extern ForcedResult g_Initialize;
extern ForcedResult g_Terminate;
extern ForcedResult g_Clean;

}  // namespace kernel_state
}  // namespace QTR

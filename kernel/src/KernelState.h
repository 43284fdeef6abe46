// Process-wide state of the stand-in that its test seam steers.
#pragma once

#include <atomic>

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

extern ForcedResult g_Initialize;
extern ForcedResult g_Terminate;
extern ForcedResult g_Clean;

}  // namespace kernel_state
}  // namespace QTR

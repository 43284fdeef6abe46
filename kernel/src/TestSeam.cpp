// The stand-in's test seam and the state it steers.
#include "OstrelKernel/TestSeam.h"

#include "KernelState.h"

namespace QTR {
namespace kernel_state {

// The forced bytes pack into 0 to 0xffff, so -1 can't collide with them; GetCPUInfos overrides
// only when the value is at least 0.
std::atomic<int> g_ForcedCpuFeatures{-1};
ForcedResult g_Initialize;
ForcedResult g_Terminate;
ForcedResult g_Clean;

}  // namespace kernel_state

namespace KernelTestSeam {
namespace {

// Both stores are relaxed and order nothing between threads, so force a result before another
// thread starts the operation it steers.
void Force(kernel_state::ForcedResult& forced, vResult result) {
  forced.result.store(result, std::memory_order_relaxed);
  forced.bForced.store(true, std::memory_order_relaxed);
}

}  // namespace

void ForceCpuFeatures(std::uint8_t firstByte) { kernel_state::g_ForcedCpuFeatures.store(firstByte); }
void ForceCpuFeatures(std::uint8_t firstByte, std::uint8_t extendedFeatures) {
  // Low byte first: 0x20 and 0x01 pack to 0x0120, which GetCPUInfos splits again with & 0xff and
  // >> 8.
  kernel_state::g_ForcedCpuFeatures.store(firstByte | extendedFeatures << 8);
}
void ClearForcedCpuFeatures() { kernel_state::g_ForcedCpuFeatures.store(-1); }

void ForceInitializeResult(vResult result) { Force(kernel_state::g_Initialize, result); }
void ForceTerminateResult(vResult result) { Force(kernel_state::g_Terminate, result); }
void ForceCleanResult(vResult result) { Force(kernel_state::g_Clean, result); }

// Drops only the flags: the stored results stay but go unread, and the call counts run on, so
// tests should compare differences.
void ClearForcedResults() {
  kernel_state::g_Initialize.bForced.store(false);
  kernel_state::g_Terminate.bForced.store(false);
  kernel_state::g_Clean.bForced.store(false);
}

unsigned InitializeCalls() { return kernel_state::g_Initialize.calls.load(); }
unsigned TerminateCalls() { return kernel_state::g_Terminate.calls.load(); }
unsigned CleanCalls() { return kernel_state::g_Clean.calls.load(); }

}  // namespace KernelTestSeam
}  // namespace QTR

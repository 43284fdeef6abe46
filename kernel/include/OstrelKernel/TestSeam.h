// Test seam of the stand-in kernel library: lets a test steer what the
// framework reports. Production hosts never call it.
#pragma once

#include <cstdint>

#include "OstrelKernel/Export.h"
#include "OstrelKernel/Result.h"

namespace QTR {
namespace KernelTestSeam {

/// From now on GetCPUInfos reports `firstByte` as the first byte of the
/// record instead of what the processor has.
OSTREL_KERNEL_API void ForceCpuFeatures(std::uint8_t firstByte);
/// The same, with `extendedFeatures` as the record's uExtendedFeatures (the
/// one-byte form reports 0 there).
OSTREL_KERNEL_API void ForceCpuFeatures(std::uint8_t firstByte, std::uint8_t extendedFeatures);
/// GetCPUInfos asks the processor again.
OSTREL_KERNEL_API void ClearForcedCpuFeatures();

/// The base's _Initialize, _Terminate or _OnClean returns `result` instead of
/// its own, after running its hooks.
OSTREL_KERNEL_API void ForceInitializeResult(vResult result);
OSTREL_KERNEL_API void ForceTerminateResult(vResult result);
OSTREL_KERNEL_API void ForceCleanResult(vResult result);
/// The three operations report their own results again; the CPU override
/// stays as it is.
OSTREL_KERNEL_API void ClearForcedResults();

/// How many times the base's _Initialize, _Terminate and _OnClean have run
/// since the process started.
OSTREL_KERNEL_API unsigned InitializeCalls();
OSTREL_KERNEL_API unsigned TerminateCalls();
OSTREL_KERNEL_API unsigned CleanCalls();

}  // namespace KernelTestSeam
}  // namespace QTR

// Whether this processor runs a kernel set, for the tests and fuzzers that
// execute its kernels. No GoogleTest here: the fuzzers include it too.
#pragma once

#include "OstrelKernel/CPUInfos.h"
#include "OstrelKernel/TestSeam.h"
#include "kernels/KernelSets.h"

namespace ostrel_test {

/// True when the real processor runs every kernel of `set`: the answer
/// EnableStreamedVersion acts on, from GetCPUInfos. GetCPUInfos reports
/// forced features while the seam is forced, and there is no asking what is
/// forced, so this clears the seam first: a forcing left behind can then
/// never make AVX code run where it faults. A test that forces features asks
/// this before it forces them.
inline bool ProcessorRuns(const QTR::kernels::KernelSet& set) {
  QTR::KernelTestSeam::ClearForcedCpuFeatures();
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  return QTR::kernels::Runs(set, infos);
}

/// The set EnableStreamedVersion binds on a processor with AVX (the first
/// byte 0x20): the AVX set on x86-64; on AArch64, which has no AVX set, the
/// NEON set it keeps.
inline const QTR::kernels::KernelSet& SetBoundWithAVX() {
  QTR::vCPUInfos infos{};
  infos.uFeatures = QTR::kCPUFeatureAVX;
  return QTR::kernels::PreferredSet(infos);
}

}  // namespace ostrel_test

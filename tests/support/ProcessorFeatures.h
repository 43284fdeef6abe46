// Whether this processor runs AVX, for the tests and fuzzers that execute
// the AVX kernels. No GoogleTest here: the fuzzers include it too.
#pragma once

#include "OstrelKernel/CPUInfos.h"
#include "OstrelKernel/TestSeam.h"

namespace ostrel_test {

/// The answer EnableStreamedVersion gets from GetCPUInfos, for the real
/// processor. GetCPUInfos reports forced features while the seam is forced,
/// and there is no asking what is forced, so this clears the seam first: a
/// forcing left behind can then never make AVX code run where it faults.
/// A test that forces features asks this before it forces them.
inline bool ProcessorHasAVX() {
  QTR::KernelTestSeam::ClearForcedCpuFeatures();
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  return (infos.uFeatures & QTR::kCPUFeatureAVX) != 0;
}

}  // namespace ostrel_test

// The demo's printed report.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "KernelReport.h"
#include "NormalAccuracy.h"
#include "Pipeline.h"

namespace ostrel_demo {

/// The kernel table before and after EnableStreamedVersion, side by side.
void PrintKernelTables(const std::array<KernelBinding, 8>& before, const std::array<KernelBinding, 8>& after);

void PrintClassification(const PipelineOutput& run);

/// Throughput of each stage: through the default kernels and, when the
/// processor has AVX, through the AVX double kernels.
void PrintThroughput(std::size_t boxes, const PipelineOutput& byDefault, const PipelineOutput* byAVX);

/// How the two runs compare: products and normal matrices bit for bit,
/// inverse transposes in units in the last place. Returns false when the
/// products or the normal matrices differ.
bool PrintKernelAgreement(const PipelineOutput& byDefault, const PipelineOutput& byAVX);

/// How far each normal-matrix function is from the exact normal matrices of
/// the scene, and what that does to the angle between normal and surface.
void PrintNormalAccuracy(const NormalAccuracy& accuracy, std::size_t singularWorlds);

}  // namespace ostrel_demo

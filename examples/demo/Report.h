// The demo's printed report.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KernelReport.h"
#include "NormalAccuracy.h"
#include "Pipeline.h"

namespace ostrel_demo {

/// The kernel table before and after EnableStreamedVersion, side by side.
void PrintKernelTables(const std::vector<KernelBinding>& before, const std::vector<KernelBinding>& after);

/// The classification counts of the batch path (ClassifyBoxes), of
/// vFrustum::Classify per box and of the six ClassifyBy calls per box.
void PrintClassification(const PipelineOutput& perObject, const BatchOutput& batch);

/// One run of both paths through one kernel set.
struct PathRun {
  const char* kernels;  // "default", "AVX"
  const PipelineOutput* perObject;
  const BatchOutput* batch;
};

/// Cost per box of each stage, the per-object path next to the batch path,
/// for each run, and of the whole pipeline (world and normal matrices, world
/// box, classification) with the ratio of the two.
void PrintThroughput(std::size_t boxes, int repetitions, const std::vector<PathRun>& runs);

/// Whether the batch path gives what the per-object path gives in the same
/// run: the same bits for the matrices and boxes, the same classification as
/// vFrustum::Classify, and CollectVisible the boxes it does not put outside.
/// Returns false on any difference.
bool PrintPathAgreement(const PathRun& run);

/// How the default and the AVX runs compare: products, normal matrices,
/// boxes and classes of both paths bit for bit, inverse transposes in units
/// in the last place. Returns false when anything but the inverse transposes
/// differs.
bool PrintKernelAgreement(const PathRun& byDefault, const PathRun& byAVX);

/// How far each normal-matrix function is from the exact normal matrices of
/// the scene, and what that does to the angle between normal and surface.
void PrintNormalAccuracy(const NormalAccuracy& accuracy, std::size_t singularWorlds);

}  // namespace ostrel_demo

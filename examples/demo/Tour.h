// The parts of the report that explain: what the frame does, and why each
// stage of the batch path gains what it gains over the per-object path.
#pragma once

#include <cstddef>
#include <vector>

#include "Report.h"

namespace ostrel_demo {

/// What one frame computes for every box, along which two paths, with which
/// kernels and which camera.
void PrintFrameIntroduction(std::size_t boxes, const char* kernelsInUse);

/// For each stage of the frame: the measured ratio of the two paths with the
/// kernels in use (the last run) and the reason it is that size.
void PrintWhyTheBatchPathWins(std::size_t boxes, const std::vector<PathRun>& runs);

}  // namespace ostrel_demo

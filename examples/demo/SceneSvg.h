// The picture of the scene from above, as SVG.
#pragma once

#include <string>

#include "Pipeline.h"
#include "Scene.h"

namespace ostrel_demo {

/// Writes the frustum's outline and the world boxes, coloured by their
/// classification, seen from above (x to the right, y up). Returns false
/// with a reason when the file cannot be written.
bool WriteSceneSvg(const std::string& path, const Frustum& frustum, const PipelineOutput& run, std::string& problem);

}  // namespace ostrel_demo

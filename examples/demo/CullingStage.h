// The culling stage: the frame's visible boxes taken to the screen
// (conservative rectangles, a level of detail by their size in pixels, the
// ones below a pixel dropped) and a mesh's clusters culled by their normal
// cones; what each costs, and a check that nothing visible was dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "Scene.h"

namespace ostrel_demo {

/// Runs the stage on the batch path's world boxes and containment, prints
/// its report, and returns whether its checks held.
bool RunCullingStage(const Frustum& frustum, const std::vector<QTR::vBoxVolume>& worldBox,
                     const std::vector<std::uint8_t>& containment, int repetitions);

}  // namespace ostrel_demo

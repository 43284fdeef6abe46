// The picture of the scene from above, as SVG.
#pragma once

#include <string>
#include <vector>

#include "Picking.h"
#include "Pipeline.h"
#include "Scene.h"

namespace ostrel_demo {

/// Whether a picture can be written to `path` (its directory exists and may
/// be written, and the path is not a directory or a read-only file), asked
/// before any work is done. Says why not in `problem`.
bool CanWriteSvg(const std::string& path, std::string& problem);

/// Writes the frustum's outline and the world boxes, coloured by their
/// class (classes[i] that of boxes[i]), seen from above (x to the right, y up), with the legend and the
/// caption below. Each label of the legend and each caption line is one
/// <g class="label"> on a line of its own. Returns false with a reason when
/// the file cannot be written. Given a pick, the map also shows its ray and hit.
bool WriteSceneSvg(const std::string& path, const Frustum& frustum, const std::vector<QTR::vBoxVolume>& boxes,
                   const std::vector<FrustumClass>& classes, std::string& problem, const PickResult* pick = nullptr);

/// The width that `text` takes in the picture's font (sans-serif, `size`
/// pixels), estimated high: every glyph counts at least as wide as in the
/// wide common sans-serif faces, so laid-out labels never touch.
double EstimatedTextWidth(const std::string& text, double size);

/// `text` broken at spaces into lines no wider than `width` (by
/// EstimatedTextWidth); a single word wider than that gets a line of its own.
std::vector<std::string> WrapText(const std::string& text, double size, double width);

}  // namespace ostrel_demo

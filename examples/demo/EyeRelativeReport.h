// Eye-relative model-view matrices far from the origin: ComputeEyeRelative
// against float world times float view, both against long double.
#pragma once

namespace ostrel_demo {

/// Prints, for objects 10^7 units from the origin seen from about one unit,
/// the worst error of each float model-view in ulps of its column's largest
/// element, and how far the float product misses the translation.
void PrintEyeRelative();

}  // namespace ostrel_demo

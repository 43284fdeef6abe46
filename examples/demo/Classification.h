// Where a bounding volume stands against the view frustum.
#pragma once

#include <array>

#include "OstrelMath/BoundingVolumes.h"

namespace ostrel_demo {

/// Inside the frustum (wholly), intersecting the frustum's boundary, or
/// culled (wholly outside one of its planes).
enum class FrustumClass { kInside = 0, kIntersecting = 1, kCulled = 2 };

/// The planes of a frustum with inward normals, each also flipped, so that
/// both ends of a volume's range against a plane come from ClassifyBy (which
/// gives the greatest value of n.p + d over the volume).
struct ClassificationPlanes {
  std::array<QTR::vTPlane<float>, 6> inward;
  std::array<QTR::vTPlane<float>, 6> outward;
};

ClassificationPlanes MakeClassificationPlanes(const std::array<QTR::vTPlane<float>, 6>& inwardPlanes);

/// Culled when the volume lies entirely outside one plane (its greatest value
/// against the inward plane is negative); inside when no part of it lies
/// outside any plane (its greatest value against every flipped plane is at
/// most 0); intersecting the boundary otherwise. Works for any kind of volume.
FrustumClass Classify(const QTR::vBoundingVolume& volume, const ClassificationPlanes& planes);

}  // namespace ostrel_demo

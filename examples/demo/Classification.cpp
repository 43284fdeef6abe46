/*
 * Sorts a bounding volume against six frustum planes by asking ClassifyBy for its greatest value
 * against each inward plane and its flipped copy.
 */
#include "Classification.h"

namespace ostrel_demo {

ClassificationPlanes MakeClassificationPlanes(const std::array<QTR::vTPlane<float>, 6>& inwardPlanes) {
  ClassificationPlanes planes;
  for (std::size_t i = 0; i < inwardPlanes.size(); ++i) {
    const QTR::vTPlane<float>& p = inwardPlanes[i];
    planes.inward[i] = p;
    planes.outward[i] = QTR::vTPlane<float>(QTR::vTVector3<float>(-p.normal.x, -p.normal.y, -p.normal.z), -p.d);
  }
  return planes;
}

FrustumClass Classify(const QTR::vBoundingVolume& volume, const ClassificationPlanes& planes) {
  bool crossesAPlane = false;
  for (std::size_t i = 0; i < planes.inward.size(); ++i) {
    if (volume.ClassifyBy(planes.inward[i]) < 0.0f) return FrustumClass::kCulled;
    // Noted but not returned, since a later plane may still cull the volume. A sphere reaching
    // from -0.5 to 1.5 gives 0.5 here.
    if (volume.ClassifyBy(planes.outward[i]) > 0.0f) crossesAPlane = true;
  }
  return crossesAPlane ? FrustumClass::kIntersecting : FrustumClass::kInside;
}

}  // namespace ostrel_demo

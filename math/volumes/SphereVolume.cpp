// The sphere volume: four floats behind the bounding-volume interface.
#include <cstddef>

#include "OstrelMath/BoundingVolumes.h"

namespace QTR {

static_assert(sizeof(vSphereVolume) == sizeof(void*) + sizeof(vTSphere<float>), "vptr, then the sphere");

// Zeros rather than garbage: no caller can then read an undefined value.
vSphereVolume::vSphereVolume() : sphere(vTPoint3<float>(0.0f, 0.0f, 0.0f), 0.0f) {}

vSphereVolume::vSphereVolume(const vTSphere<float>& s) : sphere(s) {}

vSphereVolume::vSphereVolume(const vSphereVolume& other) : vBoundingVolume(other), sphere(other.sphere) {}

vSphereVolume& vSphereVolume::operator=(const vSphereVolume& other) {
  sphere = other.sphere;
  return *this;
}

void vSphereVolume::Create(const vTSphere<float>& s) { sphere = s; }

vBoundingVolume::EBVType vSphereVolume::GetBVType() const { return eSphere; }

void vSphereVolume::ComputeSphere(vTSphere<float>& s) const { s = sphere; }

float vSphereVolume::ClassifyBy(const vTPlane<float>& plane) const {
  // Each step rounded on its own; the build forbids contraction into FMA.
  float s = sphere.center.x * plane.normal.x + sphere.center.y * plane.normal.y;
  s = s + sphere.center.z * plane.normal.z;
  s = s + plane.d;
  return s + sphere.radius;
}

vBoundingVolume* vSphereVolume::Clone() const { return new vSphereVolume(*this); }

bool vSphereVolume::IsNull() const { return sphere.radius == 0.0f; }

}  // namespace QTR

// The bounding-volume interface: nothing to hold, nothing to copy. Defined
// here so that its vtable and type information live in the library.
#include "OstrelMath/BoundingVolumes.h"

namespace QTR {

vBoundingVolume::~vBoundingVolume() = default;

// The volumes' destructors live beside the base's, so that their call to it
// binds inside this unit rather than through the PLT; nothing else of the
// library calls an exported function of its own from another unit.
vSphereVolume::~vSphereVolume() = default;
vBoxVolume::~vBoxVolume() = default;

// The base holds no values: assigning through it must leave both the values
// and the class of the object assigned to as they were.
vBoundingVolume& vBoundingVolume::operator=(const vBoundingVolume&) { return *this; }

}  // namespace QTR

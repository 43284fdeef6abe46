// The bounding-volume interface: nothing to hold, nothing to copy. Defined
// here so that its vtable and type information live in the library.
#include "OstrelMath/BoundingVolumes.h"

namespace QTR {

vBoundingVolume::~vBoundingVolume() = default;

// The base holds no values: assigning through it must leave both the values
// and the class of the object assigned to as they were.
vBoundingVolume& vBoundingVolume::operator=(const vBoundingVolume&) { return *this; }

}  // namespace QTR

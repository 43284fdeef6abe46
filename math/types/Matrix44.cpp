// The identity constants of the two unaligned matrix types: static data,
// in place from the moment the library is mapped.
#include "OstrelMath/Matrix44.h"

namespace QTR {

template <>
const vTMatrix44<float, false> vTMatrix44<float, false>::kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
template <>
const vTMatrix44<double, false> vTMatrix44<double, false>::kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace QTR

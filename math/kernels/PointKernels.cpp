// The default (SSE2) point batch kernels of the two float matrix types,
// behind _TransformPoints.
#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"
#include "kernels/PointBatchBody.h"

namespace QTR {

template <>
void vTMatrix44<float, false>::_TransformPointsDefault(const vTMatrix44<float, false>& M, const vTPoint3<float>* in,
                                                       vTPoint3<float>* out, std::size_t n) {
  points::ThroughFloat<true>(M.m, in, out, n);
}

template <>
void vTMatrix44<float, true>::_TransformPointsDefault(const vTMatrix44<float, true>& M, const vTPoint3<float>* in,
                                                      vTPoint3<float>* out, std::size_t n) {
  points::ThroughFloat<true>(M.m, in, out, n);
}

}  // namespace QTR

// The batch ray queries of every kernel set: the nearest box, every box's t
// and the nearest triangle, in the bodies of kernels/RayLaneBodies.h at the
// set's widest float lanes (4, 8 or 16 boxes or triangles per vector). Every
// lane performs the steps of the single queries (kernels/RayBodies.h), which
// also decide the tails and the lanes the float steps leave to the exact
// path: the bits are theirs on every set.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/Ray.h"
#include "kernels/RayLaneBodies.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                vTRayHit<float>& hit) {
  return ray::ClosestBoxKernel(lanes::WidestFloats(), ray, boxes, n, tMin, tMax, hit);
}

void IntersectBoxes(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax, float* t) {
  ray::IntersectBoxesKernel(lanes::WidestFloats(), ray, boxes, n, tMin, tMax, t);
}

bool ClosestTriangle(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                     std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit, bool cullBackFaces) {
  return ray::ClosestTriangleKernel(lanes::WidestFloats(), ray, vertices, indices, nTriangles, tMin, tMax, hit,
                                    cullBackFaces);
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

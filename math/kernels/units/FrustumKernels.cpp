// Frustum classification of every kernel set: boxes, spheres and box arrays
// against the six planes, in the body of kernels/FrustumBody.h at the set's
// widest float lanes (4, 8 or 16 volumes per vector). Every lane performs the
// steps of the per-object calls, so the bits and classifications are theirs.
// A tail repeats its last volume in the spare lanes and stores only its own
// results: no access leaves the arrays.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "kernels/FrustumBody.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {

using Widest = frustum::Kernels<lanes::WidestFloats>;

void ClassifyBoxes(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) {
  Widest::Boxes(frustum, boxes, n, out);
}

void ClassifySpheres(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n, std::uint8_t* out) {
  Widest::Spheres(frustum, spheres, n, out);
}

std::size_t CollectVisible(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint32_t* indices) {
  return Widest::Visible(frustum, boxes, n, indices);
}

void ClassifyBoxArrays(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n, std::uint8_t* out) {
  Widest::BoxArrays(frustum, boxes, n, out);
}

std::size_t CollectVisibleArrays(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                 std::uint32_t* indices) {
  return Widest::VisibleArrays(frustum, boxes, n, indices);
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

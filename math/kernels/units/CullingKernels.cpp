// The culling kernels of every kernel set, behind vCullingKernels' pointers:
// the normal-cone test (ConeBody.h), oriented boxes against a frustum
// (OrientedBoxBody.h), the screen rectangles of boxes (ScreenBoundsBody.h) and
// the box of transformed points (PointBoxBody.h),
// each at the set's widest float lanes (4, 8 or 16 objects per vector). The
// per-object calls run these kernels with one object, so every set gives
// their bits.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/Culling.h"
#include "kernels/ConeBody.h"
#include "kernels/CullingLanes.h"
#include "kernels/OrientedBoxBody.h"
#include "kernels/PointBoxBody.h"
#include "kernels/ScreenBoundsBody.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {
namespace {
using Widest = culling_lanes::Ops<lanes::WidestFloats>;
}  // namespace

void ClassifyCones(const vPoint3f& eye, const vNormalCone* cones, std::size_t n, std::uint8_t* backFacing) {
  cones::ClassifyConesBody<Widest, Widest>(eye, cones, n, backFacing);
}

void ClassifyOrientedBoxes(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n, std::uint8_t* out) {
  oriented::ClassifyOrientedBoxesBody<Widest, Widest>(frustum, boxes, n, out);
}

void ProjectBoxes(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection, const vViewport& viewport,
                  EDepthRange range, vScreenBounds* out, std::uint8_t* reachesEye) {
  screen::ProjectBoxesBody<Widest, Widest>(boxes, n, viewProjection, viewport, range, out, reachesEye);
}

void BoxOfPoints(vBoxVolume& out, const vTMatrix44<float, false>& M, const vTPoint3<float>* points, std::size_t n) {
  point_box::BoxOfTransformedPoints<Widest>(out, M.m, points, n);
}

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

// Default kernel of the normal-cone test over the 128-bit lanes (SSE2 on
// x86-64, NEON on AArch64): four cones (ConeBody.h) or four oriented boxes
// (OrientedBoxBody.h) per vector.
#include "OstrelMath/Culling.h"
#include "kernels/ConeBody.h"
#include "kernels/Lanes.h"
#include "kernels/OrientedBoxBody.h"
#include "kernels/ScreenBoundsBody.h"

namespace QTR {
namespace {

// Binds the shared cone, oriented-box and screen-bounds bodies to four float lanes. Each entry
// below instantiates its body with frustum::Width4 and this table of operations, then passes its
// arguments on unchanged, so the loops and the treatment of n live in the body headers. The table
// holds no state; the bodies reach the 128-bit instructions through its static calls.
struct Lane4Ops {
  typedef lanes::Float4 V;
  static OSTREL_ALWAYS_INLINE V Sub(V a, V b) { return lanes::Sub(a, b); }
  static OSTREL_ALWAYS_INLINE V Div(V a, V b) { return lanes::Div(a, b); }
  static OSTREL_ALWAYS_INLINE V Min(V a, V b) { return lanes::Min(a, b); }
  static OSTREL_ALWAYS_INLINE void Store(float* p, V a) { lanes::Store(p, a); }
  // Clears only the sign bit of each lane: -2.5 becomes 2.5 and -0 becomes +0, with no comparison
  // or branch.
  static OSTREL_ALWAYS_INLINE V Abs(V a) { return lanes::And(a, lanes::AsFloats(lanes::SplatInt(0x7fffffff))); }
};

}  // namespace

void vCullingKernels::_ClassifyConesDefault(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                            std::uint8_t* backFacing) {
  cones::ClassifyConesBody<frustum::Width4, Lane4Ops>(eye, cones, n, backFacing);
}

void vCullingKernels::_ClassifyOrientedBoxesDefault(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n,
                                                    std::uint8_t* out) {
  oriented::ClassifyOrientedBoxesBody<frustum::Width4, Lane4Ops>(frustum, boxes, n, out);
}

// Both out and reachesEye are outputs; range goes to the body as a run-time value, not a template
// argument.
void vCullingKernels::_ProjectBoxesDefault(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection,
                                           const vViewport& viewport, EDepthRange range, vScreenBounds* out,
                                           std::uint8_t* reachesEye) {
  screen::ProjectBoxesBody<frustum::Width4, Lane4Ops>(boxes, n, viewProjection, viewport, range, out, reachesEye);
}

}  // namespace QTR

// Default kernel of the normal-cone test over the 128-bit lanes (SSE2 on
// x86-64, NEON on AArch64): four cones per vector (ConeBody.h).
#include "OstrelMath/Culling.h"
#include "kernels/ConeBody.h"
#include "kernels/Lanes.h"

namespace QTR {
namespace {

struct Cone4Ops {
  typedef lanes::Float4 V;
  static OSTREL_ALWAYS_INLINE V Sub(V a, V b) { return lanes::Sub(a, b); }
  static OSTREL_ALWAYS_INLINE V Abs(V a) { return lanes::And(a, lanes::AsFloats(lanes::SplatInt(0x7fffffff))); }
};

}  // namespace

void vCullingKernels::_ClassifyConesDefault(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                            std::uint8_t* backFacing) {
  cones::ClassifyConesBody<frustum::Width4, Cone4Ops>(eye, cones, n, backFacing);
}

}  // namespace QTR

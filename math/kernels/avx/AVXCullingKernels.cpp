// AVX kernel of the normal-cone test, built with -mavx under the rules of
// the other AVX units: eight cones or oriented boxes per vector, the default kernels' bodies
// (ConeBody.h, OrientedBoxBody.h) on the frustum's eight-lane trait, so the bits are its bits.
#include <immintrin.h>

#include "OstrelMath/Culling.h"
#include "kernels/ConeBody.h"
#include "kernels/OrientedBoxBody.h"
#include "kernels/ScreenBoundsBody.h"

namespace QTR {
namespace {

struct Lane8Ops {
  typedef __m256 V;
  static OSTREL_ALWAYS_INLINE V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static OSTREL_ALWAYS_INLINE V Div(V a, V b) { return _mm256_div_ps(a, b); }
  // minps's operand order: the second operand on NaN and on equal zeros.
  static OSTREL_ALWAYS_INLINE V Min(V a, V b) { return _mm256_min_ps(a, b); }
  static OSTREL_ALWAYS_INLINE void Store(float* p, V a) { _mm256_storeu_ps(p, a); }
  static OSTREL_ALWAYS_INLINE V Abs(V a) {
    return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
  }
};

}  // namespace

void vCullingKernels::_ClassifyConesAVX(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                        std::uint8_t* backFacing) {
  cones::ClassifyConesBody<frustum::Width8, Lane8Ops>(eye, cones, n, backFacing);
}

void vCullingKernels::_ClassifyOrientedBoxesAVX(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n,
                                                std::uint8_t* out) {
  oriented::ClassifyOrientedBoxesBody<frustum::Width8, Lane8Ops>(frustum, boxes, n, out);
}

void vCullingKernels::_ProjectBoxesAVX(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection,
                                       const vViewport& viewport, EDepthRange range, vScreenBounds* out,
                                       std::uint8_t* reachesEye) {
  screen::ProjectBoxesBody<frustum::Width8, Lane8Ops>(boxes, n, viewProjection, viewport, range, out, reachesEye);
}

}  // namespace QTR

// AVX kernels of the batch ray queries, built with -mavx under the rules of
// the other AVX units: intrinsics, the kernel definitions and always_inline
// helpers of internal linkage only; no standard-library call, no global
// data, no dynamic initialiser.
//
// Boxes go eight per vector, each lane performing exactly the steps of
// ray::BoxHit (the default kernels' order of min and max operands), so the
// bits are theirs; a tail of fewer than eight goes through the scalar body.
// Triangles go eight per vector, each lane performing exactly the steps of
// ray::TriangleHit; a lane with an edge function of 0 (the double
// recomputation) and the tail go through the scalar body itself.
#include <immintrin.h>

#include "OstrelMath/Ray.h"
#include "kernels/RayLaneBodies.h"

namespace QTR {
namespace {

// The lane operations of the ray bodies (RayLaneBodies.h), on eight lanes:
// the frustum's eight-lane trait and what the ray bodies use beyond it.
struct Lanes8Ops : frustum::Width8 {
  static constexpr int kWidth = 8;
  static OSTREL_ALWAYS_INLINE V Set(float x) { return _mm256_set1_ps(x); }
  static OSTREL_ALWAYS_INLINE void Store(float* p, V a) { _mm256_storeu_ps(p, a); }
  static OSTREL_ALWAYS_INLINE V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static OSTREL_ALWAYS_INLINE V Div(V a, V b) { return _mm256_div_ps(a, b); }
  static OSTREL_ALWAYS_INLINE V LessEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static OSTREL_ALWAYS_INLINE V Equal(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  static OSTREL_ALWAYS_INLINE int Mask(V a) { return _mm256_movemask_ps(a); }
  static OSTREL_ALWAYS_INLINE V Min(V a, V b) { return _mm256_min_ps(a, b); }
  static OSTREL_ALWAYS_INLINE V Select(V mask, V a, V b) { return _mm256_blendv_ps(b, a, mask); }
  static OSTREL_ALWAYS_INLINE V Ordered(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_ORD_Q); }
  static OSTREL_ALWAYS_INLINE V All(bool set) { return _mm256_castsi256_ps(_mm256_set1_epi32(set ? -1 : 0)); }
  static OSTREL_ALWAYS_INLINE void LoadBoxes(const vBoxVolume* b, V* c, V* h) {
    ray::LoadBoxLanes<frustum::Width8>(b, c, h);
  }
};

}  // namespace

bool vRayKernels::_ClosestBoxAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 vTRayHit<float>& hit) {
  return ray::ClosestBoxKernel<Lanes8Ops>(ray, boxes, n, tMin, tMax, hit);
}

void vRayKernels::_IntersectBoxesAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     float* out) {
  ray::IntersectBoxesKernel<Lanes8Ops>(ray, boxes, n, tMin, tMax, out);
}

bool vRayKernels::_ClosestTriangleAVX(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                      bool cullBackFaces) {
  return ray::ClosestTriangleKernel<Lanes8Ops>(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}

}  // namespace QTR

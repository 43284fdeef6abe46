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

#define OSTREL_AVX_INLINE __attribute__((always_inline)) inline

namespace QTR {
namespace {

// Two 16-byte blocks, `lo` in lanes 0-3 and `hi` in lanes 4-7.
OSTREL_AVX_INLINE __m256 LoadPair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// Eight boxes; lanes 0-3 boxes 0-3, lanes 4-7 boxes 4-7.
OSTREL_AVX_INLINE void LoadBoxes(const vBoxVolume* b, __m256* c, __m256* h) {
  const float* p[8];
  for (int k = 0; k < 8; ++k) p[k] = &b[k].center.x;
  const __m256 r0 = LoadPair(p[0], p[4]), r1 = LoadPair(p[1], p[5]), r2 = LoadPair(p[2], p[6]),
               r3 = LoadPair(p[3], p[7]);
  const __m256 q0 = LoadPair(p[0] + 2, p[4] + 2), q1 = LoadPair(p[1] + 2, p[5] + 2), q2 = LoadPair(p[2] + 2, p[6] + 2),
               q3 = LoadPair(p[3] + 2, p[7] + 2);
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);  // cx cx cy cy
  const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);  // cz cz hx hx
  const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);  // hy hy hz hz
  c[0] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
  c[1] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
  c[2] = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 0, 1, 0));
  h[0] = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 2, 3, 2));
  h[1] = _mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(1, 0, 1, 0));
  h[2] = _mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(3, 2, 3, 2));
}

// The lane operations of the ray bodies (RayLaneBodies.h), on eight lanes.
struct Lanes8Ops {
  typedef __m256 V;
  static constexpr int kWidth = 8;
  static OSTREL_AVX_INLINE V Set(float x) { return _mm256_set1_ps(x); }
  static OSTREL_AVX_INLINE V Load(const float* p) { return _mm256_loadu_ps(p); }
  static OSTREL_AVX_INLINE void Store(float* p, V a) { _mm256_storeu_ps(p, a); }
  static OSTREL_AVX_INLINE V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static OSTREL_AVX_INLINE V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static OSTREL_AVX_INLINE V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static OSTREL_AVX_INLINE V Div(V a, V b) { return _mm256_div_ps(a, b); }
  static OSTREL_AVX_INLINE V Or(V a, V b) { return _mm256_or_ps(a, b); }
  static OSTREL_AVX_INLINE V And(V a, V b) { return _mm256_and_ps(a, b); }
  static OSTREL_AVX_INLINE V AndNot(V a, V b) { return _mm256_andnot_ps(a, b); }
  static OSTREL_AVX_INLINE V Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static OSTREL_AVX_INLINE V LessEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static OSTREL_AVX_INLINE V Equal(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  static OSTREL_AVX_INLINE int Mask(V a) { return _mm256_movemask_ps(a); }
  static OSTREL_AVX_INLINE V Min(V a, V b) { return _mm256_min_ps(a, b); }
  static OSTREL_AVX_INLINE V Max(V a, V b) { return _mm256_max_ps(a, b); }
  static OSTREL_AVX_INLINE V Select(V mask, V a, V b) { return _mm256_blendv_ps(b, a, mask); }
  static OSTREL_AVX_INLINE V Ordered(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_ORD_Q); }
  static OSTREL_AVX_INLINE V All(bool set) { return _mm256_castsi256_ps(_mm256_set1_epi32(set ? -1 : 0)); }
  static OSTREL_AVX_INLINE void LoadBoxes(const vBoxVolume* b, V* c, V* h) { QTR::LoadBoxes(b, c, h); }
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

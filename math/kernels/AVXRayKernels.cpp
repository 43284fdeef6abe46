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
#include "kernels/RayBodies.h"

#define OSTREL_AVX_INLINE __attribute__((always_inline)) inline

namespace QTR {
namespace {

struct Lanes8 {
  __m256 c[3], h[3];
};

// Two 16-byte blocks, `lo` in lanes 0-3 and `hi` in lanes 4-7.
OSTREL_AVX_INLINE __m256 LoadPair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// Eight boxes; lanes 0-3 boxes 0-3, lanes 4-7 boxes 4-7.
OSTREL_AVX_INLINE Lanes8 LoadBoxes(const vBoxVolume* b) {
  const float* p[8];
  for (int k = 0; k < 8; ++k) p[k] = &b[k].center.x;
  const __m256 r0 = LoadPair(p[0], p[4]), r1 = LoadPair(p[1], p[5]), r2 = LoadPair(p[2], p[6]),
               r3 = LoadPair(p[3], p[7]);
  const __m256 q0 = LoadPair(p[0] + 2, p[4] + 2), q1 = LoadPair(p[1] + 2, p[5] + 2), q2 = LoadPair(p[2] + 2, p[6] + 2),
               q3 = LoadPair(p[3] + 2, p[7] + 2);
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);  // cx cx cy cy
  const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);  // cz cz hx hx
  const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);  // hy hy hz hz
  Lanes8 v;
  v.c[0] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
  v.c[1] = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
  v.c[2] = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 0, 1, 0));
  v.h[0] = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 2, 3, 2));
  v.h[1] = _mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(1, 0, 1, 0));
  v.h[2] = _mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(3, 2, 3, 2));
  return v;
}

struct Ray8 {
  __m256 origin[3], inverse[3], negative[3], flat[3];
};

OSTREL_AVX_INLINE Ray8 Broadcast(const ray::BoxRay<float>& r) {
  Ray8 v;
  for (int k = 0; k < 3; ++k) {
    v.origin[k] = _mm256_set1_ps(r.origin[k]);
    v.inverse[k] = _mm256_set1_ps(r.inverse[k]);
    v.negative[k] = _mm256_set1_ps(-r.inverse[k]);
    v.flat[k] = _mm256_castsi256_ps(_mm256_set1_epi32(r.flat[k] ? -1 : 0));
  }
  return v;
}

// ray::BoxHit on eight lanes: the entry t in `t`, the hit lanes' mask returned.
template <bool Flat>
OSTREL_AVX_INLINE __m256 BoxHits(const Ray8& r, const Lanes8& box, __m256 tMin, __m256 tMax, __m256& t) {
  __m256 enter = tMin, exit = tMax;
  __m256 ordered = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  const __m256 zero = _mm256_setzero_ps();
  for (int k = 0; k < 3; ++k) {
    const __m256 lo = _mm256_sub_ps(box.c[k], box.h[k]), hi = _mm256_add_ps(box.c[k], box.h[k]);
    const __m256 dl = _mm256_sub_ps(lo, r.origin[k]), dh = _mm256_sub_ps(hi, r.origin[k]);
    __m256 tl = _mm256_mul_ps(dl, r.inverse[k]), th = _mm256_mul_ps(dh, r.inverse[k]);
    if (Flat) {
      tl = _mm256_blendv_ps(tl, r.negative[k], _mm256_and_ps(r.flat[k], _mm256_cmp_ps(dl, zero, _CMP_EQ_OQ)));
      th = _mm256_blendv_ps(th, r.inverse[k], _mm256_and_ps(r.flat[k], _mm256_cmp_ps(dh, zero, _CMP_EQ_OQ)));
    }
    ordered = _mm256_and_ps(ordered, _mm256_cmp_ps(tl, th, _CMP_ORD_Q));  // neither is NaN
    enter = _mm256_max_ps(_mm256_min_ps(tl, th), enter);
    exit = _mm256_min_ps(_mm256_max_ps(tl, th), exit);
  }
  t = enter;
  return _mm256_and_ps(ordered, _mm256_cmp_ps(enter, exit, _CMP_LE_OQ));
}

OSTREL_AVX_INLINE bool OneBox(const ray::BoxRay<float>& r, const vBoxVolume& box, float tMin, float tMax, float& t) {
  const float values[6] = {box.center.x,     box.center.y,     box.center.z,
                           box.dimensions.x, box.dimensions.y, box.dimensions.z};
  return ray::BoxHit(r, values, tMin, tMax, t);
}

template <bool Flat>
OSTREL_AVX_INLINE bool ClosestBoxes(const ray::BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                    float tMax, vTRayHit<float>& hit) {
  const Ray8 r8 = Broadcast(r);
  const __m256 lo = _mm256_set1_ps(tMin), hi = _mm256_set1_ps(tMax);
  auto block = [&](std::size_t i, bool found, float bestT, float* lanes) {
    __m256 t;
    __m256 take = BoxHits<Flat>(r8, LoadBoxes(boxes + i), lo, hi, t);
    if (found) take = _mm256_and_ps(take, _mm256_cmp_ps(t, _mm256_set1_ps(bestT), _CMP_LT_OQ));
    _mm256_storeu_ps(lanes, t);
    return _mm256_movemask_ps(take);
  };
  auto single = [&](std::size_t i, float& t) { return OneBox(r, boxes[i], tMin, tMax, t); };
  std::size_t best = 0;
  float bestT = 0.0f;
  if (!ray::NearestOver<8>(n, block, single, best, bestT)) return false;
  hit = {best, bestT, 0.0f, 0.0f};
  return true;
}

template <bool Flat>
OSTREL_AVX_INLINE void IntersectAll(const ray::BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin,
                                    float tMax, float* out) {
  const Ray8 r8 = Broadcast(r);
  const __m256 lo = _mm256_set1_ps(tMin), hi = _mm256_set1_ps(tMax), infinity = _mm256_set1_ps(1.0f / 0.0f);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256 t;
    const __m256 hits = BoxHits<Flat>(r8, LoadBoxes(boxes + i), lo, hi, t);
    _mm256_storeu_ps(out + i, _mm256_blendv_ps(infinity, t, hits));
  }
  for (; i < n; ++i) {
    float t;
    out[i] = OneBox(r, boxes[i], tMin, tMax, t) ? t : 1.0f / 0.0f;
  }
}

// ---- triangles ----------------------------------------------------------------------

// The lane operations ray::TriangleHits needs, on eight lanes.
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
};

}  // namespace

bool vRayKernels::_ClosestBoxAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 vTRayHit<float>& hit) {
  const ray::BoxRay<float> r = ray::PrepareBoxRay(ray);
  // A ray with no flat axis needs no face-plane selects (the common case).
  return r.flat[0] || r.flat[1] || r.flat[2] ? ClosestBoxes<true>(r, boxes, n, tMin, tMax, hit)
                                             : ClosestBoxes<false>(r, boxes, n, tMin, tMax, hit);
}

void vRayKernels::_IntersectBoxesAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     float* out) {
  const ray::BoxRay<float> r = ray::PrepareBoxRay(ray);
  if (r.flat[0] || r.flat[1] || r.flat[2])
    IntersectAll<true>(r, boxes, n, tMin, tMax, out);
  else
    IntersectAll<false>(r, boxes, n, tMin, tMax, out);
}

bool vRayKernels::_ClosestTriangleAVX(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                      bool cullBackFaces) {
  const ray::TriangleRay<float> r = ray::PrepareTriangleRay(ray);
  const ray::TriangleLanes<Lanes8Ops> r8(r);
  auto block = [&](std::size_t i, bool found, float bestT, float* lanes) {
    return ray::TriangleHits(r, r8, vertices, indices, i, tMin, found ? bestT : tMax, cullBackFaces, lanes);
  };
  return ray::ClosestTriangleOver<8>(r, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces, block);
}

}  // namespace QTR

// Default (SSE2) kernels of the batch ray queries. Boxes go four per vector,
// each lane performing exactly the steps of ray::BoxHit, and triangles four
// per vector through ray::TriangleHits, each lane the steps of
// ray::TriangleHit. Tails go through the scalar bodies: the same bits.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "OstrelMath/Ray.h"
#include "kernels/RayBodies.h"

namespace QTR {
namespace {

static_assert(sizeof(vBoxVolume) == 32, "a box is a vtable pointer and six floats");

struct Lanes4 {
  __m128 c[3], h[3];
};

// Four boxes from their centres: centre x y z, half extents x y z, one lane
// per box; 16-byte loads inside each object.
Lanes4 LoadBoxes(const vBoxVolume* b) {
  const float* p0 = &b[0].center.x;
  const float* p1 = &b[1].center.x;
  const float* p2 = &b[2].center.x;
  const float* p3 = &b[3].center.x;
  const __m128 r0 = _mm_loadu_ps(p0), r1 = _mm_loadu_ps(p1), r2 = _mm_loadu_ps(p2), r3 = _mm_loadu_ps(p3);
  const __m128 q0 = _mm_loadu_ps(p0 + 2), q1 = _mm_loadu_ps(p1 + 2), q2 = _mm_loadu_ps(p2 + 2),
               q3 = _mm_loadu_ps(p3 + 2);
  const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);  // cx cx cy cy
  const __m128 u0 = _mm_unpacklo_ps(q0, q1), u1 = _mm_unpacklo_ps(q2, q3);  // cz cz hx hx
  const __m128 u2 = _mm_unpackhi_ps(q0, q1), u3 = _mm_unpackhi_ps(q2, q3);  // hy hy hz hz
  Lanes4 v;
  v.c[0] = _mm_movelh_ps(t0, t1);
  v.c[1] = _mm_movehl_ps(t1, t0);
  v.c[2] = _mm_movelh_ps(u0, u1);
  v.h[0] = _mm_movehl_ps(u1, u0);
  v.h[1] = _mm_movelh_ps(u2, u3);
  v.h[2] = _mm_movehl_ps(u3, u2);
  return v;
}

struct Ray4 {
  __m128 origin[3], inverse[3], flat[3];
};

Ray4 Broadcast(const ray::BoxRay<float>& r) {
  Ray4 v;
  for (int k = 0; k < 3; ++k) {
    v.origin[k] = _mm_set1_ps(r.origin[k]);
    v.inverse[k] = _mm_set1_ps(r.inverse[k]);
    v.flat[k] = _mm_castsi128_ps(_mm_set1_epi32(r.flat[k] ? -1 : 0));
  }
  return v;
}

__m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// ray::BoxHit on four lanes: the entry t in `t`, the hit lanes' mask returned.
template <bool Flat>
__m128 BoxHits(const Ray4& r, const Lanes4& box, __m128 tMin, __m128 tMax, __m128& t) {
  __m128 enter = tMin, exit = tMax;
  __m128 ordered = _mm_castsi128_ps(_mm_set1_epi32(-1));
  const __m128 zero = _mm_setzero_ps();
  for (int k = 0; k < 3; ++k) {
    const __m128 lo = _mm_sub_ps(box.c[k], box.h[k]), hi = _mm_add_ps(box.c[k], box.h[k]);
    const __m128 dl = _mm_sub_ps(lo, r.origin[k]), dh = _mm_sub_ps(hi, r.origin[k]);
    __m128 tl = _mm_mul_ps(dl, r.inverse[k]), th = _mm_mul_ps(dh, r.inverse[k]);
    const __m128 negative = _mm_xor_ps(r.inverse[k], _mm_set1_ps(-0.0f));
    if (Flat) {
      tl = Select(_mm_and_ps(r.flat[k], _mm_cmpeq_ps(dl, zero)), negative, tl);
      th = Select(_mm_and_ps(r.flat[k], _mm_cmpeq_ps(dh, zero)), r.inverse[k], th);
    }
    ordered = _mm_and_ps(ordered, _mm_cmpord_ps(tl, th));  // neither is NaN
    enter = _mm_max_ps(_mm_min_ps(tl, th), enter);
    exit = _mm_min_ps(_mm_max_ps(tl, th), exit);
  }
  t = enter;
  return _mm_and_ps(ordered, _mm_cmple_ps(enter, exit));
}

void BoxValues(const vBoxVolume& box, float* values) {
  values[0] = box.center.x;
  values[1] = box.center.y;
  values[2] = box.center.z;
  values[3] = box.dimensions.x;
  values[4] = box.dimensions.y;
  values[5] = box.dimensions.z;
}

// Box i by the scalar body (the tail).
bool OneBox(const ray::BoxRay<float>& r, const vBoxVolume& box, float tMin, float tMax, float& t) {
  float values[6];
  BoxValues(box, values);
  return ray::BoxHit(r, values, tMin, tMax, t);
}

template <bool Flat>
bool ClosestBoxes(const ray::BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                  vTRayHit<float>& hit) {
  const Ray4 r4 = Broadcast(r);
  const __m128 lo = _mm_set1_ps(tMin), hi = _mm_set1_ps(tMax);
  auto block = [&](std::size_t i, bool found, float bestT, float* lanes) {
    __m128 t;
    __m128 take = BoxHits<Flat>(r4, LoadBoxes(boxes + i), lo, hi, t);
    if (found) take = _mm_and_ps(take, _mm_cmplt_ps(t, _mm_set1_ps(bestT)));
    _mm_storeu_ps(lanes, t);
    return _mm_movemask_ps(take);
  };
  auto single = [&](std::size_t i, float& t) { return OneBox(r, boxes[i], tMin, tMax, t); };
  std::size_t best = 0;
  float bestT = 0.0f;
  if (!ray::NearestOver<4>(n, block, single, best, bestT)) return false;
  hit = {best, bestT, 0.0f, 0.0f};
  return true;
}

template <bool Flat>
void IntersectAll(const ray::BoxRay<float>& r, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                  float* out) {
  const Ray4 r4 = Broadcast(r);
  const __m128 lo = _mm_set1_ps(tMin), hi = _mm_set1_ps(tMax), infinity = _mm_set1_ps(1.0f / 0.0f);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128 t;
    const __m128 hits = BoxHits<Flat>(r4, LoadBoxes(boxes + i), lo, hi, t);
    _mm_storeu_ps(out + i, Select(hits, t, infinity));
  }
  for (; i < n; ++i) {
    float t;
    out[i] = OneBox(r, boxes[i], tMin, tMax, t) ? t : 1.0f / 0.0f;
  }
}

// The lane operations ray::TriangleHits needs, on four lanes.
struct Lanes4Ops {
  typedef __m128 V;
  static constexpr int kWidth = 4;
  static V Set(float x) { return _mm_set1_ps(x); }
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, V a) { _mm_storeu_ps(p, a); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Div(V a, V b) { return _mm_div_ps(a, b); }
  static V Or(V a, V b) { return _mm_or_ps(a, b); }
  static V And(V a, V b) { return _mm_and_ps(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_ps(a, b); }
  static V Less(V a, V b) { return _mm_cmplt_ps(a, b); }
  static V LessEqual(V a, V b) { return _mm_cmple_ps(a, b); }
  static V Equal(V a, V b) { return _mm_cmpeq_ps(a, b); }
  static int Mask(V a) { return _mm_movemask_ps(a); }
};

}  // namespace

bool vRayKernels::_ClosestBoxDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     vTRayHit<float>& hit) {
  const ray::BoxRay<float> r = ray::PrepareBoxRay(ray);
  // A ray with no flat axis needs no face-plane selects (the common case).
  return r.flat[0] || r.flat[1] || r.flat[2] ? ClosestBoxes<true>(r, boxes, n, tMin, tMax, hit)
                                             : ClosestBoxes<false>(r, boxes, n, tMin, tMax, hit);
}

void vRayKernels::_IntersectBoxesDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                         float tMax, float* out) {
  const ray::BoxRay<float> r = ray::PrepareBoxRay(ray);
  if (r.flat[0] || r.flat[1] || r.flat[2])
    IntersectAll<true>(r, boxes, n, tMin, tMax, out);
  else
    IntersectAll<false>(r, boxes, n, tMin, tMax, out);
}

bool vRayKernels::_ClosestTriangleDefault(const vRayf& ray, const vTPoint3<float>* vertices,
                                          const std::uint32_t* indices, std::size_t nTriangles, float tMin, float tMax,
                                          vTRayHit<float>& hit, bool cullBackFaces) {
  const ray::TriangleRay<float> r = ray::PrepareTriangleRay(ray);
  const ray::TriangleLanes<Lanes4Ops> r4(r);
  auto block = [&](std::size_t i, bool found, float bestT, float* lanes) {
    return ray::TriangleHits(r, r4, vertices, indices, i, tMin, found ? bestT : tMax, cullBackFaces, lanes);
  };
  return ray::ClosestTriangleOver<4>(r, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces, block);
}

}  // namespace QTR

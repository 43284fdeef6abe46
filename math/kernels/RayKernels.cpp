// Default (SSE2) kernels of the batch ray queries. Boxes go four per vector,
// each lane performing exactly the steps of ray::BoxHit, and triangles four
// per vector through ray::TriangleHits, each lane the steps of
// ray::TriangleHit. Tails go through the scalar bodies: the same bits.
#include <emmintrin.h>
#include <xmmintrin.h>

#include "OstrelMath/Ray.h"
#include "kernels/RayLaneBodies.h"

namespace QTR {
namespace {

static_assert(sizeof(vBoxVolume) == 32, "a box is a vtable pointer and six floats");

// Four boxes from their centres: centre x y z, half extents x y z, one lane
// per box; 16-byte loads inside each object.
void LoadBoxes(const vBoxVolume* b, __m128* c, __m128* h) {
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
  c[0] = _mm_movelh_ps(t0, t1);
  c[1] = _mm_movehl_ps(t1, t0);
  c[2] = _mm_movelh_ps(u0, u1);
  h[0] = _mm_movehl_ps(u1, u0);
  h[1] = _mm_movelh_ps(u2, u3);
  h[2] = _mm_movehl_ps(u3, u2);
}

// The lane operations of the ray bodies (RayLaneBodies.h), on four lanes.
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
  static V Min(V a, V b) { return _mm_min_ps(a, b); }
  static V Max(V a, V b) { return _mm_max_ps(a, b); }
  static V Select(V mask, V a, V b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
  static V Ordered(V a, V b) { return _mm_cmpord_ps(a, b); }
  static V All(bool set) { return _mm_castsi128_ps(_mm_set1_epi32(set ? -1 : 0)); }
  static void LoadBoxes(const vBoxVolume* b, V* c, V* h) { QTR::LoadBoxes(b, c, h); }
};

}  // namespace

bool vRayKernels::_ClosestBoxDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     vTRayHit<float>& hit) {
  return ray::ClosestBoxKernel<Lanes4Ops>(ray, boxes, n, tMin, tMax, hit);
}

void vRayKernels::_IntersectBoxesDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                         float tMax, float* out) {
  ray::IntersectBoxesKernel<Lanes4Ops>(ray, boxes, n, tMin, tMax, out);
}

bool vRayKernels::_ClosestTriangleDefault(const vRayf& ray, const vTPoint3<float>* vertices,
                                          const std::uint32_t* indices, std::size_t nTriangles, float tMin, float tMax,
                                          vTRayHit<float>& hit, bool cullBackFaces) {
  return ray::ClosestTriangleKernel<Lanes4Ops>(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}

}  // namespace QTR

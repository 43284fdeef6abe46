// Default kernels of the batch ray queries, over the 128-bit lanes (SSE2 on
// x86-64, NEON on AArch64). Boxes go four per vector,
// each lane performing exactly the steps of ray::BoxHit, and triangles four
// per vector through ray::TriangleHits, each lane the steps of
// ray::TriangleHit. Tails go through the scalar bodies: the same bits.
#include "OstrelMath/Ray.h"
#include "kernels/Lanes.h"
#include "kernels/RayLaneBodies.h"

namespace QTR {
namespace {

static_assert(sizeof(vBoxVolume) == 32, "a box is a vtable pointer and six floats");

// Four boxes from their centres: centre x y z, half extents x y z, one lane
// per box; 16-byte loads inside each object.
void LoadBoxes(const vBoxVolume* b, lanes::Float4* c, lanes::Float4* h) {
  using namespace lanes;
  const float* p0 = &b[0].center.x;
  const float* p1 = &b[1].center.x;
  const float* p2 = &b[2].center.x;
  const float* p3 = &b[3].center.x;
  const Float4 r0 = Load(p0), r1 = Load(p1), r2 = Load(p2), r3 = Load(p3);
  const Float4 q0 = Load(p0 + 2), q1 = Load(p1 + 2), q2 = Load(p2 + 2), q3 = Load(p3 + 2);
  const Float4 t0 = InterleaveLow(r0, r1), t1 = InterleaveLow(r2, r3);    // cx cx cy cy
  const Float4 u0 = InterleaveLow(q0, q1), u1 = InterleaveLow(q2, q3);    // cz cz hx hx
  const Float4 u2 = InterleaveHigh(q0, q1), u3 = InterleaveHigh(q2, q3);  // hy hy hz hz
  c[0] = MoveLowToHigh(t0, t1);
  c[1] = MoveHighToLow(t1, t0);
  c[2] = MoveLowToHigh(u0, u1);
  h[0] = MoveHighToLow(u1, u0);
  h[1] = MoveLowToHigh(u2, u3);
  h[2] = MoveHighToLow(u3, u2);
}

// The lane operations of the ray bodies (RayLaneBodies.h), on four lanes.
struct Lanes4Ops {
  typedef lanes::Float4 V;
  static constexpr int kWidth = 4;
  static V Set(float x) { return lanes::SplatFloat(x); }
  static V Load(const float* p) { return lanes::Load(p); }
  static void Store(float* p, V a) { lanes::Store(p, a); }
  static V Add(V a, V b) { return lanes::Add(a, b); }
  static V Sub(V a, V b) { return lanes::Sub(a, b); }
  static V Mul(V a, V b) { return lanes::Mul(a, b); }
  static V Div(V a, V b) { return lanes::Div(a, b); }
  static V Or(V a, V b) { return lanes::Or(a, b); }
  static V And(V a, V b) { return lanes::And(a, b); }
  static V AndNot(V a, V b) { return lanes::AndNot(a, b); }
  static V Less(V a, V b) { return lanes::Less(a, b); }
  static V LessEqual(V a, V b) { return lanes::LessEqual(a, b); }
  static V Equal(V a, V b) { return lanes::Equal(a, b); }
  static int Mask(V a) { return lanes::SignMask(a); }
  static V Min(V a, V b) { return lanes::Min(a, b); }
  static V Max(V a, V b) { return lanes::Max(a, b); }
  static V Select(V mask, V a, V b) { return lanes::Or(lanes::And(mask, a), lanes::AndNot(mask, b)); }
  static V Ordered(V a, V b) { return lanes::Ordered(a, b); }
  static V All(bool set) { return lanes::AsFloats(lanes::SplatInt(set ? -1 : 0)); }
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

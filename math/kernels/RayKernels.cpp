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

// The lane operations of the ray bodies (RayLaneBodies.h), on four lanes:
// the frustum's four-lane trait and what the ray bodies use beyond it.
struct Lanes4Ops : frustum::Width4 {
  static constexpr int kWidth = 4;
  static V Set(float x) { return lanes::SplatFloat(x); }
  static void Store(float* p, V a) { lanes::Store(p, a); }
  static V Sub(V a, V b) { return lanes::Sub(a, b); }
  static V Div(V a, V b) { return lanes::Div(a, b); }
  static V LessEqual(V a, V b) { return lanes::LessEqual(a, b); }
  static V Equal(V a, V b) { return lanes::Equal(a, b); }
  static int Mask(V a) { return lanes::SignMask(a); }
  static V Min(V a, V b) { return lanes::Min(a, b); }
  static V Select(V mask, V a, V b) { return lanes::Or(lanes::And(mask, a), lanes::AndNot(mask, b)); }
  static V Ordered(V a, V b) { return lanes::Ordered(a, b); }
  static V All(bool set) { return lanes::AsFloats(lanes::SplatInt(set ? -1 : 0)); }
  static void LoadBoxes(const vBoxVolume* b, V* c, V* h) { ray::LoadBoxLanes<frustum::Width4>(b, c, h); }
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

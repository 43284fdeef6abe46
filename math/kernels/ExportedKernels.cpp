// The exported names of kernels that now live in the kernel sets'
// namespaces (units/): the names stay in the interface, each a jump to its
// set's kernel. The table binds the sets' kernels themselves, so a call
// through a pointer never takes this jump. Baseline code: a jump executes no
// instruction of the set it reaches.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Ray.h"
#include "kernels/KernelSets.h"

namespace QTR {
namespace {
#if defined(__x86_64__) || defined(_M_X64)
namespace load = kernels::sse2;
#elif defined(__aarch64__)
namespace load = kernels::neon;
#else
namespace load = kernels::generic;
#endif
}  // namespace

void vFrustum::_ClassifyBoxesDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                     std::uint8_t* out) {
  load::ClassifyBoxes(frustum, boxes, n, out);
}
void vFrustum::_ClassifySpheresDefault(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                       std::uint8_t* out) {
  load::ClassifySpheres(frustum, spheres, n, out);
}
std::size_t vFrustum::_CollectVisibleDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                             std::uint32_t* indices) {
  return load::CollectVisible(frustum, boxes, n, indices);
}
void vFrustum::_ClassifyBoxArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                         std::uint8_t* out) {
  load::ClassifyBoxArrays(frustum, boxes, n, out);
}
bool vRayKernels::_ClosestBoxDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     vTRayHit<float>& hit) {
  return load::ClosestBox(ray, boxes, n, tMin, tMax, hit);
}
void vRayKernels::_IntersectBoxesDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                         float tMax, float* t) {
  load::IntersectBoxes(ray, boxes, n, tMin, tMax, t);
}
bool vRayKernels::_ClosestTriangleDefault(const vRayf& ray, const vTPoint3<float>* vertices,
                                          const std::uint32_t* indices, std::size_t nTriangles, float tMin, float tMax,
                                          vTRayHit<float>& hit, bool cullBackFaces) {
  return load::ClosestTriangle(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}
std::size_t vFrustum::_CollectVisibleArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                                   std::uint32_t* indices) {
  return load::CollectVisibleArrays(frustum, boxes, n, indices);
}

#if defined(__x86_64__) || defined(_M_X64)
void vFrustum::_ClassifyBoxesAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) {
  kernels::avx::ClassifyBoxes(frustum, boxes, n, out);
}
void vFrustum::_ClassifySpheresAVX(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                   std::uint8_t* out) {
  kernels::avx::ClassifySpheres(frustum, spheres, n, out);
}
std::size_t vFrustum::_CollectVisibleAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                         std::uint32_t* indices) {
  return kernels::avx::CollectVisible(frustum, boxes, n, indices);
}
void vFrustum::_ClassifyBoxArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                     std::uint8_t* out) {
  kernels::avx::ClassifyBoxArrays(frustum, boxes, n, out);
}
bool vRayKernels::_ClosestBoxAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 vTRayHit<float>& hit) {
  return kernels::avx::ClosestBox(ray, boxes, n, tMin, tMax, hit);
}
void vRayKernels::_IntersectBoxesAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     float* t) {
  kernels::avx::IntersectBoxes(ray, boxes, n, tMin, tMax, t);
}
bool vRayKernels::_ClosestTriangleAVX(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                      bool cullBackFaces) {
  return kernels::avx::ClosestTriangle(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}
std::size_t vFrustum::_CollectVisibleArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                               std::uint32_t* indices) {
  return kernels::avx::CollectVisibleArrays(frustum, boxes, n, indices);
}
#endif

}  // namespace QTR

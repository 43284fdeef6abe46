// The peer side of the API benchmarks (ApiPeers.cpp, built as glm's users
// build it, twice: -O3 -DNDEBUG in namespace api_peers and with
// -march=native in api_peers_native), over raw arrays: points and vectors
// three floats, quaternions x, y, z, w, planes (n, d), matrices sixteen
// column-major floats. Each runs its glm spelling n times.
#pragma once

#include <cstddef>

#define OSTREL_API_PEER_DECLARATIONS                                                             \
  /* glm::length(q) */                                                                           \
  void QuatLength(float* out, const float* q, std::size_t n);                                    \
  /* glm::angle(b * glm::inverse(a)), as glm users write the turn between two orientations */    \
  void QuatAngle(float* out, const float* a, const float* b, std::size_t n);                     \
  /* glm::axis(q) and glm::angle(q) */                                                           \
  void QuatAxisAngle(float* axis, float* angle, const float* q, std::size_t n);                  \
  /* glm::mix(a, b, t) of vec3 */                                                                \
  void Mix(float* out, const float* a, const float* b, float t, std::size_t n);                  \
  /* glm::distance(a, b) of vec3 */                                                              \
  void Distance(float* out, const float* a, const float* b, std::size_t n);                      \
  /* M * vec4, one matrix */                                                                     \
  void MatrixVec4(float* out, const float* m, const float* v, std::size_t n);                    \
  /* glm::frustum, glm::lookAtLH, glm::perspectiveLH_ZO: one matrix per call, n calls */         \
  void Frustum(float* out, const float* bounds, std::size_t n);                                  \
  void LookAtLH(float* out, const float* eye, const float* target, std::size_t n);               \
  void PerspectiveLH(float* out, const float* fovY, std::size_t n);                              \
  /* dot(n, p) + d, and the plane through transpose(inverse(M)) * vec4(n, d) */                  \
  void SignedDistance(float* out, const float* plane, const float* p, std::size_t n);            \
  void TransformPlane(float* out, const float* plane, const float* m, std::size_t n);            \
  /* vec3(M * vec4(position, 1)) over interleaved vertices of `stride` floats, position first */ \
  void TransformInterleaved(const float* m, const float* in, float* out, std::size_t stride, std::size_t n);

namespace api_peers {
OSTREL_API_PEER_DECLARATIONS
}
namespace api_peers_native {
OSTREL_API_PEER_DECLARATIONS
}

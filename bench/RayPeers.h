// The peer loops of the ray benchmarks (RayPeers.cpp, built twice: -O3
// -DNDEBUG into namespace ray_peers, and -O3 -DNDEBUG -march=native into
// ray_peers_native), over raw arrays: rays as origin and direction (three
// floats each), boxes as six floats min x, y, z, max x, y, z, triangles as
// nine floats (a soup) or vertices and index triples.
#pragma once

#include <cstddef>
#include <cstdint>

#define OSTREL_RAY_PEER_DECLARATIONS                                                                                  \
  /* The slab test as users write it with glm vectors: the reciprocal once,                                           \
     per box min/max of the two plane distances, nearest hit kept. */                                                 \
  std::size_t SlabClosest(const float* origin, const float* direction, const float* minMax, std::size_t n, float* t); \
  /* glm::intersectRayTriangle over an indexed mesh, nearest hit kept. */                                             \
  std::size_t GlmClosestTriangle(const float* origin, const float* direction, const float* vertices,                  \
                                 const std::uint32_t* indices, std::size_t n, float* t);                              \
  /* cglm's glm_ray_triangle over the same mesh. */                                                                   \
  std::size_t CglmClosestTriangle(const float* origin, const float* direction, const float* vertices,                 \
                                  const std::uint32_t* indices, std::size_t n, float* t);                             \
  /* cglm's glm_ray_triangle on each of n soup triangles: the hits. */                                                \
  std::size_t CglmEachTriangle(const float* origin, const float* direction, const float* soup, std::size_t n,         \
                               float* t);                                                                             \
  /* glm::unProjectNO of pixel (x, y) at depth 0 and 1, n times over a ring                                           \
     of 8 pixels: view and projection as glm users pass them. */                                                      \
  void GlmUnprojectTwice(const float* view, const float* projection, const float* viewport, const float* pixels,      \
                         std::size_t n, float* out);

namespace ray_peers {
OSTREL_RAY_PEER_DECLARATIONS
}
namespace ray_peers_native {
OSTREL_RAY_PEER_DECLARATIONS
}

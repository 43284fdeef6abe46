// Peer loops for the batch benchmarks, built as their users build them
// (-O3 -DNDEBUG, x86-64 baseline): cglm's box-against-frustum test and box
// transform, and glm's float 4x4 product, each over a whole array in one
// call so that the loop body inlines. Raw arrays at the interface: nothing
// of the peers crosses into the harness.
#include "BatchPeers.h"

#include <cglm/cglm.h>

#include <glm/glm.hpp>

namespace batch_peers {

std::size_t CglmFrustumCull(const float* minMax, std::size_t n, const float* planes, std::uint8_t* keep) {
  vec4 p[6];
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k) p[i][k] = planes[4 * i + k];
  std::size_t visible = 0;
  for (std::size_t i = 0; i < n; ++i) {
    vec3 box[2] = {{minMax[6 * i], minMax[6 * i + 1], minMax[6 * i + 2]},
                   {minMax[6 * i + 3], minMax[6 * i + 4], minMax[6 * i + 5]}};
    const bool inside = glm_aabb_frustum(box, p);
    keep[i] = inside;
    visible += inside;
  }
  return visible;
}

void CglmTransformBoxes(float* outMinMax, const float* minMax, std::size_t n, const float* matrix) {
  mat4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m[c][r] = matrix[4 * c + r];
  for (std::size_t i = 0; i < n; ++i) {
    vec3 box[2] = {{minMax[6 * i], minMax[6 * i + 1], minMax[6 * i + 2]},
                   {minMax[6 * i + 3], minMax[6 * i + 4], minMax[6 * i + 5]}};
    vec3 dest[2];
    glm_aabb_transform(box, m, dest);
    for (int k = 0; k < 3; ++k) {
      outMinMax[6 * i + k] = dest[0][k];
      outMinMax[6 * i + 3 + k] = dest[1][k];
    }
  }
}

void GlmMultiplyFloat(float* out, const float* A, const float* B, std::size_t n) {
  const glm::mat4* a = reinterpret_cast<const glm::mat4*>(A);
  const glm::mat4* b = reinterpret_cast<const glm::mat4*>(B);
  glm::mat4* o = reinterpret_cast<glm::mat4*>(out);
  for (std::size_t i = 0; i < n; ++i) o[i] = a[i] * b[i];
}

}  // namespace batch_peers

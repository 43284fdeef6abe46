// glm's eye-relative loop, as a user of glm writes it: the double product
// view * world, then one conversion to a float matrix. Compiled twice, with
// the peers' release flags (CAMERA_PEER_NAME names the variant).
#include "CameraPeers.h"

#include <glm/glm.hpp>

namespace camera_peers {

void CAMERA_PEER_NAME(float* out, const double* world, std::size_t n, const double* view) {
  const glm::dmat4 v = *reinterpret_cast<const glm::dmat4*>(view);
  const glm::dmat4* w = reinterpret_cast<const glm::dmat4*>(world);
  glm::mat4* o = reinterpret_cast<glm::mat4*>(out);
  for (std::size_t i = 0; i < n; ++i) o[i] = glm::mat4(v * w[i]);
}

}  // namespace camera_peers

// The peer loop of the camera benchmarks, over raw arrays (sixteen
// column-major doubles per world matrix, sixteen floats per model-view):
// glm's double product view * world[i] converted to a float matrix, built
// as glm's users build it, once at the baseline and once with
// -march=native (CameraPeers.cpp compiled twice).
#pragma once

#include <cstddef>

namespace camera_peers {

/// out[i] = mat4(view * world[i]) with glm::dmat4, -O3 -DNDEBUG.
void GlmEyeRelative(float* out, const double* world, std::size_t n, const double* view);
/// The same loop built with -O3 -DNDEBUG -march=native.
void GlmEyeRelativeNative(float* out, const double* world, std::size_t n, const double* view);

}  // namespace camera_peers

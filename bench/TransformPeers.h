// glm's per-point loop `out[i] = vec3(M * vec4(in[i], 1))` over raw arrays
// (M column-major, points three values each), for TransformBenchmarks.cpp:
// built as glm's users build it (-O3 -DNDEBUG) and again with -march=native.
#pragma once

#include <cstddef>

namespace transform_peers {
void GlmTransformPoints(const float* matrix, const float* in, float* out, std::size_t n);
void GlmTransformPoints(const double* matrix, const double* in, double* out, std::size_t n);
}  // namespace transform_peers

// The same loop built with -march=native (TransformPeers.cpp again, its
// namespace renamed).
namespace transform_peers_native {
void GlmTransformPoints(const float* matrix, const float* in, float* out, std::size_t n);
void GlmTransformPoints(const double* matrix, const double* in, double* out, std::size_t n);
}  // namespace transform_peers_native

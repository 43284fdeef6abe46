// The peer loops of the batch benchmarks (BatchPeers.cpp at the baseline,
// BatchPeersAVX.cpp with -mavx -mno-fma), over raw arrays: boxes as six
// floats min x, y, z, max x, y, z; matrices as sixteen column-major values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace batch_peers {

/// cglm's glm_aabb_frustum over n boxes (planes: six times a, b, c, d);
/// keep[i] = 1 for boxes it keeps; returns their count.
std::size_t CglmFrustumCull(const float* minMax, std::size_t n, const float* planes, std::uint8_t* keep);
/// cglm's glm_aabb_transform of n boxes by one matrix.
void CglmTransformBoxes(float* outMinMax, const float* minMax, std::size_t n, const float* matrix);
/// glm: out[i] = A[i] * B[i], float.
void GlmMultiplyFloat(float* out, const float* A, const float* B, std::size_t n);
/// Eigen with AVX: out[i] = A[i] * B[i], double and float. Run only where
/// the processor has AVX.
void EigenAVXMultiplyDouble(double* out, const double* A, const double* B, std::size_t n);
void EigenAVXMultiplyFloat(float* out, const float* A, const float* B, std::size_t n);

}  // namespace batch_peers

// Eigen's fixed-size 4x4 products over arrays, built as an AVX user builds
// them (-O3 -DNDEBUG -mavx -mno-fma). Reached only after the harness found
// AVX; only raw arrays cross into it.
#include <Eigen/Core>

#include "BatchPeers.h"

namespace batch_peers {

void EigenAVXMultiplyDouble(double* out, const double* A, const double* B, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    Eigen::Map<Eigen::Matrix4d>(out + 16 * i).noalias() =
        Eigen::Map<const Eigen::Matrix4d>(A + 16 * i) * Eigen::Map<const Eigen::Matrix4d>(B + 16 * i);
}

void EigenAVXMultiplyFloat(float* out, const float* A, const float* B, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    Eigen::Map<Eigen::Matrix4f>(out + 16 * i).noalias() =
        Eigen::Map<const Eigen::Matrix4f>(A + 16 * i) * Eigen::Map<const Eigen::Matrix4f>(B + 16 * i);
}

}  // namespace batch_peers

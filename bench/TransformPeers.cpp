// glm's point transform loop, one unit per build of the peer.
#include "TransformPeers.h"

#include <glm/glm.hpp>

namespace transform_peers {
namespace {

// Copies the matrix into glm once, then transforms points viewed in place as glm vectors.
template <typename T>
void Loop(const T* matrix, const T* in, T* out, std::size_t n) {
  using Vec3 = glm::vec<3, T>;
  using Vec4 = glm::vec<4, T>;
  glm::mat<4, 4, T> m;
  // m[c] is a column, so matrix[12] lands in m[3][0], the x translation.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m[c][r] = matrix[4 * c + r];
  const Vec3* from = reinterpret_cast<const Vec3*>(in);
  Vec3* to = reinterpret_cast<Vec3*>(out);
  // The 1 brings in the translation; Vec3 drops w without dividing.
  for (std::size_t i = 0; i < n; ++i) to[i] = Vec3(m * Vec4(from[i], 1));
}

}  // namespace

void GlmTransformPoints(const float* matrix, const float* in, float* out, std::size_t n) { Loop(matrix, in, out, n); }
void GlmTransformPoints(const double* matrix, const double* in, double* out, std::size_t n) {
  Loop(matrix, in, out, n);
}

}  // namespace transform_peers

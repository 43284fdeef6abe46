// The peer side of the rotation benchmarks (RotationPeers.cpp, built as its
// users build it, twice: -O3 -DNDEBUG in namespace rotation_peers and with
// -march=native in rotation_peers_native), over raw arrays only:
// translations and scales as three floats, quaternions as x, y, z, w,
// matrices as sixteen column-major values.
#pragma once

#include <cstddef>
#include <cstdint>

#define OSTREL_ROTATION_PEER_DECLARATIONS                                                                       \
  /* glm: local[i] = translate(t) * mat4_cast(q) * scale(s), then world[i] = world[parent] * local[i] (root for \
     parent < 0). */                                                                                            \
  void GlmWorldMatrices(float* world, float* local, const float* t, const float* q, const float* s,             \
                        const std::int32_t* parent, std::size_t n, const float* root);                          \
  /* glm::slerp of pairs, float and double. */                                                                  \
  void GlmSlerpFloat(float* out, const float* a, const float* b, float t, std::size_t n);                       \
  void GlmSlerpDouble(double* out, const double* a, const double* b, double t, std::size_t n);                  \
  /* glm quaternion product and quaternion * vector, float. */                                                  \
  void GlmQuatProduct(float* out, const float* a, const float* b, std::size_t n);                               \
  void GlmQuatRotate(float* out, const float* q, const float* v, std::size_t n);                                \
  /* The C library's atan2, asin and acos, float and double. */                                                 \
  void LibcAtan2Float(float* out, const float* y, const float* x, std::size_t n);                               \
  void LibcAtan2Double(double* out, const double* y, const double* x, std::size_t n);                           \
  void LibcAsinFloat(float* out, const float* x, std::size_t n);                                                \
  void LibcAsinDouble(double* out, const double* x, std::size_t n);                                             \
  void LibcAcosFloat(float* out, const float* x, std::size_t n);                                                \
  void LibcAcosDouble(double* out, const double* x, std::size_t n);                                             \
  void LibcSinFloat(float* out, const float* x, std::size_t n);                                                 \
  void LibcSinDouble(double* out, const double* x, std::size_t n);                                              \
  /* The sphere around a box as glm users write it: the centre, and the length of the half diagonal. */         \
  void GlmSphereAroundBox(float* spheres, const float* centres, const float* halves, std::size_t n);            \
  /* glm::angleAxis of n float axes (made unit by glm::normalize) and angles. */                                \
  void GlmAngleAxis(float* out, const float* axes, const float* angles, std::size_t n);                         \
  /* glm::decompose of n float matrices: translation, quaternion, scale out; returns the count accepted. */     \
  std::size_t GlmDecompose(const float* m, float* t, float* q, float* s, std::size_t n);

namespace rotation_peers {
OSTREL_ROTATION_PEER_DECLARATIONS
}
// glibc's vector functions (libmvec), as a user reaches them: the same loops
// built with -O3 -DNDEBUG -march=native -ffast-math, which GCC vectorizes into
// calls of _ZGV... (RotationPeersVector.cpp).
namespace rotation_peers_vector {
void LibmvecAtan2Float(float* out, const float* y, const float* x, std::size_t n);
void LibmvecAtan2Double(double* out, const double* y, const double* x, std::size_t n);
void LibmvecAsinFloat(float* out, const float* x, std::size_t n);
void LibmvecAsinDouble(double* out, const double* x, std::size_t n);
void LibmvecAcosFloat(float* out, const float* x, std::size_t n);
void LibmvecAcosDouble(double* out, const double* x, std::size_t n);
void LibmvecSinFloat(float* out, const float* x, std::size_t n);
void LibmvecSinDouble(double* out, const double* x, std::size_t n);
}  // namespace rotation_peers_vector
namespace rotation_peers_native {
OSTREL_ROTATION_PEER_DECLARATIONS
}

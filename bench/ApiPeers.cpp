// glm as its users call it, for ApiBenchmarks.cpp. Compiled twice by CMake
// (ApiPeers.h): the namespace is chosen by OSTREL_API_PEER_NAMESPACE.
#include "ApiPeers.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace OSTREL_API_PEER_NAMESPACE {

namespace {
// The arrays hold x, y, z, w, so the identity stored as 0, 0, 0, 1 becomes quat(1, 0, 0, 0).
glm::quat Quat(const float* p) { return glm::quat(p[3], p[0], p[1], p[2]); }  // glm takes w first
glm::vec3 Vec3(const float* p) { return glm::vec3(p[0], p[1], p[2]); }
void Store(float* out, const glm::vec3& v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
// value_ptr exposes glm's column-major storage, so a straight copy gives the layout the harness
// expects, with the translation in elements 12 to 14.
void Store(float* out, const glm::mat4& m) {
  const float* e = glm::value_ptr(m);
  for (int i = 0; i < 16; ++i) out[i] = e[i];
}
}  // namespace

void QuatLength(float* out, const float* q, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = glm::length(Quat(q + 4 * i));
}
// The product is the turn that takes a to b; equal orientations give the identity and an angle
// near zero.
void QuatAngle(float* out, const float* a, const float* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = glm::angle(Quat(b + 4 * i) * glm::inverse(Quat(a + 4 * i)));
}
void QuatAxisAngle(float* axis, float* angle, const float* q, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const glm::quat r = Quat(q + 4 * i);
    Store(axis + 3 * i, glm::axis(r));
    angle[i] = glm::angle(r);
  }
}
void Mix(float* out, const float* a, const float* b, float t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(out + 3 * i, glm::mix(Vec3(a + 3 * i), Vec3(b + 3 * i), t));
}
void Distance(float* out, const float* a, const float* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = glm::distance(Vec3(a + 3 * i), Vec3(b + 3 * i));
}
void MatrixVec4(float* out, const float* m, const float* v, std::size_t n) {
  // Loaded once, as the matrix is the same for all n vectors.
  const glm::mat4 M = glm::make_mat4(m);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec4 r = M * glm::make_vec4(v + 4 * i);
    out[4 * i] = r.x, out[4 * i + 1] = r.y, out[4 * i + 2] = r.z, out[4 * i + 3] = r.w;
  }
}
void Frustum(float* out, const float* bounds, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* b = bounds + 4 * i;
    Store(out + 16 * i, glm::frustum(b[0], b[1], b[2], b[3], 0.1f, 100.0f));
  }
}
void LookAtLH(float* out, const float* eye, const float* target, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    Store(out + 16 * i, glm::lookAtLH(Vec3(eye + 3 * i), Vec3(target + 3 * i), glm::vec3(0, 1, 0)));
}
void PerspectiveLH(float* out, const float* fovY, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(out + 16 * i, glm::perspectiveLH_ZO(fovY[i], 16.0f / 9.0f, 0.1f, 100.0f));
}
// Planes advance by four floats and points by three. For the plane (0, 0, 1, -5) and a point with
// z = 7 the result is 7 - 5 = 2.
void SignedDistance(float* out, const float* plane, const float* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = glm::dot(Vec3(plane + 4 * i), Vec3(p + 3 * i)) + plane[4 * i + 3];
}
void TransformPlane(float* out, const float* plane, const float* m, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // Computed per plane because each has its own matrix. Moving the plane z = 5, stored as (0, 0,
    // 1, -5), by 3 along z gives (0, 0, 1, -8). Under scaling the normal does not stay unit
    // length, and it is not renormalized here.
    const glm::vec4 r = glm::transpose(glm::inverse(glm::make_mat4(m + 16 * i))) * glm::make_vec4(plane + 4 * i);
    out[4 * i] = r.x, out[4 * i + 1] = r.y, out[4 * i + 2] = r.z, out[4 * i + 3] = r.w;
  }
}
// Input and output share one stride, counted in floats. Three floats per vertex are written, so
// the normal and texture coordinate in the output stay as they were. The conversion to vec3 drops
// w without dividing, which suits an affine matrix.
void TransformInterleaved(const float* m, const float* in, float* out, std::size_t stride, std::size_t n) {
  const glm::mat4 M = glm::make_mat4(m);
  for (std::size_t i = 0; i < n; ++i) Store(out + stride * i, glm::vec3(M * glm::vec4(Vec3(in + stride * i), 1.0f)));
}

}  // namespace OSTREL_API_PEER_NAMESPACE

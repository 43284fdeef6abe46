// glm and the C library as their users call them, for RotationBenchmarks.cpp.
// Compiled twice by CMake (RotationPeers.h): the namespace is chosen by
// OSTREL_ROTATION_PEER_NAMESPACE.
#include "RotationPeers.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace OSTREL_ROTATION_PEER_NAMESPACE {

namespace {
// Copies the three floats, so the caller's storage needs no glm alignment and may be overwritten
// afterwards.
glm::vec3 Vec3(const float* p) { return glm::vec3(p[0], p[1], p[2]); }
template <typename T>
glm::qua<T> Quat(const T* p) {
  // Storage ends with w, so 0, 0, 0, 1 becomes the identity rotation.
  return glm::qua<T>(p[3], p[0], p[1], p[2]);  // glm takes w first
}
// Inverse of Quat. Writing by member name keeps the output in x, y, z, w order however glm lays
// out its own type.
template <typename T>
void Store(T* out, const glm::qua<T>& q) {
  out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
}
}  // namespace

// Two passes, as in the library's version: local matrices first, then world. Nodes must be ordered
// so that a parent comes before its children.
void GlmWorldMatrices(float* world, float* local, const float* t, const float* q, const float* s,
                      const std::int32_t* parent, std::size_t n, const float* root) {
  // glm::translate and glm::scale multiply onto a given matrix, so they start from the identity to
  // give the plain transform.
  const glm::mat4 identity(1.0f);
  // Works directly in the caller's arrays, which needs glm::mat4 to be sixteen packed floats in
  // column order.
  glm::mat4* l = reinterpret_cast<glm::mat4*>(local);
  glm::mat4* w = reinterpret_cast<glm::mat4*>(world);
  for (std::size_t i = 0; i < n; ++i)
    l[i] = glm::translate(identity, Vec3(t + 3 * i)) * glm::mat4_cast(Quat(q + 4 * i)) *
           glm::scale(identity, Vec3(s + 3 * i));
  const glm::mat4 r = glm::make_mat4(root);
  // With parents -1, 0, 1 this gives r * l[0], w[0] * l[1] and w[1] * l[2]; each step reads a
  // world matrix finished earlier in the same loop.
  for (std::size_t i = 0; i < n; ++i) w[i] = (parent[i] < 0 ? r : w[parent[i]]) * l[i];
}

// glm::slerp takes the shorter arc, negating one operand when the dot product is negative, so that
// branch is part of the time.
void GlmSlerpFloat(float* out, const float* a, const float* b, float t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(out + 4 * i, glm::slerp(Quat(a + 4 * i), Quat(b + 4 * i), t));
}
void GlmSlerpDouble(double* out, const double* a, const double* b, double t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(out + 4 * i, glm::slerp(Quat(a + 4 * i), Quat(b + 4 * i), t));
}
void GlmQuatProduct(float* out, const float* a, const float* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Store(out + 4 * i, Quat(a + 4 * i) * Quat(b + 4 * i));
}
void GlmQuatRotate(float* out, const float* q, const float* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // The rotated vector is complete before the first store.
    const glm::vec3 r = Quat(q + 4 * i) * Vec3(v + 3 * i);
    out[3 * i] = r.x, out[3 * i + 1] = r.y, out[3 * i + 2] = r.z;
  }
}

// Float arguments select the float overload of std::atan2, so no conversion to double is timed.
void LibcAtan2Float(float* out, const float* y, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::atan2(y[i], x[i]);
}
void LibcAtan2Double(double* out, const double* y, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::atan2(y[i], x[i]);
}
// Inputs outside -1 to 1 would give NaN; the benchmark's operands stay inside.
void LibcAsinFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::asin(x[i]);
}
void LibcAsinDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::asin(x[i]);
}
void LibcAcosFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::acos(x[i]);
}
void LibcAcosDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::acos(x[i]);
}

void LibcSinFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::sin(x[i]);
}
void LibcSinDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = std::sin(x[i]);
}

void GlmSphereAroundBox(float* spheres, const float* centres, const float* halves, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // Centres and halves are interleaved in the caller's boxes, hence the step of eight floats for
    // both.
    const glm::vec3 c = Vec3(centres + 8 * i), h = Vec3(halves + 8 * i);
    // Half extents 3, 4, 12 give the radius sqrt(9 + 16 + 144) = 13, the distance from the centre
    // to a corner.
    spheres[4 * i] = c.x, spheres[4 * i + 1] = c.y, spheres[4 * i + 2] = c.z, spheres[4 * i + 3] = glm::length(h);
  }
}

void GlmAngleAxis(float* out, const float* axes, const float* angles, std::size_t n) {
  // angleAxis expects a unit axis, so the normalization belongs to the timed work. A zero axis
  // would become NaN.
  for (std::size_t i = 0; i < n; ++i) Store(out + 4 * i, glm::angleAxis(angles[i], glm::normalize(Vec3(axes + 3 * i))));
}

std::size_t GlmDecompose(const float* m, float* t, float* q, float* s, std::size_t n) {
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec3 scale, translation, skew;
    glm::quat orientation;
    glm::vec4 perspective;
    // glm returns scale first and translation third, unlike this function's own order. skew and
    // perspective are required by the call but not passed on.
    if (glm::decompose(glm::make_mat4(m + 16 * i), scale, orientation, translation, skew, perspective)) ++accepted;
    t[3 * i] = translation.x, t[3 * i + 1] = translation.y, t[3 * i + 2] = translation.z;
    Store(q + 4 * i, orientation);
    s[3 * i] = scale.x, s[3 * i + 1] = scale.y, s[3 * i + 2] = scale.z;
  }
  // Returning the count gives the caller a value to keep, which ties the acceptance tests to an
  // observable result.
  return accepted;
}

}  // namespace OSTREL_ROTATION_PEER_NAMESPACE

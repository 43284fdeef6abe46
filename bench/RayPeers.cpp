// The peers' loops of the ray benchmarks, compiled as their users compile
// them (RayPeers.h); RAY_PEERS_NAMESPACE says which build this is.
#include "RayPeers.h"

#include <cglm/cglm.h>

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/intersect.hpp>
#include <limits>

namespace RAY_PEERS_NAMESPACE {

// Returns the index of the nearest box hit and its entry parameter in t. Without a hit, or with n
// = 0, it returns n and leaves infinity in t, so a caller can tell a miss by index == n.
std::size_t SlabClosest(const float* origin, const float* direction, const float* minMax, std::size_t n, float* t) {
  const glm::vec3 o = glm::make_vec3(origin);
  // Dividing once here turns the two plane distances per axis into multiplications inside the
  // loop. For the direction (0.01, 0.02, -1) the result is about (100, 50, -1).
  const glm::vec3 inverse = 1.0f / glm::make_vec3(direction);
  float best = std::numeric_limits<float>::infinity();
  std::size_t index = n;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 lo = glm::make_vec3(minMax + 6 * i), hi = glm::make_vec3(minMax + 6 * i + 3);
    const glm::vec3 t0 = (lo - o) * inverse, t1 = (hi - o) * inverse;
    // A negative direction swaps which plane is met first, and min and max put them back in order.
    // With origin 0 and inverse z = -1, a box from z = -11 to -9 gives t0 = 11 and t1 = 9, so near
    // is 9 and far is 11.
    const glm::vec3 near = glm::min(t0, t1), far = glm::max(t0, t1);
    // The 0 clamps the entry to the ray's start. A ray starting inside a box enters at 0, and a
    // box wholly behind it has a negative exit, so it fails enter <= exit.
    const float enter = glm::max(glm::max(near.x, near.y), glm::max(near.z, 0.0f));
    const float exit = glm::min(glm::min(far.x, far.y), far.z);
    // The strict comparison keeps the lowest index when two boxes are entered at the same
    // parameter.
    if (enter <= exit && enter < best) {
      best = enter;
      index = i;
    }
  }
  *t = best;
  return index;
}

std::size_t GlmClosestTriangle(const float* origin, const float* direction, const float* vertices,
                               const std::uint32_t* indices, std::size_t n, float* t) {
  const glm::vec3 o = glm::make_vec3(origin), d = glm::make_vec3(direction);
  float best = std::numeric_limits<float>::infinity();
  std::size_t index = n;
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec2 barycentric;
    float distance;
    // Each index is scaled by three to turn a vertex number into a float offset. distance is
    // uninitialised until the test succeeds, so the comparison has to stay on the right of the &&.
    if (glm::intersectRayTriangle(o, d, glm::make_vec3(vertices + 3 * indices[3 * i]),
                                  glm::make_vec3(vertices + 3 * indices[3 * i + 1]),
                                  glm::make_vec3(vertices + 3 * indices[3 * i + 2]), barycentric, distance) &&
        distance < best) {
      best = distance;
      index = i;
    }
  }
  *t = best;
  return index;
}

std::size_t CglmClosestTriangle(const float* origin, const float* direction, const float* vertices,
                                const std::uint32_t* indices, std::size_t n, float* t) {
  // Unqualified vec3 is cglm's plain float[3], not glm::vec3. cglm takes non-const arrays, so the
  // const input is copied, and sizeof gives 12 bytes because these are arrays and not pointers.
  vec3 o, d;
  std::memcpy(o, origin, sizeof o);
  std::memcpy(d, direction, sizeof d);
  float best = std::numeric_limits<float>::infinity();
  std::size_t index = n;
  for (std::size_t i = 0; i < n; ++i) {
    vec3 a, b, c;
    std::memcpy(a, vertices + 3 * indices[3 * i], sizeof a);
    std::memcpy(b, vertices + 3 * indices[3 * i + 1], sizeof b);
    std::memcpy(c, vertices + 3 * indices[3 * i + 2], sizeof c);
    float distance;
    if (glm_ray_triangle(o, d, a, b, c, &distance) && distance < best) {
      best = distance;
      index = i;
    }
  }
  *t = best;
  return index;
}

// Tests each triangle on its own without keeping a nearest one: triangle i has its own slot t[i],
// so t needs room for n floats.
std::size_t CglmEachTriangle(const float* origin, const float* direction, const float* soup, std::size_t n, float* t) {
  vec3 o, d;
  std::memcpy(o, origin, sizeof o);
  std::memcpy(d, direction, sizeof d);
  std::size_t hits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    vec3 a, b, c;
    // Nine floats per triangle: for i = 2 the corners start at floats 18, 21 and 24.
    std::memcpy(a, soup + 9 * i, sizeof a);
    std::memcpy(b, soup + 9 * i + 3, sizeof b);
    std::memcpy(c, soup + 9 * i + 6, sizeof c);
    // The bool result adds 0 or 1, so the sum is the number of hits.
    hits += glm_ray_triangle(o, d, a, b, c, t + i);
  }
  return hits;
}

void GlmUnprojectTwice(const float* view, const float* projection, const float* viewport, const float* pixels,
                       std::size_t n, float* out) {
  // make_mat4 copies 16 floats in column order, so the caller's matrices must be stored by
  // columns.
  const glm::mat4 v = glm::make_mat4(view), p = glm::make_mat4(projection);
  const glm::vec4 port = glm::make_vec4(viewport);
  for (std::size_t i = 0; i < n; ++i) {
    // pixels must hold 16 floats and out 48 once n reaches 8; beyond that the ring wraps and
    // overwrites earlier rays.
    const float* pixel = pixels + 2 * (i % 8);
    // In the NO convention window depth 0 maps to -1 and depth 1 to +1, so these are the pixel's
    // points on the near and far planes. d is their difference and is not normalised: near + 1 * d
    // is the far point.
    const glm::vec3 near = glm::unProjectNO(glm::vec3(pixel[0], pixel[1], 0.0f), v, p, port);
    const glm::vec3 far = glm::unProjectNO(glm::vec3(pixel[0], pixel[1], 1.0f), v, p, port);
    const glm::vec3 d = far - near;
    out[6 * (i % 8)] = near.x;
    out[6 * (i % 8) + 1] = near.y;
    out[6 * (i % 8) + 2] = near.z;
    out[6 * (i % 8) + 3] = d.x;
    out[6 * (i % 8) + 4] = d.y;
    out[6 * (i % 8) + 5] = d.z;
  }
}

}  // namespace RAY_PEERS_NAMESPACE

// The viewer frame written against glm as its users write it
// (ViewerPeers.h): glm's own types, one loop per stage, glm's functions where
// glm has one and the usual few lines where it has none (the centre-extent
// box transform, the six-plane test, the slab test). Compiled twice by CMake:
// the namespace is chosen by OSTREL_VIEWER_PEER_NAMESPACE.
#include "ViewerPeers.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <vector>

namespace OSTREL_VIEWER_PEER_NAMESPACE {

namespace {
// Copies a scene of plain floats into glm vectors held by one heap-allocated Scene, then computes
// each frame by passing over those vectors in turn. Every stage reads what earlier ones wrote:
// rotations feed local matrices, locals feed world matrices, and these feed normal matrices and
// world boxes, from which the spheres, the visible list and the pick follow. Frame runs the stages
// in that order; a stage called alone works on whatever the previous calls left in the Scene. View
// lends pointers into the same vectors, which stay owned by the Scene until DestroyScene.
struct Box {
  glm::vec3 center, extent;
};
struct Sphere {
  glm::vec3 center;
  float radius;
};
glm::vec3 Vec3(const float* p) { return glm::vec3(p[0], p[1], p[2]); }
glm::quat Quat(const float* p) { return glm::quat(p[3], p[0], p[1], p[2]); }  // glm takes w first
}  // namespace

// Built for the baseline, whatever the unit's flags, so that asking is safe.
__attribute__((target("arch=x86-64"))) bool Runs() {
  __builtin_cpu_init();
  // The macros below follow the unit's compile flags, so a baseline build tests nothing and
  // returns true.
  bool runs = true;
#if defined(__AVX__)
  runs = runs && __builtin_cpu_supports("avx");
#endif
#if defined(__AVX2__)
  runs = runs && __builtin_cpu_supports("avx2");
#endif
#if defined(__FMA__)
  runs = runs && __builtin_cpu_supports("fma");
#endif
#if defined(__AVX512F__)
  runs = runs && __builtin_cpu_supports("avx512f");
#endif
#if defined(__AVX512VL__)
  runs = runs && __builtin_cpu_supports("avx512vl");
#endif
#if defined(__AVX512BW__)
  runs = runs && __builtin_cpu_supports("avx512bw");
#endif
#if defined(__AVX512DQ__)
  runs = runs && __builtin_cpu_supports("avx512dq");
#endif
  return runs;
}

struct Scene {
  std::vector<glm::quat> keyA, keyB, rotation;
  std::vector<glm::vec3> translation, scale;
  std::vector<std::int32_t> parent;
  std::vector<glm::mat4> local, world, normal;
  std::vector<Box> modelBox, worldBox;
  std::vector<Sphere> sphere;
  // Sized for all n nodes; only the first visibleCount entries belong to the latest Cull.
  std::vector<std::uint32_t> visible;
  std::size_t visibleCount = 0;
  glm::mat4 root, viewProjection;
  glm::vec4 viewport;
  float pickX, pickY;
  viewer_frame::PickResult pick = {false, 0, 0.0f};
};

Scene* CreateScene(const viewer_frame::SceneInput& in) {
  Scene* s = new Scene;
  const std::size_t n = in.n;
  // Vectors get their full size here and no stage resizes them, so pointers from View hold across
  // frames.
  s->keyA.resize(n), s->keyB.resize(n), s->rotation.resize(n);
  s->translation.resize(n), s->scale.resize(n), s->parent.assign(in.parent, in.parent + n);
  s->local.resize(n), s->world.resize(n), s->normal.resize(n);
  s->modelBox.resize(n), s->worldBox.resize(n), s->sphere.resize(n), s->visible.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    s->keyA[i] = Quat(in.keyA + 4 * i);
    s->keyB[i] = Quat(in.keyB + 4 * i);
    s->translation[i] = Vec3(in.translation + 3 * i);
    s->scale[i] = Vec3(in.scale + 3 * i);
    s->modelBox[i] = {Vec3(in.boxCenter + 3 * i), Vec3(in.boxExtent + 3 * i)};
  }
  s->root = glm::make_mat4(in.root);
  s->viewProjection = glm::make_mat4(in.viewProjection);
  s->viewport = glm::vec4(in.viewport[0], in.viewport[1], in.viewport[2], in.viewport[3]);
  s->pickX = in.pickX, s->pickY = in.pickY;
  return s;
}

void DestroyScene(Scene* scene) { delete scene; }

void Animate(Scene* s, float t) {
  const std::size_t n = s->rotation.size();
  // slerp takes the shorter arc: when the two keys' dot product is negative it negates keyB, which
  // stands for the same rotation.
  for (std::size_t i = 0; i < n; ++i) s->rotation[i] = glm::slerp(s->keyA[i], s->keyB[i], t);
}

void ComposeLocals(Scene* s) {
  const glm::mat4 identity(1.0f);
  const std::size_t n = s->local.size();
  // The rightmost factor acts first: with scale 2, no rotation and translation (1, 0, 0), the
  // point (1, 0, 0) goes to (3, 0, 0).
  for (std::size_t i = 0; i < n; ++i)
    s->local[i] = glm::translate(identity, s->translation[i]) * glm::mat4_cast(s->rotation[i]) *
                  glm::scale(identity, s->scale[i]);
}

void UpdateHierarchy(Scene* s) {
  const std::size_t n = s->world.size();
  // One forward pass is enough because a parent's index is below its child's; a later parent would
  // supply a stale matrix. With parents {-1, 0, 1}, world[2] is root * local[0] * local[1] *
  // local[2].
  for (std::size_t i = 0; i < n; ++i) s->world[i] = (s->parent[i] < 0 ? s->root : s->world[s->parent[i]]) * s->local[i];
}

void NormalMatrices(Scene* s) {
  const std::size_t n = s->world.size();
  // affineInverse relies on a bottom row of (0, 0, 0, 1), so the root must be affine too. The
  // transpose moves the inverse's translation into the bottom row; normals need only the upper
  // 3x3.
  for (std::size_t i = 0; i < n; ++i) s->normal[i] = glm::transpose(glm::affineInverse(s->world[i]));
}

void WorldBoxes(Scene* s) {
  const std::size_t n = s->world.size();
  for (std::size_t i = 0; i < n; ++i) {
    const glm::mat4& m = s->world[i];
    const Box& b = s->modelBox[i];
    s->worldBox[i].center = glm::vec3(m * glm::vec4(b.center, 1.0f));
    // Absolute columns give the tightest axis-aligned box around the transformed one and keep
    // extents positive under mirroring. A quarter turn about z takes extents (2, 1, 0.5) to (1, 2,
    // 0.5).
    s->worldBox[i].extent = glm::abs(glm::vec3(m[0])) * b.extent.x + glm::abs(glm::vec3(m[1])) * b.extent.y +
                            glm::abs(glm::vec3(m[2])) * b.extent.z;
  }
}

void EnclosingSpheres(Scene* s) {
  const std::size_t n = s->worldBox.size();
  // The radius reaches the box's corners: extents (2, 1, 2) give 3.
  for (std::size_t i = 0; i < n; ++i) s->sphere[i] = {s->worldBox[i].center, glm::length(s->worldBox[i].extent)};
}

std::size_t Cull(Scene* s) {
  // Rows of the view-projection, added and subtracted (OpenGL's -1..1 depth),
  // each plane normalised.
  const glm::mat4 m = glm::transpose(s->viewProjection);
  // Normals point inwards: clip x >= -w becomes dot(m[3] + m[0], p) >= 0. The order is left,
  // right, bottom, top, near, far.
  glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  const std::size_t n = s->worldBox.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Box& b = s->worldBox[i];
    bool outside = false;
    for (const glm::vec4& p : planes) {
      const glm::vec3 normal(p);
      // This is the signed distance of the corner farthest along the normal; if even that is
      // negative, the whole box is outside. For plane (1, 0, 0, 1) and centre x = -3, extent 1
      // gives -1 and is culled, extent 2 gives 0 and stays. A box near a frustum edge can pass all
      // six tests without touching the frustum.
      if (glm::dot(normal, b.center) + p.w + glm::dot(glm::abs(normal), b.extent) < 0.0f) {
        outside = true;
        break;
      }
    }
    if (!outside) s->visible[count++] = static_cast<std::uint32_t>(i);
  }
  s->visibleCount = count;
  return count;
}

viewer_frame::PickResult Pick(Scene* s) {
  const glm::mat4 identity(1.0f);
  const glm::vec3 window(s->pickX, s->viewport[3] - s->pickY, 0.0f);  // glm's window y goes up
  // Window depth 0 is the near plane and 1 the far plane. With an identity model matrix, unProject
  // returns world-space points.
  const glm::vec3 nearPoint = glm::unProject(window, identity, s->viewProjection, s->viewport);
  const glm::vec3 farPoint =
      glm::unProject(glm::vec3(window.x, window.y, 1.0f), identity, s->viewProjection, s->viewport);
  // The direction is normalised, so t is a world distance from the near plane. A zero component
  // inverts to infinity, which leaves that axis unbounded when the origin lies within its slab.
  const glm::vec3 origin = nearPoint, inverse = 1.0f / glm::normalize(farPoint - nearPoint);
  viewer_frame::PickResult result = {false, 0, std::numeric_limits<float>::infinity()};
  for (std::size_t k = 0; k < s->visibleCount; ++k) {
    const Box& b = s->worldBox[s->visible[k]];
    const glm::vec3 t0 = (b.center - b.extent - origin) * inverse, t1 = (b.center + b.extent - origin) * inverse;
    const glm::vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
    // Clamping to 0 makes a ray that starts inside a box hit at t = 0, and rejects boxes behind
    // it, whose exit is negative.
    const float entry = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
    const float exit = std::min(std::min(hi.x, hi.y), hi.z);
    // The strict comparison keeps the lowest node index when two boxes are entered at the same t.
    if (entry <= exit && entry < result.t) result = {true, s->visible[k], entry};
  }
  s->pick = result;
  return result;
}

void Frame(Scene* s, float t) {
  Animate(s, t);
  ComposeLocals(s);
  UpdateHierarchy(s);
  NormalMatrices(s);
  WorldBoxes(s);
  EnclosingSpheres(s);
  Cull(s);
  Pick(s);
}

// Needs at least one node, since it takes the address of element 0. The matrices and boxes are
// seen live, but visibleCount and pick are copies, so call it again after each frame.
viewer_frame::FrameView View(const Scene* s) {
  return {glm::value_ptr(s->world[0]),
          glm::value_ptr(s->normal[0]),
          &s->worldBox[0].center.x,
          sizeof(Box) / sizeof(float),
          &s->sphere[0].center.x,
          sizeof(Sphere) / sizeof(float),
          s->visible.data(),
          s->visibleCount,
          s->pick};
}

}  // namespace OSTREL_VIEWER_PEER_NAMESPACE

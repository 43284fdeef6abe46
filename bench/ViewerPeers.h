// The glm side of the viewer frame (ViewerPeers.cpp, built as glm's users
// build it, twice: -O3 -DNDEBUG in namespace viewer_peers and with
// -march=native in viewer_peers_native). Only raw arrays cross: the scene
// goes in as plain floats (ViewerFrameBenchmarks.cpp makes it) and the peer
// keeps it in glm's own types, as a program written against glm would.
#pragma once

#include <cstddef>
#include <cstdint>

namespace viewer_frame {

/// One scene of n nodes, in plain arrays: every node has two keyframe
/// rotations (x, y, z, w), a translation and a scale (x, y, z), a parent
/// before it (or -1 for a root) and a box in its own space (centre and half
/// extents). The camera is one view-projection matrix (column-major, depth
/// -1 to 1) and the pixel picked every frame in a viewport whose origin is
/// its top-left corner, y down.
struct SceneInput {
  std::size_t n;
  const float* keyA;
  const float* keyB;
  const float* translation;
  const float* scale;
  const std::int32_t* parent;
  const float* boxCenter;
  const float* boxExtent;
  const float* root;
  const float* viewProjection;
  float viewport[4];  // x, y, width, height
  float pickX, pickY;
};

/// The nearest visible box under the picked pixel, if any.
struct PickResult {
  bool hit;
  std::uint32_t index;
  float t;
};

/// What a frame leaves behind, for comparing the two sides: pointers into
/// the peer's own arrays (16 floats per matrix, column-major; 3 + 3 floats
/// per box, centre then half extents, with a stride; 4 per sphere with a
/// stride; the visible node indices, increasing).
struct FrameView {
  const float* world;
  const float* normal;
  const float* box;
  std::size_t boxStride;
  const float* sphere;
  std::size_t sphereStride;
  const std::uint32_t* visible;
  std::size_t visibleCount;
  PickResult pick;
};

}  // namespace viewer_frame

#define OSTREL_VIEWER_PEER_DECLARATIONS                                                                  \
  /* Whether this processor runs the instructions the unit was compiled for (the native build's may not: \
     another machine, or valgrind, which lacks AVX-512). */                                              \
  bool Runs();                                                                                           \
  struct Scene;                                                                                          \
  Scene* CreateScene(const viewer_frame::SceneInput& input);                                             \
  void DestroyScene(Scene* scene);                                                                       \
  /* The whole frame at time t in [0, 1]: the stages below, in order. */                                 \
  void Frame(Scene* scene, float t);                                                                     \
  /* rotation[i] = glm::slerp(keyA[i], keyB[i], t) */                                                    \
  void Animate(Scene* scene, float t);                                                                   \
  /* local[i] = translate(T) * mat4_cast(rotation) * scale(S) */                                         \
  void ComposeLocals(Scene* scene);                                                                      \
  /* world[i] = (parent < 0 ? root : world[parent]) * local[i], parents first */                         \
  void UpdateHierarchy(Scene* scene);                                                                    \
  /* normal[i] = transpose(affineInverse(world[i])) */                                                   \
  void NormalMatrices(Scene* scene);                                                                     \
  /* world box: centre M * (c, 1), half extents |M3x3| * h */                                            \
  void WorldBoxes(Scene* scene);                                                                         \
  /* sphere around each world box: its centre, the length of its half diagonal */                        \
  void EnclosingSpheres(Scene* scene);                                                                   \
  /* the six planes of the view-projection, then the boxes not outside any */                            \
  std::size_t Cull(Scene* scene);                                                                        \
  /* the ray under the pixel (glm::unProject twice), then a slab loop over the visible boxes */          \
  viewer_frame::PickResult Pick(Scene* scene);                                                           \
  viewer_frame::FrameView View(const Scene* scene);

namespace viewer_peers {
OSTREL_VIEWER_PEER_DECLARATIONS
}
namespace viewer_peers_native {
OSTREL_VIEWER_PEER_DECLARATIONS
}

// The demo picks: a pixel of the view, its pick ray, the nearest box the ray
// hits and, inside that box, the nearest triangle of a small mesh placed
// there; each query timed, and checked against a loop of the single queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "OstrelMath/OstrelMath.h"
#include "OstrelMath/Ray.h"
#include "Scene.h"

namespace ostrel_demo {

/// The view's pixels: 1920 x 1080 (the camera's 16:9), origin top-left, y down.
constexpr float kViewWidth = 1920.0f, kViewHeight = 1080.0f;

/// The pixel picked unless --pick says otherwise: the middle column, a little
/// below the horizon, where the ray runs down into the boxes.
constexpr float kDefaultPickX = 960.0f, kDefaultPickY = 600.0f;

/// The mesh placed in the hit box: a cube fitting the box exactly, each face
/// a grid of kMeshGrid x kMeshGrid squares of two triangles.
constexpr int kMeshGrid = 4;

struct PickResult {
  float x = 0, y = 0;    // the pixel
  bool haveRay = false;  // PickRay accepted the view-projection
  QTR::vRayf ray{};      // origin on the near plane, unit direction
  bool hitBox = false;
  QTR::vTRayHit<float> box{};  // index into the world boxes, t
  QTR::vBoxVolume hitBoxVolume;
  std::vector<QTR::vTPoint3<float>> vertices;  // the mesh in the hit box
  std::vector<std::uint32_t> indices;          // three a triangle
  bool hitTriangle = false;
  QTR::vTRayHit<float> triangle{};  // triangle index, t, barycentrics of vertices 1 and 2
  bool agrees = false;              // the batch answers equal a loop of the single Intersect queries
  // Fastest of the repetitions, seconds per call.
  double pickRaySeconds = 0, closestBoxSeconds = 0, closestTriangleSeconds = 0;
  std::size_t boxCount = 0;
};

/// Picks pixel (x, y) of the frame's view among `worldBoxes`, timing each
/// query as the best of `repetitions`.
PickResult Pick(const Frustum& frustum, const std::vector<QTR::vBoxVolume>& worldBoxes, float x, float y,
                int repetitions);

/// The indexed triangles of a cube filling `box`, counter-clockwise seen
/// from outside; vertices on shared edges have the same coordinates, so the
/// mesh is closed.
void BuildBoxMesh(const QTR::vBoxVolume& box, std::vector<QTR::vTPoint3<float>>& vertices,
                  std::vector<std::uint32_t>& indices);

/// Whether two picks found the same ray, box and triangle, to the bit (the
/// same pixel through different kernel sets).
bool SamePick(const PickResult& a, const PickResult& b);

/// The report's paragraph on the pick, timed with the `kernelsInUse` kernels.
void PrintPick(const PickResult& pick, const char* kernelsInUse);

/// Marks the pick on the map seen from above: the ray up to the hit (then
/// dashed to the far plane), the hit box outlined and ringed, the hit point;
/// toX, toY map world x, y to the picture. The note goes at (noteX, noteY),
/// the top left of a white ground `noteWidth` wide.
void DrawPickOnMap(std::FILE* file, const PickResult& pick, double (*toX)(double), double (*toY)(double), double noteX,
                   double noteY, double noteWidth);

}  // namespace ostrel_demo

// The culling stage (CullingStage.h). The level of detail comes from each
// box's screen rectangle: its area in pixels picks one of four levels, and
// a rectangle below one pixel drops the box; since the rectangle is never
// smaller than the box's true projection, no box that covers a pixel is
// dropped. The cones: a sphere mesh cut into clusters, each cluster's cone
// tested from the eye, each cluster reported back-facing checked triangle by
// triangle.
#include "CullingStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "OstrelMath/Culling.h"
#include "Picking.h"

namespace ostrel_demo {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A latitude-longitude sphere of radius r about c: rows x columns quads, two
// triangles each, counter-clockwise seen from outside; clusters of 2 x 2 quads.
struct Mesh {
  std::vector<QTR::vPoint3f> vertices;
  std::vector<std::uint32_t> indices;  // eight triangles per cluster, cluster by cluster
};

Mesh SphereMesh(const QTR::vPoint3f& c, float r, int rows, int columns) {
  Mesh mesh;
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j <= columns; ++j) {
      const double theta = 3.14159265358979 * (0.02 + 0.96 * i / rows), phi = 2 * 3.14159265358979 * j / columns;
      mesh.vertices.emplace_back(static_cast<float>(c.x + r * std::sin(theta) * std::cos(phi)),
                                 static_cast<float>(c.y + r * std::sin(theta) * std::sin(phi)),
                                 static_cast<float>(c.z + r * std::cos(theta)));
    }
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (columns + 1) + j); };
  for (int i = 0; i < rows; i += 2)
    for (int j = 0; j < columns; j += 2)
      for (int di = 0; di < 2; ++di)
        for (int dj = 0; dj < 2; ++dj) {
          const int a = i + di, b = j + dj;
          mesh.indices.insert(mesh.indices.end(),
                              {at(a, b), at(a + 1, b), at(a, b + 1), at(a, b + 1), at(a + 1, b), at(a + 1, b + 1)});
        }
  return mesh;
}

}  // namespace

bool RunCullingStage(const Frustum& frustum, const std::vector<QTR::vBoxVolume>& worldBox,
                     const std::vector<std::uint8_t>& containment, int repetitions) {
  const QTR::vViewport viewport{0, 0, kViewWidth, kViewHeight};
  const QTR::vMatrix44f viewProjection(frustum.viewProjection);
  std::vector<QTR::vBoxVolume> visible;
  for (std::size_t i = 0; i < worldBox.size(); ++i)
    if (containment[i] != QTR::eOutside) visible.push_back(worldBox[i]);
  std::vector<QTR::vScreenBounds> rects(visible.size());
  std::vector<std::uint8_t> reaches(visible.size());
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const Clock::time_point start = Clock::now();
    QTR::ProjectBounds(visible.data(), visible.size(), viewProjection, viewport, QTR::eZeroToOne, rects.data(),
                       reaches.data());
    best = std::min(best, Seconds(start));
  }
  std::size_t levels[5] = {0, 0, 0, 0, 0};  // dropped, low, medium, high, whole screen
  bool ok = true;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const QTR::vScreenBounds& b = rects[i];
    // The part of the rectangle on screen.
    const double w = std::max(0.0, std::min<double>(b.x1, kViewWidth) - std::max<double>(b.x0, 0.0));
    const double h = std::max(0.0, std::min<double>(b.y1, kViewHeight) - std::max<double>(b.y0, 0.0));
    const double area = w * h;
    const int level = reaches[i] ? 4 : area < 1.0 ? 0 : area < 64.0 ? 1 : area < 4096.0 ? 2 : 3;
    ++levels[level];
    // Check: every corner in front of the eye lands in the rectangle.
    if (!reaches[i])
      for (const QTR::vPoint3f& p : visible[i].GetCorners()) {
        const QTR::vMatrix44d& m = frustum.viewProjection;
        const double x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
        const double y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
        const double cw = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
        const double sx = (x / cw + 1) * 0.5 * kViewWidth, sy = (1 - y / cw) * 0.5 * kViewHeight;
        if (sx < b.x0 - 1e-3 || sx > b.x1 + 1e-3 || sy < b.y0 - 1e-3 || sy > b.y1 + 1e-3) ok = false;
      }
  }
  std::printf("\nCulling stage: screen rectangles and levels of detail of the %zu boxes not outside\n", visible.size());
  std::printf("  ProjectBounds over the boxes: %.1f ns per box (best of %d)\n",
              visible.empty() ? 0.0 : 1e9 * best / static_cast<double>(visible.size()), repetitions);
  std::printf(
      "  levels by area on screen: %zu dropped (below one pixel), %zu low (< 64 px), %zu medium (< 4096 px),\n"
      "  %zu high, %zu reaching the eye plane (whole screen)\n",
      levels[0], levels[1], levels[2], levels[3], levels[4]);

  // Normal cones of a sphere's clusters seen from the camera.
  const QTR::vPoint3f eye(static_cast<float>(frustum.eye.x), static_cast<float>(frustum.eye.y),
                          static_cast<float>(frustum.eye.z));
  const Mesh mesh = SphereMesh(QTR::vPoint3f(eye.x, eye.y + 60.0f, eye.z), 20.0f, 96, 192);
  const std::size_t clusters = mesh.indices.size() / 24;
  std::vector<QTR::vNormalCone> cones(clusters);
  std::vector<std::uint8_t> built(clusters);
  const Clock::time_point buildStart = Clock::now();
  for (std::size_t c = 0; c < clusters; ++c)
    built[c] = QTR::FromTriangles(cones[c], mesh.vertices.data(), mesh.indices.data() + 24 * c, 8) ? 1 : 0;
  const double buildSeconds = Seconds(buildStart);
  std::vector<std::uint8_t> back(clusters);
  best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const Clock::time_point start = Clock::now();
    QTR::ClassifyCones(eye, cones.data(), clusters, back.data());
    best = std::min(best, Seconds(start));
  }
  std::size_t culled = 0, awayTriangles = 0, triangles = 0;
  for (std::size_t c = 0; c < clusters; ++c) {
    if (!built[c]) back[c] = 0;
    culled += back[c];
    for (int t = 0; t < 8; ++t) {
      const std::uint32_t* k = mesh.indices.data() + 24 * c + 3 * t;
      const QTR::vPoint3f &a = mesh.vertices[k[0]], &b = mesh.vertices[k[1]], &d = mesh.vertices[k[2]];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const bool front = n[0] * (eye.x - a.x) + n[1] * (eye.y - a.y) + n[2] * (eye.z - a.z) > 0;
      ++triangles;
      if (front && back[c]) ok = false;
      if (!front) ++awayTriangles;
    }
  }
  std::printf(
      "  normal cones of a sphere of %zu triangles in %zu clusters of 8: built in %.0f ns per cluster,\n"
      "  tested in %.2f ns per cluster; %zu clusters (%.0f%% of the triangles) culled as back-facing, of the\n"
      "  %.0f%% of triangles that face away\n",
      triangles, clusters, 1e9 * buildSeconds / static_cast<double>(clusters),
      1e9 * best / static_cast<double>(clusters), culled, 100.0 * 8 * culled / static_cast<double>(triangles),
      100.0 * awayTriangles / static_cast<double>(triangles));
  std::printf("  Check: every box corner inside its rectangle, no culled cluster with a front face: %s\n",
              ok ? "yes" : "NO");
  return ok;
}

}  // namespace ostrel_demo

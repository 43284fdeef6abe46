// The demo's pick: the default pixel finds a box of the default scene and a
// triangle of the mesh in it, as the one-at-a-time queries do, and the mesh
// placed in the box is closed and faces outward.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Options.h"
#include "Picking.h"
#include "Pipeline.h"
#include "Scene.h"

namespace {

using namespace ostrel_demo;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(DemoPick, TheDefaultPixelHitsABoxAndATriangleOfItsMesh) {
  const DemoOptions defaults;
  const Scene scene = BuildScene(defaults.boxes, defaults.seed);
  const Frustum frustum = BuildFrustum();
  BatchOutput run;
  RunBatchPipeline(scene, frustum, 1, run);
  const PickResult pick = Pick(frustum, run.worldBox, defaults.pickX, defaults.pickY, 1);
  ASSERT_TRUE(pick.haveRay);
  ASSERT_TRUE(pick.hitBox);
  ASSERT_TRUE(pick.hitTriangle);
  EXPECT_TRUE(pick.agrees);
  // The ray starts on the near plane, one unit ahead of the eye.
  EXPECT_NEAR(pick.ray.origin.y, kEyeY + kNearDistance, 1e-3);
  // The mesh fills the box, so the ray meets it where it enters the box, on
  // the box's surface.
  EXPECT_NEAR(pick.triangle.t, pick.box.t, 1e-3f * pick.box.t);
  const QTR::vTPoint3<float> p = pick.ray.At(pick.triangle.t), c = pick.hitBoxVolume.getCenter(),
                             h = pick.hitBoxVolume.getDimensions();
  const float outside =
      std::fmax(std::fmax(std::fabs(p.x - c.x) - h.x, std::fabs(p.y - c.y) - h.y), std::fabs(p.z - c.z) - h.z);
  EXPECT_NEAR(outside, 0.0f, 1e-3f);
}

// Rays from the centre through every vertex (so through the shared edges and
// corners of the faces' grids) all leave through the mesh; rays from outside
// towards the centre hit a front face, so still hit with back faces culled.
TEST(DemoPick, TheBoxMeshIsClosedAndFacesOutward) {
  const QTR::vBoxVolume box(QTR::vTPoint3<float>(3.0f, -7.5f, 1.25f), QTR::vTPoint3<float>(2.0f, 0.75f, 1.5f));
  std::vector<QTR::vTPoint3<float>> vertices;
  std::vector<std::uint32_t> indices;
  BuildBoxMesh(box, vertices, indices);
  ASSERT_EQ(indices.size(), std::size_t(6 * kMeshGrid * kMeshGrid * 2 * 3));
  const QTR::vTPoint3<float> c = box.getCenter();
  const std::size_t triangles = indices.size() / 3;
  for (const QTR::vTPoint3<float>& v : vertices) {
    const QTR::vTVector3<float> toward(v.x - c.x, v.y - c.y, v.z - c.z);
    QTR::vTRayHit<float> hit;
    const QTR::vRayf out{c, toward};
    EXPECT_TRUE(QTR::ClosestTriangle(out, vertices.data(), indices.data(), triangles, 0.0f, kInfinity, hit))
        << "escapes through " << v.x << ", " << v.y << ", " << v.z;
    // From twice as far out, back towards the centre: front faces only.
    const QTR::vRayf in{QTR::vTPoint3<float>(c.x + 2 * toward.x, c.y + 2 * toward.y, c.z + 2 * toward.z),
                        QTR::vTVector3<float>(-toward.x, -toward.y, -toward.z)};
    EXPECT_TRUE(QTR::ClosestTriangle(in, vertices.data(), indices.data(), triangles, 0.0f, kInfinity, hit, true))
        << "no front face towards " << v.x << ", " << v.y << ", " << v.z;
    // ... the near side, where the ray reaches the vertex at t = 1, not the
    // far side seen from within.
    EXPECT_NEAR(hit.t, 1.0f, 1e-5f) << "entered at the far side towards " << v.x << ", " << v.y << ", " << v.z;
  }
}

}  // namespace

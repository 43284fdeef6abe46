// The demo's scene hierarchy: a box under its group stands where its group's
// place plus its own puts it, turned and scaled by its own transform alone;
// and the frame's agreement check notices a batch path that strays by one
// bit or whose hierarchy update was refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Pipeline.h"
#include "Report.h"
#include "Scene.h"

namespace {

using namespace ostrel_demo;

TEST(DemoScene, ABoxStandsAtItsGroupsPlacePlusItsOwnWithItsOwnTurnAndScale) {
  const Scene scene = BuildScene(3000, 20240601);
  PipelineOutput run;
  RunPipeline(scene, BuildFrustum(), 1, run);
  for (std::size_t k = 0; k < scene.Size(); ++k) {
    const std::size_t node = kGroups + k;
    const std::int32_t group = scene.parent[node];
    ASSERT_GE(group, 0);
    ASSERT_LT(static_cast<std::size_t>(group), kGroups);
    const Matrix& world = run.World(k);
    const Matrix& local = run.local[node];
    // The groups only translate: the block is the box's own, bit for bit.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(world(r, c), local(r, c)) << "box " << k;
    // Its place: the sum of the two, rounded once (half an ulp of 512 at most).
    const double place[3] = {scene.translation[node].x + scene.translation[group].x,
                             scene.translation[node].y + scene.translation[group].y,
                             scene.translation[node].z + scene.translation[group].z};
    for (int r = 0; r < 3; ++r) ASSERT_EQ(world(r, 3), place[r]) << "box " << k << " row " << r;
    // Its group is the quarter of the ground it stands on.
    const double centreX = scene.translation[group].x, centreY = scene.translation[group].y;
    EXPECT_LE(std::fabs(world(0, 3) - centreX), kGroundHalfWidth / 2.0) << "box " << k;
    EXPECT_LE(std::fabs(world(1, 3) - centreY), kGroundHalfWidth / 2.0) << "box " << k;
  }
}

TEST(DemoScene, TheAgreementCheckCatchesAStrayBitOrARefusedHierarchy) {
  const Scene scene = BuildScene(1500, 7);
  const Frustum frustum = BuildFrustum();
  PipelineOutput perObject;
  RunPipeline(scene, frustum, 1, perObject);
  {
    BatchOutput batch;
    RunBatchPipeline(scene, frustum, 1, batch);
    ASSERT_TRUE(PrintPathAgreement({"default", &perObject, &batch}));
  }

  struct Fault {
    const char* what;
    void (*apply)(BatchOutput&);
  };
  static const Fault kFaults[] = {
      {"a local matrix one ulp off",
       [](BatchOutput& b) { b.local[kGroups + 700].m[12] = std::nextafter(b.local[kGroups + 700].m[12], 1e9); }},
      {"a group's world matrix one ulp off",
       [](BatchOutput& b) { b.nodeWorld[2].m[13] = std::nextafter(b.nodeWorld[2].m[13], 1e9); }},
      {"a box's world matrix with a zero of the other sign",
       [](BatchOutput& b) { b.nodeWorld[kGroups + 9].m[3] = -b.nodeWorld[kGroups + 9].m[3]; }},
      {"the hierarchy update refused", [](BatchOutput& b) { b.hierarchyAccepted = false; }},
  };
  for (const Fault& fault : kFaults) {
    BatchOutput faulty;  // holds a unique_ptr: run afresh rather than copy
    RunBatchPipeline(scene, frustum, 1, faulty);
    fault.apply(faulty);
    EXPECT_FALSE(PrintPathAgreement({"default", &perObject, &faulty})) << fault.what;
  }
}

}  // namespace

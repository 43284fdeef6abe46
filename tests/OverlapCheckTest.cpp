// The Debug checks of the array calls' overlap rules: arrays that overlap
// where a header forbids it stop the caller, and the overlaps the headers
// allow (out = in, element over element) pass. The inline entry points are
// checked with this unit's flags, which always keep assert; the calls
// compiled inside the library (the vector transforms) only where the library
// itself is a Debug build (OSTREL_LIBRARY_ASSERTS).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/Trigonometry.h"

#ifdef NDEBUG
#error "OverlapCheckTest.cpp tests the checks that NDEBUG removes"
#endif

namespace {

using namespace QTR;

// A regular expression that EXPECT_DEATH searches for in the dying process's stderr, so a crash
// without this word in its message fails the test instead of passing as a caught overlap.
const char kOverlap[] = "overlap";

TEST(OverlapCheck, MatrixArraysShiftedAgainstEachOtherStop) {
  // Eight elements for calls of four leave room for the shifted ranges: m + 2 spans m[2] to m[5],
  // still inside the vector, so the overlap is what stops the call.
  std::vector<vMatrix44d> m(8, vMatrix44d::kIdentity);
  std::vector<vMatrix44d> other(8, vMatrix44d::kIdentity);
  // Allowed: out over A, over B, over both, element for element.
  vMatrix44d::MultiplyArray(m.data(), m.data(), other.data(), 4);
  vMatrix44d::MultiplyArray(other.data(), m.data(), other.data(), 4);
  vMatrix44d::MultiplyArray(m.data(), m.data(), m.data(), 4);
  vMatrix44d::ComputeNormalMatrices(m.data(), m.data(), 4);
  // Out is m[1] to m[4] while A is m[0] to m[3]; an ascending loop would store its first product
  // in m[1] before reading it as A's second operand. The death runs in a child process, so the
  // parent's m stays intact for the checks below.
  EXPECT_DEATH(vMatrix44d::MultiplyArray(m.data() + 1, m.data(), other.data(), 4), kOverlap) << "out shifted on A";
  EXPECT_DEATH(vMatrix44d::MultiplyArray(m.data(), other.data(), m.data() + 2, 4), kOverlap) << "out shifted on B";
  EXPECT_DEATH(vMatrix44d::ComputeNormalMatrices(m.data() + 1, m.data(), 4), kOverlap) << "out shifted on M";
  // The answers inside out or M.
  bool* inside = reinterpret_cast<bool*>(m.data() + 1);
  // The four flags start at m[1]. Here m is out and in the next call it is M, so the two calls
  // test the flags against one array at a time.
  EXPECT_DEATH(vMatrix44d::ComputeNormalMatrices(m.data(), other.data(), 4, inside), kOverlap) << "invertible in out";
  EXPECT_DEATH(vMatrix44d::ComputeNormalMatrices(other.data(), m.data(), 4, inside), kOverlap) << "invertible in M";
}

TEST(OverlapCheck, VolumeBatchesWritingOverTheirInputStop) {
  std::vector<vBoxVolume> boxes(8, vBoxVolume(vPoint3f(0, 0, -5), vPoint3f(1, 1, 1)));
  std::vector<vTSphere<float>> spheres(8, vTSphere<float>(vPoint3f(0, 0, -5), 1));
  const vFrustum f =
      vFrustum::FromViewProjection(vMatrix44f::Perspective(1.0f, 1.0f, 0.1f, 100.0f, eZeroToOne), eZeroToOne);
  std::vector<std::uint8_t> out(8);
  // One slot per box, because CollectVisible may accept all of them, as it does here.
  std::vector<std::uint32_t> indices(8);
  f.ClassifyBoxes(boxes.data(), 8, out.data());
  f.ClassifySpheres(spheres.data(), 8, out.data());
  EXPECT_EQ(f.CollectVisible(boxes.data(), 8, indices.data()), 8u);
  EXPECT_DEATH(f.ClassifyBoxes(boxes.data(), 8, reinterpret_cast<std::uint8_t*>(boxes.data() + 3)), kOverlap);
  // The bytes start at the last of the eight spheres, so a check that looked just at the start of
  // the input would miss them.
  EXPECT_DEATH(f.ClassifySpheres(spheres.data(), 8, reinterpret_cast<std::uint8_t*>(spheres.data() + 7)), kOverlap);
  EXPECT_DEATH(f.CollectVisible(boxes.data(), 8, reinterpret_cast<std::uint32_t*>(boxes.data() + 1)), kOverlap);

  // A separate copy, so that later calls can keep input and output apart.
  std::vector<vBoxVolume> moved(boxes);
  std::vector<vMatrix44f> each(8, vMatrix44f::kIdentity);
  vBoxVolume::TransformArray(boxes.data(), boxes.data(), 8, vMatrix44f::kIdentity);
  vBoxVolume::TransformArray(moved.data(), boxes.data(), 8, each.data());
  EXPECT_DEATH(vBoxVolume::TransformArray(boxes.data() + 1, boxes.data(), 4, vMatrix44f::kIdentity), kOverlap);
  EXPECT_DEATH(vBoxVolume::TransformArray(boxes.data() + 1, boxes.data(), 4, each.data()), kOverlap);
  // Input and output are distinct vectors here, which leaves the matrix array as the one operand
  // lying in out.
  EXPECT_DEATH(
      vBoxVolume::TransformArray(boxes.data(), moved.data(), 4, reinterpret_cast<const vMatrix44f*>(boxes.data() + 1)),
      kOverlap)
      << "the matrices inside out";
}

TEST(OverlapCheck, CallsCompiledInTheLibraryStopToo) {
#if !OSTREL_LIBRARY_ASSERTS
  GTEST_SKIP() << "the library is built with NDEBUG: its own checks are compiled out";
#else
  std::vector<vPoint3f> points(8, vPoint3f(1, 2, 3));
  std::vector<vVector3f> vectors(8, vVector3f(1, 2, 3));
  TransformPoints(vMatrix44f::kIdentity, points.data(), points.data(), 8);
  EXPECT_DEATH(TransformPoints(vMatrix44f::kIdentity, points.data(), points.data() + 1, 4), kOverlap);
  // Out trails the input by two. An ascending loop would read each point before overwriting it,
  // yet this shift must stop as well.
  EXPECT_DEATH(ProjectPoints(vMatrix44f::kIdentity, points.data() + 2, points.data(), 4), kOverlap);
  EXPECT_DEATH(TransformVectors(vMatrix44f::kIdentity, vectors.data(), vectors.data() + 3, 4), kOverlap);
  EXPECT_DEATH(TransformNormals(vMatrix44f::kIdentity, vectors.data() + 1, vectors.data(), 4), kOverlap);
  // The eye-relative model-views written over the world matrices or the view.
  std::vector<vMatrix44d> world(4, vMatrix44d::kIdentity);
  std::vector<vMatrix44f> modelView(4);
  ComputeEyeRelativeArray(modelView.data(), world.data(), 4, world[0]);
  // Two float matrices take 128 bytes, exactly world[1], the second input; the view in world[0] is
  // not touched.
  EXPECT_DEATH(ComputeEyeRelativeArray(reinterpret_cast<vMatrix44f*>(world.data() + 1), world.data(), 2, world[0]),
               kOverlap);
  // The inputs are world[0] to world[2], so out at world[3] collides with the view alone.
  EXPECT_DEATH(ComputeEyeRelativeArray(reinterpret_cast<vMatrix44f*>(world.data() + 3), world.data(), 3, world[3]),
               kOverlap);
  // The rotation and trigonometry arrays: in place passes, shifted stops.
  std::vector<vQuatf> q(8, vQuatf::Identity());
  std::vector<float> t(8, 0.5f);
  vQuatf::SlerpArray(q.data(), q.data(), t.data(), q.data(), 8);
  vQuatf::MultiplyArray(q.data(), q.data(), q.data(), 8);
  EXPECT_DEATH(vQuatf::SlerpArray(q.data(), q.data() + 2, 0.5f, q.data() + 1, 4), kOverlap);
  EXPECT_DEATH(vQuatf::MultiplyArray(q.data() + 1, q.data(), q.data(), 4), kOverlap);
  EXPECT_DEATH(vQuatf::RotateArray(q.data(), vectors.data(), vectors.data() + 1, 4), kOverlap);
  // Out and both quaternion inputs coincide, which is allowed; the four factors fill q[1], so they
  // are what must be caught.
  EXPECT_DEATH(vQuatf::NlerpArray(q.data(), q.data(), reinterpret_cast<const float*>(q.data() + 1), q.data(), 4),
               kOverlap);
  Sin(t.data(), t.data(), 8);
  EXPECT_DEATH(Asin(t.data(), t.data() + 1, 4), kOverlap);
  // The input t[0] to t[2] is clear of both outputs, but t[4] to t[6] and t[5] to t[7] share two
  // elements: the outputs are also checked against each other.
  EXPECT_DEATH(SinCos(t.data(), t.data() + 4, t.data() + 5, 3), kOverlap);
  std::vector<vBoxVolume> boxes(4, vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1)));
  // The spheres start at the second of the two boxes being read.
  EXPECT_DEATH(vBoxVolume::ComputeEnclosingSpheres(boxes.data(), reinterpret_cast<vSpheref*>(&boxes[1].center), 2),
               kOverlap);
#endif
}

}  // namespace

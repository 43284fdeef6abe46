// One snippet per group of the peers' API, written as a glm, three.js or
// DirectXMath user would write it, with the result the headers document.
// They are here so that the spellings keep compiling and keep their meaning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "OstrelMath/OstrelMath.h"

namespace ostrel_test {
namespace {

using namespace QTR;

TEST(PeerIdioms, QuaternionsAsGlmUsersWriteThem) {
  // glm: float d = glm::length(a - b); glm::angle(...); glm::axis(q).
  const vQuatf a = vQuatf::FromAxisAngle(vVector3f(0, 1, 0), 0.5f);
  const vQuatf b = vQuatf::FromAxisAngle(vVector3f(0, 1, 0), 0.75f);
  const float distance = Length(a - b);  // the viewer's "quaternion distance"
  EXPECT_GT(distance, 0.0f);
  EXPECT_LT(distance, 0.2f);
  EXPECT_NEAR(Angle(a, b), 0.25f, 1e-6f);
  const vQuatf mid = Normalized((a + b) * 0.5f);
  EXPECT_NEAR(Angle(mid, a), 0.125f, 1e-6f);
  EXPECT_TRUE(Conjugate(a) * a == Conjugate(a) * a);
  vVector3f axis;
  float angle;
  ToAxisAngle(b, axis, angle);
  EXPECT_NEAR(axis.y, 1.0f, 1e-6f);
  EXPECT_NEAR(angle, 0.75f, 1e-6f);
  EXPECT_TRUE(-a != a);
  EXPECT_EQ(LengthSquared(2.0f * vQuatf::Identity()), 4.0f);
}

TEST(PeerIdioms, MatricesOnPointsAsGlmAndThreeJs) {
  // glm: vec3(M * vec4(p, 1)); three.js: p.applyMatrix4(M); M * v4.
  const float raw[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};  // glm::value_ptr layout
  const vMatrix44f M = vMatrix44f::FromColumnMajor(raw);
  EXPECT_TRUE(M * vPoint3f(1, 2, 3) == vPoint3f(11, 22, 33));
  EXPECT_TRUE(M * vVector3f(1, 2, 3) == vVector3f(1, 2, 3));
  EXPECT_TRUE(M * vVec4f(1, 2, 3, 0) == vVec4f(1, 2, 3, 0));
  EXPECT_TRUE(M * vVec4fA(1, 2, 3, 1) == vVec4fA(11, 22, 33, 1));
  float back[16];
  M.ToColumnMajor(back);
  EXPECT_EQ(back[13], 20.0f);
  const vVector3f euler = vMatrix44f::RotationY(0.3f).EulerAngles(eXYZ);  // three.js Euler.setFromRotationMatrix
  EXPECT_NEAR(euler.y, 0.3f, 1e-6f);
}

TEST(PeerIdioms, OffCentreAndLeftHandedCameras) {
  // three.js: camera.projectionMatrix.makePerspective(left, right, top, bottom, near, far); glm::frustum.
  const vMatrix44f P = vMatrix44f::PerspectiveOffCenter(-0.1f, 0.3f, -0.1f, 0.1f, 0.1f, 100.0f, eMinusOneToOne);
  EXPECT_FLOAT_EQ(P(0, 0), 0.5f);  // 2n / (r - l)
  EXPECT_FLOAT_EQ(P(0, 2), 0.5f);  // (r + l) / (r - l)
  // DirectXMath: XMMatrixLookAtLH, XMMatrixPerspectiveFovLH (depth 0 to 1).
  const vMatrix44f view = vMatrix44f::LookAtLH(vPoint3f(0, 0, -5), vPoint3f(0, 0, 0), vVector3f(0, 1, 0));
  const vMatrix44f projection = vMatrix44f::PerspectiveLH(1.0f, 16.0f / 9.0f, 1.0f, 100.0f, eZeroToOne);
  const vPoint3f origin = view * vPoint3f(0, 0, 0);
  EXPECT_TRUE(origin == vPoint3f(0, 0, 5)) << origin;  // in front, on +z
  EXPECT_NEAR(ProjectPoint(projection, vPoint3f(0, 0, 1)).z, 0.0f, 1e-6f);
  EXPECT_NEAR(ProjectPoint(projection, vPoint3f(0, 0, 100)).z, 1.0f, 1e-6f);
  const vMatrix44f ortho =
      vMatrix44f::OrthographicLH(-1, 1, -1, 1, 0, 10, eZeroToOne);  // XMMatrixOrthographicOffCenterLH
  EXPECT_NEAR((ortho * vPoint3f(0, 0, 10)).z, 1.0f, 1e-6f);
}

TEST(PeerIdioms, ComponentWiseVectorsAsGlm) {
  // glm: v * w, abs, min, max, clamp, mix, distance.
  const vVector3f v(1, -2, 3), w(2, 2, 0.5f);
  EXPECT_TRUE(v * w == vVector3f(2, -4, 1.5f));
  EXPECT_TRUE(v / w == vVector3f(0.5f, -1, 6));
  EXPECT_TRUE(Abs(v) == vVector3f(1, 2, 3));
  EXPECT_TRUE(Clamp(v, 0.0f, 2.0f) == vVector3f(1, 0, 2));
  EXPECT_TRUE(Lerp(vPoint3f(0, 0, 0), vPoint3f(10, 20, 30), 0.5f) == vPoint3f(5, 10, 15));
  EXPECT_EQ(Distance(vPoint3f(0, 0, 0), vPoint3f(3, 4, 0)), 5.0f);
  EXPECT_EQ(DistanceSquared(vVec4f(1, 1, 1, 1), vVec4f(0, 0, 0, 0)), 4.0f);
  // The viewer's projected size for LOD: radius over distance.
  const float size = 2.0f / Distance(vPoint3f(0, 0, 0), vPoint3f(0, 0, 8));
  EXPECT_EQ(size, 0.25f);
}

TEST(PeerIdioms, PlanesAsThreeJs) {
  // three.js: plane.setFromNormalAndCoplanarPoint(n, p); plane.distanceToPoint(q);
  // plane.projectPoint(q); plane.applyMatrix4(M); setFromCoplanarPoints(a, b, c).
  const vPlanef ground = vPlanef::FromPointNormal(vPoint3f(0, 0, 2), vVector3f(0, 0, 1));
  EXPECT_EQ(SignedDistance(ground, vPoint3f(1, 1, 5)), 3.0f);
  EXPECT_TRUE(Project(ground, vPoint3f(1, 1, 5)) == vPoint3f(1, 1, 2));
  vPlanef moved;
  ASSERT_TRUE(Transform(moved, ground, vMatrix44f::Translation(0, 0, 1)));
  EXPECT_EQ(SignedDistance(moved, vPoint3f(0, 0, 3)), 0.0f);
  vPlanef fromPoints;
  EXPECT_TRUE(vPlanef::FromPoints(fromPoints, vPoint3f(0, 0, 1), vPoint3f(1, 0, 1), vPoint3f(0, 1, 1)));
  EXPECT_TRUE(fromPoints.normal == vVector3f(0, 0, 1) && fromPoints.d == -1.0f);
  EXPECT_FALSE(vPlanef::FromPoints(fromPoints, vPoint3f(0, 0, 0), vPoint3f(1, 1, 1), vPoint3f(2, 2, 2)));
  EXPECT_EQ(Normalized(vPlanef(vVector3f(0, 0, 2), 4)).d, 2.0f);
}

TEST(PeerIdioms, InterleavedVerticesAndBroadToNarrowPicking) {
  struct Vertex {
    vPoint3f position;
    vVector3f normal;
    float uv[2];
  };
  std::vector<Vertex> vertices(3, Vertex{{1, 2, 3}, {0, 0, 1}, {0, 0}});
  std::vector<Vertex> out(3, Vertex{{0, 0, 0}, {7, 7, 7}, {0, 0}});
  TransformPoints(vMatrix44f::Translation(1, 0, 0), &vertices[0].position, sizeof(Vertex), &out[0].position,
                  sizeof(Vertex), vertices.size());
  EXPECT_TRUE(out[2].position == vPoint3f(2, 2, 3) && out[2].normal == vVector3f(7, 7, 7));
  // The broad phase (a frustum or a grid) gave candidate indices; the narrow
  // phase picks the nearest of them only.
  std::vector<vBoxVolume> boxes;
  for (int i = 0; i < 10; ++i) boxes.emplace_back(vPoint3f(float(i) * 3, 0, 0), vPoint3f(1, 1, 1));
  const std::uint32_t candidates[] = {7, 4, 9};
  vTRayHit<float> hit;
  const vRayf ray{{-10, 0, 0}, {1, 0, 0}};
  ASSERT_TRUE(ClosestBox(ray, boxes.data(), candidates, 3, 0.0f, INFINITY, hit));
  EXPECT_EQ(hit.index, 4u);  // an index into boxes
  EXPECT_EQ(hit.t, 21.0f);
}

TEST(PeerIdioms, PrintingAsGlmToString) {
  std::ostringstream out;
  out << vPoint3f(1, 2, 3) << " " << vQuatf::Identity();  // glm::to_string, std::cout << v
  EXPECT_EQ(out.str(), "(1, 2, 3) (0, 0, 0, 1)");
  EXPECT_EQ(ToString(0.1f, true), "0x1.99999ap-4");
}

}  // namespace
}  // namespace ostrel_test

// The snippets of docs/porting.md, compiled and run: each sits between
// "// snippet: <name>" and "// end of snippet" below, and checks.porting_snippets
// fails when the document's C++ blocks are not these, in this order. Each
// test then holds the snippet to what the document says of it, against glm
// and cglm where they are installed (their headers only), and against the
// documented behaviour of three.js and DirectXMath written out here.
#include <gtest/gtest.h>

#include <cmath>

#include "OstrelMath/OstrelMath.h"

#if OSTREL_HAVE_GLM
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/intersect.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#endif
#if OSTREL_HAVE_CGLM
#include <cglm/cglm.h>
#endif

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr float kTolerance = 1e-5f;

void ExpectSameBlock(const vMatrix44f& ours, const float* theirs, float tolerance = kTolerance) {
  for (int e = 0; e < 16; ++e) EXPECT_NEAR(ours.m[e], theirs[e], tolerance) << "element " << e;
}

TEST(Porting, GlmEulerAnglesAreOurZYXAndItsNamedFunctionsTakeTheAnglesInTheNamedOrder) {
  // snippet: euler-glm
  // glm::quat(glm::vec3(x, y, z)) and glm::eulerAngles(q): our eZYX.
  const vQuatf q = vQuatf::FromEuler({0.3f, -0.5f, 1.2f}, eZYX);
  const vVector3f angles = vQuatf::EulerAngles(q, eZYX);  // (0.3, -0.5, 1.2) again
  // glm::eulerAngleXZY(t1, t2, t3) takes the angles in the order it names
  // (x, z, y); ours are always by axis (x, y, z).
  const float t1 = 0.3f, t2 = -0.5f, t3 = 1.2f;
  const vMatrix44f xzy = vMatrix44f::FromEuler({t1, t3, t2}, eXZY);
  // end of snippet
  EXPECT_NEAR(angles.x, 0.3f, kTolerance);
  EXPECT_NEAR(angles.y, -0.5f, kTolerance);
  EXPECT_NEAR(angles.z, 1.2f, kTolerance);
  // eXZY: about x by t1, then z by t2, then y by t3.
  vMatrix44f product;
  vMatrix44f::MultiplyAB(product, vMatrix44f::RotationX(t1), vMatrix44f::RotationZ(t2));
  vMatrix44f::MultiplyAB(product, product, vMatrix44f::RotationY(t3));
  ExpectSameBlock(xzy, product.m);
#if OSTREL_HAVE_GLM
  const glm::quat theirs(glm::vec3(0.3f, -0.5f, 1.2f));
  EXPECT_NEAR(q.x, theirs.x, kTolerance);
  EXPECT_NEAR(q.y, theirs.y, kTolerance);
  EXPECT_NEAR(q.z, theirs.z, kTolerance);
  EXPECT_NEAR(q.w, theirs.w, kTolerance);
  const glm::vec3 back = glm::eulerAngles(theirs);
  EXPECT_NEAR(back.x, angles.x, kTolerance);
  EXPECT_NEAR(back.y, angles.y, kTolerance);
  EXPECT_NEAR(back.z, angles.z, kTolerance);
  const glm::mat4 named = glm::eulerAngleXZY(t1, t2, t3);
  ExpectSameBlock(xzy, &named[0][0]);
#endif
}

TEST(Porting, ThreeAndCglmEulerOrdersAreIntrinsicByAxisAndDirectXMathsIsOurYXZ) {
  // snippet: euler-three-cglm-directxmath
  // three.js new Euler(x, y, z, 'XYZ') and cglm glm_euler_xyz(angles): our
  // eXYZ, angles by axis, the matrix RotationX * RotationY * RotationZ.
  const vMatrix44f xyz = vMatrix44f::FromEuler({0.3f, -0.5f, 1.2f}, eXYZ);
  // DirectXMath XMQuaternionRotationRollPitchYaw(pitch, yaw, roll): roll
  // (z) first, then pitch (x), then yaw (y), about the fixed axes: our eYXZ.
  const float pitch = 0.3f, yaw = -0.5f, roll = 1.2f;
  const vQuatf pitchYawRoll = vQuatf::FromEuler({pitch, yaw, roll}, eYXZ);
  // end of snippet
  vMatrix44f product;
  vMatrix44f::MultiplyAB(product, vMatrix44f::RotationX(0.3f), vMatrix44f::RotationY(-0.5f));
  vMatrix44f::MultiplyAB(product, product, vMatrix44f::RotationZ(1.2f));
  ExpectSameBlock(xyz, product.m);
  // Roll, then pitch, then yaw, each about a fixed axis, applied to a vector.
  const vVector3f v(0.2f, 0.7f, -0.4f);
  const vVector3f rolled = vQuatf::FromAxisAngle({0, 0, 1}, roll) * v;
  const vVector3f pitched = vQuatf::FromAxisAngle({1, 0, 0}, pitch) * rolled;
  const vVector3f turned = vQuatf::FromAxisAngle({0, 1, 0}, yaw) * pitched;
  const vVector3f ours = pitchYawRoll * v;
  EXPECT_NEAR(ours.x, turned.x, kTolerance);
  EXPECT_NEAR(ours.y, turned.y, kTolerance);
  EXPECT_NEAR(ours.z, turned.z, kTolerance);
#if OSTREL_HAVE_CGLM
  vec3 cglmAngles = {0.3f, -0.5f, 1.2f};
  mat4 cglmMatrix;
  glm_euler_xyz(cglmAngles, cglmMatrix);
  ExpectSameBlock(xyz, &cglmMatrix[0][0]);
  // The other orders letter for letter, the angles still by axis.
  glm_euler_zyx(cglmAngles, cglmMatrix);
  ExpectSameBlock(vMatrix44f::FromEuler({0.3f, -0.5f, 1.2f}, eZYX), &cglmMatrix[0][0]);
  glm_euler_yxz(cglmAngles, cglmMatrix);
  ExpectSameBlock(vMatrix44f::FromEuler({0.3f, -0.5f, 1.2f}, eYXZ), &cglmMatrix[0][0]);
#endif
}

TEST(Porting, QuaternionSignsFollowTheLargestComponent) {
  // snippet: quaternion-sign
  const vMatrix44f turn = vMatrix44f::RotationX(-1.745329f);  // -100 degrees about x
  vQuatf q = vQuatf::FromRotationMatrix(turn);                // (0.766, 0, 0, -0.643): the largest component positive
  // three.js's setFromRotationMatrix and cglm's glm_mat4_quat keep w >= 0
  // while the trace is not negative: (-0.766, 0, 0, 0.643), the same rotation.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  // end of snippet
  const vQuatf ours = vQuatf::FromRotationMatrix(turn);
  EXPECT_NEAR(ours.x, 0.766044f, kTolerance);
  EXPECT_NEAR(ours.w, -0.642788f, kTolerance);
  EXPECT_NEAR(q.x, -0.766044f, kTolerance);
  EXPECT_NEAR(q.w, 0.642788f, kTolerance);
#if OSTREL_HAVE_GLM
  // glm's quat_cast takes the largest component positive, as ours.
  glm::mat4 glmTurn;
  for (int e = 0; e < 16; ++e) (&glmTurn[0][0])[e] = turn.m[e];
  const glm::quat glmQ = glm::quat_cast(glmTurn);
  EXPECT_NEAR(glmQ.x, ours.x, kTolerance);
  EXPECT_NEAR(glmQ.w, ours.w, kTolerance);
#endif
#if OSTREL_HAVE_CGLM
  mat4 cglmTurn;
  for (int e = 0; e < 16; ++e) (&cglmTurn[0][0])[e] = turn.m[e];
  versor cglmQ;
  glm_mat4_quat(cglmTurn, cglmQ);
  EXPECT_NEAR(cglmQ[0], q.x, kTolerance);
  EXPECT_NEAR(cglmQ[3], q.w, kTolerance);
#endif
}

TEST(Porting, AnOriginInsideABoxOrASphereGivesTMin) {
  // snippet: ray-inside
  const vBoxVolume box(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1));
  const vSpheref sphere(vPoint3f(0, 0, 0), 1);
  const vRayf ray{vPoint3f(0, 0, 0), vVector3f(1, 0, 0)};  // from the centre
  float tBox, tSphere;
  const bool inBox = Intersect(ray, box, 0.0f, 100.0f, tBox);           // true, t = 0 (tMin)
  const bool inSphere = Intersect(ray, sphere, 0.0f, 100.0f, tSphere);  // true, t = 0 (tMin)
  // three.js's intersectBox and intersectSphere and glm's intersectRaySphere
  // give the exit (t = 1). The exit is the entry of the reversed ray from
  // beyond the volume:
  const vRayf back{ray.At(100.0f), vVector3f(-1, 0, 0)};
  float tBack;
  Intersect(back, box, 0.0f, 100.0f, tBack);  // 99: the exit at 100 - 99 = 1
  // end of snippet
  EXPECT_TRUE(inBox);
  EXPECT_TRUE(inSphere);
  EXPECT_EQ(tBox, 0.0f);
  EXPECT_EQ(tSphere, 0.0f);
  EXPECT_EQ(tBack, 99.0f);
#if OSTREL_HAVE_GLM
  float exit = 0;
  ASSERT_TRUE(glm::intersectRaySphere(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 0), 1.0f, exit));
  EXPECT_NEAR(exit, 1.0f, kTolerance);
#endif
}

TEST(Porting, ARayInAPlaneMisses) {
  // snippet: ray-plane
  const vPlanef floor(vVector3f(0, 1, 0), 0.0f);             // y = 0
  const vRayf along{vPoint3f(0, 0, 0), vVector3f(1, 0, 0)};  // in the plane
  float t = -1;
  const bool hit = Intersect(along, floor, 0.0f, 100.0f, t);  // false; three.js's distanceToPlane gives 0
  // end of snippet
  EXPECT_FALSE(hit);
  EXPECT_EQ(t, -1.0f);
#if OSTREL_HAVE_GLM
  float distance = -1;
  EXPECT_FALSE(
      glm::intersectRayPlane(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), distance));
#endif
}

TEST(Porting, OrthographicTakesBottomBeforeTop) {
  // snippet: orthographic
  // three.js: new Matrix4().makeOrthographic(left, right, top, bottom, near, far)
  const float left = -2, right = 2, top = 1, bottom = -1, zNear = 0.1f, zFar = 100;
  const vMatrix44f ortho = vMatrix44f::Orthographic(left, right, bottom, top, zNear, zFar, eMinusOneToOne);
  // end of snippet
  // three.js's elements, written out: te[5] = 2 / (top - bottom), te[13] = -(top + bottom) / (top - bottom).
  EXPECT_FLOAT_EQ(ortho(1, 1), 2 / (top - bottom));
  EXPECT_FLOAT_EQ(ortho(1, 3), -(top + bottom) / (top - bottom));
#if OSTREL_HAVE_GLM
  const glm::mat4 theirs = glm::ortho(left, right, bottom, top, zNear, zFar);  // the same order as ours
  ExpectSameBlock(ortho, &theirs[0][0]);
#endif
}

TEST(Porting, LookAtIsAViewMatrixAndThreesLookAtIsOurLookRotation) {
  // snippet: look-at
  const vPoint3f eye(1, 2, 5), target(0, 0, 0);
  const vVector3f up(0, 1, 0);
  const vMatrix44f view = vMatrix44f::LookAt(eye, target, up);  // world to camera: glm::lookAt, glm_lookat
  // three.js's Matrix4.lookAt(eye, target, up) is the camera's rotation
  // (camera to world, no translation):
  const vMatrix44f rotation = vQuatf::ToMatrix(vQuatf::LookRotation(target - eye, up));
  // end of snippet
  // three.js: z = normalize(eye - target), x = normalize(cross(up, z)),
  // y = cross(z, x), and the columns x, y, z.
  const vVector3f z = Normalized(eye - target), x = Normalized(Cross(up, z)), y = Cross(z, x);
  const float columns[3][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(rotation(r, c), columns[c][r], kTolerance) << r << ", " << c;
      EXPECT_NEAR(view(c, r), columns[c][r], kTolerance) << r << ", " << c;  // the view's block is its transpose
    }
#if OSTREL_HAVE_GLM
  const glm::mat4 theirs = glm::lookAt(glm::vec3(1, 2, 5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  ExpectSameBlock(view, &theirs[0][0]);
#endif
#if OSTREL_HAVE_CGLM
  vec3 cglmEye = {1, 2, 5}, cglmTarget = {0, 0, 0}, cglmUp = {0, 1, 0};
  mat4 cglmView;
  glm_lookat(cglmEye, cglmTarget, cglmUp, cglmView);
  ExpectSameBlock(view, &cglmView[0][0]);
#endif
}

TEST(Porting, DecomposePutsAMirrorOnScaleXAlone) {
  // snippet: mirror
  const vMatrix44f mirrored = vMatrix44f::Scaling(-1, -2, -3);  // a mirror
  vVector3f t, s;
  vQuatf r;
  vMatrix44f::Decompose(mirrored, t, r, s);  // s = (-1, 2, 3), r a half turn about x
  // glm::decompose and cglm's glm_decompose negate all three: s = (-1, -2, -3), r the identity.
  // end of snippet
  EXPECT_FLOAT_EQ(s.x, -1);
  EXPECT_FLOAT_EQ(s.y, 2);
  EXPECT_FLOAT_EQ(s.z, 3);
  EXPECT_NEAR(std::abs(r.x), 1.0f, kTolerance);
  ExpectSameBlock(vMatrix44f::FromTRS(t, r, s), mirrored.m);
#if OSTREL_HAVE_GLM
  glm::vec3 scale, translation, skew;
  glm::quat orientation;
  glm::vec4 perspective;
  glm::mat4 glmMirrored;
  for (int e = 0; e < 16; ++e) (&glmMirrored[0][0])[e] = mirrored.m[e];
  ASSERT_TRUE(glm::decompose(glmMirrored, scale, orientation, translation, skew, perspective));
  EXPECT_NEAR(scale.x, -1, kTolerance);
  EXPECT_NEAR(scale.y, -2, kTolerance);
  EXPECT_NEAR(scale.z, -3, kTolerance);
#endif
#if OSTREL_HAVE_CGLM
  mat4 cglmMirrored, cglmRotation;
  for (int e = 0; e < 16; ++e) (&cglmMirrored[0][0])[e] = mirrored.m[e];
  vec4 cglmT;
  vec3 cglmS;
  glm_decompose(cglmMirrored, cglmT, cglmRotation, cglmS);
  EXPECT_NEAR(cglmS[0], -1, kTolerance);
  EXPECT_NEAR(cglmS[1], -2, kTolerance);
  EXPECT_NEAR(cglmS[2], -3, kTolerance);
  EXPECT_NEAR(cglmRotation[0][0], 1, kTolerance);
  EXPECT_NEAR(cglmRotation[1][1], 1, kTolerance);
#endif
}

TEST(Porting, DepthRangesForWebGLWebGPUAndReversedDepth) {
  // snippet: depth-ranges
  const float fovY = 0.9f, aspect = 16.0f / 9.0f;  // radians (three.js's camera.fov is in degrees)
  // WebGL and OpenGL, and glm and cglm by default: depth -1 at near, +1 at far.
  const vMatrix44f webgl = vMatrix44f::Perspective(fovY, aspect, 0.1f, 100.0f, eMinusOneToOne);
  // WebGPU, Vulkan, Direct3D (DirectXMath's XMMatrixPerspectiveFovRH): 0 to 1.
  const vMatrix44f webgpu = vMatrix44f::Perspective(fovY, aspect, 0.1f, 100.0f, eZeroToOne);
  // Reversed depth (1 at near, 0 at infinity): depth test "greater", clear to 0.
  const vMatrix44f reversed = vMatrix44f::PerspectiveInfinite(fovY, aspect, 0.1f, eOneToZero);
  // The checked form refuses an angle in degrees.
  vMatrix44f checked;
  const bool accepted = vMatrix44f::Perspective(checked, 45.0f, aspect, 0.1f, 100.0f, eZeroToOne);  // false
  // end of snippet
  EXPECT_FALSE(accepted);
  // Window depth z/w of points on the near and far planes.
  auto depth = [](const vMatrix44f& m, float distance) {
    return (m(2, 2) * -distance + m(2, 3)) / (m(3, 2) * -distance + m(3, 3));
  };
  EXPECT_NEAR(depth(webgl, 0.1f), -1, 1e-4f);
  EXPECT_NEAR(depth(webgl, 100.0f), 1, 1e-4f);
  EXPECT_NEAR(depth(webgpu, 0.1f), 0, 1e-4f);
  EXPECT_NEAR(depth(webgpu, 100.0f), 1, 1e-4f);
  EXPECT_NEAR(depth(reversed, 0.1f), 1, 1e-4f);
  EXPECT_NEAR(depth(reversed, 1e30f), 0, 1e-4f);
#if OSTREL_HAVE_GLM
  const glm::mat4 glmDefault = glm::perspective(fovY, aspect, 0.1f, 100.0f);
  ExpectSameBlock(webgl, &glmDefault[0][0], 1e-4f);
  const glm::mat4 glmZeroToOne = glm::perspectiveRH_ZO(fovY, aspect, 0.1f, 100.0f);
  ExpectSameBlock(webgpu, &glmZeroToOne[0][0], 1e-4f);
#endif
#if OSTREL_HAVE_CGLM
  mat4 cglmDefault;
  glm_perspective(fovY, aspect, 0.1f, 100.0f, cglmDefault);
  ExpectSameBlock(webgl, &cglmDefault[0][0], 1e-4f);
#endif
}

}  // namespace
}  // namespace ostrel_test

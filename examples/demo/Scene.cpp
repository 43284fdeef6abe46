/*
 * Draws the demo's boxes from a seeded random sequence and sets up the camera that looks over
 * them. BuildScene lays down the group nodes first, then one node per box under the group of its
 * quarter, so a parent's index is lower than its children's. BuildFrustum reads nothing from the
 * scene: it takes the planes from the camera's matrices and the corners from trigonometry, both
 * from the same distances and tangents.
 */
#include "Scene.h"

#include <cmath>

#include "Random.h"

namespace ostrel_demo {
namespace {

using Vector = QTR::vTVector3<double>;
using Quaternion = QTR::vTQuaternion<double>;

// The centre of the quarter of the ground a point (x, y) lies in: the place
// of group GroupOf(x, y).
constexpr double kQuarter = kGroundHalfWidth / 2.0;
// Bit 0 of the index is the side in x, bit 1 the side in y, and zero counts as positive;
// GroupCentre reads the same bits. The point (-10, 30) gives 0 + 2 = 2, whose centre is (-200,
// 200).
std::int32_t GroupOf(double x, double y) { return (x < 0.0 ? 0 : 1) + (y < 0.0 ? 0 : 2); }
Vector GroupCentre(std::int32_t g) { return Vector(g & 1 ? kQuarter : -kQuarter, g & 2 ? kQuarter : -kQuarter, 0.0); }

}  // namespace

Scene BuildScene(std::size_t count, std::uint64_t seed) {
  SplitMix64 random(seed);
  Scene scene;
  scene.translation.reserve(kGroups + count);
  scene.rotation.reserve(kGroups + count);
  scene.scale.reserve(kGroups + count);
  scene.parent.reserve(kGroups + count);
  scene.localBox.reserve(count);
  // The groups go in first so that the number GroupOf returns is also a node index, usable as a
  // parent.
  for (std::size_t g = 0; g < kGroups; ++g) {
    scene.translation.push_back(GroupCentre(static_cast<std::int32_t>(g)));
    scene.rotation.push_back(Quaternion::Identity());
    scene.scale.push_back(Vector(1.0, 1.0, 1.0));
    scene.parent.push_back(-1);
  }
  // All draws come from one generator, so adding or dropping one changes every later box for a
  // given seed.
  for (std::size_t i = 0; i < count; ++i) {
    const double x = random.Uniform(-kGroundHalfWidth, kGroundHalfWidth);
    const double y = random.Uniform(-kGroundHalfWidth, kGroundHalfWidth);
    const double z = random.Uniform(0.0, 40.0);
    // Relative to its group's centre: the group's translation adds it back,
    // to within an ulp of (x, y, z).
    const std::int32_t group = GroupOf(x, y);
    const Vector centre = GroupCentre(group);
    scene.translation.push_back(Vector(x - centre.x, y - centre.y, z));
    scene.parent.push_back(group);
    // A turn about z after a tilt about x.
    const double yaw = random.Uniform(0.0, 2.0 * QTR::vTConstants<double>::kPI), tilt = random.Uniform(-0.4, 0.4);
    scene.rotation.push_back(Quaternion::FromAxisAngle(Vector(0.0, 0.0, 1.0), yaw) *
                             Quaternion::FromAxisAngle(Vector(1.0, 0.0, 0.0), tilt));
    const double sx = random.Uniform(kMinScale, kMaxScale), sy = random.Uniform(kMinScale, kMaxScale),
                 sz = random.Uniform(kMinScale, kMaxScale);
    scene.scale.push_back(Vector(sx, sy, sz));
    const QTR::vTPoint3<float> half(static_cast<float>(random.Uniform(0.5, 3.0)),
                                    static_cast<float>(random.Uniform(0.5, 3.0)),
                                    static_cast<float>(random.Uniform(0.5, 2.0)));
    scene.localBox.emplace_back(QTR::vTPoint3<float>(0.0f, 0.0f, 0.0f), half);
  }
  return scene;
}

Frustum BuildFrustum() {
  const QTR::vTPoint3<double> eye(kEyeX, kEyeY, kEyeZ);
  const double nearDistance = kNearDistance, farDistance = kFarDistance;
  const double tanHalfH = std::tan(kFieldAcrossDegrees / 2.0 * QTR::vTConstants<double>::kPI / 180.0);
  // The aspect ratio applies to tangents, not angles: 0.577 * 9 / 16 is about 0.325, a vertical
  // field of about 36 degrees.
  const double tanHalfV = tanHalfH * 9.0 / 16.0;  // kAspect, 16:9

  // Forward +y, right +x, up +z: the camera of LookAt and Perspective, whose
  // product gives the planes.
  using ViewMatrix = QTR::vTMatrix44<double, false>;
  const QTR::vTPoint3<double> target(eye.x, eye.y + 1.0, eye.z);
  const ViewMatrix view = ViewMatrix::LookAt(eye, target, QTR::vTVector3<double>(0.0, 0.0, 1.0));
  const ViewMatrix projection =
      ViewMatrix::Perspective(2.0 * std::atan(tanHalfV), kAspect, nearDistance, farDistance, QTR::eMinusOneToOne);
  ViewMatrix viewProjection;
  ViewMatrix::MultiplyAB(viewProjection, projection, view);

  Frustum frustum;
  frustum.eye = eye;
  frustum.viewProjection = viewProjection;
  // The depth range must match the one given to Perspective, because the near plane's extraction
  // depends on it.
  frustum.view = QTR::vFrustum::FromViewProjection(viewProjection, QTR::eMinusOneToOne);
  for (std::size_t i = 0; i < frustum.planes.size(); ++i) frustum.planes[i] = frustum.view.planes[i];

  // Offsets along the world axes are enough because the camera looks straight along +y without
  // roll; a turned camera needs other corners too.
  auto at = [&eye](double dx, double dy, double dz) {
    return QTR::vTPoint3<double>(eye.x + dx, eye.y + dy, eye.z + dz);
  };
  const double distances[2] = {nearDistance, farDistance};
  // Round 0 fills corners 0-3, round 1 corners 4-7; at 700 units w is about 404 and u about 227.
  for (int k = 0; k < 2; ++k) {
    const double dist = distances[k], w = dist * tanHalfH, u = dist * tanHalfV;
    frustum.corners[4 * k + 0] = at(-w, dist, -u);
    frustum.corners[4 * k + 1] = at(w, dist, -u);
    frustum.corners[4 * k + 2] = at(w, dist, u);
    frustum.corners[4 * k + 3] = at(-w, dist, u);
  }
  return frustum;
}

}  // namespace ostrel_demo

#include "Scene.h"

#include <cmath>

#include "Random.h"

namespace ostrel_demo {
namespace {

// Stand-ins for the matrix types' builders, with their names and arguments,
// until the library has them; then `Builders` becomes Matrix and this struct
// goes. Column-major, column vectors, angles in radians, right-handed.
struct DemoBuilders {
  static Matrix Translation(double x, double y, double z) {
    return Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  }
  static Matrix Scaling(double x, double y, double z) { return Matrix(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1); }
  static Matrix RotationX(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  }
  static Matrix RotationZ(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  }
};
using Builders = DemoBuilders;

Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix out;
  Matrix::MultiplyAB(out, a, b);
  return out;
}

QTR::vTPlane<float> Plane(const QTR::vTVector3<double>& n, const QTR::vTPoint3<double>& through) {
  const double d = -(n.x * through.x + n.y * through.y + n.z * through.z);
  return QTR::vTPlane<float>(
      QTR::vTVector3<float>(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)),
      static_cast<float>(d));
}

}  // namespace

Scene BuildScene(std::size_t count, std::uint64_t seed) {
  SplitMix64 random(seed);
  Scene scene;
  scene.translation.reserve(count);
  scene.rotation.reserve(count);
  scene.scale.reserve(count);
  scene.localBox.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = random.Uniform(-kGroundHalfWidth, kGroundHalfWidth);
    const double y = random.Uniform(-kGroundHalfWidth, kGroundHalfWidth);
    const double z = random.Uniform(0.0, 40.0);
    scene.translation.push_back(Builders::Translation(x, y, z));
    // A turn about z after a tilt about x.
    const double yaw = random.Uniform(0.0, 2.0 * QTR::vTConstants<double>::kPI), tilt = random.Uniform(-0.4, 0.4);
    scene.rotation.push_back(Product(Builders::RotationZ(yaw), Builders::RotationX(tilt)));
    const double sx = random.Uniform(kMinScale, kMaxScale), sy = random.Uniform(kMinScale, kMaxScale),
                 sz = random.Uniform(kMinScale, kMaxScale);
    scene.scale.push_back(Builders::Scaling(sx, sy, sz));
    const QTR::vTPoint3<float> half(static_cast<float>(random.Uniform(0.5, 3.0)),
                                    static_cast<float>(random.Uniform(0.5, 3.0)),
                                    static_cast<float>(random.Uniform(0.5, 2.0)));
    scene.localBox.emplace_back(QTR::vTPoint3<float>(0.0f, 0.0f, 0.0f), half);
  }
  return scene;
}

Frustum BuildFrustum() {
  const QTR::vTPoint3<double> eye(0.0, -kGroundHalfWidth - 50.0, 12.0);
  const double nearDistance = 1.0, farDistance = 700.0;
  const double tanHalfH = std::tan(30.0 * QTR::vTConstants<double>::kPI / 180.0);  // 60 degrees across
  const double tanHalfV = tanHalfH * 9.0 / 16.0;                                   // a 16:9 view
  const double h = std::atan(tanHalfH), v = std::atan(tanHalfV);

  // Forward +y, right +x, up +z. A side plane's inward normal leans towards
  // the axis of view: e.g. left = right * cos(h) + forward * sin(h).
  using V = QTR::vTVector3<double>;
  auto at = [&eye](double dx, double dy, double dz) {
    return QTR::vTPoint3<double>(eye.x + dx, eye.y + dy, eye.z + dz);
  };
  Frustum frustum;
  frustum.eye = eye;
  frustum.planes[0] = Plane(V(0, 1, 0), at(0, nearDistance, 0));    // near
  frustum.planes[1] = Plane(V(0, -1, 0), at(0, farDistance, 0));    // far
  frustum.planes[2] = Plane(V(std::cos(h), std::sin(h), 0), eye);   // left
  frustum.planes[3] = Plane(V(-std::cos(h), std::sin(h), 0), eye);  // right
  frustum.planes[4] = Plane(V(0, std::sin(v), std::cos(v)), eye);   // bottom
  frustum.planes[5] = Plane(V(0, std::sin(v), -std::cos(v)), eye);  // top

  const double distances[2] = {nearDistance, farDistance};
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

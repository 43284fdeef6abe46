// The demo's scene: boxes under translation-rotation-scale transforms, and the
// view frustum of a camera looking over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "OstrelMath/OstrelMath.h"

namespace ostrel_demo {

using Matrix = QTR::vTMatrix44<double, true>;

/// Struct of arrays: element i of every vector belongs to box i. The world
/// transform of box i is translation[i] * rotation[i] * scale[i], with a
/// different scale along each axis: the 3x3 block of the product has
/// orthogonal columns but not orthogonal rows, so its normal matrix needs
/// ComputeNormalMatrix (ComputeInverseTransposeTransform is exact only for
/// orthogonal rows).
struct Scene {
  std::vector<Matrix> translation;
  std::vector<Matrix> rotation;
  std::vector<Matrix> scale;
  std::vector<QTR::vBoxVolume> localBox;

  std::size_t Size() const { return localBox.size(); }
};

/// `count` boxes spread over a square of ground, the same for the same seed.
Scene BuildScene(std::size_t count, std::uint64_t seed);

/// Range of each box's scale along each of its axes, drawn independently.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 2.5;

/// Extent of the ground the boxes stand on, in x and y (z is up).
constexpr double kGroundHalfWidth = 400.0;

/// The view frustum: a vFrustum from the camera's view-projection matrix;
/// its six planes (left, right, bottom, top, near, far; normals pointing
/// into it, so that n.p + d is positive inside) again as an array for the
/// per-plane path; and its eight corners for the picture (near plane 0-3,
/// far plane 4-7, each left-bottom, right-bottom, right-top, left-top).
struct Frustum {
  QTR::vFrustum view;
  std::array<QTR::vTPlane<float>, 6> planes;
  std::array<QTR::vTPoint3<double>, 8> corners;
  QTR::vTPoint3<double> eye;
  /// The camera's projection * view (depth range eMinusOneToOne), which picking unprojects.
  QTR::vTMatrix44<double, false> viewProjection;
};

/// The camera of the demo: on the ground's near edge, looking along +y
/// (z up), 60 degrees across, 16:9, the near plane 1 and the far plane 700
/// units ahead of the eye.
constexpr double kEyeX = 0.0, kEyeY = -kGroundHalfWidth - 50.0, kEyeZ = 12.0;
constexpr double kFieldAcrossDegrees = 60.0;
constexpr double kAspect = 16.0 / 9.0;
constexpr double kNearDistance = 1.0, kFarDistance = 700.0;

Frustum BuildFrustum();

}  // namespace ostrel_demo

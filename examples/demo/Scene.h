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

/// The scene as a hierarchy of nodes, struct of arrays: node i has the
/// local transform FromTRS(translation[i], rotation[i], scale[i]) and the
/// parent node parent[i] (-1: under the scene root). The first kGroups
/// nodes are the groups, one a quarter of the ground, a translation to its
/// centre; node kGroups + k is box k, placed relative to its group, its
/// world matrix group world * local. Each box has a different scale along
/// each axis: the 3x3 block of its world matrix has orthogonal columns but
/// not orthogonal rows, so its normal matrix needs ComputeNormalMatrix
/// (ComputeInverseTransposeTransform is exact only for orthogonal rows).
struct Scene {
  std::vector<QTR::vTVector3<double>> translation;
  std::vector<QTR::vTQuaternion<double>> rotation;
  std::vector<QTR::vTVector3<double>> scale;
  std::vector<std::int32_t> parent;
  /// The world matrix of the scene root, which does not move with the camera:
  /// the identity.
  Matrix root = Matrix::Translation(0.0, 0.0, 0.0);
  /// Box k's own box, in the frame of node kGroups + k.
  std::vector<QTR::vBoxVolume> localBox;

  std::size_t Size() const { return localBox.size(); }
  std::size_t Nodes() const { return parent.size(); }
};

/// The group nodes, first in the node arrays.
constexpr std::size_t kGroups = 4;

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

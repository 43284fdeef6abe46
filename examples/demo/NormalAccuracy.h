// How far the two normal-matrix functions are from the exact normal matrices
// of the scene's world transforms, measured in long double.
#pragma once

#include <cstddef>

#include "Pipeline.h"

namespace ostrel_demo {

/// One function's results over the whole scene.
struct NormalMatrixError {
  /// Largest error of an element of the 3x3 block, over the largest element
  /// of the exact block (per box, then the worst box).
  double worstBlockError = 0.0;
  /// Largest |cos| of the angle between a face's world normal (the normal
  /// matrix applied to the face's local normal) and a world tangent of that
  /// face (the world matrix applied to a local edge): 0 when perpendicular.
  double worstCosine = 0.0;
  /// Boxes with a face normal more than 1 degree off perpendicular to one of
  /// the face's tangents.
  std::size_t boxesOffByMoreThanADegree = 0;
};

struct NormalAccuracy {
  NormalMatrixError normalMatrix;      ///< ComputeNormalMatrix
  NormalMatrixError inverseTranspose;  ///< ComputeInverseTransposeTransform
  /// Largest condition number ||L|| ||L^-1|| (max-row-sum norm) of a 3x3 block.
  double worstCondition = 0.0;
  /// Largest error of ComputeNormalMatrix over the bound its header states,
  /// (2 + 8 kappa) 2^-52 of the largest element: at most 1 when it holds.
  double worstShareOfBound = 0.0;
  std::size_t boxes = 0;  ///< boxes measured (those with an invertible 3x3 block)
};

NormalAccuracy MeasureNormalAccuracy(const PipelineOutput& run);

}  // namespace ostrel_demo

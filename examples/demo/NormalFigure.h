// The picture's right column: a box under a non-uniform scale with the face
// normals each normal-matrix function gives, and the near plane close up.
#pragma once

#include <array>
#include <cstdio>

#include "OstrelMath/OstrelMath.h"

namespace ostrel_demo {

/// One box of the kind the scene holds, world = R * S (a turn about z after a
/// different scale along x and y; a translation would change no normal), cut
/// by the plane z = 0. For each of its four side faces: the face's centre and
/// direction in the world, and its normal through ComputeNormalMatrix and
/// through ComputeInverseTransposeTransform, each with how far it is from
/// perpendicular to the face.
struct NormalFigure {
  double scaleX, scaleY, turnDegrees;
  std::array<QTR::vTPoint3<double>, 4> corners;  // counter-clockwise, in the world
  struct Face {
    QTR::vTPoint3<double> centre;
    QTR::vTVector3<double> normalMatrix, inverseTranspose;  // unit length
    double normalMatrixOffDegrees, inverseTransposeOffDegrees;
  };
  std::array<Face, 4> faces;  // +x, +y, -x, -y of the box
};

/// The figure, computed by the library.
NormalFigure ComputeNormalFigure();

/// Draws the column at (left, top), `width` wide, down to `bottom`.
void DrawRightColumn(std::FILE* file, const NormalFigure& figure, double left, double top, double width, double bottom);

}  // namespace ostrel_demo

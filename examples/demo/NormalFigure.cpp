/*
 * Computes and draws, as SVG, a comparison of two ways to transform the normals of a stretched and
 * turned box, with a close-up of the camera's near plane below it. ComputeNormalFigure does the
 * geometry in world units; DrawRightColumn fits that result to the column and writes the elements
 * straight to the file. Text is laid out from top to bottom with y as the cursor, so a title or
 * legend that wraps to more lines pushes down what follows, while the close-up's lower edge stays
 * at the given bottom.
 */
#include "NormalFigure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scene.h"
#include "SceneSvg.h"
#include "SvgText.h"

namespace ostrel_demo {
namespace {

using WorldMatrix = QTR::vMatrix44d;
using Point = QTR::vTPoint3<double>;
using Vector = QTR::vTVector3<double>;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr double kScaleX = 2.5, kScaleY = 0.5, kTurnDegrees = 20.0;  // within the scene's scales
constexpr const char* kRightColour = "#1a7f3c";
constexpr const char* kWrongColour = "#d1342f";
constexpr const char* kFrustumColour = "#2360c4";

// The vector must not be zero: 0 / 0 would make each component NaN.
Vector Unit(const Vector& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return Vector(v.x / length, v.y / length, v.z / length);
}

// How far the normal n is from perpendicular to the direction t, in degrees.
double OffPerpendicular(const Vector& n, const Vector& t) {
  const Vector a = Unit(n), b = Unit(t);
  // The dot product of two unit vectors is the sine of the angle off perpendicular: 0 gives 0
  // degrees, 0.5 gives 30. Rounding can lift it just past 1, where asin would return NaN, hence
  // the min.
  return std::asin(std::min(1.0, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z))) * kDegreesPerRadian;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

NormalFigure ComputeNormalFigure() {
  NormalFigure figure{};
  figure.scaleX = kScaleX;
  figure.scaleY = kScaleY;
  figure.turnDegrees = kTurnDegrees;
  WorldMatrix world, normalMatrix, inverseTranspose;
  // The right-hand factor acts first: corner (1, -1) is stretched to (2.5, -0.5), then turned by
  // 20 degrees to about (2.52, 0.39). The other order would stretch along the world axes and shear
  // the box.
  WorldMatrix::MultiplyAB(world, WorldMatrix::RotationZ(kTurnDegrees / kDegreesPerRadian),
                          WorldMatrix::Scaling(kScaleX, kScaleY, 1.0));
  WorldMatrix::ComputeNormalMatrix(normalMatrix, world);
  WorldMatrix::ComputeInverseTransposeTransform(inverseTranspose, world);
  // Listed in order around the outline, since the drawing joins them in this order as one polygon.
  const Point localCorners[4] = {Point(1, -1, 0), Point(1, 1, 0), Point(-1, 1, 0), Point(-1, -1, 0)};
  for (int k = 0; k < 4; ++k) figure.corners[k] = QTR::TransformPoint(world, localCorners[k]);
  // Face k: its outward normal and a direction along it, in the box's frame.
  const Vector normals[4] = {Vector(1, 0, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, -1, 0)};
  const Vector along[4] = {Vector(0, 1, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 0, 0)};
  for (int k = 0; k < 4; ++k) {
    NormalFigure::Face& face = figure.faces[k];
    // The box spans -1 to 1, so the tip of a unit normal is also the middle of its face.
    face.centre = QTR::TransformPoint(world, Point(normals[k].x, normals[k].y, 0));
    // Directions along a face go through the world matrix itself, so this is the true tangent that
    // both normals are measured against.
    const Vector tangent = QTR::TransformVector(world, along[k]);
    const Vector right = QTR::TransformNormal(normalMatrix, normals[k]);
    const Vector wrong = QTR::TransformNormal(inverseTranspose, normals[k]);
    face.normalMatrix = Unit(right);
    face.inverseTranspose = Unit(wrong);
    face.normalMatrixOffDegrees = OffPerpendicular(right, tangent);
    face.inverseTransposeOffDegrees = OffPerpendicular(wrong, tangent);
  }
  return figure;
}

void DrawRightColumn(std::FILE* file, const NormalFigure& figure, double left, double top, double width,
                     double bottom) {
  // ---- the box and its normals ----
  double y = top;
  const std::string title = "Normals of a box scaled " + Fixed(figure.scaleX, 1) + " by " + Fixed(figure.scaleY, 1) +
                            " along its own axes, then turned " + Fixed(figure.turnDegrees, 0) +
                            " degrees (T*R*S, seen from above)";
  for (const std::string& line : WrapText(title, kSvgFontSize * 1.08, width)) {
    SvgLabel(file, left, y, line, "start", "font-weight=\"bold\"");
    y += 17.0;
  }
  const double area = width, cx = left + width / 2.0, cy = y + area * 0.4;
  const double arrowUnits = 1.1;
  double extent = 0;
  for (const Point& p : figure.corners) extent = std::max(extent, std::fabs(p.x));
  // Half the width holds the farthest corner plus one arrow length, so arrow tips stay within the
  // column whichever way they point: the corners reach about 2.52, which makes 3.62 units to half
  // the width.
  const double scale = (area / 2.0) / (extent + arrowUnits);
  auto X = [&](double worldX) { return cx + worldX * scale; };
  // SVG's y grows downwards, so world y is subtracted.
  auto Y = [&](double worldY) { return cy - worldY * scale; };
  std::fprintf(file, "<polygon points=\"");
  for (const Point& p : figure.corners) std::fprintf(file, "%.1f,%.1f ", X(p.x), Y(p.y));
  std::fprintf(file, "\" fill=\"#dfe3ea\" stroke=\"#4a4f57\" stroke-width=\"1.5\"/>\n");
  double worst = 0, worstRight = 0;
  for (const NormalFigure::Face& face : figure.faces) {
    const double x0 = X(face.centre.x), y0 = Y(face.centre.y);
    // Drawn first, so that the other arrow lies on top where the two overlap.
    SvgArrow(file, x0, y0, X(face.centre.x + arrowUnits * face.inverseTranspose.x),
             Y(face.centre.y + arrowUnits * face.inverseTranspose.y), kWrongColour);
    SvgArrow(file, x0, y0, X(face.centre.x + arrowUnits * face.normalMatrix.x),
             Y(face.centre.y + arrowUnits * face.normalMatrix.y), kRightColour);
    worst = std::max(worst, face.inverseTransposeOffDegrees);
    worstRight = std::max(worstRight, face.normalMatrixOffDegrees);
  }

  // Its legend: an arrow swatch and its text, wrapped beside it.
  y = cy + area * 0.36;
  // The 1e-6 cut matches the six decimals printed: anything smaller is reported as a right angle.
  const struct {
    const char* colour;
    std::string text;
  } entries[] = {
      {kRightColour, worstRight < 1e-6 ? std::string("ComputeNormalMatrix: at right angles to every face")
                                       : "ComputeNormalMatrix: up to " + Fixed(worstRight, 6) + " degrees off"},
      {kWrongColour, "ComputeInverseTransposeTransform: up to " + Fixed(worst, 1) +
                         " degrees off (right only when the rows of the 3x3 block are orthogonal)"},
  };
  for (const auto& entry : entries) {
    SvgArrow(file, left, y - 4.5, left + 26, y - 4.5, entry.colour);
    // The arrow's 26 pixels and a gap of 8 indent the text by 34, and wrapping to the width less
    // 34 keeps it in the column.
    for (const std::string& line : WrapText(entry.text, kSvgFontSize, width - 34)) {
      SvgLabel(file, left + 34, y, line);
      y += 17.0;
    }
    y += 4.0;
  }

  // ---- the near plane, close up ----
  const double insetTop = y + 18.0;
  SvgLabel(file, left, insetTop, "The near plane, close up: what lies nearer is culled", "start",
           "font-weight=\"bold\"");
  const double boxTop = insetTop + 10.0, boxBottom = bottom;
  std::fprintf(file,
               "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f4f5f7\" stroke=\"#c4c8cf\"/>\n",
               left, boxTop, width, boxBottom - boxTop);
  const double unit = 100.0;  // pixels per world unit in the inset
  const double eyeX = left + width / 2.0, eyeY = boxBottom - 22.0;
  const double tanHalf = std::tan(kFieldAcrossDegrees / 2.0 / kDegreesPerRadian);
  // The height left under the legend sets the reach: with the eye 204 pixels below boxTop it is
  // (204 - 4) / 100 = 2 units, which puts farY 4 pixels inside the frame.
  const double reach = (eyeY - boxTop - 4.0) / unit;  // how far ahead the inset shows
  // The side planes open in proportion to distance, so the half width at distance d is d *
  // tanHalf, here and at farY.
  const double nearY = eyeY - kNearDistance * unit, nearHalf = kNearDistance * tanHalf * unit;
  const double farY = eyeY - reach * unit, farHalf = reach * tanHalf * unit;
  // What the camera sees lies beyond the near plane, between the side planes.
  std::fprintf(file, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"#dbe6f7\" stroke=\"none\"/>\n",
               eyeX - nearHalf, nearY, eyeX + nearHalf, nearY, eyeX + farHalf, farY, eyeX - farHalf, farY);
  std::fprintf(file,
               "<polyline points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"none\" stroke=\"%s\" stroke-width=\"1\" "
               "stroke-dasharray=\"3 3\"/>\n",
               eyeX - farHalf, farY, eyeX, eyeY, eyeX + farHalf, farY, kFrustumColour);
  std::fprintf(file, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"3\"/>\n",
               eyeX - nearHalf, nearY, eyeX + nearHalf, nearY, kFrustumColour);
  std::fprintf(file, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"%s\"/>\n", eyeX, eyeY, kFrustumColour);
  SvgLabel(file, eyeX, nearY - 9, "near plane, " + Fixed(kNearDistance, 0) + " unit ahead", "middle");
  SvgLabel(file, eyeX + 10, eyeY + 4, "eye");
  SvgLabel(file, eyeX, farY + 16, "seen: beyond the near plane, inside the side planes", "middle", "fill=\"#2360c4\"");
  // A scale of one unit.
  const double barX = left + 12, barY = boxBottom - 14;
  // Its length is the same unit that scales the distances above, so the bar stays true if that
  // constant changes.
  std::fprintf(file, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#333\" stroke-width=\"2\"/>\n",
               barX, barY, barX + unit, barY);
  SvgLabel(file, barX, barY - 6, "1 unit");
}

}  // namespace ostrel_demo

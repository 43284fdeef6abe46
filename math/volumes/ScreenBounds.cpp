// Screen rectangles of spheres (boxes: kernels/ScreenBoundsBody.h, through
// the kernel table) and LOD size. Everything here is done in double from the float operands, every bound carried with
// its rounding error (2^-50 of the magnitudes it sums, far above the few double roundings it covers), then widened by
// the culling margin and rounded outward.
#include <algorithm>
#include <cmath>

#include "OstrelMath/Culling.h"
#include "volumes/CullingSupport.h"

namespace QTR {

using namespace culling;

namespace {

constexpr double kError = 0x1p-50;   // bound of a short double sum's error, relative to its magnitudes
constexpr double kEyeGap = 0x1p-24;  // w closer to 0 than this (relative) counts as reaching the eye plane

struct Rows {
  double m[4][4];  // m[r][c] = M(r, c)
};

Rows RowsOf(const vMatrix44f& M) {
  Rows rows;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) rows.m[r][c] = static_cast<double>(M(r, c));
  return rows;
}

// A row applied to a point, and the sum of the magnitudes of its terms.
double Apply(const double* row, const double* p, double& magnitude) {
  magnitude = ((std::fabs(row[0] * p[0]) + std::fabs(row[1] * p[1])) + std::fabs(row[2] * p[2])) + std::fabs(row[3]);
  return ((row[0] * p[0] + row[1] * p[1]) + row[2] * p[2]) + row[3];
}

float NearDepth(EDepthRange range) { return range == eOneToZero ? 1.0f : 0.0f; }

void WholeViewport(const vViewport& vp, EDepthRange range, vScreenBounds& out) {
  const double x = vp.x, y = vp.y, w = vp.width, h = vp.height;
  out.x0 = Down(std::min(x, x + w));
  out.x1 = Up(std::max(x, x + w));
  out.y0 = Down(std::min(y, y + h));
  out.y1 = Up(std::max(y, y + h));
  out.depth = NearDepth(range);
}

// A normalised-device interval per axis; z as clip z / w.
struct DeviceBox {
  double lo[3], hi[3];
};

// The rectangle and depth of a device box, grown by the margin, mapped to
// the viewport and rounded outward.
void ToWindow(const DeviceBox& box, const vViewport& vp, EDepthRange range, vScreenBounds& out) {
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const double grow = kMargin * (std::max(std::fabs(box.lo[k]), std::fabs(box.hi[k])) + 1.0) + kTiny;
    lo[k] = box.lo[k] - grow;
    hi[k] = box.hi[k] + grow;
  }
  const double vx = vp.x, vy = vp.y, width = vp.width, height = vp.height;
  // x = vx + (n + 1) / 2 * width; y = vy + (1 - n) / 2 * height (y down).
  const double xa = vx + ((lo[0] + 1.0) * 0.5) * width, xb = vx + ((hi[0] + 1.0) * 0.5) * width;
  const double ya = vy + ((1.0 - hi[1]) * 0.5) * height, yb = vy + ((1.0 - lo[1]) * 0.5) * height;
  const double ex = kError * (std::fabs(vx) + (std::max(std::fabs(lo[0]), std::fabs(hi[0])) + 1.0) * std::fabs(width));
  const double ey = kError * (std::fabs(vy) + (std::max(std::fabs(lo[1]), std::fabs(hi[1])) + 1.0) * std::fabs(height));
  out.x0 = Down(std::min(xa, xb) - ex);
  out.x1 = Up(std::max(xa, xb) + ex);
  out.y0 = Down(std::min(ya, yb) - ey);
  out.y1 = Up(std::max(ya, yb) + ey);
  const double ez = kError * (std::max(std::fabs(lo[2]), std::fabs(hi[2])) + 1.0);
  switch (range) {
    case eMinusOneToOne:
      out.depth = std::max(Down((lo[2] * 0.5 + 0.5) - ez), 0.0f);
      break;
    case eZeroToOne:
      out.depth = std::max(Down(lo[2] - ez), 0.0f);
      break;
    case eOneToZero:
      out.depth = std::min(Up(hi[2] + ez), 1.0f);
      break;
  }
}

bool FiniteViewport(const vViewport& vp) {
  return Finite(vp.x) && Finite(vp.y) && Finite(vp.width) && Finite(vp.height);
}

}  // namespace

bool ProjectBounds(const vBoxVolume& box, const vMatrix44f& viewProjection, const vViewport& viewport,
                   EDepthRange range, vScreenBounds& out) {
  std::uint8_t reaches;
  vCullingKernels::_ProjectBoxes(&box, 1, viewProjection, viewport, range, &out, &reaches);
  return reaches == 0;
}

bool ProjectBounds(const vTSphere<float>& sphere, const vMatrix44f& viewProjection, const vViewport& viewport,
                   EDepthRange range, vScreenBounds& out) {
  const Rows rows = RowsOf(viewProjection);
  const double c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
  const double r = std::fabs(static_cast<double>(sphere.radius));
  const bool finite = Finite3(sphere.center) && Finite(r) && FiniteMatrix(viewProjection) && FiniteViewport(viewport);
  const double* b = rows.m[3];
  double sv;
  const double v = Apply(b, c, sv);
  const double bLength = std::sqrt(Dot(b, b));
  const double gap = v - r * bLength;  // the least w over the ball
  if (!finite || !(gap > kEyeGap * (sv + r * bLength))) {
    WholeViewport(viewport, range, out);
    return false;
  }
  const double D = gap * (v + r * bLength);
  DeviceBox device;
  for (int k = 0; k < 3; ++k) {
    // The extremes of (a.p + a0) / (b.p + b0) over the ball are the roots t
    // of (u - t v)^2 = r^2 |a - t b|^2: t^2 D - 2 t B + C = 0, whose
    // discriminant is r^2 (|v a - u b|^2 - r^2 |a x b|^2).
    const double* a = rows.m[k];
    double su;
    const double u = Apply(a, c, su);
    const double B = u * v - (r * r) * Dot(a, b);
    double va[3], cross[3];
    for (int i = 0; i < 3; ++i) va[i] = v * a[i] - u * b[i];
    cross[0] = a[1] * b[2] - a[2] * b[1];
    cross[1] = a[2] * b[0] - a[0] * b[2];
    cross[2] = a[0] * b[1] - a[1] * b[0];
    const double disc = std::max(0.0, (r * r) * (Dot(va, va) - (r * r) * Dot(cross, cross)));
    const double root = std::sqrt(disc);
    // Every |x / w| over the ball is at most K; the error of the roots is
    // far below kMargin * K while gap exceeds kEyeGap of its magnitudes.
    const double K = (su + r * std::sqrt(Dot(a, a))) / gap;
    const double grow = kMargin * K + kTiny;
    device.lo[k] = (B - root) / D - grow;
    device.hi[k] = (B + root) / D + grow;
  }
  ToWindow(device, viewport, range, out);
  return true;
}

void ProjectBounds(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection, const vViewport& viewport,
                   EDepthRange range, vScreenBounds* out, std::uint8_t* reachesEye) {
  vCullingKernels::_ProjectBoxes(boxes, n, viewProjection, viewport, range, out, reachesEye);
}

void ProjectBounds(const vTSphere<float>* spheres, std::size_t n, const vMatrix44f& viewProjection,
                   const vViewport& viewport, EDepthRange range, vScreenBounds* out, std::uint8_t* reachesEye) {
  for (std::size_t i = 0; i < n; ++i) {
    const bool front = ProjectBounds(spheres[i], viewProjection, viewport, range, out[i]);
    if (reachesEye) reachesEye[i] = front ? 0 : 1;
  }
}

float ScreenDiameter(const vTSphere<float>& sphere, const vMatrix44f& projection, const vMatrix44f& view,
                     const vViewport& viewport) {
  const float kInfinityFloat = std::numeric_limits<float>::infinity();
  const double r = std::fabs(static_cast<double>(sphere.radius));
  if (!Finite3(sphere.center) || !Finite(r) || !FiniteMatrix(projection) || !FiniteMatrix(view) ||
      !FiniteViewport(viewport))
    return kInfinityFloat;
  const vMatrix44f& P = projection;
  const bool perspective = P(3, 0) == 0.0f && P(3, 1) == 0.0f && P(3, 3) == 0.0f && P(3, 2) < 0.0f && P(0, 1) == 0.0f &&
                           P(0, 3) == 0.0f && P(1, 0) == 0.0f && P(1, 3) == 0.0f;
  const bool orthographic = P(3, 0) == 0.0f && P(3, 1) == 0.0f && P(3, 2) == 0.0f && P(3, 3) > 0.0f &&
                            P(0, 1) == 0.0f && P(0, 2) == 0.0f && P(1, 0) == 0.0f && P(1, 2) == 0.0f;
  if (perspective || orthographic) {
    const double k = perspective ? -static_cast<double>(P(3, 2)) : static_cast<double>(P(3, 3));
    const double f = std::max(std::fabs(static_cast<double>(P(0, 0)) * viewport.width),
                              std::fabs(static_cast<double>(P(1, 1)) * viewport.height)) /
                     (2.0 * k);
    double diameter = 2.0 * f * r;
    if (perspective) {
      const Rows rows = RowsOf(view);
      const double c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
      double p[3], s[3];
      for (int i = 0; i < 3; ++i) p[i] = Apply(rows.m[i], c, s[i]);
      const double depth2 = p[2] * p[2] - r * r;
      if (!(-p[2] > r) || !(depth2 > kMargin * (s[2] * s[2] + r * r))) return kInfinityFloat;
      diameter = diameter * std::sqrt(Dot(p, p) - r * r) / depth2;
    }
    return Up(diameter * (1.0 + kMargin) + kTiny);
  }
  vMatrix44f viewProjection;
  vMatrix44f::MultiplyAB(viewProjection, projection, view);
  vScreenBounds rect;
  if (!ProjectBounds(sphere, viewProjection, viewport, eZeroToOne, rect)) return kInfinityFloat;
  const double w = static_cast<double>(rect.x1) - rect.x0, h = static_cast<double>(rect.y1) - rect.y0;
  return Up(std::sqrt(w * w + h * h) * (1.0 + kMargin));
}

}  // namespace QTR

// The frustum: planes from a view-projection matrix, the per-object
// classification, and the per-call constants every kernel shares.
//
// The per-object calls run the batch kernels' steps in scalar float, one
// operation after the other in the same order, so their answers are the
// kernels' lane for lane.
#include "OstrelMath/Frustum.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "volumes/PreparedPlanes.h"

namespace QTR {

static_assert(sizeof(vTPlane<float>) == 16 && sizeof(vTSphere<float>) == 16, "four floats each");

namespace {

// The row combination of a plane: row3 + sign * row_k, or row_k alone.
struct PlaneRecipe {
  int row;
  double sign;  // +1 or -1: row3 + sign * row; 0: row alone
};

vTPlane<float> MakePlane(const double* m, PlaneRecipe recipe) {
  double p[4];
  for (int c = 0; c < 4; ++c) {
    const double e = m[4 * c + recipe.row];
    p[c] = recipe.sign == 0.0 ? e : m[4 * c + 3] + recipe.sign * e;
  }
  const double length = std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]);
  if (length == 0.0) return vTPlane<float>(vTVector3<float>(0.0f, 0.0f, 0.0f), static_cast<float>(p[3]));
  return vTPlane<float>(vTVector3<float>(static_cast<float>(p[0] / length), static_cast<float>(p[1] / length),
                                         static_cast<float>(p[2] / length)),
                        static_cast<float>(p[3] / length));
}

vFrustum FromMatrix(const double* m, EDepthRange range) {
  // Near and far by depth range: z >= -w and z <= w, z >= 0 and z <= w, or
  // z <= w (near at 1) and z >= 0 (far at 0).
  PlaneRecipe nearRecipe{2, 1.0}, farRecipe{2, -1.0};
  if (range == eZeroToOne) {
    nearRecipe = {2, 0.0};
  } else if (range == eOneToZero) {
    nearRecipe = {2, -1.0};
    farRecipe = {2, 0.0};
  }
  const PlaneRecipe recipes[6] = {{0, 1.0}, {0, -1.0}, {1, 1.0}, {1, -1.0}, nearRecipe, farRecipe};
  vFrustum f;
  for (int i = 0; i < 6; ++i) f.planes[i] = MakePlane(m, recipes[i]);
  return f;
}

std::uint32_t BitsOf(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

float FloatOf(std::uint32_t b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

constexpr float kMarginFactor = 0x1p-20f;
constexpr float kMarginFloor = 0x1p-100f;
constexpr float kLargestMagnitude = 0x1p126f;
constexpr float kLargestMargin = 0x1p100f;

// s < -(e + t) on some plane: outside; s > e + t on all: inside.
EContainment Decide(const frustum::PreparedPlanes& p, float cx, float cy, float cz, float ex, float ey, float ez,
                    float magnitude, bool sphere) {
  // Past these sizes a step could overflow, and under directed rounding an
  // overflow stops at the largest float instead of infinity: no decision.
  float tb = p.marginScale * magnitude;
  if (!(magnitude < kLargestMagnitude && tb < kLargestMargin)) tb = INFINITY;
  bool outside = false, inside = true;
  for (int i = 0; i < 6; ++i) {
    const float s = ((cx * p.nx[i] + cy * p.ny[i]) + cz * p.nz[i]) + p.d[i];
    const float e = sphere ? ex : (ex * p.ax[i] + ey * p.ay[i]) + ez * p.az[i];
    const float t = tb + p.marginD[i];
    const float reach = e + t;
    outside = outside || s < -reach;
    inside = inside && reach < s;
  }
  return outside ? eOutside : (inside ? eInside : eIntersecting);
}

}  // namespace

namespace frustum {

void Prepare(const vFrustum& frustum, PreparedPlanes& p) {
  // The largest |normal component| from the bits: integer order is float
  // order for magnitudes, a subnormal counts even under denormals-are-zero,
  // and NaN or infinity shows as bits >= 0x7F800000.
  std::uint32_t largest = 0;
  for (int i = 0; i < 6; ++i) {
    const vTPlane<float>& plane = frustum.planes[i];
    p.nx[i] = plane.normal.x;
    p.ny[i] = plane.normal.y;
    p.nz[i] = plane.normal.z;
    p.d[i] = plane.d;
    p.ax[i] = std::fabs(plane.normal.x);
    p.ay[i] = std::fabs(plane.normal.y);
    p.az[i] = std::fabs(plane.normal.z);
    for (float a : {p.ax[i], p.ay[i], p.az[i]}) {
      const std::uint32_t bits = BitsOf(a);
      largest = bits > largest ? bits : largest;
    }
  }
  // P: the smallest power of two >= largest, at least 2^-100 (so that a
  // normal component read as zero under denormals-are-zero stays inside
  // the margin).
  std::uint32_t bits = largest < 0x0D800000u ? 0x0D800000u : largest;  // 2^-100
  if ((bits & 0x007FFFFFu) != 0) bits = (bits & 0xFF800000u) + 0x00800000u;
  const float power = FloatOf(bits);
  const bool finite = largest < 0x7F800000u;
  p.marginScale = finite ? kMarginFactor * power : INFINITY;
  // The floor: underflow and flushed operands, 2^-100 + 2^-120 * P.
  const float floor = kMarginFloor + 0x1p-120f * power;
  for (int i = 0; i < 6; ++i) {
    p.marginD[i] = kMarginFactor * std::fabs(p.d[i]) + floor;
    if (!(p.marginD[i] < kLargestMargin)) p.marginD[i] = INFINITY;
  }
}

}  // namespace frustum

vFrustum vFrustum::FromViewProjection(const vTMatrix44<float, false>& viewProjection, EDepthRange range) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = viewProjection.m[i];
  return FromMatrix(m, range);
}

vFrustum vFrustum::FromViewProjection(const vTMatrix44<double, false>& viewProjection, EDepthRange range) {
  return FromMatrix(viewProjection.m, range);
}

EContainment vFrustum::Classify(const vBoxVolume& box) const {
  frustum::PreparedPlanes p;
  frustum::Prepare(*this, p);
  const float cx = box.center.x, cy = box.center.y, cz = box.center.z;
  const float hx = std::fabs(box.dimensions.x), hy = std::fabs(box.dimensions.y), hz = std::fabs(box.dimensions.z);
  const float a = ((((std::fabs(cx) + std::fabs(cy)) + std::fabs(cz)) + hx) + hy) + hz;
  return Decide(p, cx, cy, cz, hx, hy, hz, a, false);
}

EContainment vFrustum::Classify(const vTSphere<float>& sphere) const {
  frustum::PreparedPlanes p;
  frustum::Prepare(*this, p);
  const float cx = sphere.center.x, cy = sphere.center.y, cz = sphere.center.z;
  const float r = std::fabs(sphere.radius);
  const float a = ((std::fabs(cx) + std::fabs(cy)) + std::fabs(cz)) + r;
  return Decide(p, cx, cy, cz, r, 0.0f, 0.0f, a, true);
}

}  // namespace QTR

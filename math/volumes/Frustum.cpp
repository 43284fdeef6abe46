// The frustum: planes from a view-projection matrix, the per-object
// classification, and the per-call constants every kernel shares.
//
// The per-object calls run the batch kernels' steps with the planes in the
// lanes instead of the volumes, one operation after the other in the same
// order, so their answers are the kernels' lane for lane.
#include "OstrelMath/Frustum.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kernels/FrustumBody.h"
#include "kernels/PreparedPlanes.h"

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
  // A projective matrix means the same at any scale; where the squares of
  // the normal would overflow or lose bits below the normal range, the row
  // combination is first scaled by a power of two (exact), so the length
  // stays right. Inside 2^+-500 nothing changes, bit for bit.
  const double big = std::fmax(std::fabs(p[0]), std::fmax(std::fabs(p[1]), std::fabs(p[2])));
  if ((big > 0x1p500 || (big < 0x1p-500 && big > 0.0)) && big <= std::numeric_limits<double>::max()) {
    int exponent;
    std::frexp(big, &exponent);
    for (double& e : p) e = std::ldexp(e, -exponent);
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
constexpr float kLargestMargin = 0x1p100f;

// marginScale = 2^-20 * P and floor = 2^-100 + 2^-120 * P. P from the bits
// of the largest |normal component|: integer order is float order for
// magnitudes, a subnormal counts even under denormals-are-zero, and NaN or
// infinity shows as bits >= 0x7F800000. P is at least 2^-100, so that a
// normal component read as zero under denormals-are-zero stays inside the
// margin.
void MarginScale(const vFrustum& frustum, float& marginScale, float& floor) {
  std::uint32_t largest = 0;
  for (const vTPlane<float>& plane : frustum.planes) {
    const std::uint32_t x = BitsOf(plane.normal.x) & 0x7FFFFFFFu, y = BitsOf(plane.normal.y) & 0x7FFFFFFFu,
                        z = BitsOf(plane.normal.z) & 0x7FFFFFFFu;
    const std::uint32_t m = x > y ? x : y;
    largest = largest > m ? largest : m;
    largest = largest > z ? largest : z;
  }
  std::uint32_t bits = largest < 0x0D800000u ? 0x0D800000u : largest;  // at least 2^-100
  if ((bits & 0x007FFFFFu) != 0) bits = (bits & 0xFF800000u) + 0x00800000u;
  const float power = FloatOf(bits);
  marginScale = largest < 0x7F800000u ? kMarginFactor * power : INFINITY;
  floor = kMarginFloor + 0x1p-120f * power;  // underflow and flushed operands
}

// The batch kernels' steps with the planes in the lanes instead of the
// volumes: the volume in every lane, planes 0-3 and then 4, 5, 5, 5 (the
// prepared entries are eight long for these loads of four).
template <bool Sphere>
EContainment Decide(const vFrustum& f, const frustum::VolumeLanes<frustum::Width4>& v) {
  using frustum::Width4;
  frustum::PreparedPlanes p;
  frustum::Prepare(f, p);
  const __m128 tb = frustum::MarginBase<Width4, Sphere>(v, _mm_set1_ps(p.marginScale));
  frustum::Masks<Width4> m = {Width4::Zero(), Width4::AllOnes()};
  const frustum::PlaneLanes<Width4> first = {_mm_loadu_ps(p.nx), _mm_loadu_ps(p.ny),     _mm_loadu_ps(p.nz),
                                             _mm_loadu_ps(p.d),  _mm_loadu_ps(p.ax),     _mm_loadu_ps(p.ay),
                                             _mm_loadu_ps(p.az), _mm_loadu_ps(p.marginD)};
  frustum::AgainstPlane<Width4, Sphere, true>(v, first, tb, m);
  const frustum::PlaneLanes<Width4> second = {
      _mm_loadu_ps(p.nx + 4), _mm_loadu_ps(p.ny + 4), _mm_loadu_ps(p.nz + 4), _mm_loadu_ps(p.d + 4),
      _mm_loadu_ps(p.ax + 4), _mm_loadu_ps(p.ay + 4), _mm_loadu_ps(p.az + 4), _mm_loadu_ps(p.marginD + 4)};
  frustum::AgainstPlane<Width4, Sphere, true>(v, second, tb, m);
  if (_mm_movemask_ps(m.outside) != 0) return eOutside;
  return _mm_movemask_ps(m.inside) == 0xF ? eInside : eIntersecting;
}

}  // namespace

namespace frustum {

void Prepare(const vFrustum& frustum, PreparedPlanes& p) {
  float floor;
  MarginScale(frustum, p.marginScale, floor);
  for (int i = 0; i < 8; ++i) {
    const vTPlane<float>& plane = frustum.planes[i < 6 ? i : 5];
    p.nx[i] = plane.normal.x;
    p.ny[i] = plane.normal.y;
    p.nz[i] = plane.normal.z;
    p.d[i] = plane.d;
    p.ax[i] = std::fabs(plane.normal.x);
    p.ay[i] = std::fabs(plane.normal.y);
    p.az[i] = std::fabs(plane.normal.z);
    p.marginD[i] = kMarginFactor * std::fabs(plane.d) + floor;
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
  const frustum::VolumeLanes<frustum::Width4> v = {_mm_set1_ps(box.center.x),
                                                   _mm_set1_ps(box.center.y),
                                                   _mm_set1_ps(box.center.z),
                                                   _mm_set1_ps(std::fabs(box.dimensions.x)),
                                                   _mm_set1_ps(std::fabs(box.dimensions.y)),
                                                   _mm_set1_ps(std::fabs(box.dimensions.z))};
  return Decide<false>(*this, v);
}

EContainment vFrustum::Classify(const vTSphere<float>& sphere) const {
  const frustum::VolumeLanes<frustum::Width4> v = {_mm_set1_ps(sphere.center.x),
                                                   _mm_set1_ps(sphere.center.y),
                                                   _mm_set1_ps(sphere.center.z),
                                                   _mm_set1_ps(std::fabs(sphere.radius)),
                                                   _mm_setzero_ps(),
                                                   _mm_setzero_ps()};
  return Decide<true>(*this, v);
}

}  // namespace QTR

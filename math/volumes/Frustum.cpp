// The frustum: planes from a view-projection matrix, the per-object
// classification, and the per-call constants every kernel shares.
//
// The per-object calls run the batch kernels' body (kernels/FrustumBody.h)
// with the planes in the lanes instead of the volumes: the same operations in
// the same order, so their answers are the kernels' lane for lane.
#include "OstrelMath/Frustum.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kernels/FrustumBody.h"
#include "kernels/Lanes.h"
#include "kernels/PreparedPlanes.h"

namespace QTR {

static_assert(sizeof(vTPlane<float>) == 16 && sizeof(vTSphere<float>) == 16, "four floats each");

namespace {

// The row combination of a plane: row3 + sign * row_k, or row_k alone.
struct PlaneRecipe {
  int row;
  double sign;  // +1 or -1: row3 + sign * row; 0: row alone
};

// The far plane of a projection with its far plane at infinity: row3 - row2
// (or row2) has a zero normal and d >= 0 there. It is stored as this plane,
// which every finite point is inside by far more than any margin (d's
// margin term 2^80 stays below the 2^100 at which margins become infinite),
// so it culls nothing and leaves eInside to the other five.
constexpr float kEverywhereInside = 0x1p100f;

vTPlane<float> MakePlane(const double* m, PlaneRecipe recipe) {
  double p[4];
  // Halved first where a sum of two entries could overflow (an entry at or
  // above 2^1023): exact, and the scaling below undoes any power of two.
  double half = 1.0;
  if (recipe.sign != 0.0) {
    for (int c = 0; c < 4; ++c)
      if (std::fabs(m[4 * c + 3]) >= 0x1p1023 || std::fabs(m[4 * c + recipe.row]) >= 0x1p1023) half = 0.5;
  }
  for (int c = 0; c < 4; ++c) {
    const double e = m[4 * c + recipe.row];
    p[c] = recipe.sign == 0.0 ? e : m[4 * c + 3] * half + recipe.sign * (e * half);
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

bool ZeroNormal(const vTPlane<float>& p) { return p.normal.x == 0.0f && p.normal.y == 0.0f && p.normal.z == 0.0f; }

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
  vTPlane<float>& far = f.planes[5];
  if (ZeroNormal(far) && far.d >= 0.0f) far.d = kEverywhereInside;
  return f;
}

// True when some point lies strictly inside all six planes of m. With m
// invertible, the clip-space corners c_k of the view volume (x, y = +-1,
// z = -1 or 0 and 1, w = 1) span the cone of clip points inside; the
// points they come from have w = (m^-1 c_k)_3 = (sum_r c_k,r C(r,3)) / det
// (Cramer, C the cofactors of column 3), and the volume is not empty
// exactly when some corner has w > 0. The matrix is first scaled by a
// power of two so that its largest entry is near 1 (exact).
bool BoundsAVolume(const double* m, EDepthRange range) {
  double largest = 0.0;
  for (int i = 0; i < 16; ++i) largest = std::fmax(largest, std::fabs(m[i]));
  if (!(largest > 0.0)) return false;
  int exponent;
  std::frexp(largest, &exponent);
  double a[4][4];  // a[r][c]
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = std::ldexp(m[4 * c + r], -exponent);
  // C(r, 3) = (-1)^(r+3) times the minor of rows other than r, columns 0-2.
  double cofactor[4];
  for (int r = 0; r < 4; ++r) {
    int rows[3], k = 0;
    for (int i = 0; i < 4; ++i)
      if (i != r) rows[k++] = i;
    const double* x = a[rows[0]];
    const double* y = a[rows[1]];
    const double* z = a[rows[2]];
    const double minor =
        (x[0] * (y[1] * z[2] - y[2] * z[1]) - x[1] * (y[0] * z[2] - y[2] * z[0])) + x[2] * (y[0] * z[1] - y[1] * z[0]);
    cofactor[r] = (r % 2 == 0) ? -minor : minor;
  }
  const double det = ((a[0][3] * cofactor[0] + a[1][3] * cofactor[1]) + a[2][3] * cofactor[2]) + a[3][3] * cofactor[3];
  if (!(det != 0.0) || !std::isfinite(det)) return false;
  const double zLow = range == eMinusOneToOne ? -1.0 : 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 4) ? 1.0 : -1.0, y = (corner & 2) ? 1.0 : -1.0, z = (corner & 1) ? 1.0 : zLow;
    const double w = ((x * cofactor[0] + y * cofactor[1]) + z * cofactor[2]) + cofactor[3];
    if ((w > 0.0 && det > 0.0) || (w < 0.0 && det < 0.0)) return true;
  }
  return false;
}

bool CheckedFromMatrix(vFrustum& out, const double* m, EDepthRange range) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return false;
  const vFrustum f = FromMatrix(m, range);
  for (int i = 0; i < 6; ++i) {
    const vTPlane<float>& p = f.planes[i];
    if (std::isnan(p.normal.x) || std::isnan(p.normal.y) || std::isnan(p.normal.z) || std::isnan(p.d)) return false;
    // A zero normal is the infinite far plane, stored as such, or a fault.
    if (ZeroNormal(p) && !(i == 5 && p.d == kEverywhereInside)) return false;
  }
  if (!BoundsAVolume(m, range)) return false;
  out = f;
  return true;
}

}  // namespace

namespace {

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
EContainment Decide(const vFrustum& f, const frustum::VolumeLanes<lanes::FloatLanes<4> >& v) {
  using D = lanes::FloatLanes<4>;
  frustum::PreparedPlanes p;
  frustum::Prepare(f, p);
  const lanes::Float4 tb = frustum::MarginBase<D, Sphere>(D(), v, lanes::SplatFloat(p.marginScale));
  frustum::Masks<D> m = {lanes::Zero(D()), lanes::AllOnes(D())};
  for (int group = 0; group < 2; ++group) {
    const int k = 4 * group;
    const frustum::PlaneLanes<D> planes = {lanes::Load(p.nx + k), lanes::Load(p.ny + k),     lanes::Load(p.nz + k),
                                           lanes::Load(p.d + k),  lanes::Load(p.ax + k),     lanes::Load(p.ay + k),
                                           lanes::Load(p.az + k), lanes::Load(p.marginD + k)};
    frustum::AgainstPlane<D, Sphere, true>(v, planes, tb, m);
  }
  if (lanes::SignMask(m.outside) != 0) return eOutside;
  return lanes::SignMask(m.inside) == 0xF ? eInside : eIntersecting;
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

bool vFrustum::FromViewProjection(vFrustum& out, const vTMatrix44<float, false>& viewProjection, EDepthRange range) {
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = viewProjection.m[i];
  return CheckedFromMatrix(out, m, range);
}

bool vFrustum::FromViewProjection(vFrustum& out, const vTMatrix44<double, false>& viewProjection, EDepthRange range) {
  return CheckedFromMatrix(out, viewProjection.m, range);
}

EContainment vFrustum::Classify(const vBoxVolume& box) const {
  const frustum::VolumeLanes<lanes::FloatLanes<4> > v = {lanes::SplatFloat(box.center.x),
                                                         lanes::SplatFloat(box.center.y),
                                                         lanes::SplatFloat(box.center.z),
                                                         lanes::SplatFloat(std::fabs(box.dimensions.x)),
                                                         lanes::SplatFloat(std::fabs(box.dimensions.y)),
                                                         lanes::SplatFloat(std::fabs(box.dimensions.z))};
  return Decide<false>(*this, v);
}

EContainment vFrustum::Classify(const vTSphere<float>& sphere) const {
  const frustum::VolumeLanes<lanes::FloatLanes<4> > v = {lanes::SplatFloat(sphere.center.x),
                                                         lanes::SplatFloat(sphere.center.y),
                                                         lanes::SplatFloat(sphere.center.z),
                                                         lanes::SplatFloat(std::fabs(sphere.radius)),
                                                         lanes::ZeroFloats(),
                                                         lanes::ZeroFloats()};
  return Decide<true>(*this, v);
}

}  // namespace QTR

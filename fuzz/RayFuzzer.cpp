// Differential fuzzer of the ray queries against exact arithmetic. The input
// seeds a generator of rays, boxes, spheres and triangles in shapes that meet
// at edges, corners and tangents:
//  - ray-box and ray-sphere (t in [0, inf)): coordinates on a grid of 2^-10
//    below 2^10 (exact decisions in 128-bit integers), the whole case then
//    scaled by powers of two across the float range (and for double spheres
//    across the double range), which leaves the exact decision as it is: a
//    volume shrunk by the stated margin (kRayVolumeMargin times the largest
//    magnitude) that the exact ray meets is never reported a miss; one grown
//    by it that the exact ray misses is never reported a hit;
//  - ray-triangle over the whole float range (vertices, origins and
//    directions from 2^-149 to 2^127, in one scale or mixed scales, exact
//    big-integer arithmetic in units of 2^-149): the decision equals the
//    exact one (signs of the three exact edge determinants and of the exact
//    t) except for rays within kEdgeMargin (relative) of an edge or of
//    parallel, or whose origin lies within kPlaneMargin of the plane; every
//    kernel set's ClosestTriangle gives the single query's bits; t is within
//    the stated accuracy;
//  - closed meshes (a jittered subdivided icosahedron) at scales from 2^-120
//    to 2^100: every ray from inside hits, through ClosestTriangle of every
//    kernel set;
//  - ClosestBox of every kernel set equals the scan of single queries.
// Each input runs kCases cases of each kind; the totals, and the worst
// closeness of a decision that differed, are printed at exit.
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ExactInteger.h"
#include "FuzzInput.h"
#include "OstrelMath/Ray.h"
#include "support/ProcessorFeatures.h"

namespace ostrel_test {
namespace {

using namespace QTR;
using Int = __int128;

constexpr int kCases = 256;
constexpr int kMeshRays = 256;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Exact integers: positions in units of 2^-20 (the grid's 2^-10 times 2^-10
// more, so that the margin is a whole number of units), directions in units
// of 2^-10.

std::atomic<unsigned long long> gCases{0}, gTriangles{0}, gMeshRays{0};
// The worst (largest) closeness of a triangle decision that differed from the
// exact one, and the worst t error in units of the stated bound.
double gWorstEdge = 0, gWorstPlane = 0, gWorstT = 0;

// The kernel sets this processor runs, asked once (the question is a CPUID).
const std::vector<const kernels::KernelSet*>& RunnableSets() {
  static const std::vector<const kernels::KernelSet*> sets = [] {
    std::vector<const kernels::KernelSet*> runnable;
    for (const kernels::KernelSet* set : kernels::kKernelSets)
      if (ProcessorRuns(*set)) runnable.push_back(set);
    return runnable;
  }();
  return sets;
}

void Fail(const char* what, int line) {
  std::fprintf(stderr, "ray fuzzer: %s (line %d)\n", what, line);
  std::abort();
}
#define RAY_CHECK(condition, what) \
  if (!(condition)) Fail(what, __LINE__)

struct Generator {
  std::mt19937_64 engine;
  // A multiple of 2^-10 in (-2^10, 2^10), often small or a repeat of a
  // value the shapes share.
  float Grid(int bits = 20) {
    const std::int64_t k =
        static_cast<std::int64_t>(engine() % (std::uint64_t(1) << bits)) - (std::int64_t(1) << (bits - 1));
    return static_cast<float>(k) * 0x1p-10f;
  }
  float Direction() {
    switch (engine() % 8) {
      case 0:
        return 0.0f;
      case 1:
        return -0.0f;
      default:
        return Grid(12);  // in (-2, 2)
    }
  }
  bool Coin(unsigned oneIn) { return engine() % oneIn == 0; }
};

Int Units(float x) { return static_cast<Int>(std::ldexp(static_cast<double>(x), 20)); }
Int DirectionUnits(float x) { return static_cast<Int>(std::ldexp(static_cast<double>(x), 10)); }

// Compares a/b with c/e for b, e > 0: the sign of a*e - c*b.
int CompareFractions(Int a, Int b, Int c, Int e) {
  const Int l = a * e, r = c * b;
  return (l > r) - (l < r);
}

// ---- boxes -------------------------------------------------------------------------

// Whether the exact ray o + t d, t >= 0, meets the closed box [lo, hi]
// (units), by the rational slab intervals.
bool ExactBoxHit(const Int (&o)[3], const Int (&d)[3], const Int (&lo)[3], const Int (&hi)[3]) {
  // enter = max(0, near_k), exit = min(inf, far_k), as fractions n / den.
  Int enterN = 0, enterD = 1, exitN = 1, exitD = 0;  // exit = +inf
  for (int k = 0; k < 3; ++k) {
    if (lo[k] > hi[k]) return false;
    if (d[k] == 0) {
      if (o[k] < lo[k] || o[k] > hi[k]) return false;
      continue;
    }
    Int nearN = lo[k] - o[k], farN = hi[k] - o[k], den = d[k];
    if (den < 0) {
      const Int swap = nearN;
      nearN = -farN;
      farN = -swap;
      den = -den;
    }
    if (CompareFractions(nearN, den, enterN, enterD) > 0) {
      enterN = nearN;
      enterD = den;
    }
    if (exitD == 0 || CompareFractions(farN, den, exitN, exitD) < 0) {
      exitN = farN;
      exitD = den;
    }
  }
  return exitD == 0 || CompareFractions(enterN, enterD, exitN, exitD) <= 0;
}

void CheckBox(Generator& g) {
  vRayf ray{{g.Grid(), g.Grid(), g.Grid()}, {g.Direction(), g.Direction(), g.Direction()}};
  vPoint3f c(g.Grid(), g.Grid(), g.Grid()), h(std::fabs(g.Grid(18)), std::fabs(g.Grid(18)), std::fabs(g.Grid(18)));
  // Rays aimed at a corner, an edge or a face of the box, or starting in a
  // face plane.
  if (g.Coin(2)) {
    const float target[3] = {c.x + (g.Coin(2) ? h.x : -h.x), c.y + (g.Coin(2) ? h.y : -h.y),
                             c.z + (g.Coin(3) ? h.z : 0)};
    const float step = static_cast<float>(1 + g.engine() % 8);
    for (int k = 0; k < 3; ++k) ray.origin[k] = target[k] - step * ray.direction[k];
  }
  if (g.Coin(4)) ray.origin[g.engine() % 3] = c[g.engine() % 3] + h[g.engine() % 3];
  if (ray.direction.x == 0 && ray.direction.y == 0 && ray.direction.z == 0) ray.direction.x = 1;
  // The float steps scale with powers of two until they over- or underflow:
  // across the range, the exact decision stays that of the unscaled case.
  const int j = g.Coin(2) ? 0 : static_cast<int>(g.engine() % 201) - 100;
  const int k = g.Coin(2) ? j : j + static_cast<int>(g.engine() % 201) - 100;
  const int kk = k < -100 ? -100 : (k > 100 ? 100 : k);
  auto scaled = [&](float x) { return std::ldexp(x, kk); };
  const vRayf scaledRay{
      {scaled(ray.origin.x), scaled(ray.origin.y), scaled(ray.origin.z)},
      {std::ldexp(ray.direction.x, j), std::ldexp(ray.direction.y, j), std::ldexp(ray.direction.z, j)}};
  const vBoxVolume box(vPoint3f(scaled(c.x), scaled(c.y), scaled(c.z)),
                       vPoint3f(scaled(h.x), scaled(h.y), scaled(h.z)));
  float t;
  const bool hit = Intersect(scaledRay, box, 0.0f, kInf, t);
  RAY_CHECK(!hit || t >= 0, "box hit before tMin");

  Int o[3], d[3], lo[3], hi[3];
  Int scale = 0;
  for (int k = 0; k < 3; ++k) {
    o[k] = Units(ray.origin[k]);
    d[k] = DirectionUnits(ray.direction[k]);
    lo[k] = Units(c[k]) - Units(h[k]);
    hi[k] = Units(c[k]) + Units(h[k]);
    for (Int v : {o[k], lo[k], hi[k]}) scale = v < 0 ? (-v > scale ? -v : scale) : (v > scale ? v : scale);
  }
  const Int margin = static_cast<Int>(std::ceil(static_cast<double>(scale) * kRayVolumeMargin));
  Int shrunkLo[3], shrunkHi[3], grownLo[3], grownHi[3];
  for (int k = 0; k < 3; ++k) {
    shrunkLo[k] = lo[k] + margin;
    shrunkHi[k] = hi[k] - margin;
    grownLo[k] = lo[k] - margin;
    grownHi[k] = hi[k] + margin;
  }
  if (ExactBoxHit(o, d, shrunkLo, shrunkHi)) RAY_CHECK(hit, "a box met beyond the margin reported a miss");
  if (!ExactBoxHit(o, d, grownLo, grownHi)) RAY_CHECK(!hit, "a box missed beyond the margin reported a hit");
}

// ---- spheres ------------------------------------------------------------------------

// Whether o + t d, t >= 0, meets the closed ball |p - c| <= r (units; d in
// direction units): with f = o - c, b = f.d, cc = f.f - r^2, a = d.d, the
// roots are real when b^2 >= a cc, and the larger is >= 0 when b <= 0 or
// cc <= 0.
bool ExactSphereHit(const Int (&f)[3], const Int (&d)[3], Int r) {
  const Int a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const Int b = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
  const Int cc = f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - r * r;
  if (r < 0) return false;
  return b * b >= a * cc && (b <= 0 || cc <= 0);
}

void CheckSphere(Generator& g) {
  // Positions on a coarser grid here (2^14 of 2^-10), so that the squares
  // of the 2^-20 units stay inside 128 bits.
  vRayf ray{{g.Grid(15), g.Grid(15), g.Grid(15)}, {g.Direction(), g.Direction(), g.Direction()}};
  const vTSphere<float> sphere({g.Grid(15), g.Grid(15), g.Grid(15)}, std::fabs(g.Grid(14)));
  if (ray.direction.x == 0 && ray.direction.y == 0 && ray.direction.z == 0) ray.direction.z = 1;
  if (g.Coin(2)) {  // tangent-ish: aim at a point of the sphere's rim
    const float step = static_cast<float>(1 + g.engine() % 4);
    ray.origin = {sphere.center.x + sphere.radius - step * ray.direction.x, sphere.center.y - step * ray.direction.y,
                  sphere.center.z - step * ray.direction.z};
  }
  // Scaled by powers of two: float positions by 2^k, directions by 2^j; the
  // double query across the double range.
  const int j = g.Coin(2) ? 0 : static_cast<int>(g.engine() % 201) - 100;
  const int k = g.Coin(2) ? j : j + static_cast<int>(g.engine() % 201) - 100;
  const int kk = k < -100 ? -100 : (k > 100 ? 100 : k);
  auto scaled = [&](float x) { return std::ldexp(x, kk); };
  auto scaledDirection = [&](float x) { return std::ldexp(x, j); };
  const vRayf scaledRay{
      {scaled(ray.origin.x), scaled(ray.origin.y), scaled(ray.origin.z)},
      {scaledDirection(ray.direction.x), scaledDirection(ray.direction.y), scaledDirection(ray.direction.z)}};
  const vTSphere<float> scaledSphere({scaled(sphere.center.x), scaled(sphere.center.y), scaled(sphere.center.z)},
                                     scaled(sphere.radius));
  float t;
  const bool hit = Intersect(scaledRay, scaledSphere, 0.0f, kInf, t);
  RAY_CHECK(!hit || t >= 0, "sphere hit before tMin");
  const int J = static_cast<int>(g.engine() % 1801) - 900;
  const int K0 = J + static_cast<int>(g.engine() % 1801) - 900;
  const int K = K0 < -900 ? -900 : (K0 > 900 ? 900 : K0);
  auto wide = [&](float x, int e) { return std::ldexp(static_cast<double>(x), e); };
  const vRayd rayD{{wide(ray.origin.x, K), wide(ray.origin.y, K), wide(ray.origin.z, K)},
                   {wide(ray.direction.x, J), wide(ray.direction.y, J), wide(ray.direction.z, J)}};
  const vTSphere<double> sphereD({wide(sphere.center.x, K), wide(sphere.center.y, K), wide(sphere.center.z, K)},
                                 wide(sphere.radius, K));
  double tD;
  const bool hitD = Intersect(rayD, sphereD, 0.0, static_cast<double>(kInf), tD);
  Int f[3], d[3], scale = 0;
  for (int k = 0; k < 3; ++k) {
    f[k] = Units(ray.origin[k]) - Units(sphere.center[k]);
    d[k] = DirectionUnits(ray.direction[k]);
    const Int extent =
        (Units(sphere.center[k]) < 0 ? -Units(sphere.center[k]) : Units(sphere.center[k])) + Units(sphere.radius);
    const Int origin = Units(ray.origin[k]) < 0 ? -Units(ray.origin[k]) : Units(ray.origin[k]);
    scale = extent > scale ? extent : scale;
    scale = origin > scale ? origin : scale;
  }
  const Int margin = static_cast<Int>(std::ceil(static_cast<double>(scale) * kRayVolumeMargin));
  const Int r = Units(sphere.radius);
  if (ExactSphereHit(f, d, r - margin)) {
    RAY_CHECK(hit, "a sphere met beyond the margin reported a miss");
    RAY_CHECK(hitD, "a double sphere met beyond the margin reported a miss");
  }
  if (!ExactSphereHit(f, d, r + margin)) {
    RAY_CHECK(!hit, "a sphere missed beyond the margin reported a hit");
    RAY_CHECK(!hitD, "a double sphere missed beyond the margin reported a hit");
  }
}

// ---- triangles ----------------------------------------------------------------------

using Exact = ExactInteger;

// A float as an exact integer in units of 2^-149.
Exact Units149(float x) { return Exact::FromDouble(static_cast<double>(x), 149); }

// det[p, q, d].
Exact Triple(const Exact (&p)[3], const Exact (&q)[3], const Exact (&d)[3]) {
  return (p[1] * q[2] - p[2] * q[1]) * d[0] + (p[2] * q[0] - p[0] * q[2]) * d[1] + (p[0] * q[1] - p[1] * q[0]) * d[2];
}

double Length(const Exact (&v)[3]) {
  const double x = v[0].ToDouble(), y = v[1].ToDouble(), z = v[2].ToDouble();
  const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
  if (m == 0) return 0;
  const double a = x / m, b = y / m, c = z / m;
  return m * std::sqrt(a * a + b * b + c * c);
}
double MaxNorm(const Exact (&v)[3]) {
  return std::fmax(v[0].Magnitude(), std::fmax(v[1].Magnitude(), v[2].Magnitude()));
}
// a / (b c e) without overflow: all are below 2^900 and above 2^-10 or 0.
double Ratio(double a, double b, double c, double e) { return ((a / b) / c) / e; }

// The stated exemptions: rays within kEdgeMargin (relative: |det[p, q, d]|
// over |p - o| |q - o| |d|) of an edge, within kEdgeMargin of parallel
// (|n . d| over |n| |d|), or whose origin lies within kPlaneMargin of the
// plane (|n . (a - o)| over |n| |a - o|).
constexpr double kEdgeMargin = 0x1p-44;
constexpr double kPlaneMargin = 0x1p-18;
// t's stated accuracy: |t - t*| <= kTAccuracy (|t*| + max_i |v_i - o|inf / |d|inf) / s
// + 2^-149, s = |n . d| / (|n| |d|) the sine of the angle of ray and plane.
constexpr double kTAccuracy = 0x1p-20;

// A float of the whole range: a grid value times 2^e, e picked by the case.
float Scaled(float grid, int e) {
  const float x = std::ldexp(grid, e);
  return std::isfinite(x) ? x : grid;
}

void CheckTriangle(Generator& g) {
  // Scales: 0 the grid alone; 1 one scale for positions and another for the
  // direction; 2 the same with each coordinate's own extra exponent; 3 every
  // coordinate its own exponent over the whole range.
  const int kind = static_cast<int>(g.engine() % 4);
  const int E = kind == 0 ? 0 : static_cast<int>(g.engine() % 256) - 139;
  const int F = kind == 0 ? 0 : static_cast<int>(g.engine() % 256) - 139;
  auto exponent = [&](int base) {
    if (kind <= 1) return base;
    if (kind == 2) return base + static_cast<int>(g.engine() % 41) - 20;
    return static_cast<int>(g.engine() % 266) - 149;
  };
  vPoint3f v[3];
  for (vPoint3f& p : v)
    p = vPoint3f(Scaled(g.Grid(), exponent(E)), Scaled(g.Grid(), exponent(E)), Scaled(g.Grid(), exponent(E)));
  if (kind == 2 && g.Coin(2)) v[2] = vPoint3f(v[0].x, v[1].y, Scaled(g.Grid(), exponent(E)));  // shared coordinates
  vRayf ray{
      {Scaled(g.Grid(), exponent(E)), Scaled(g.Grid(), exponent(E)), Scaled(g.Grid(), exponent(E))},
      {Scaled(g.Direction(), exponent(F)), Scaled(g.Direction(), exponent(F)), Scaled(g.Direction(), exponent(F))}};
  if (ray.direction.x == 0 && ray.direction.y == 0 && ray.direction.z == 0) ray.direction.y = std::ldexp(1.0f, F);
  // Aim at a vertex, at the midpoint of an edge, or inside.
  const int aim = static_cast<int>(g.engine() % 4);
  if (aim < 3) {
    const vPoint3f& p = v[aim];
    const vPoint3f& q = v[(aim + 1) % 3];
    const float s = g.Coin(2) ? 0.0f : 0.5f;
    const float step = std::ldexp(static_cast<float>(1 + g.engine() % 4), E - F);
    for (int k = 0; k < 3; ++k) ray.origin[k] = (p[k] + s * (q[k] - p[k])) - step * ray.direction[k];
  }
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(ray.origin[k]) || !std::isfinite(ray.direction[k])) return;
  }
  const bool cull = g.Coin(2);
  vTRayHit<float> hit{};
  const bool got = IntersectTriangle(ray, v[0], v[1], v[2], 0.0f, kInf, hit, cull);
  ++gTriangles;

  // Every kernel set over a soup of nine copies: the single query's bits.
  vPoint3f soup[27];
  for (int i = 0; i < 27; ++i) soup[i] = v[i % 3];
  for (const kernels::KernelSet* set : RunnableSets()) {
    vTRayHit<float> batch{};
    const bool found = set->closestTriangle(ray, soup, nullptr, 9, 0.0f, kInf, batch, cull);
    RAY_CHECK(found == got, "ClosestTriangle decides otherwise than the single query");
    RAY_CHECK(!found || (batch.index == 0 && std::memcmp(&batch.t, &hit.t, sizeof(float)) == 0 &&
                         std::memcmp(&batch.u, &hit.u, sizeof(float)) == 0 &&
                         std::memcmp(&batch.v, &hit.v, sizeof(float)) == 0),
              "ClosestTriangle's t, u, v differ from the single query's");
  }

  Exact p[3][3], d[3], e[3][3];
  for (int k = 0; k < 3; ++k) d[k] = Units149(ray.direction[k]);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p[i][k] = Units149(v[i][k]) - Units149(ray.origin[k]);
  for (int k = 0; k < 3; ++k) {
    e[0][k] = p[1][k] - p[0][k];
    e[1][k] = p[2][k] - p[0][k];
  }
  const Exact n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                      e[0][0] * e[1][1] - e[0][1] * e[1][0]};
  // Edge determinants of edges bc, ca, ab (the library's U, V, W up to a
  // common positive or negative factor).
  const Exact U = Triple(p[2], p[1], d), V = Triple(p[0], p[2], d), W = Triple(p[1], p[0], d);
  const Exact along = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];            // n . d
  const Exact height = n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2];  // n . (a - o)
  const bool mixed = (U.Sign() < 0 || V.Sign() < 0 || W.Sign() < 0) && (U.Sign() > 0 || V.Sign() > 0 || W.Sign() > 0);
  const bool ahead = along.Sign() != 0 && ((height.Sign() >= 0) == (along.Sign() > 0) || height.Sign() == 0);
  // Back faces: n points along the ray (n . d > 0).
  const bool exact = !mixed && along.Sign() != 0 && ahead && !(cull && along.Sign() > 0);
  const double dl = Length(d), nl = Length(n);
  const double l0 = Length(p[0]), l1 = Length(p[1]), l2 = Length(p[2]);
  const double edges[] = {
      l1 == 0 || l2 == 0 ? 0 : Ratio(U.Magnitude(), l1 * dl, l2, 1),
      l0 == 0 || l2 == 0 ? 0 : Ratio(V.Magnitude(), l0 * dl, l2, 1),
      l0 == 0 || l1 == 0 ? 0 : Ratio(W.Magnitude(), l0 * dl, l1, 1),
      nl == 0 ? 0 : Ratio(along.Magnitude(), nl, dl, 1),
  };
  const double plane = nl == 0 || l0 == 0 ? 0 : Ratio(height.Magnitude(), nl, l0, 1);
  double closest = edges[0];
  for (double x : edges) closest = std::fmin(closest, x);
  if (got && exact && closest > kEdgeMargin && plane > kPlaneMargin) {  // outside the exemptions
    // t* = (n . (a - o)) / (n . d); the error in units of the stated bound.
    const double tExact = height.ToDouble() / along.ToDouble();
    const double reach = std::fmax(MaxNorm(p[0]), std::fmax(MaxNorm(p[1]), MaxNorm(p[2]))) / MaxNorm(d);
    // Beyond the bound by at most the rounding of an underflowing t.
    const double error = std::fmax(0.0, std::fabs(static_cast<double>(hit.t) - tExact) - 0x1p-149) * edges[3] /
                         (std::fabs(tExact) + reach);
    if (std::isfinite(tExact) && std::fabs(tExact) < 0x1p127) {
      if (error / kTAccuracy > gWorstT) gWorstT = error / kTAccuracy;
      if (!(error <= kTAccuracy)) {
        std::fprintf(stderr, "ray %a %a %a  %a %a %a\n", ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x,
                     ray.direction.y, ray.direction.z);
        for (const vPoint3f& x : v) std::fprintf(stderr, "vertex %a %a %a\n", x.x, x.y, x.z);
        std::fprintf(stderr, "t %a, exact %a, reach %g, edges %g %g %g, parallel %g\n", hit.t, tExact, reach, edges[0],
                     edges[1], edges[2], edges[3]);
      }
      RAY_CHECK(error <= kTAccuracy, "t beyond its stated accuracy");
    }
  }
  if (got == exact) return;
  // Only rays near an edge, the plane's origin or parallel may differ.
  const bool allowed = !(closest > kEdgeMargin) || !(plane > kPlaneMargin);
  if (allowed) {
    if (plane > kPlaneMargin && closest > gWorstEdge) gWorstEdge = closest;
    if (closest > kEdgeMargin && plane > gWorstPlane) gWorstPlane = plane;
  }
  if (!allowed) {
    std::fprintf(stderr, "ray %a %a %a  %a %a %a\n", ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x,
                 ray.direction.y, ray.direction.z);
    for (const vPoint3f& x : v) std::fprintf(stderr, "vertex %a %a %a\n", x.x, x.y, x.z);
    std::fprintf(stderr, "cull %d, t %a, edges %g %g %g, parallel %g, plane %g\n", cull, hit.t, edges[0], edges[1],
                 edges[2], edges[3], plane);
  }
  RAY_CHECK(allowed, got ? "triangle hit that the exact edge functions miss"
                         : "triangle miss that the exact edge functions hit");
}

// ---- closed meshes and the batch kernels --------------------------------------------

struct Mesh {
  std::vector<vPoint3f> vertices;
  std::vector<std::uint32_t> indices;
};

// An icosahedron subdivided once (80 triangles, 42 shared vertices), each
// vertex jittered by up to a tenth of the radius: still closed.
Mesh JitteredSphere(Generator& g, vPoint3f centre, float radius) {
  static const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const std::uint32_t faces[] = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                 4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                 6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  Mesh mesh;
  std::uint32_t middle[12][12] = {};
  auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
    std::uint32_t& m = middle[a < b ? a : b][a < b ? b : a];
    if (m == 0) {
      points.push_back(
          {(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2, (points[a][2] + points[b][2]) / 2});
      m = static_cast<std::uint32_t>(points.size() - 1);
    }
    return m;
  };
  for (std::size_t f = 0; f < sizeof faces / sizeof faces[0]; f += 3) {
    const std::uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
    const std::uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    mesh.indices.insert(mesh.indices.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
  }
  std::uniform_real_distribution<double> jitter(-0.1, 0.1);
  for (const auto& p : points) {
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    mesh.vertices.emplace_back(float(centre.x + radius * (p[0] / length + jitter(g.engine))),
                               float(centre.y + radius * (p[1] / length + jitter(g.engine))),
                               float(centre.z + radius * (p[2] / length + jitter(g.engine))));
  }
  return mesh;
}

void CheckMeshAndBatches(Generator& g) {
  // At a scale 2^k from 2^-120 to 2^100, the rays' directions 2^j long
  // (t stays finite).
  const int k = g.Coin(4) ? 0 : static_cast<int>(g.engine() % 221) - 120;
  const int j = k + static_cast<int>(g.engine() % 41) - 20;
  const float scale = std::ldexp(1.0f, k);
  const vPoint3f centre(g.Grid() * 64 * scale, g.Grid() * 64 * scale, g.Grid() * 64 * scale);  // up to 2^16 away
  const float radius = (0.5f + std::fabs(g.Grid(16))) * scale;
  const Mesh mesh = JitteredSphere(g, centre, radius);
  std::uniform_real_distribution<float> inside(-0.3f, 0.3f), direction(-1, 1);
  std::vector<vBoxVolume> boxes;
  for (int i = 0; i < 40; ++i) {
    const vPoint3f c(g.Grid(12), g.Grid(12), g.Grid(12));
    boxes.emplace_back(g.Coin(5) && i > 0 ? boxes[g.engine() % i].center : c,
                       vPoint3f(std::fabs(g.Grid(10)), std::fabs(g.Grid(10)), std::fabs(g.Grid(10))));
  }
  for (int r = 0; r < kMeshRays; ++r) {
    vRayf ray{
        {centre.x + radius * inside(g.engine), centre.y + radius * inside(g.engine),
         centre.z + radius * inside(g.engine)},
        {std::ldexp(direction(g.engine), j), std::ldexp(direction(g.engine), j), std::ldexp(direction(g.engine), j)}};
    if (g.Coin(4)) ray.direction[g.engine() % 3] = 0.0f;
    if (ray.direction.x == 0 && ray.direction.y == 0 && ray.direction.z == 0) continue;
    ++gMeshRays;
    bool expectedFound = false;
    vTRayHit<float> expected{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      float t;
      if (Intersect(ray, boxes[i], 0.0f, kInf, t) && (!expectedFound || t < expected.t)) {
        expected = {i, t, 0, 0};
        expectedFound = true;
      }
    }
    for (const kernels::KernelSet* set : RunnableSets()) {
      vTRayHit<float> hit;
      RAY_CHECK(set->closestTriangle(ray, mesh.vertices.data(), mesh.indices.data(), mesh.indices.size() / 3, 0.0f,
                                     kInf, hit, false),
                "a ray from inside escaped a closed mesh");
      vTRayHit<float> box{};
      const bool found = set->closestBox(ray, boxes.data(), boxes.size(), 0.0f, kInf, box);
      RAY_CHECK(found == expectedFound && (!found || (box.index == expected.index && box.t == expected.t)),
                "ClosestBox differs from the scan of single queries");
    }
  }
}

struct Report {
  ~Report() {
    std::fprintf(stderr,
                 "ray fuzzer: %llu cases (%llu exact triangle decisions, %llu closed-mesh rays), 0 wrong; worst "
                 "closeness of a differing decision: edge %.3g, plane %.3g; worst t error %.3g of the bound\n",
                 gCases.load(), gTriangles.load(), gMeshRays.load(), gWorstEdge, gWorstPlane, gWorstT);
  }
} gReport;

}  // namespace
}  // namespace ostrel_test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel_test;
  InputReader in(data, size);
  Generator g{std::mt19937_64(in.Payload(8))};
  for (int i = 0; i < kCases; ++i) {
    CheckBox(g);
    CheckSphere(g);
    CheckTriangle(g);
  }
  CheckMeshAndBatches(g);
  gCases += 3 * kCases + kMeshRays;
  return 0;
}

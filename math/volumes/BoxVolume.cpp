// The box volume: centre and half extents behind the bounding-volume
// interface.
//
// The hot operations run in 128-bit lanes (kernels/Lanes.h: SSE or NEON
// registers), one axis per lane (x, y, z in lanes 0 to 2). Each lane performs exactly the scalar steps of the header,
// so the bits are those of plain scalar code. The spare lane 3 of every
// operand holds a copy of lane 2 (z), so it repeats the z axis's steps and
// raises no floating-point exception that the z axis does not raise: never a
// plane's d, a matrix's bottom row or a neighbouring point's coordinate. Its
// result is never stored. minps and maxps return their second operand
// when the comparison is false, which is the "if p < lo, lo = p" rule with
// its NaN behaviour: lanes::Min(p, lo) is p < lo ? p : lo.
//
// No load reaches past an object: a point is 12 bytes and is read as 8 + 4,
// eight points are exactly six 16-byte blocks, and a box is read as its
// centre's x, y (8 bytes) plus the 16 bytes from the centre's z to the end of
// the object. A box is stored with the same two widths, so that a box read
// right after it was written gets its values forwarded from the stores.
//
// Clang assumes by default that arithmetic raises nothing, and then rewrites
// a shuffle whose spare lane it deems unused, bringing d or the bottom row
// back into lane 3; with FENV_ACCESS it keeps every lane as written. (GCC
// keeps them under its default -ftrapping-math.) The pragma comes before the
// includes so that the intrinsics' own inline bodies fall under it too.
// WebAssembly raises no floating-point flags at all: nothing to keep there.
#if defined(__clang__) && !defined(__wasm__)
#pragma STDC FENV_ACCESS ON
#endif
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Bits.h"
#include "OstrelMath/BoundingVolumes.h"
#include "kernels/Lanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {

static_assert(sizeof(vBoxVolume) == sizeof(void*) + 6 * sizeof(float), "vptr, then centre and half extents");
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(offsetof(vBoxVolume, center) == sizeof(void*) &&
                  offsetof(vBoxVolume, dimensions) == sizeof(void*) + 3 * sizeof(float),
              "the half extents follow the centre directly, to the end of the object");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

struct PackedBox {
  lanes::Float4 center;      // cx, cy, cz, (spare)
  lanes::Float4 dimensions;  // hx, hy, hz, (spare)
};

inline lanes::Float4 LoadPoint(const float* p) {
  const lanes::Float4 xy = lanes::LoadLowPair(lanes::ZeroFloats(), p);
  return lanes::MoveLowToHigh(xy, lanes::LoadLow(p + 2));
}

// x, y, z, z: for arithmetic, with z in the spare lane. The high half comes
// from y, z (8 bytes at p + 1), so nothing past the point is read.
inline lanes::Float4 LoadPointForArithmetic(const float* p) {
  const lanes::Float4 xy = lanes::LoadLowPair(lanes::ZeroFloats(), p);
  const lanes::Float4 xyyz = lanes::LoadHighPair(xy, p + 1);
  return lanes::Shuffle<lanes::Order(3, 3, 1, 0)>(xyyz, xyyz);
}

// Lanes 0, 1, 2, 2 of v.
inline lanes::Float4 SpareLaneFromZ(lanes::Float4 v) {
  return lanes::AsFloats(lanes::ShuffleInts<lanes::Order(2, 2, 1, 0)>(lanes::AsInts(v)));
}

// cz in the spare lane of the centre, hz in that of the half extents.
inline PackedBox LoadBox(const vBoxVolume& box) {
  const float* c = &box.center.x;
  const lanes::Float4 xy = lanes::LoadLowPair(lanes::ZeroFloats(), c);
  const lanes::Float4 rest = lanes::Load(c + 2);  // cz, hx, hy, hz: the last 16 bytes of the object
  return {lanes::Shuffle<lanes::Order(0, 0, 1, 0)>(xy, rest), lanes::Shuffle<lanes::Order(3, 3, 2, 1)>(rest, rest)};
}

inline void StoreBox(vBoxVolume& box, lanes::Float4 center, lanes::Float4 dimensions) {
  float* c = &box.center.x;
  const lanes::Float4 zx = lanes::Shuffle<lanes::Order(0, 0, 2, 2)>(center, dimensions);  // cz, cz, hx, hx
  const lanes::Float4 rest = lanes::Shuffle<lanes::Order(2, 1, 2, 0)>(zx, dimensions);    // cz, hx, hy, hz
  lanes::StoreLowPair(c, center);
  lanes::Store(c + 2, rest);
}

// A bit-for-bit copy of the six values in the widths StoreBox uses (both
// blocks read before either is written).
inline void CopyBox(vBoxVolume& to, const vBoxVolume& from) {
  const float* f = &from.center.x;
  const lanes::Float4 xy = lanes::LoadLowPair(lanes::ZeroFloats(), f);
  const lanes::Float4 rest = lanes::Load(f + 2);
  float* t = &to.center.x;
  lanes::StoreLowPair(t, xy);
  lanes::Store(t + 2, rest);
}

// One growth step by a point: lo = c - h, hi = c + h, lo = p < lo ? p : lo,
// hi = p > hi ? p : hi, h = (hi - lo) * 0.5, c = h + lo.
inline void GrowByPoint(lanes::Float4& center, lanes::Float4& dimensions, lanes::Float4 point) {
  const lanes::Float4 lo = lanes::Min(point, lanes::Sub(center, dimensions));
  const lanes::Float4 hi = lanes::Max(point, lanes::Add(center, dimensions));
  dimensions = lanes::Mul(lanes::Sub(hi, lo), lanes::SplatFloat(0.5f));
  center = lanes::Add(dimensions, lo);
}

// Four consecutive points (12 floats) as three 16-byte blocks, one point per
// register, each with its z in the spare lane.
struct FourPoints {
  lanes::Float4 p0, p1, p2, p3;
};

inline FourPoints LoadFourPoints(const float* f) {
  const lanes::Float4 a = lanes::Load(f);                                   // p0x p0y p0z p1x
  const lanes::Float4 b = lanes::Load(f + 4);                               // p1y p1z p2x p2y
  const lanes::Float4 c = lanes::Load(f + 8);                               // p2z p3x p3y p3z
  const lanes::Float4 xy = lanes::Shuffle<lanes::Order(0, 0, 3, 3)>(a, b);  // p1x p1x p1y p1y
  return {SpareLaneFromZ(a), lanes::Shuffle<lanes::Order(1, 1, 2, 0)>(xy, b),
          lanes::Shuffle<lanes::Order(0, 0, 3, 2)>(b, c), lanes::Shuffle<lanes::Order(3, 3, 2, 1)>(c, c)};
}

// Growth by points 1 to 7 of eight, in order, written out: the steps form one
// dependency chain, and a loop would make GCC keep the points in memory.
inline void GrowByLastSeven(lanes::Float4& center, lanes::Float4& dimensions, const FourPoints& first,
                            const FourPoints& second) {
  GrowByPoint(center, dimensions, first.p1);
  GrowByPoint(center, dimensions, first.p2);
  GrowByPoint(center, dimensions, first.p3);
  GrowByPoint(center, dimensions, second.p0);
  GrowByPoint(center, dimensions, second.p1);
  GrowByPoint(center, dimensions, second.p2);
  GrowByPoint(center, dimensions, second.p3);
}

// |v|: the sign bits cleared, as fabs does.
inline lanes::Float4 AbsoluteValue(lanes::Float4 v) {
  return lanes::And(v, lanes::AsFloats(lanes::SplatInt(0x7fffffff)));
}

}  // namespace

// Every writer stores the box as LoadBox reads it (8 + 16 bytes), so that a
// box used right after it was built or copied is forwarded from the stores.
vBoxVolume::vBoxVolume() { StoreBox(*this, lanes::ZeroFloats(), lanes::ZeroFloats()); }

vBoxVolume::vBoxVolume(const vBoxVolume& other) : vBoundingVolume(other) { CopyBox(*this, other); }

vBoxVolume::vBoxVolume(const vTPoint3<float>& c, const vTPoint3<float>& h) {
  StoreBox(*this, LoadPoint(&c.x), LoadPoint(&h.x));
}

vBoxVolume::vBoxVolume(const float* c, const float* h) { StoreBox(*this, LoadPoint(c), LoadPoint(h)); }

vBoxVolume::vBoxVolume(const std::array<vTPoint3<float>, 8>& points) {
  // The box of the first point, grown by the other seven.
  const FourPoints first = LoadFourPoints(&points[0].x);
  const FourPoints second = LoadFourPoints(&points[4].x);
  lanes::Float4 c = first.p0;
  lanes::Float4 h = lanes::ZeroFloats();
  GrowByLastSeven(c, h, first, second);
  StoreBox(*this, c, h);
}

vBoxVolume& vBoxVolume::operator=(const vBoxVolume& other) {
  CopyBox(*this, other);
  return *this;
}

vBoxVolume& vBoxVolume::operator+=(const vTPoint3<float>& p) {
  const lanes::Float4 point = LoadPointForArithmetic(&p.x);  // before the box is written: p may be one of its members
  PackedBox box = LoadBox(*this);
  GrowByPoint(box.center, box.dimensions, point);
  StoreBox(*this, box.center, box.dimensions);
  return *this;
}

vBoxVolume& vBoxVolume::operator+=(const std::array<vTPoint3<float>, 8>& points) {
  const FourPoints first = LoadFourPoints(&points[0].x);
  const FourPoints second = LoadFourPoints(&points[4].x);
  PackedBox box = LoadBox(*this);
  GrowByPoint(box.center, box.dimensions, first.p0);
  GrowByLastSeven(box.center, box.dimensions, first, second);
  StoreBox(*this, box.center, box.dimensions);
  return *this;
}

vBoxVolume& vBoxVolume::operator+=(const vBoxVolume& other) {
  const PackedBox b = LoadBox(other);  // both read before either is written: other may be *this
  const PackedBox a = LoadBox(*this);
  const lanes::Float4 lo = lanes::Min(lanes::Sub(b.center, b.dimensions), lanes::Sub(a.center, a.dimensions));
  const lanes::Float4 hi = lanes::Max(lanes::Add(b.center, b.dimensions), lanes::Add(a.center, a.dimensions));
  const lanes::Float4 h = lanes::Mul(lanes::Sub(hi, lo), lanes::SplatFloat(0.5f));
  StoreBox(*this, lanes::Add(h, lo), h);
  return *this;
}

vBoxVolume& vBoxVolume::operator*=(const vTMatrix44<float, false>& M) {
  // Lane r of column k is R(r, k); column 3 is the translation. Row 2 is
  // copied over the bottom row in lane 3, so the bottom row takes part in no
  // arithmetic.
  const lanes::Float4 col0 = SpareLaneFromZ(lanes::Load(M.m + 0));
  const lanes::Float4 col1 = SpareLaneFromZ(lanes::Load(M.m + 4));
  const lanes::Float4 col2 = SpareLaneFromZ(lanes::Load(M.m + 8));
  const lanes::Float4 col3 = SpareLaneFromZ(lanes::Load(M.m + 12));
  product::TransformBox(&center.x, &center.x, col0, col1, col2, col3);
  return *this;
}

std::array<vTPoint3<float>, 8> vBoxVolume::GetCorners() const {
  const PackedBox box = LoadBox(*this);
  const lanes::Float4 lo = lanes::Sub(box.center, box.dimensions);  // lx ly lz
  const lanes::Float4 hi = lanes::Add(box.center, box.dimensions);  // hx hy hz
  // Corner i takes hi on x when bit 4 is set, on y for bit 2, on z for bit 1;
  // the 24 floats are written as six 16-byte blocks.
  const lanes::Float4 lyhz = lanes::Shuffle<lanes::Order(2, 2, 1, 1)>(lo, hi);  // ly ly hz hz
  const lanes::Float4 lxhy = lanes::Shuffle<lanes::Order(1, 1, 0, 0)>(lo, hi);  // lx lx hy hy
  const lanes::Float4 hxly = lanes::Shuffle<lanes::Order(1, 1, 0, 0)>(hi, lo);  // hx hx ly ly
  const lanes::Float4 lzhx = lanes::Shuffle<lanes::Order(0, 0, 2, 2)>(lo, hi);  // lz lz hx hx
  std::array<vTPoint3<float>, 8> corners;
  float* f = &corners[0].x;
  lanes::Store(f + 0, lanes::Shuffle<lanes::Order(0, 2, 1, 0)>(lo, lo));       // lx ly lz | lx
  lanes::Store(f + 4, lanes::Shuffle<lanes::Order(2, 0, 2, 0)>(lyhz, lxhy));   // ly hz | lx hy
  lanes::Store(f + 8, lanes::Shuffle<lanes::Order(2, 1, 0, 2)>(lo, hi));       // lz lx | hy hz
  lanes::Store(f + 12, lanes::Shuffle<lanes::Order(2, 0, 2, 0)>(hxly, lzhx));  // hx ly lz | hx
  lanes::Store(f + 16, lanes::Shuffle<lanes::Order(1, 0, 2, 0)>(lyhz, hi));    // ly hz | hx hy
  lanes::Store(f + 20, lanes::Shuffle<lanes::Order(2, 1, 2, 0)>(lzhx, hi));    // lz hx hy hz
  return corners;
}

vTPoint3<float> vBoxVolume::getCenter() const { return center; }

vTPoint3<float> vBoxVolume::getDimensions() const { return dimensions; }

vBoundingVolume::EBVType vBoxVolume::GetBVType() const { return eBox; }

void vBoxVolume::ComputeSphere(vTSphere<float>& s) const {
  const float hx = dimensions.x, hy = dimensions.y, hz = dimensions.z;
  const float radius = hx > hy ? (hx > hz ? hx : hz) : (hy > hz ? hy : hz);
  s.center = center;
  s.radius = radius;
}

float vBoxVolume::ClassifyBy(const vTPlane<float>& plane) const {
  // s = ((cx*nx + cy*ny) + cz*nz) + d and e = (|nx|*hx + |ny|*hy) + |nz|*hz
  // side by side in lanes 0 and 1, then s + e. Lanes 2 and 3 compute the
  // same sums again (in the other order, which gives the same bits and
  // flags), so no spare lane adds anything of its own.
  const PackedBox box = LoadBox(*this);
  const lanes::Float4 n = SpareLaneFromZ(lanes::Load(&plane.normal.x));  // nx ny nz nz: d is added on its own
  const lanes::Float4 p = lanes::Mul(box.center, n);                     // px py pz pz
  const lanes::Float4 q = lanes::Mul(box.dimensions, AbsoluteValue(n));  // qx qy qz qz
  const lanes::Float4 xy = lanes::InterleaveLow(p, q);                   // px qx py qy
  const lanes::Float4 z = lanes::InterleaveHigh(p, q);                   // pz qz pz qz
  const lanes::Float4 yx = lanes::AsFloats(lanes::ShuffleInts<lanes::Order(1, 0, 3, 2)>(lanes::AsInts(xy)));
  lanes::Float4 se = lanes::Add(xy, yx);
  se = lanes::Add(se, z);
  const lanes::Float4 s = lanes::AddLow(se, lanes::LoadLow(&plane.d));
  return lanes::LowFloat(lanes::AddLow(s, lanes::Shuffle<lanes::Order(1, 1, 1, 1)>(se, se)));
}

vBoundingVolume* vBoxVolume::Clone() const { return new vBoxVolume(*this); }

bool vBoxVolume::IsNull() const { return dimensions.x == 0.0f && dimensions.y == 0.0f && dimensions.z == 0.0f; }

}  // namespace QTR

// ---- the box from two corners or from any number of points, and the sphere
// that encloses it. Here, beside the constructors they build with, so that
// those calls bind inside this unit rather than through the PLT.

namespace QTR {
namespace {

// The float above x (x finite, >= 0).
inline float NextUp(float x) { return bits::FromBits(bits::Bits(x) + 1); }

// The largest distance, on one axis, from the centre c to the faces of the
// box as GetCorners computes them (c - h and c + h rounded to float), in
// double: exact unless the two differ by more than 2^29 in size, and never
// more than 2^-53 below the exact value.
// A face that rounds past the largest float (c and h finite, c -+ h beyond
// it) is no point at all: the exact face, |h| away, stands for it.
inline double CornerReach(float c, float h) {
  const float lo = c - h, hi = c + h;
  const bool finite = std::isfinite(c) && std::isfinite(h);
  const double exact = std::fabs(static_cast<double>(h));
  const double below =
      finite && !std::isfinite(lo) ? exact : std::fabs(static_cast<double>(c) - static_cast<double>(lo));
  const double above =
      finite && !std::isfinite(hi) ? exact : std::fabs(static_cast<double>(hi) - static_cast<double>(c));
  return below > above ? below : above;
}

inline double SumOfSquares(double x, double y, double z) { return (x * x + y * y) + z * z; }

// The least float at or above a - b, or 0 where a - b is negative: the
// difference in double and, by two-sum, the exact error of that rounding
// (a - b is not always exact in double: 2^36 - -2^-20 needs 57 bits).
inline float FloatAtOrAbove(float a, float b) {
  const double x = a, y = -static_cast<double>(b);
  const double s = x + y, yPart = s - x, error = (x - (s - yPart)) + (y - yPart);
  if (s < 0) return 0.0f;
  float up = static_cast<float>(s);
  if (static_cast<double>(up) < s || (static_cast<double>(up) == s && error > 0)) up = NextUp(up);
  return up;
}

// The half extent on one axis: the growth's h = (hi - lo) * 0.5 about its
// c = h + lo, raised where those roundings left lo or hi outside [c - h,
// c + h] to the least float that holds both.
inline float HoldingHalfExtent(float lo, float hi, float c, float h) {
  if (!(lo <= hi) || !std::isfinite(h) || !std::isfinite(c)) return h;  // NaN, infinite or reversed: as grown
  const float above = FloatAtOrAbove(hi, c), below = FloatAtOrAbove(c, lo);
  const float need = above > below ? above : below;
  return need > h ? need : h;
}

}  // namespace

vBoxVolume vBoxVolume::FromMinMax(const vTPoint3<float>& lo, const vTPoint3<float>& hi) {
  vTPoint3<float> c, h;
  for (unsigned k = 0; k < 3; ++k) {
    h[k] = (hi[k] - lo[k]) * 0.5f;
    // Finite corners more than the largest float apart: halved before the
    // difference (exact for such magnitudes), which then fits.
    if (!std::isfinite(h[k]) && std::isfinite(lo[k]) && std::isfinite(hi[k])) h[k] = hi[k] * 0.5f - lo[k] * 0.5f;
    c[k] = h[k] + lo[k];
    h[k] = HoldingHalfExtent(lo[k], hi[k], c[k], h[k]);
  }
  return vBoxVolume(c, h);
}

vBoxVolume vBoxVolume::FromPoints(const vTPoint3<float>* points, std::size_t n) {
  if (n == 0) return vBoxVolume();
  const float inf = std::numeric_limits<float>::infinity();
  float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
  for (std::size_t i = 0; i < n; ++i) {
    for (unsigned k = 0; k < 3; ++k) {
      const float p = points[i][k];
      lo[k] = p < lo[k] ? p : lo[k];
      hi[k] = p > hi[k] ? p : hi[k];
    }
  }
  for (unsigned k = 0; k < 3; ++k)
    if (lo[k] > hi[k]) lo[k] = hi[k] = std::numeric_limits<float>::quiet_NaN();  // no number on this axis
  return FromMinMax(vTPoint3<float>(lo[0], lo[1], lo[2]), vTPoint3<float>(hi[0], hi[1], hi[2]));
}

void vBoxVolume::ComputeEnclosingSphere(vTSphere<float>& sphere) const {
  const float hx = dimensions.x, hy = dimensions.y, hz = dimensions.z;
  if (hx != hx || hy != hy || hz != hz) {  // NaN half extent: NaN radius
    sphere.center = center;
    sphere.radius = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  // The farther of the exact box's corners (the half diagonal) and the
  // rounded corners of GetCorners, squared.
  const double exactBox = SumOfSquares(hx, hy, hz);
  const double rounded = SumOfSquares(CornerReach(center.x, hx), CornerReach(center.y, hy), CornerReach(center.z, hz));
  // Each product, sum and the root rounds once in double (below 2^-50
  // relative in all, with the differences above); the margin of 2^-49
  // covers that before the radius is rounded up to float.
  const double reach = std::sqrt(exactBox > rounded ? exactBox : rounded);
  // The step up is taken on about half of all boxes, at random: added as 0
  // or 1 to the bits rather than branched on.
  const float nearest = static_cast<float>(reach);
  const bool up = std::isfinite(nearest) & (static_cast<double>(nearest) < reach * (1 + 0x1p-49));
  sphere.center = center;
  sphere.radius = bits::FromBits(bits::Bits(nearest) + static_cast<std::uint32_t>(up));
}

namespace {

// The enclosing spheres of four boxes at a time: ComputeEnclosingSphere's
// steps in lanes, the float ones on four boxes, the double ones on each
// pair widened, every branch computed and chosen by masks.
OSTREL_ALWAYS_INLINE lanes::Double2 Absolute(lanes::Double2 v) { return lanes::AndNot(lanes::SplatDouble(-0.0), v); }
OSTREL_ALWAYS_INLINE lanes::Double2 Finite(lanes::Double2 v) {
  return lanes::LessEqual(Absolute(v), lanes::SplatDouble(std::numeric_limits<double>::max()));
}
// Lanes 0, 1 (half 0) or 2, 3 (half 1) as doubles.
template <int half>
OSTREL_ALWAYS_INLINE lanes::Double2 Widen(lanes::Float4 v) {
  return lanes::WidenLowToDoubles(half == 0 ? v : lanes::MoveHighToLow(v, v));
}

// CornerReach of one axis for the boxes of one half: c, h and the rounded
// faces lo = c - h, hi = c + h (float).
template <int half>
OSTREL_ALWAYS_INLINE lanes::Double2 CornerReachLanes(lanes::Float4 c4, lanes::Float4 h4, lanes::Float4 lo4,
                                                     lanes::Float4 hi4) {
  const lanes::Double2 c = Widen<half>(c4), h = Widen<half>(h4), lo = Widen<half>(lo4), hi = Widen<half>(hi4);
  const lanes::Double2 finite = lanes::And(Finite(c), Finite(h));
  const lanes::Double2 exact = Absolute(h);
  const lanes::Double2 below = lanes::Select(lanes::AndNot(Finite(lo), finite), exact, Absolute(lanes::Sub(c, lo)));
  const lanes::Double2 above = lanes::Select(lanes::AndNot(Finite(hi), finite), exact, Absolute(lanes::Sub(hi, c)));
  return lanes::Select(lanes::Less(above, below), below, above);
}

struct BoxLanes {
  lanes::Float4 c[3], h[3], lo[3], hi[3];
};

// The radius before its step up, and whether to step up, for one half.
template <int half>
OSTREL_ALWAYS_INLINE lanes::Double2 ReachLanes(const BoxLanes& b) {
  const lanes::Double2 hx = Widen<half>(b.h[0]), hy = Widen<half>(b.h[1]), hz = Widen<half>(b.h[2]);
  const lanes::Double2 exactBox = lanes::Add(lanes::Add(lanes::Mul(hx, hx), lanes::Mul(hy, hy)), lanes::Mul(hz, hz));
  const lanes::Double2 rx = CornerReachLanes<half>(b.c[0], b.h[0], b.lo[0], b.hi[0]);
  const lanes::Double2 ry = CornerReachLanes<half>(b.c[1], b.h[1], b.lo[1], b.hi[1]);
  const lanes::Double2 rz = CornerReachLanes<half>(b.c[2], b.h[2], b.lo[2], b.hi[2]);
  const lanes::Double2 rounded = lanes::Add(lanes::Add(lanes::Mul(rx, rx), lanes::Mul(ry, ry)), lanes::Mul(rz, rz));
  return lanes::Sqrt(lanes::Select(lanes::Less(rounded, exactBox), exactBox, rounded));
}
template <int half>
OSTREL_ALWAYS_INLINE lanes::Double2 StepUpLanes(lanes::Double2 reach, lanes::Float4 nearest) {
  return lanes::Less(Widen<half>(nearest), lanes::Mul(reach, lanes::SplatDouble(1 + 0x1p-49)));
}

OSTREL_ALWAYS_INLINE void EnclosingSpheresFour(const vBoxVolume* boxes, vTSphere<float>* out) {
  // cx, cy, cz, hx: the 16 bytes from the centre; hy, hz: the 8 after.
  lanes::Float4 r0 = lanes::Load(&boxes[0].center.x), r1 = lanes::Load(&boxes[1].center.x),
                r2 = lanes::Load(&boxes[2].center.x), r3 = lanes::Load(&boxes[3].center.x);
  lanes::Transpose(r0, r1, r2, r3);
  lanes::Float4 s0 = lanes::LoadLowPair(lanes::ZeroFloats(), &boxes[0].dimensions.y),
                s1 = lanes::LoadLowPair(lanes::ZeroFloats(), &boxes[1].dimensions.y),
                s2 = lanes::LoadLowPair(lanes::ZeroFloats(), &boxes[2].dimensions.y),
                s3 = lanes::LoadLowPair(lanes::ZeroFloats(), &boxes[3].dimensions.y);
  lanes::Transpose(s0, s1, s2, s3);
  BoxLanes b{{r0, r1, r2}, {r3, s0, s1}, {}, {}};
  for (int k = 0; k < 3; ++k) b.lo[k] = lanes::Sub(b.c[k], b.h[k]), b.hi[k] = lanes::Add(b.c[k], b.h[k]);
  const lanes::Double2 reachLow = ReachLanes<0>(b), reachHigh = ReachLanes<1>(b);
  const lanes::Float4 nearest = lanes::MoveLowToHigh(lanes::NarrowToFloats(reachLow), lanes::NarrowToFloats(reachHigh));
  // The two halves' 64-bit masks as four 32-bit ones.
  const lanes::Float4 below =
      lanes::Shuffle<lanes::Order(2, 0, 2, 0)>(lanes::AsFloats(lanes::AsInts(StepUpLanes<0>(reachLow, nearest))),
                                               lanes::AsFloats(lanes::AsInts(StepUpLanes<1>(reachHigh, nearest))));
  const lanes::Float4 finite = lanes::LessEqual(lanes::AndNot(lanes::SplatFloat(-0.0f), nearest),
                                                lanes::SplatFloat(std::numeric_limits<float>::max()));
  const lanes::Float4 up = lanes::And(finite, below);
  // The step up adds 1 to the bits of the lanes that take it, without a
  // branch: the lanes have no integer addition, so through memory.
  float steps[4];
  lanes::Store(steps, nearest);
  const int upBits = lanes::SignMask(up);
  for (int k = 0; k < 4; ++k)
    steps[k] = bits::FromBits(bits::Bits(steps[k]) + static_cast<std::uint32_t>((upBits >> k) & 1));
  lanes::Float4 radius = lanes::Load(steps);
  const lanes::Float4 numbers = lanes::And(lanes::Ordered(b.h[0], b.h[1]), lanes::Ordered(b.h[2], b.h[2]));
  radius = lanes::Select(numbers, radius, lanes::SplatFloat(std::numeric_limits<float>::quiet_NaN()));
  lanes::Float4 cx = b.c[0], cy = b.c[1], cz = b.c[2];
  lanes::Transpose(cx, cy, cz, radius);
  lanes::Store(&out[0].center.x, cx);
  lanes::Store(&out[1].center.x, cy);
  lanes::Store(&out[2].center.x, cz);
  lanes::Store(&out[3].center.x, radius);
}

}  // namespace

void vBoxVolume::ComputeEnclosingSpheres(const vBoxVolume* boxes, vTSphere<float>* out, std::size_t n) {
  detail::AssertDisjoint(out, n * sizeof *out, boxes, n * sizeof *boxes);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) EnclosingSpheresFour(boxes + i, out + i);
  for (; i < n; ++i) boxes[i].vBoxVolume::ComputeEnclosingSphere(out[i]);
}

}  // namespace QTR

// Inverse sine, cosine and tangent of the library, nothing from the C
// library: fixed sequences of double operations, so the bits are the same
// wherever the library runs. Asin and Acos are a polynomial in x^2 for
// |x| <= 1/2 and, above, twice the arcsine of sqrt((1 - |x|)/2) taken from
// pi/2 or pi. Atan and Atan2 reduce to the angle of a point (n, d) with
// 0 <= n <= d:
//
// atan(n/d) = atan(c) + atan((n - c d) / (d + c n)) for c = k/8, k = the
// nearest integer to 8 n/d; the second angle is below 1/16 in magnitude and
// its arctangent is the odd Taylor series (t^17/17 < 2^-64 t there). The
// double functions carry n, d, the reduced t and atan(c) as sums of two
// doubles, so the one rounding that matters is the last. The float functions
// do the same in plain double and round once to float.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Bits.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/detail/Layout.h"
#include "kernels/Lanes.h"
#include "types/DoubleDouble.h"
#include "types/DoubleLanes.h"
#include "types/InverseTrigonometryInternal.h"

namespace QTR {
namespace {

using bits::Bits;
using bits::DoubleFromBits;
using doubledouble::DoubleDouble;
using doubledouble::PairOf;
using doubledouble::TwoProduct;
using doubledouble::TwoSum;

// atan(k/8), k = 0 .. 8, as hi + lo.
constexpr DoubleDouble kAtanOfEighths[9] = {
    {0.0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
constexpr DoubleDouble kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DoubleDouble kPiOn2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DoubleDouble kPiOn4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr DoubleDouble kZero = {0.0, 0.0};

// (atan t - t) / t^3 as a polynomial in z = t^2, |t| <= 1/16 (a little more).
inline double AtanTail(double z) {
  return -1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13 + z * (-1.0 / 15))))));
}

// The same for the float functions: terms to t^9 leave 2^-40 t.
inline double AtanTailShort(double z) { return -1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9))); }

// atan(n / d) for 0 <= n <= d, d > 0, n and d carried as hi + lo, both
// his within [2^-600, 2^600] and n >= d * 2^-62 (so no product below
// underflows and none overflows).
inline DoubleDouble AtanOfRatio(DoubleDouble n, DoubleDouble d) {
  const int k = static_cast<int>(n.hi / d.hi * 8.0 + 0.5);
  const double c = k * 0.125;
  // t = (n - c d) / (d + c n), numerator and denominator as hi + lo.
  const DoubleDouble cd = TwoProduct(c, d.hi), cn = TwoProduct(c, n.hi);
  const DoubleDouble numerator = TwoSum(n.hi, -cd.hi);
  const double numeratorLo = ((numerator.lo - cd.lo) + n.lo) - c * d.lo;
  const DoubleDouble denominator = TwoSum(d.hi, cn.hi);
  const double denominatorLo = ((denominator.lo + cn.lo) + d.lo) + c * n.lo;
  const double t = numerator.hi / denominator.hi;
  const DoubleDouble td = TwoProduct(t, denominator.hi);
  const double tLo = ((((numerator.hi - td.hi) - td.lo) + numeratorLo) - t * denominatorLo) / denominator.hi;
  const double z = t * t;
  const double tail = (t * z) * AtanTail(z);
  const DoubleDouble base = kAtanOfEighths[k];
  const DoubleDouble sum = TwoSum(base.hi, t);
  // atan(t + tLo) = atan t + tLo / (1 + t^2) to first order.
  return {sum.hi, sum.lo + (base.lo + ((tLo - tLo * z) + tail))};
}

// base + sign * angle rounded once, sign +1 or -1.
template <typename V>
inline V Combine(DoubleDouble base, double sign, PairOf<V> angle) {
  const PairOf<V> s = TwoSum(V(base.hi), sign * angle.hi);
  return s.hi + (s.lo + (base.lo + sign * angle.lo));
}

// |r| with the sign of s.
inline double WithSignOf(double r, double s) {
  return DoubleFromBits((Bits(r) & 0x7fffffffffffffffULL) | (Bits(s) & 0x8000000000000000ULL));
}

inline bool SignBit(double x) { return (Bits(x) >> 63) != 0; }

// The angle in [0, pi] of the point (d, n), |n| and |d| given, d negative
// when negativeD: atan(n/d) or its swap, then moved into the quadrant.
inline double AngleOf(DoubleDouble n, DoubleDouble d, bool negativeD) {
  const bool swap = n.hi > d.hi;
  if (swap) {
    const DoubleDouble x = n;
    n = d;
    d = x;
  }
  // From the swap and the side: angle = base + sign * atan(n / d).
  const DoubleDouble base = swap ? kPiOn2 : negativeD ? kPi : kZero;
  const double sign = swap == negativeD ? 1.0 : -1.0;
  if (n.hi < d.hi * 0x1p-62) {
    // atan(u) = u (1 - u^2/3 + ...) rounds to u; the rounding of n / d is
    // the only error that shows.
    return Combine(base, sign, DoubleDouble{n.hi / d.hi, 0.0});
  }
  return Combine(base, sign, AtanOfRatio(n, d));
}

// The float functions' reduction, in plain double.
inline double AngleOfFloat(double n, double d, bool negativeD) {
  const bool swap = n > d;
  if (swap) {
    const double x = n;
    n = d;
    d = x;
  }
  const double base = swap ? kPiOn2.hi : negativeD ? kPi.hi : 0.0;
  const double sign = swap == negativeD ? 1.0 : -1.0;
  const int k = static_cast<int>(n / d * 8.0 + 0.5);
  const double c = k * 0.125;
  const double t = (n - c * d) / (d + c * n);
  const double z = t * t;
  const double angle = kAtanOfEighths[k].hi + (t + (t * z) * AtanTailShort(z));
  return base + sign * angle;
}

inline bool IsNaN(double x) { return (Bits(x) & 0x7fffffffffffffffULL) > 0x7ff0000000000000ULL; }
inline bool IsInfinite(double x) { return (Bits(x) & 0x7fffffffffffffffULL) == 0x7ff0000000000000ULL; }

// asin(x) / x - 1 = w P(w) for w = x^2 <= 1/4, P of degree 12: a least-squares
// fit at 120 Chebyshev nodes in 200-bit arithmetic, within 2.5e-18 of the
// true tail (0.03 ulp of the result) with these rounded coefficients.
constexpr double kAsinTail[13] = {
    0x1.5555555555577p-3, 0x1.333333332e190p-4,  0x1.6db6db72092e3p-5, 0x1.f1c71a9983105p-6, 0x1.6e8bde4b1cf14p-6,
    0x1.1c49fbd219d64p-6, 0x1.ca1e69ee86830p-7,  0x1.758f3d1075088p-7, 0x1.6104a010d2bacp-7, 0x1.e95360548347bp-9,
    0x1.6292a56b83729p-6, -0x1.5681ab88209b2p-6, 0x1.0acf32b2ec9d2p-5};

template <typename V>
inline V AsinTail(V w) {
  V p = kAsinTail[12];
  for (int k = 11; k >= 0; --k) p = p * w + kAsinTail[k];
  return w * p;
}

// The branches of Asin and Acos, each written once for double (the per-call
// functions, which branch between them) and for lanes of doubles (the array
// forms, which compute both and blend). V as DoubleDouble.h's.
inline double SquareRoot(double x) { return std::sqrt(x); }
// n / d where d > 0, else 0 (d is 0 or positive).
inline double RatioWherePositive(double n, double d) { return d > 0.0 ? n / d : 0.0; }

// For 1/2 < |x| <= 1: asin|x| = pi/2 - 2 asin(r), r = sqrt(z), z = (1 - |x|)/2
// exactly, and asin(r) = r + r * tail(z). Near zero, asin x = x + x *
// tail(x^2). Each branch below takes its tail as an argument: the array
// forms evaluate the one polynomial once per element, on the argument of
// the branch the element takes.
template <typename V>
struct Complement {
  V z, r;
};
template <typename V>
inline Complement<V> ComplementOf(V ax) {
  const V z = (1.0 - ax) * 0.5;  // exact for 1/2 <= ax <= 1
  return {z, SquareRoot(z)};
}

// 2 asin(r) as hi + lo, r carried as hi + lo; tail = AsinTail(c.z).
template <typename V>
inline PairOf<V> TwiceAsinOfHalfComplement(Complement<V> c, V tail) {
  const PairOf<V> square = TwoProduct(c.r, c.r);
  const V rLo = RatioWherePositive((c.z - square.hi) - square.lo, 2.0 * c.r);
  return {2.0 * c.r, 2.0 * (rLo + c.r * tail)};
}

// Asin for |x| <= 1/2, double or the float functions' double; tail =
// AsinTail(x * x).
template <typename V>
inline V AsinNearZero(V x, V tail) {
  return x + x * tail;
}
// Asin(double) for 1/2 < |x| <= 1.
template <typename V>
inline V AsinNearOne(V x, Complement<V> c, V tail) {
  return WithSignOf(Combine(kPiOn2, -1.0, TwiceAsinOfHalfComplement(c, tail)), x);
}
// Acos(double) for |x| <= 1/2.
template <typename V>
inline V AcosNearZero(V x, V tail) {
  return Combine(kPiOn2, -1.0, PairOf<V>{x, x * tail});  // pi/2 - asin x
}
// Acos(double) for 1/2 < |x| <= 1 from twice = TwiceAsinOfHalfComplement:
// x > 0, then x < 0.
template <typename V>
inline V AcosNearPlusOne(PairOf<V> twice) {
  return twice.hi + twice.lo;
}
template <typename V>
inline V AcosNearMinusOne(PairOf<V> twice) {
  return Combine(kPi, -1.0, twice);
}

// The float functions for 1/2 < |x| <= 1 in plain double: twice asin(r)
// of the complement, then Asin and Acos (x > 0, x < 0) from it.
template <typename V>
inline V TwiceAsinOfHalfComplementFloat(Complement<V> c, V tail) {
  return 2.0 * (c.r + c.r * tail);
}
template <typename V>
inline V AsinNearOneFloat(V dx, Complement<V> c, V tail) {
  return WithSignOf(kPiOn2.hi - TwiceAsinOfHalfComplementFloat(c, tail), dx);
}
template <typename V>
inline V AcosNearZeroFloat(V dx, V tail) {
  return kPiOn2.hi - AsinNearZero(dx, tail);
}

}  // namespace

double detail::Atan2Of(double y, double x) {
  if (IsNaN(x) || IsNaN(y)) return x + y;
  double ay = y < 0 ? -y : y, ax = x < 0 ? -x : x;
  const bool negativeX = SignBit(x);
  double angle;
  if (ay == 0.0 || IsInfinite(ax) || IsInfinite(ay) || ax == 0.0) {
    // The C standard's special values: the angle of the limit point.
    const DoubleDouble limit = IsInfinite(ay)             ? (IsInfinite(ax) ? kPiOn4 : kPiOn2)
                               : (ax == 0.0 && ay != 0.0) ? kPiOn2
                                                          : kZero;
    const bool towardsPi = negativeX && !(limit.hi == kPiOn2.hi);
    angle = towardsPi ? Combine(kPi, -1.0, limit) : Combine(kZero, 1.0, limit);
  } else {
    // Scale both by a power of two into [2^-600, 2^600]. Scaling down could
    // lose the smaller one's bits, so a ratio below 2^-62, whose angle is
    // the plain quotient, is left as it is.
    const double larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    const double scale = larger > 0x1p500    ? (smaller < larger * 0x1p-62 ? 1.0 : 0x1p-600)
                         : larger < 0x1p-500 ? 0x1p600
                                             : 1.0;
    ax *= scale;
    ay *= scale;
    angle = AngleOf({ay, 0.0}, {ax, 0.0}, negativeX);
  }
  return WithSignOf(angle, y);
}

double Atan2(double y, double x) { return detail::Atan2Of(y, x); }

double Atan(double x) { return detail::Atan2Of(x, 1.0); }

double Asin(double x) {
  const double ax = x < 0 ? -x : x;
  if (!(ax <= 1.0)) return (x - x) / (x - x);  // NaN for |x| > 1 and for NaN
  if (ax <= 0.5) return AsinNearZero(x, AsinTail(x * x));
  const Complement<double> c = ComplementOf(ax);
  return AsinNearOne(x, c, AsinTail(c.z));
}

double Acos(double x) {
  const double ax = x < 0 ? -x : x;
  if (!(ax <= 1.0)) return (x - x) / (x - x);
  if (ax <= 0.5) return AcosNearZero(x, AsinTail(x * x));
  const Complement<double> c = ComplementOf(ax);
  const DoubleDouble twice = TwiceAsinOfHalfComplement(c, AsinTail(c.z));
  return x > 0 ? AcosNearPlusOne(twice) : AcosNearMinusOne(twice);
}

float detail::Atan2Of(float y, float x) {
  if (IsNaN(x) || IsNaN(y)) return x + y;
  const double ay = y < 0 ? -y : y, ax = x < 0 ? -x : x;
  const bool negativeX = SignBit(x);
  double angle;
  if (ay == 0.0 || IsInfinite(ax) || IsInfinite(ay) || ax == 0.0) {
    const double limit = IsInfinite(ay)             ? (IsInfinite(ax) ? kPiOn4.hi : kPiOn2.hi)
                         : (ax == 0.0 && ay != 0.0) ? kPiOn2.hi
                                                    : 0.0;
    angle = negativeX && limit != kPiOn2.hi ? kPi.hi - limit : limit;
  } else {
    angle = AngleOfFloat(ay, ax, negativeX);
  }
  return static_cast<float>(WithSignOf(angle, y));
}

float Atan2(float y, float x) { return detail::Atan2Of(y, x); }

float Atan(float x) { return detail::Atan2Of(x, 1.0f); }

// The float functions: the same method in plain double (no carried low
// parts: the double result is within a few 2^-53 of the true value, far
// inside half a float ulp), rounded once to float.
float Asin(float x) {
  const double dx = x, ax = dx < 0 ? -dx : dx;
  if (!(ax <= 1.0)) return (x - x) / (x - x);
  if (ax <= 0.5) return static_cast<float>(AsinNearZero(dx, AsinTail(dx * dx)));
  const Complement<double> c = ComplementOf(ax);
  return static_cast<float>(AsinNearOneFloat(dx, c, AsinTail(c.z)));
}

float Acos(float x) {
  const double dx = x, ax = dx < 0 ? -dx : dx;
  if (!(ax <= 1.0)) return (x - x) / (x - x);
  if (ax <= 0.5) return static_cast<float>(AcosNearZeroFloat(dx, AsinTail(dx * dx)));
  const Complement<double> c = ComplementOf(ax);
  const double twice = TwiceAsinOfHalfComplementFloat(c, AsinTail(c.z));
  return static_cast<float>(dx > 0 ? twice : kPi.hi - twice);
}

// ---- over arrays. Asin and Acos run their branches above over lanes of
// doubles, both computed and blended, each lane exactly the per-call steps
// (the operands of the branch a lane does not take are replaced by
// harmless ones first, so that it raises no exception the per-call form
// does not); a tail, and Atan and Atan2, call the per-call functions.

namespace {

OSTREL_ALWAYS_INLINE Lane2 RatioWherePositive(Lane2 n, Lane2 d) {
  const lanes::Double2 positive = lanes::Less(lanes::ZeroDoubles(), d.v);
  return lanes::And(positive, lanes::Div(n.v, lanes::Select(positive, d.v, lanes::SplatDouble(1.0))));
}
OSTREL_ALWAYS_INLINE Lane2 WithSignOf(Lane2 r, Lane2 s) {
  const lanes::Double2 sign = lanes::SplatDouble(-0.0);
  return lanes::Or(lanes::AndNot(sign, r.v), lanes::And(sign, s.v));
}

// The lanes of each branch of Asin and Acos for the double argument x, the
// complement of the branch near one, and the one tail each lane needs.
struct Branches {
  lanes::Double2 nearZero, nearOne;  // |x| <= 1/2; 1/2 < |x| <= 1
  Lane2 xNearZero;                   // x where near zero, else 0
  Lane2 xNearOne;                    // x where near one, else 1
  Complement<Lane2> complement;      // of |x| where near one, else of 1
  Lane2 tail;                        // AsinTail(x^2) near zero, AsinTail(z) elsewhere
};
OSTREL_ALWAYS_INLINE Branches BranchesOf(lanes::Double2 x) {
  const lanes::Double2 one = lanes::SplatDouble(1.0);
  const lanes::Double2 ax = lanes::AndNot(lanes::SplatDouble(-0.0), x);
  const lanes::Double2 nearZero = lanes::LessEqual(ax, lanes::SplatDouble(0.5));
  const lanes::Double2 nearOne = lanes::AndNot(nearZero, lanes::LessEqual(ax, one));
  const Lane2 xNearZero = lanes::And(nearZero, x);
  const Complement<Lane2> complement = ComplementOf(Lane2(lanes::Select(nearOne, ax, one)));
  const Lane2 tail = AsinTail(Lane2(lanes::Select(nearZero, (xNearZero * xNearZero).v, complement.z.v)));
  return {nearZero, nearOne, xNearZero, lanes::Select(nearOne, x, one), complement, tail};
}

// The per-call forms' (x - x) / (x - x) in the lanes outside [-1, 1] (NaN
// there), result elsewhere; the other lanes compute it on a quiet NaN.
template <typename Lanes>
OSTREL_ALWAYS_INLINE Lanes OutsideGivesNaN(Lanes x, Lanes inRange, Lanes result, Lanes quietNaN) {
  const Lanes bad = lanes::Select(inRange, quietNaN, x);
  const Lanes difference = lanes::Sub(bad, bad);
  return lanes::Select(inRange, result, lanes::Div(difference, difference));
}

OSTREL_ALWAYS_INLINE lanes::Double2 AsinLanes(lanes::Double2 x) {
  const Branches b = BranchesOf(x);
  const Lane2 nearZero = AsinNearZero(b.xNearZero, b.tail), nearOne = AsinNearOne(b.xNearOne, b.complement, b.tail);
  return OutsideGivesNaN(x, lanes::Or(b.nearZero, b.nearOne), lanes::Select(b.nearZero, nearZero.v, nearOne.v),
                         lanes::SplatDouble(std::numeric_limits<double>::quiet_NaN()));
}

OSTREL_ALWAYS_INLINE lanes::Double2 AcosLanes(lanes::Double2 x) {
  const Branches b = BranchesOf(x);
  const Lane2 nearZero = AcosNearZero(b.xNearZero, b.tail);
  const PairOf<Lane2> twice = TwiceAsinOfHalfComplement(b.complement, b.tail);
  const lanes::Double2 positive = lanes::Less(lanes::ZeroDoubles(), b.xNearOne.v);
  const lanes::Double2 nearOne = lanes::Select(positive, AcosNearPlusOne(twice).v, AcosNearMinusOne(twice).v);
  return OutsideGivesNaN(x, lanes::Or(b.nearZero, b.nearOne), lanes::Select(b.nearZero, nearZero.v, nearOne),
                         lanes::SplatDouble(std::numeric_limits<double>::quiet_NaN()));
}

// The float functions' double result for the two floats widened into x
// (the lanes outside [-1, 1] are left to the float step).
OSTREL_ALWAYS_INLINE lanes::Double2 AsinFloatLanes(lanes::Double2 x) {
  const Branches b = BranchesOf(x);
  const Lane2 nearZero = AsinNearZero(b.xNearZero, b.tail);
  const Lane2 nearOne = AsinNearOneFloat(b.xNearOne, b.complement, b.tail);
  return lanes::Select(b.nearZero, nearZero.v, nearOne.v);
}
OSTREL_ALWAYS_INLINE lanes::Double2 AcosFloatLanes(lanes::Double2 x) {
  const Branches b = BranchesOf(x);
  const Lane2 nearZero = AcosNearZeroFloat(b.xNearZero, b.tail);
  const Lane2 twice = TwiceAsinOfHalfComplementFloat(b.complement, b.tail);
  const lanes::Double2 positive = lanes::Less(lanes::ZeroDoubles(), b.xNearOne.v);
  return lanes::Select(b.nearZero, nearZero.v, lanes::Select(positive, twice.v, (kPi.hi - twice).v));
}

// Four floats: each pair widened to double, its result rounded back once.
template <lanes::Double2 (*Function)(lanes::Double2)>
OSTREL_ALWAYS_INLINE lanes::Float4 FloatLanes(lanes::Float4 x) {
  const lanes::Double2 low = Function(lanes::WidenLowToDoubles(x));
  const lanes::Double2 high = Function(lanes::WidenLowToDoubles(lanes::MoveHighToLow(x, x)));
  const lanes::Float4 result = lanes::MoveLowToHigh(lanes::NarrowToFloats(low), lanes::NarrowToFloats(high));
  const lanes::Float4 inRange = lanes::LessEqual(lanes::AndNot(lanes::SplatFloat(-0.0f), x), lanes::SplatFloat(1.0f));
  return OutsideGivesNaN(x, inRange, result, lanes::SplatFloat(std::numeric_limits<float>::quiet_NaN()));
}

// Each step takes four vectors: the polynomials are long dependency chains,
// and four independent ones keep the arithmetic units busy. All four are
// loaded before any is stored (out may be x).
template <lanes::Double2 (*Function)(lanes::Double2)>
inline std::size_t DoubleSteps(const double* x, double* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const lanes::Double2 x0 = lanes::Load(x + i), x1 = lanes::Load(x + i + 2), x2 = lanes::Load(x + i + 4),
                         x3 = lanes::Load(x + i + 6);
    const lanes::Double2 r0 = Function(x0), r1 = Function(x1), r2 = Function(x2), r3 = Function(x3);
    lanes::Store(out + i, r0);
    lanes::Store(out + i + 2, r1);
    lanes::Store(out + i + 4, r2);
    lanes::Store(out + i + 6, r3);
  }
  for (; i + 2 <= n; i += 2) lanes::Store(out + i, Function(lanes::Load(x + i)));
  return i;
}
template <lanes::Double2 (*Function)(lanes::Double2)>
inline std::size_t FloatSteps(const float* x, float* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const lanes::Float4 x0 = lanes::Load(x + i), x1 = lanes::Load(x + i + 4);
    const lanes::Float4 r0 = FloatLanes<Function>(x0), r1 = FloatLanes<Function>(x1);
    lanes::Store(out + i, r0);
    lanes::Store(out + i + 4, r1);
  }
  for (; i + 4 <= n; i += 4) lanes::Store(out + i, FloatLanes<Function>(lanes::Load(x + i)));
  return i;
}

inline void AsinArray(const double* x, double* out, std::size_t n) {
  for (std::size_t i = DoubleSteps<AsinLanes>(x, out, n); i < n; ++i) out[i] = Asin(x[i]);
}
inline void AcosArray(const double* x, double* out, std::size_t n) {
  for (std::size_t i = DoubleSteps<AcosLanes>(x, out, n); i < n; ++i) out[i] = Acos(x[i]);
}
inline void AsinArray(const float* x, float* out, std::size_t n) {
  for (std::size_t i = FloatSteps<AsinFloatLanes>(x, out, n); i < n; ++i) out[i] = Asin(x[i]);
}
inline void AcosArray(const float* x, float* out, std::size_t n) {
  for (std::size_t i = FloatSteps<AcosFloatLanes>(x, out, n); i < n; ++i) out[i] = Acos(x[i]);
}

template <typename T, typename Function>
inline void EachElement(const T* x, T* out, std::size_t n, Function function) {
  for (std::size_t i = 0; i < n; ++i) out[i] = function(x[i]);
}

template <typename T>
inline void Atan2Array(const T* y, const T* x, T* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, y, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = detail::Atan2Of(y[i], x[i]);
}
}  // namespace

void Asin(const double* x, double* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  AsinArray(x, out, n);
}
void Acos(const double* x, double* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  AcosArray(x, out, n);
}
void Atan(const double* x, double* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  EachElement(x, out, n, [](double v) { return detail::Atan2Of(v, 1.0); });
}
void Atan2(const double* y, const double* x, double* out, std::size_t n) { Atan2Array(y, x, out, n); }

void Asin(const float* x, float* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  AsinArray(x, out, n);
}
void Acos(const float* x, float* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  AcosArray(x, out, n);
}
void Atan(const float* x, float* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  EachElement(x, out, n, [](float v) { return detail::Atan2Of(v, 1.0f); });
}
void Atan2(const float* y, const float* x, float* out, std::size_t n) { Atan2Array(y, x, out, n); }

}  // namespace QTR

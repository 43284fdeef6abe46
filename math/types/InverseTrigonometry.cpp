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

#include "Bits.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/detail/Layout.h"
#include "types/DoubleDouble.h"
#include "types/InverseTrigonometryInternal.h"

namespace QTR {
namespace {

using bits::Bits;
using bits::DoubleFromBits;
using doubledouble::DoubleDouble;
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
inline double Combine(DoubleDouble base, double sign, DoubleDouble angle) {
  const DoubleDouble s = TwoSum(base.hi, sign * angle.hi);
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
    return Combine(base, sign, {n.hi / d.hi, 0.0});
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

inline double AsinTail(double w) {
  double p = kAsinTail[12];
  for (int k = 11; k >= 0; --k) p = p * w + kAsinTail[k];
  return w * p;
}

// For 1/2 < |x| <= 1: asin|x| = pi/2 - 2 asin(r), r = sqrt(z), z = (1 - |x|)/2
// exactly; r is carried as hi + lo, and asin(r) = r + r * tail(z). Returns
// 2 asin(r) as hi + lo.
inline DoubleDouble TwiceAsinOfHalfComplement(double ax) {
  const double z = (1.0 - ax) * 0.5;  // exact for 1/2 <= ax <= 1
  const double r = std::sqrt(z);
  double rLo = 0.0;
  if (r > 0.0) {
    const DoubleDouble square = TwoProduct(r, r);
    rLo = ((z - square.hi) - square.lo) / (2.0 * r);
  }
  return {2.0 * r, 2.0 * (rLo + r * AsinTail(z))};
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
  if (ax <= 0.5) return x + x * AsinTail(x * x);
  return WithSignOf(Combine(kPiOn2, -1.0, TwiceAsinOfHalfComplement(ax)), x);
}

double Acos(double x) {
  const double ax = x < 0 ? -x : x;
  if (!(ax <= 1.0)) return (x - x) / (x - x);
  if (ax <= 0.5) return Combine(kPiOn2, -1.0, {x, x * AsinTail(x * x)});  // pi/2 - asin x
  const DoubleDouble twice = TwiceAsinOfHalfComplement(ax);
  return x > 0 ? twice.hi + twice.lo : Combine(kPi, -1.0, twice);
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
  if (ax <= 0.5) return static_cast<float>(dx + dx * AsinTail(dx * dx));
  const double z = (1.0 - ax) * 0.5, r = std::sqrt(z);
  return static_cast<float>(WithSignOf(kPiOn2.hi - 2.0 * (r + r * AsinTail(z)), dx));
}

float Acos(float x) {
  const double dx = x, ax = dx < 0 ? -dx : dx;
  if (!(ax <= 1.0)) return (x - x) / (x - x);
  if (ax <= 0.5) return static_cast<float>(kPiOn2.hi - (dx + dx * AsinTail(dx * dx)));
  const double z = (1.0 - ax) * 0.5, r = std::sqrt(z);
  const double twice = 2.0 * (r + r * AsinTail(z));
  return static_cast<float>(dx > 0 ? twice : kPi.hi - twice);
}

// ---- over arrays: a loop of the per-call functions above, compiled in this
// unit, so every element has their bits.

namespace {
template <typename T, typename Function>
inline void EachElement(const T* x, T* out, std::size_t n, Function function) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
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
  EachElement(x, out, n, [](double v) { return Asin(v); });
}
void Acos(const double* x, double* out, std::size_t n) {
  EachElement(x, out, n, [](double v) { return Acos(v); });
}
void Atan(const double* x, double* out, std::size_t n) {
  EachElement(x, out, n, [](double v) { return detail::Atan2Of(v, 1.0); });
}
void Atan2(const double* y, const double* x, double* out, std::size_t n) { Atan2Array(y, x, out, n); }

void Asin(const float* x, float* out, std::size_t n) {
  EachElement(x, out, n, [](float v) { return Asin(v); });
}
void Acos(const float* x, float* out, std::size_t n) {
  EachElement(x, out, n, [](float v) { return Acos(v); });
}
void Atan(const float* x, float* out, std::size_t n) {
  EachElement(x, out, n, [](float v) { return detail::Atan2Of(v, 1.0f); });
}
void Atan2(const float* y, const float* x, float* out, std::size_t n) { Atan2Array(y, x, out, n); }

}  // namespace QTR

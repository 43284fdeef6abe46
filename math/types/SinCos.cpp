// Sine and cosine of the library: fixed reduction and polynomials, nothing
// from the C library, so the bits are the same wherever the library runs.
// Every line is plain double arithmetic under -ffp-contract=off: each
// product and sum is rounded on its own, in the order written.
#include <cstddef>
#include <cstdint>

#include "Bits.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/detail/Layout.h"
#include "types/DoubleDouble.h"
#include "types/SinCosInternal.h"

namespace QTR {
namespace {

__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 Int128;

using bits::Bits;
using bits::DoubleFromBits;
using doubledouble::DoubleDouble;
using doubledouble::TwoProduct;
using doubledouble::TwoSum;

// 2^e for a normal exponent e.
inline double Pow2(int e) { return DoubleFromBits(static_cast<std::uint64_t>(e + 1023) << 52); }

// pi/2 = kPio2Part1 + kPio2Part2 + kPio2Part3 + kPio2Tail: three 33-bit parts,
// so that n * part is exact for n < 2^20, and a 53-bit tail.
constexpr double kPio2Part1 = 0x1.921fb544p+0;
constexpr double kPio2Part2 = 0x1.0b4611a6p-34;
constexpr double kPio2Part3 = 0x1.3198a2ep-69;
constexpr double kPio2Tail = 0x1.b839a252049c1p-104;
// pi/2 as a double-double, for the fraction of the large-argument reduction.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kTwoOnPi = 0x1.45f306dc9c883p-1;
// Arguments below this are reduced with the split pi/2; from it up, with the
// bits of 2/pi.
constexpr double kCodyWaiteLimit = 0x1p20;

// 2/pi = 0.a2f9836e... in hexadecimal: its first 1216 fraction bits.
constexpr std::uint64_t kTwoOnPiBits[19] = {
    0xA2F9836E4E441529ULL, 0xFC2757D1F534DDC0ULL, 0xDB6295993C439041ULL, 0xFE5163ABDEBBC561ULL, 0xB7246E3A424DD2E0ULL,
    0x06492EEA09D1921CULL, 0xFE1DEB1CB129A73EULL, 0xE88235F52EBB4484ULL, 0xE99C7026B45F7E41ULL, 0x3991D639835339F4ULL,
    0x9C845F8BBDF9283BULL, 0x1FF897FFDE05980FULL, 0xEF2F118B5A0A6D1FULL, 0x6D367ECF27CB09B7ULL, 0x4F463F669E5FEA2DULL,
    0x7527BAC7EBE5F17BULL, 0x3D0739F78A5292EAULL, 0x6BFB5FB11F8D5D08ULL, 0x56033046FC7B6BABULL};

// Fraction bit i of 2/pi (i = 1 is the first after the point), as the 64
// bits i .. i + 63; bits before the point (i <= 0) are zero.
inline std::uint64_t TwoOnPiWord(int i) {
  // Bit i sits at position p = i - 1 of the table, counted from its top.
  const int p = i - 1;
  if (p <= -64) return 0;
  if (p < 0) return kTwoOnPiBits[0] >> -p;
  const int word = p / 64, shift = p % 64;
  const std::uint64_t upper = kTwoOnPiBits[word];
  if (shift == 0) return upper;
  return (upper << shift) | (kTwoOnPiBits[word + 1] >> (64 - shift));
}

// r + n*pi/2 = ax for 0 <= ax < 2^20: ax minus n times the parts of pi/2,
// every rounding error kept.
inline DoubleDouble ReduceCodyWaite(double ax, int& n) {
  n = static_cast<int>(ax * kTwoOnPi + 0.5);  // truncation: the same for every rounding mode
  const double fn = n;
  const double a = ax - fn * kPio2Part1;  // exact: fn*part is exact and close to ax
  const DoubleDouble s2 = TwoSum(a, -(fn * kPio2Part2));
  const DoubleDouble s3 = TwoSum(s2.hi, -(fn * kPio2Part3));
  const double tail = (s2.lo + s3.lo) - fn * kPio2Tail;
  return TwoSum(s3.hi, tail);
}

// r + n*pi/2 = ax for finite ax >= 2^20: ax = m * 2^e with m an integer of
// 53 bits; only the bits of 2/pi from position e - 1 on matter modulo 4, and
// 192 of them leave an error below 2^-137 in ax*2/pi.
inline DoubleDouble ReducePayneHanek(double ax, int& n) {
  const std::uint64_t b = Bits(ax);
  const int e = static_cast<int>(b >> 52) - 1075;
  const std::uint64_t m = (b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int first = e - 1;  // m * 2^e * 2^-i is a multiple of 4 for every bit i < first
  const std::uint64_t w2 = TwoOnPiWord(first), w1 = TwoOnPiWord(first + 64), w0 = TwoOnPiWord(first + 128);
  // m * (w2:w1:w0) modulo 2^192, a fixed-point value with 2 integer bits.
  const Uint128 p0 = static_cast<Uint128>(m) * w0;
  const Uint128 p1 = static_cast<Uint128>(m) * w1 + static_cast<std::uint64_t>(p0 >> 64);
  const std::uint64_t top = m * w2 + static_cast<std::uint64_t>(p1 >> 64);
  const std::uint64_t mid = static_cast<std::uint64_t>(p1), low = static_cast<std::uint64_t>(p0);
  n = static_cast<int>(top >> 62);
  // The fraction as 128 bits: read as signed, it is the nearest multiple's
  // remainder in [-1/2, 1/2), and the quadrant moves up when it is negative.
  const Uint128 fraction = (static_cast<Uint128>((top << 2) | (mid >> 62)) << 64) | ((mid << 2) | (low >> 62));
  const Int128 signedFraction = static_cast<Int128>(fraction);
  if (signedFraction < 0) n = (n + 1) & 3;
  const bool negative = signedFraction < 0;
  Uint128 magnitude = negative ? Uint128{0} - fraction : fraction;
  if (magnitude == 0) return {0.0, 0.0};
  int lead = 0;
  while (!(magnitude >> 127)) {  // normalise: the top bit at 127
    magnitude <<= 1;
    ++lead;
  }
  // magnitude * 2^(-128 - lead) as hi (its top 53 bits) + lo (the next 64,
  // rounded to 53).
  const double hi = static_cast<double>(static_cast<std::uint64_t>(magnitude >> 75)) * Pow2(-128 - lead + 75);
  const double lo = static_cast<double>(static_cast<std::uint64_t>(magnitude >> 11)) * Pow2(-128 - lead + 11);
  // (hi + lo) * pi/2 in double-double.
  const DoubleDouble product = TwoProduct(hi, kPio2Hi);
  const double rest = (product.lo + hi * kPio2Lo) + lo * kPio2Hi;
  const DoubleDouble r = TwoSum(product.hi, rest);
  return negative ? DoubleDouble{-r.hi, -r.lo} : r;
}

// Polynomial coefficients on [-pi/4, pi/4]:
//   sin(x + y) ~ x + S1 x^3 + ... + S6 x^13 (+ the first-order term of y)
//   cos(x + y) ~ 1 - x^2/2 + C1 x^4 + ... + C6 x^14 (- x y)
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

// sin(x + y) for |x + y| <= ~pi/4, |y| <= ulp(x) / 2.
inline double SinPolynomial(double x, double y) {
  const double z = x * x;
  const double v = z * x;
  const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
  return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos(x + y) for |x + y| <= ~pi/4, |y| <= ulp(x) / 2: 1 - z/2 summed with
// its rounding error carried, so the result keeps full precision near 1.
inline double CosPolynomial(double x, double y) {
  const double z = x * x;
  const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// r and the quadrant n (mod 4) of x; |x| <= pi/4 is its own r.
inline DoubleDouble Reduce(double x, int& n) {
  const double ax = x < 0 ? -x : x;
  DoubleDouble r;
  if (ax <= 0x1.921fb54442d18p-1) {  // pi/4 rounded down
    n = 0;
    return {x, 0.0};
  }
  if (ax < kCodyWaiteLimit)
    r = ReduceCodyWaite(ax, n);
  else
    r = ReducePayneHanek(ax, n);
  if (x < 0) {
    n = -n;
    r = {-r.hi, -r.lo};
  }
  n &= 3;
  return r;
}

inline bool IsFinite(double x) { return (Bits(x) & 0x7ff0000000000000ULL) != 0x7ff0000000000000ULL; }

// The quadrant n (0 to 3) places sin r and cos r without a branch (n is
// random over random arguments): sin x is sin r, cos r, -sin r, -cos r and
// cos x is sin x of quadrant n + 1. The negation is the sign bit flipped,
// as the unary minus is.
inline double OfQuadrant(int n, double s, double c) {
  const std::uint64_t odd = std::uint64_t{0} - static_cast<std::uint64_t>(n & 1);
  const std::uint64_t flip = static_cast<std::uint64_t>(n & 2) << 62;
  return DoubleFromBits(((Bits(s) & ~odd) | (Bits(c) & odd)) ^ flip);
}

}  // namespace

double Sin(double x) {
  if (!IsFinite(x)) return x - x;  // NaN for infinities, the NaN itself for NaN
  int n;
  const DoubleDouble r = Reduce(x, n);
  return OfQuadrant(n, SinPolynomial(r.hi, r.lo), CosPolynomial(r.hi, r.lo));
}

double Cos(double x) {
  if (!IsFinite(x)) return x - x;
  int n;
  const DoubleDouble r = Reduce(x, n);
  return OfQuadrant(n + 1, SinPolynomial(r.hi, r.lo), CosPolynomial(r.hi, r.lo));
}

void detail::SinCosOf(double x, double& sine, double& cosine) {
  if (!IsFinite(x)) {
    sine = cosine = x - x;
    return;
  }
  int n;
  const DoubleDouble r = Reduce(x, n);
  const double s = SinPolynomial(r.hi, r.lo), c = CosPolynomial(r.hi, r.lo);
  sine = OfQuadrant(n, s, c);
  cosine = OfQuadrant(n + 1, s, c);
}

float Sin(float x) { return static_cast<float>(Sin(static_cast<double>(x))); }

float Cos(float x) { return static_cast<float>(Cos(static_cast<double>(x))); }

void detail::SinCosOf(float x, float& sine, float& cosine) {
  double s, c;
  SinCosOf(static_cast<double>(x), s, c);
  sine = static_cast<float>(s);
  cosine = static_cast<float>(c);
}

void SinCos(double x, double& sine, double& cosine) { detail::SinCosOf(x, sine, cosine); }

void SinCos(float x, float& sine, float& cosine) { detail::SinCosOf(x, sine, cosine); }

// ---- over arrays: a loop of the per-call functions above, compiled in this
// unit, so every element has their bits.

namespace {
template <typename T>
inline void SinCosArray(const T* x, T* sine, T* cosine, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(sine, x, n * sizeof(T));
  detail::AssertInPlaceOrDisjoint(cosine, x, n * sizeof(T));
  detail::AssertDisjoint(sine, n * sizeof(T), cosine, n * sizeof(T));
  for (std::size_t i = 0; i < n; ++i) {
    T s, c;
    detail::SinCosOf(x[i], s, c);
    sine[i] = s;
    cosine[i] = c;
  }
}
}  // namespace

void Sin(const double* x, double* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = Sin(x[i]);
}

void Cos(const double* x, double* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = Cos(x[i]);
}

void SinCos(const double* x, double* sine, double* cosine, std::size_t n) { SinCosArray(x, sine, cosine, n); }

void Sin(const float* x, float* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = Sin(x[i]);
}

void Cos(const float* x, float* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, x, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = Cos(x[i]);
}

void SinCos(const float* x, float* sine, float* cosine, std::size_t n) { SinCosArray(x, sine, cosine, n); }

}  // namespace QTR

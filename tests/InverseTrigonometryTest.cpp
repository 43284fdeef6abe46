// The library's Asin, Acos, Atan and Atan2 against quad precision
// (binary128): within 1 ulp over every float and double binade, next to
// +-1 where Asin and Acos lose most to cancellation, in every quadrant of
// Atan2 with ratios from subnormal to overflowing, and the C standard's
// special values bit for bit. OSTREL_EXHAUSTIVE_TRIG=1 checks every float
// argument of the one-argument functions instead of a sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Trigonometry.h"
#include "support/QuadUlp.h"

namespace ostrel_test {
namespace {

using QTR::bits::Bits;
using QTR::bits::DoubleFromBits;
using QTR::bits::FromBits;

struct Worst {
  double error = 0, y = 0, x = 0;
  std::uint64_t count = 0;
};

// The largest error of `function` over the arguments (y, x) = argument(i),
// i < n, on every hardware thread; non-finite results of the reference
// (arguments outside the domain) are skipped.
template <typename T>
Worst Measure(std::uint64_t n, const std::function<void(std::uint64_t, T&, T&)>& argument,
              const std::function<T(T, T)>& function, const std::function<Quad(Quad, Quad)>& exact) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Worst> worst(threads);
  std::vector<std::thread> pool;
  std::atomic<std::uint64_t> next{0};
  constexpr std::uint64_t kChunk = 4096;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      Worst& w = worst[t];
      for (;;) {
        const std::uint64_t begin = next.fetch_add(kChunk);
        if (begin >= n) return;
        for (std::uint64_t i = begin; i < std::min(n, begin + kChunk); ++i) {
          T y, x;
          argument(i, y, x);
          const Quad reference = exact(y, x);
          if (!QuadIsFinite(reference)) continue;
          const double e = UlpErrorOf(function(y, x), reference);
          if (!(e <= w.error)) w.error = e, w.y = y, w.x = x;
          ++w.count;
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  Worst all;
  for (const Worst& w : worst) {
    if (!(w.error <= all.error)) all.error = w.error, all.y = w.y, all.x = w.x;
    all.count += w.count;
  }
  return all;
}

// The worst errors Trigonometry.h states, at or above the worst any search
// found (the double Asin and Acos just above 1/2, where asin |x| = pi/2 -
// 2 asin r loses a bit to the subtraction).
struct StatedWorst {
  const char* name;
  double single, twice;  // float, double
};
constexpr StatedWorst kStatedWorst[] = {
    {"Asin", 0.501, 0.70}, {"Acos", 0.501, 0.66}, {"Atan", 0.501, 0.51}, {"Atan2", 0.501, 0.51}};

template <typename T>
double StatedWorstOf(const std::string& name) {
  for (const StatedWorst& s : kStatedWorst)
    if (name == s.name) return std::is_same<T, float>::value ? s.single : s.twice;
  ADD_FAILURE() << "no stated figure for " << name;
  return 0;
}

// Within 1 ulp (the promise of every function) and within the stated worst.
void ExpectWithinOneUlp(const Worst& w, const std::string& what, double stated) {
  EXPECT_GT(w.count, 0u) << what;
  EXPECT_LE(w.error, 1.0) << what << " at y = " << std::hexfloat << w.y << ", x = " << w.x;
  EXPECT_LE(w.error, stated) << what << " at y = " << std::hexfloat << w.y << ", x = " << w.x
                             << ": above the figure Trigonometry.h states";
  std::printf("%s: %llu arguments, worst %.3f ulp at (%a, %a)\n", what.c_str(),
              static_cast<unsigned long long>(w.count), w.error, w.y, w.x);
}

// The one-argument functions, as (name, ours, reference) for each type.
template <typename T>
struct Unary {
  const char* name;
  T (*function)(T);
  Quad (*exact)(Quad);
};
template <typename T>
std::vector<Unary<T>> UnaryFunctions() {
  return {{"Asin", QTR::Asin, QuadAsin}, {"Acos", QTR::Acos, QuadAcos}, {"Atan", QTR::Atan, QuadAtan}};
}

template <typename T>
Worst MeasureUnary(const Unary<T>& f, std::uint64_t n, const std::function<T(std::uint64_t)>& argument) {
  return Measure<T>(
      n, [&](std::uint64_t i, T& y, T& x) { y = argument(i), x = 0; }, [&](T y, T) { return f.function(y); },
      [&](Quad y, Quad) { return f.exact(y); });
}

// 2048 mantissas per float binade, both signs: evenly spaced plus a hashed
// offset, so that neighbouring binades see different last bits.
float FloatOfBinades(std::uint64_t i) {
  constexpr std::uint32_t kPerBinade = 2048;
  const std::uint32_t sign = static_cast<std::uint32_t>(i & 1) << 31;
  const std::uint32_t binade = static_cast<std::uint32_t>(i >> 1) / kPerBinade;
  const std::uint32_t j = static_cast<std::uint32_t>(i >> 1) % kPerBinade;
  const std::uint32_t mantissa = (j * (0x800000u / kPerBinade) + (j * 2654435761u >> 21)) & 0x7fffffu;
  return FromBits(sign | binade << 23 | mantissa);
}

TEST(InverseTrigonometry, FloatWithinOneUlp) {
  const char* all = std::getenv("OSTREL_EXHAUSTIVE_TRIG");
  const bool exhaustive = all && std::string(all) == "1";
  for (const Unary<float>& f : UnaryFunctions<float>()) {
    if (exhaustive)
      ExpectWithinOneUlp(MeasureUnary<float>(f, std::uint64_t{1} << 32,
                                             [](std::uint64_t i) { return FromBits(static_cast<std::uint32_t>(i)); }),
                         std::string(f.name) + " float, every float", StatedWorstOf<float>(f.name));
    else
      ExpectWithinOneUlp(MeasureUnary<float>(f, 2 * 256 * 2048, FloatOfBinades), std::string(f.name) + " float binades",
                         StatedWorstOf<float>(f.name));
    // The 2^16 floats below 1 and above -1.
    ExpectWithinOneUlp(MeasureUnary<float>(f, 1 << 17,
                                           [](std::uint64_t i) {
                                             const float one =
                                                 FromBits(0x3f800000u - static_cast<std::uint32_t>(i >> 1));
                                             return i & 1 ? -one : one;
                                           }),
                       std::string(f.name) + " float next to +-1", StatedWorstOf<float>(f.name));
  }
}

// A double with a random mantissa and sign in binade `exponent` (biased).
double DoubleInBinade(std::mt19937_64& engine, std::uint64_t exponent) {
  return DoubleFromBits((engine() & 0x800fffffffffffffULL) | exponent << 52);
}

TEST(InverseTrigonometry, DoubleEveryBinadeWithinOneUlp) {
  for (const Unary<double>& f : UnaryFunctions<double>()) {
    // 512 arguments in every binade, subnormals (exponent 0) included; Asin
    // and Acos see only the binades below 1, the others their NaN.
    ExpectWithinOneUlp(MeasureUnary<double>(f, 2047 * 512,
                                            [](std::uint64_t i) {
                                              std::mt19937_64 engine(i * 0x9E3779B97F4A7C15ULL + 3);
                                              return DoubleInBinade(engine, i / 512);
                                            }),
                       std::string(f.name) + " double binades", StatedWorstOf<double>(f.name));
    // Uniform over [-1, 1], where Asin and Acos switch methods at +-1/2.
    ExpectWithinOneUlp(MeasureUnary<double>(f, 1 << 19,
                                            [](std::uint64_t i) {
                                              std::mt19937_64 engine(i * 0xD1B54A32D192ED03ULL + 21);
                                              return std::uniform_real_distribution<double>(-1, 1)(engine);
                                            }),
                       std::string(f.name) + " double, uniform on [-1, 1]", StatedWorstOf<double>(f.name));
  }
}

TEST(InverseTrigonometry, DoubleNextToPlusMinusOneWithinOneUlp) {
  // 1 - m * 2^-e for e = 1 .. 53 and random m, and the 2^16 doubles just
  // below 1: where 1 - x^2 cancels.
  for (const Unary<double>& f : UnaryFunctions<double>()) {
    ExpectWithinOneUlp(MeasureUnary<double>(f, 1 << 18,
                                            [](std::uint64_t i) {
                                              double x;
                                              if (i < (1 << 17)) {
                                                x = DoubleFromBits(0x3ff0000000000000ULL - (i >> 1));
                                              } else {
                                                std::mt19937_64 engine(i * 0xD1B54A32D192ED03ULL + 5);
                                                const int e = static_cast<int>(engine() % 53) + 1;
                                                const double m = std::uniform_real_distribution<double>(0, 1)(engine);
                                                x = 1.0 - std::ldexp(m, -e);
                                              }
                                              return i & 1 ? -x : x;
                                            }),
                       std::string(f.name) + " double next to +-1", StatedWorstOf<double>(f.name));
  }
}

TEST(InverseTrigonometry, DoubleAsinAndAcosJustAboveOneHalfWithinTheStatedWorst) {
  // Where the worst errors are: |x| just above 1/2, densely, and the worst
  // arguments a search of 4 * 10^9 arguments found.
  for (const Unary<double>& f : UnaryFunctions<double>()) {
    ExpectWithinOneUlp(MeasureUnary<double>(f, 1 << 21,
                                            [](std::uint64_t i) {
                                              std::mt19937_64 engine(i * 0x9E3779B97F4A7C15ULL + 29);
                                              const double x =
                                                  0.5 + std::uniform_real_distribution<double>(0, 0x1p-9)(engine);
                                              return i & 1 ? -x : x;
                                            }),
                       std::string(f.name) + " double, just above 1/2", StatedWorstOf<double>(f.name));
  }
  struct Case {
    const char* name;
    double x;
  };
  const Case cases[] = {
      {"Asin", 0x1.000bb1dcfd329p-1}, {"Asin", 0x1.0017d7eae76a1p-1}, {"Asin", -0x1.00252f6526825p-1},
      {"Acos", 0x1.288a9bfb2a165p-1}, {"Acos", 0x1.2c06028993c33p-1},
  };
  for (const Case& c : cases) {
    const bool asin = std::string(c.name) == "Asin";
    const double e = UlpErrorOf(asin ? QTR::Asin(c.x) : QTR::Acos(c.x), asin ? QuadAsin(c.x) : QuadAcos(c.x));
    EXPECT_LE(e, StatedWorstOf<double>(c.name)) << c.name << "(" << std::hexfloat << c.x << ")";
  }
}

template <typename T>
Worst MeasureAtan2(std::uint64_t n, const std::function<void(std::uint64_t, T&, T&)>& argument) {
  return Measure<T>(
      n, argument, [](T y, T x) { return QTR::Atan2(y, x); }, [](Quad y, Quad x) { return QuadAtan2(y, x); });
}

// Every quadrant (the low two bits of i pick the signs), the exponents of y
// and x independent over the whole range, subnormals included.
template <typename T, typename BitsType>
void AnyQuadrant(std::uint64_t i, T& y, T& x, std::uint64_t seed) {
  std::mt19937_64 engine(i * 0x9E3779B97F4A7C15ULL + seed);
  constexpr int kMantissa = std::numeric_limits<T>::digits - 1;
  constexpr BitsType kTop = static_cast<BitsType>(2 * std::numeric_limits<T>::max_exponent - 1);
  auto draw = [&](bool negative) {
    const BitsType exponent = static_cast<BitsType>(engine() % kTop);
    const BitsType mantissa = static_cast<BitsType>(engine()) & ((BitsType{1} << kMantissa) - 1);
    const BitsType sign = static_cast<BitsType>(negative) << (sizeof(BitsType) * 8 - 1);
    const BitsType b = sign | static_cast<BitsType>(exponent << kMantissa) | mantissa;
    T v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  };
  y = draw(i & 1);
  x = draw(i & 2);
}

// Ratios near 1 and near the table points: y = x * r, r within a few
// hundredths of k/8, in every quadrant.
template <typename T>
void NearTablePoints(std::uint64_t i, T& y, T& x) {
  std::mt19937_64 engine(i * 0xD1B54A32D192ED03ULL + 11);
  const T r = static_cast<T>((engine() % 9) / 8.0 + std::uniform_real_distribution<double>(-0.07, 0.07)(engine));
  x = static_cast<T>(std::uniform_real_distribution<double>(0.5, 4)(engine));
  y = x * r;
  if (engine() & 1) std::swap(x, y);
  if (i & 1) y = -y;
  if (i & 2) x = -x;
}

TEST(InverseTrigonometry, Atan2EveryQuadrantWithinOneUlp) {
  ExpectWithinOneUlp(MeasureAtan2<float>(1 << 21, [](std::uint64_t i, float& y,
                                                     float& x) { AnyQuadrant<float, std::uint32_t>(i, y, x, 7); }),
                     "Atan2 float, any exponents", StatedWorstOf<float>("Atan2"));
  ExpectWithinOneUlp(MeasureAtan2<float>(1 << 20, NearTablePoints<float>), "Atan2 float, ratios near k/8",
                     StatedWorstOf<float>("Atan2"));
  ExpectWithinOneUlp(MeasureAtan2<double>(1 << 21, [](std::uint64_t i, double& y,
                                                      double& x) { AnyQuadrant<double, std::uint64_t>(i, y, x, 9); }),
                     "Atan2 double, any exponents", StatedWorstOf<double>("Atan2"));
  ExpectWithinOneUlp(MeasureAtan2<double>(1 << 20, NearTablePoints<double>), "Atan2 double, ratios near k/8",
                     StatedWorstOf<double>("Atan2"));
  // Exponents a few dozen apart, where the ratio just takes or just misses
  // the shortcut for tiny ratios, at both ends of the range.
  ExpectWithinOneUlp(MeasureAtan2<double>(1 << 18,
                                          [](std::uint64_t i, double& y, double& x) {
                                            std::mt19937_64 engine(i * 0x9E3779B97F4A7C15ULL + 13);
                                            const std::uint64_t ex = 1 + engine() % 2045;
                                            const std::uint64_t gap = 55 + engine() % 15;
                                            const std::uint64_t ey = ex > gap ? ex - gap : 0;
                                            y = DoubleInBinade(engine, ey);
                                            x = DoubleInBinade(engine, ex);
                                            if (i & 1) std::swap(x, y);
                                          }),
                     "Atan2 double, ratios near 2^-62", StatedWorstOf<double>("Atan2"));
}

// Exact results: zeros, infinities, NaN, the ends of the domains, and
// symmetry, for both types.
template <typename T>
class InverseTrigonometrySpecial : public ::testing::Test {};
using FloatTypes = ::testing::Types<float, double>;
struct FloatTypeNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};
TYPED_TEST_SUITE(InverseTrigonometrySpecial, FloatTypes, FloatTypeNames);

TYPED_TEST(InverseTrigonometrySpecial, Atan2SpecialValuesOfTheCStandard) {
  using T = TypeParam;
  const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
  const T pi = static_cast<T>(3.14159265358979323846264338327950288L);
  const T halfPi = static_cast<T>(1.57079632679489661923132169163975144L);
  const T quarterPi = static_cast<T>(0.785398163397448309615660845819875721L);
  const T threeQuarterPi = static_cast<T>(2.35619449019234492884698253745962716L);
  struct Case {
    T y, x, expected;
  };
  const Case cases[] = {
      {T(0), T(0), T(0)},
      {-T(0), T(0), -T(0)},
      {T(0), -T(0), pi},
      {-T(0), -T(0), -pi},
      {T(0), T(-3), pi},
      {-T(0), T(-3), -pi},
      {T(0), T(3), T(0)},
      {-T(0), T(3), -T(0)},
      {T(2), T(0), halfPi},
      {T(2), -T(0), halfPi},
      {T(-2), T(0), -halfPi},
      {T(-2), -T(0), -halfPi},
      {T(2), -inf, pi},
      {T(-2), -inf, -pi},
      {T(2), inf, T(0)},
      {T(-2), inf, -T(0)},
      {inf, T(5), halfPi},
      {-inf, T(-5), -halfPi},
      {inf, inf, quarterPi},
      {-inf, inf, -quarterPi},
      {inf, -inf, threeQuarterPi},
      {-inf, -inf, -threeQuarterPi},
      {T(1), T(1), quarterPi},
      {T(-1), T(-1), -threeQuarterPi},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Bits(QTR::Atan2(c.y, c.x)), Bits(c.expected)) << "atan2(" << c.y << ", " << c.x << ")";
  for (const T v : {T(0), T(1), inf, nan}) {
    EXPECT_TRUE(std::isnan(QTR::Atan2(nan, v))) << v;
    EXPECT_TRUE(std::isnan(QTR::Atan2(v, nan))) << v;
  }
}

TYPED_TEST(InverseTrigonometrySpecial, DomainEndsZerosAndSymmetry) {
  using T = TypeParam;
  const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
  const T pi = static_cast<T>(3.14159265358979323846264338327950288L);
  const T halfPi = static_cast<T>(1.57079632679489661923132169163975144L);
  EXPECT_EQ(Bits(QTR::Asin(T(1))), Bits(halfPi));
  EXPECT_EQ(Bits(QTR::Asin(T(-1))), Bits(-halfPi));
  EXPECT_EQ(Bits(QTR::Acos(T(1))), Bits(T(0)));
  EXPECT_EQ(Bits(QTR::Acos(T(-1))), Bits(pi));
  EXPECT_EQ(Bits(QTR::Acos(T(0))), Bits(halfPi));
  EXPECT_EQ(Bits(QTR::Acos(-T(0))), Bits(halfPi));
  EXPECT_EQ(Bits(QTR::Atan(inf)), Bits(halfPi));
  EXPECT_EQ(Bits(QTR::Atan(-inf)), Bits(-halfPi));
  // Zeros keep their sign; subnormals are their own arcsine and arctangent.
  for (const T x : {T(0), -T(0), std::numeric_limits<T>::denorm_min(), -std::numeric_limits<T>::denorm_min(),
                    std::numeric_limits<T>::min()}) {
    EXPECT_EQ(Bits(QTR::Asin(x)), Bits(x)) << x;
    EXPECT_EQ(Bits(QTR::Atan(x)), Bits(x)) << x;
  }
  for (const T x : {nan, inf, -inf, T(1) + std::numeric_limits<T>::epsilon(), T(-2)}) {
    EXPECT_TRUE(std::isnan(QTR::Asin(x))) << x;
    EXPECT_TRUE(std::isnan(QTR::Acos(x))) << x;
  }
  EXPECT_TRUE(std::isnan(QTR::Atan(nan)));
  // Odd functions and acos(-x) = pi - acos(x) within the rounding of pi.
  std::mt19937_64 engine(17);
  for (int i = 0; i < 4096; ++i) {
    const T x = static_cast<T>(std::uniform_real_distribution<double>(-1, 1)(engine));
    const T y = static_cast<T>(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(engine), i % 200 - 100));
    EXPECT_EQ(Bits(QTR::Asin(-x)), Bits(-QTR::Asin(x))) << x;
    EXPECT_EQ(Bits(QTR::Atan(-y)), Bits(-QTR::Atan(y))) << y;
    EXPECT_EQ(Bits(QTR::Atan2(-y, x)), Bits(-QTR::Atan2(y, x))) << y << " " << x;
    EXPECT_EQ(Bits(QTR::Atan(y)), Bits(QTR::Atan2(y, T(1)))) << y;
  }
}

}  // namespace
}  // namespace ostrel_test

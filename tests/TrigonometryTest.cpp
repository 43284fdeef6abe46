// The library's sine and cosine against quad precision (binary128, see
// reference/Quad.h): within 1 ulp over every float binade and over
// |x| <= 2^20 in double, with the arguments nearest to multiples of pi/2,
// where the reduction cancels most.
// OSTREL_EXHAUSTIVE_TRIG=1 in the environment checks every float instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

struct WorstCase {
  double sine = 0, cosine = 0;
  double sineAt = 0, cosineAt = 0;
  std::uint64_t count = 0;
  bool sinCosDiffers = false;
  double sinCosDiffersAt = 0;
};

// Checks Sin, Cos and SinCos at every argument `argument(i)`, i < n, on all
// hardware threads, and returns the largest errors.
template <typename T>
WorstCase CheckArguments(std::uint64_t n, const std::function<T(std::uint64_t)>& argument) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<WorstCase> worst(threads);
  std::vector<std::thread> pool;
  std::atomic<std::uint64_t> next{0};
  constexpr std::uint64_t kChunk = 4096;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      WorstCase& w = worst[t];
      for (;;) {
        const std::uint64_t begin = next.fetch_add(kChunk);
        if (begin >= n) return;
        for (std::uint64_t i = begin; i < std::min(n, begin + kChunk); ++i) {
          const T x = argument(i);
          if (!std::isfinite(x)) continue;
          const T s = QTR::Sin(x), c = QTR::Cos(x);
          T s2, c2;
          QTR::SinCos(x, s2, c2);
          if ((Bits(s) != Bits(s2) || Bits(c) != Bits(c2)) && !w.sinCosDiffers) {
            w.sinCosDiffers = true;
            w.sinCosDiffersAt = x;
          }
          const Quad q = x;
          const double es = UlpError(s, QuadSin(q), Format<T>::kDigits, Format<T>::kMinExponent);
          const double ec = UlpError(c, QuadCos(q), Format<T>::kDigits, Format<T>::kMinExponent);
          if (!(es <= w.sine)) w.sine = es, w.sineAt = x;
          if (!(ec <= w.cosine)) w.cosine = ec, w.cosineAt = x;
          ++w.count;
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  WorstCase all;
  for (const WorstCase& w : worst) {
    if (!(w.sine <= all.sine)) all.sine = w.sine, all.sineAt = w.sineAt;
    if (!(w.cosine <= all.cosine)) all.cosine = w.cosine, all.cosineAt = w.cosineAt;
    all.count += w.count;
    if (w.sinCosDiffers && !all.sinCosDiffers) all.sinCosDiffers = true, all.sinCosDiffersAt = w.sinCosDiffersAt;
  }
  return all;
}

void ExpectWithinOneUlp(const WorstCase& w, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_GT(w.count, 0u);
  EXPECT_LE(w.sine, 1.0) << "Sin at " << std::hexfloat << w.sineAt;
  EXPECT_LE(w.cosine, 1.0) << "Cos at " << std::hexfloat << w.cosineAt;
  EXPECT_FALSE(w.sinCosDiffers) << "SinCos differs from Sin/Cos at " << std::hexfloat << w.sinCosDiffersAt;
  std::printf("%s: %llu arguments, worst Sin %.3f ulp at %a, worst Cos %.3f ulp at %a\n", what,
              static_cast<unsigned long long>(w.count), w.sine, w.sineAt, w.cosine, w.cosineAt);
}

const Quad kPiOn2 = QuadFromString("1.57079632679489661923132169163975144209858469968755");

// The float nearest to k*pi/2 and its neighbours, over k = 1 .. kMax: the
// arguments whose reduced value is smallest.
template <typename T, typename Bits_t>
T NearMultipleOfPiOn2(std::uint64_t i, int neighbours) {
  const std::uint64_t span = 2 * neighbours + 1;
  const std::uint64_t k = i / span + 1;
  const int offset = static_cast<int>(i % span) - neighbours;
  T x = static_cast<T>(k * kPiOn2);
  Bits_t b;
  std::memcpy(&b, &x, sizeof b);
  b = static_cast<Bits_t>(b + offset);
  std::memcpy(&x, &b, sizeof x);
  return x;
}

TEST(Trigonometry, FloatEveryBinadeWithinOneUlp) {
  if (const char* all = std::getenv("OSTREL_EXHAUSTIVE_TRIG"); all && std::string(all) == "1") {
    ExpectWithinOneUlp(CheckArguments<float>(std::uint64_t{1} << 32,
                                             [](std::uint64_t i) { return FromBits(static_cast<std::uint32_t>(i)); }),
                       "every float");
    return;
  }
  // 2048 mantissas per binade, both signs: evenly spaced plus a hashed
  // offset, so that neighbouring binades see different last bits.
  constexpr std::uint64_t kPerBinade = 2048;
  ExpectWithinOneUlp(CheckArguments<float>(2 * 256 * kPerBinade,
                                           [](std::uint64_t i) {
                                             const std::uint32_t sign = static_cast<std::uint32_t>(i & 1) << 31;
                                             const std::uint32_t binade =
                                                 static_cast<std::uint32_t>(i >> 1) / kPerBinade;
                                             const std::uint32_t j = static_cast<std::uint32_t>(i >> 1) % kPerBinade;
                                             const std::uint32_t mantissa =
                                                 (j * (0x800000u / kPerBinade) + (j * 2654435761u >> 21)) & 0x7fffffu;
                                             return FromBits(sign | binade << 23 | mantissa);
                                           }),
                     "float binades");
}

TEST(Trigonometry, FloatNearMultiplesOfPiOn2WithinOneUlp) {
  // Every k*pi/2 up to 2^20 (k < 667544), the nearest float and one on each side.
  ExpectWithinOneUlp(CheckArguments<float>(
                         667544 * 3, [](std::uint64_t i) { return NearMultipleOfPiOn2<float, std::uint32_t>(i, 1); }),
                     "float near k*pi/2");
}

TEST(Trigonometry, DoubleUpTo2Pow20WithinOneUlp) {
  // Uniform over [-2^20, 2^20], and log-uniform magnitudes down to 2^-30.
  ExpectWithinOneUlp(CheckArguments<double>(1 << 21,
                                            [](std::uint64_t i) {
                                              std::mt19937_64 engine(i * 0x9E3779B97F4A7C15ULL + 13);
                                              if (i & 1)
                                                return std::uniform_real_distribution<double>(-0x1p20, 0x1p20)(engine);
                                              const double e = std::uniform_real_distribution<double>(-30, 20)(engine);
                                              return (i & 2 ? -1 : 1) * std::exp2(e);
                                            }),
                     "double, |x| <= 2^20");
}

TEST(Trigonometry, DoubleNearMultiplesOfPiOn2WithinOneUlp) {
  // Every k*pi/2 <= 2^20 (k < 667544), the nearest double and one on each side.
  ExpectWithinOneUlp(CheckArguments<double>(
                         667544 * 3, [](std::uint64_t i) { return NearMultipleOfPiOn2<double, std::uint64_t>(i, 1); }),
                     "double near k*pi/2");
}

TEST(Trigonometry, DoubleLargeArgumentsWithinOneUlp) {
  // Beyond 2^20 the reduction uses the bits of 2/pi: random magnitudes up to
  // the largest double, and 6381956970095103 * 2^797, the double nearest to
  // a multiple of pi/2 relative to its size.
  ExpectWithinOneUlp(CheckArguments<double>(1 << 18,
                                            [](std::uint64_t i) {
                                              if (i == 0) return std::ldexp(6381956970095103.0, 797);
                                              if (i == 1) return std::numeric_limits<double>::max();
                                              std::mt19937_64 engine(i * 0xD1B54A32D192ED03ULL + 7);
                                              const std::uint64_t exponent =
                                                  std::uniform_int_distribution<std::uint64_t>(1043, 2046)(engine);
                                              return DoubleFromBits((i & 2) << 62 | exponent << 52 |
                                                                    (engine() & ((std::uint64_t{1} << 52) - 1)));
                                            }),
                     "double, |x| > 2^20");
}

// Exact values and special arguments, both types.
template <typename T>
class TrigonometrySpecial : public ::testing::Test {};
using FloatTypes = ::testing::Types<float, double>;
struct FloatTypeNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};
TYPED_TEST_SUITE(TrigonometrySpecial, FloatTypes, FloatTypeNames);

TYPED_TEST(TrigonometrySpecial, ZerosInfinitiesNaNAndTinyArguments) {
  using T = TypeParam;
  using Limits = std::numeric_limits<T>;
  // sin keeps the sign of zero, cos(+-0) is exactly 1.
  EXPECT_EQ(Bits(QTR::Sin(T(0))), Bits(T(0)));
  EXPECT_EQ(Bits(QTR::Sin(-T(0))), Bits(-T(0)));
  EXPECT_EQ(QTR::Cos(T(0)), T(1));
  EXPECT_EQ(QTR::Cos(-T(0)), T(1));
  for (const T x : {Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN()}) {
    T s, c;
    QTR::SinCos(x, s, c);
    EXPECT_TRUE(std::isnan(QTR::Sin(x)) && std::isnan(QTR::Cos(x)) && std::isnan(s) && std::isnan(c)) << x;
  }
  // Tiny and subnormal arguments: sin x = x, cos x = 1.
  for (const T x : {Limits::denorm_min(), -Limits::denorm_min(), Limits::min(), T(1e-20), -T(1e-20)}) {
    EXPECT_EQ(Bits(QTR::Sin(x)), Bits(x)) << x;
    EXPECT_EQ(QTR::Cos(x), T(1)) << x;
  }
  // Odd and even.
  for (const T x : {T(0.5), T(3), T(1e5), T(1e30), Limits::max()}) {
    EXPECT_EQ(Bits(QTR::Sin(-x)), Bits(-QTR::Sin(x))) << x;
    EXPECT_EQ(Bits(QTR::Cos(-x)), Bits(QTR::Cos(x))) << x;
  }
}

// The worst arguments a sweep of every float, taken as a double argument,
// found for the double functions: the errors Trigonometry.h quotes (to three
// decimals) must still hold there.
TEST(Trigonometry, MeasuredWorstArgumentsKeepTheQuotedErrors) {
  struct Case {
    const char* function;
    double (*library)(double);
    Quad (*exact)(Quad);
    double x, quotedUlps;
  };
  const Case cases[] = {
      {"Sin", [](double x) { return QTR::Sin(x); }, QuadSin, 0x1.4d10dp+47, 0.793},
      {"Cos", [](double x) { return QTR::Cos(x); }, QuadCos, 0x1.21d582p+93, 0.791},
  };
  for (const Case& c : cases) {
    const double error = UlpError(c.library(c.x), c.exact(c.x), Format<double>::kDigits, Format<double>::kMinExponent);
    EXPECT_LE(error, c.quotedUlps + 0.0005) << c.function << " at " << std::hexfloat << c.x;
  }
}

// Fixed results: these bits are what every build of the library gives, with
// any C library; a change here changes every rotation built from them.
TEST(Trigonometry, FixedBitsOfKnownArguments) {
  struct Case {
    double x;
    std::uint64_t sine, cosine;
  };
  const Case cases[] = {
      {1.0, 0x3FEAED548F090CEEULL, 0x3FE14A280FB5068CULL},
      {0x1.921fb54442d18p+0, 0x3FF0000000000000ULL, 0x3C91A62633145C07ULL},
      {1e22, 0xBFEB453AB76BF397ULL, 0x3FE0BE2CEF01C8F4ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(QTR::Sin(c.x)), c.sine) << std::hexfloat << c.x;
    EXPECT_EQ(Bits(QTR::Cos(c.x)), c.cosine) << std::hexfloat << c.x;
  }
}

}  // namespace
}  // namespace ostrel_test

// A consumer built with -O3 -march=native -ffast-math gets the same bits
// from every compound function as a plainly built one.
#include <gtest/gtest.h>

#include <random>

#include "CompoundCalls.h"

namespace {

TEST(NativeConsumer, EveryCompoundFunctionGivesThePlainBits) {
  std::mt19937_64 engine(2024);
  std::uniform_real_distribution<double> value(-4, 4);
  for (int round = 0; round < 200; ++round) {
    ostrel_native::Operands in;
    for (int i = 0; i < 64; ++i) {
      in.d[i] = value(engine) * (round % 4 == 0 ? 1e3 : 1);
      in.f[i] = static_cast<float>(value(engine));
    }
    // Positive near and far planes and a positive field of view.
    for (int i = 19; i <= 26; ++i) {
      in.d[i] = std::abs(in.d[i]) + 0.5 * (i - 18);
      in.f[i] = std::abs(in.f[i]) + 0.5f * static_cast<float>(i - 18);
    }
    std::vector<unsigned char> plain, native;
    ostrel_native::CallEverythingPlain(in, plain);
    ostrel_native::CallEverythingNative(in, native);
    ASSERT_EQ(plain.size(), native.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
      ASSERT_EQ(plain[i], native[i]) << "byte " << i << " of the results, round " << round;
  }
}

}  // namespace

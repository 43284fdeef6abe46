// Floats for the volume suites: the special values they name, and the seeded
// generator their random cases draw from. Not RandomOperands: this
// one keeps ordinary values to binary exponents within +-30, so that sums
// cancel and the order of operations shows instead of overflowing, and its
// draws are the cases the volume suites have always run.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "Bits.h"

namespace ostrel_test {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kSignallingNaN = QTR::bits::FromBits(0x7f800001u);

// Floats with the unusual values mixed in: signed zeros, infinities, NaN,
// subnormals, small integers (exact cancellations) and values of many sizes.
class RandomFloats {
 public:
  explicit RandomFloats(std::uint32_t seed) : engine_(seed) {}

  float Any() {
    const std::uint32_t r = static_cast<std::uint32_t>(engine_());
    switch (r % 16) {
      case 0:
        return (r & 0x100) ? -0.0f : 0.0f;
      case 1:
        return (r & 0x100) ? -kInf : kInf;
      case 2:  // quiet NaN, either sign, some payload
        return QTR::bits::FromBits(0x7fc00000u | static_cast<std::uint32_t>(engine_() & 0x803fffffu));
      case 3:  // subnormal (or zero)
        return QTR::bits::FromBits(static_cast<std::uint32_t>(engine_() & 0x807fffffu));
      case 4:
        return static_cast<float>(static_cast<int>(engine_() % 17) - 8);
      default:
        return Finite(-30, 30);
    }
  }

  // An ordinary finite value with a binary exponent in [minExponent, maxExponent].
  float Finite(int minExponent, int maxExponent) {
    const std::uint32_t span = static_cast<std::uint32_t>(maxExponent - minExponent + 1);
    const int exponent = minExponent + static_cast<int>(engine_() % span);
    const float mantissa = 1.0f + static_cast<float>(engine_() & 0x7fffffu) / 8388608.0f;
    const float value = std::ldexp(mantissa, exponent);
    return (engine_() & 1u) ? -value : value;
  }

  // Uniform in [lo, hi), for the geometric checks.
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine_); }
  double Normal() { return std::normal_distribution<double>()(engine_); }

 private:
  std::mt19937 engine_;
};

}  // namespace ostrel_test

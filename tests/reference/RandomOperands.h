// Seeded random operands for the kernel tests and fuzzers: float and double
// values that mix ordinary numbers of a wide exponent range with the values
// that break careless kernels (+-0, +-infinity, quiet NaNs, subnormals, huge
// and tiny numbers), and affine matrices whose 3x3 block has mutually
// orthogonal rows.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "Bits.h"

namespace ostrel_test {

template <typename T>
class RandomOperands {
 public:
  explicit RandomOperands(std::uint64_t seed) : m_Engine(seed) {}

  /// An ordinary finite value: random sign and mantissa, exponent uniform in
  /// [-maxExponent, maxExponent].
  T Ordinary(int maxExponent) {
    const int exponent = std::uniform_int_distribution<int>(-maxExponent, maxExponent)(m_Engine);
    const T mantissa = std::uniform_real_distribution<T>(T(1), T(2))(m_Engine);
    return Signed(std::ldexp(mantissa, exponent));
  }

  /// One of the special values, each kind about equally often.
  T Special() {
    using Limits = std::numeric_limits<T>;
    switch (std::uniform_int_distribution<int>(0, 6)(m_Engine)) {
      case 0:
        return Signed(T(0));
      case 1:
        return Signed(Limits::infinity());
      case 2:
        return QuietNaN();
      case 3:  // subnormal
        return Signed(Limits::denorm_min() * std::uniform_int_distribution<int>(1, 1 << 20)(m_Engine));
      case 4:  // huge: products and sums overflow
        return Signed(Limits::max() / std::uniform_int_distribution<int>(1, 1000)(m_Engine));
      case 5:  // tiny normal: products underflow
        return Signed(Limits::min() * std::uniform_int_distribution<int>(1, 1000)(m_Engine));
      default:  // exact small integers, so that sums cancel to zero
        return T(std::uniform_int_distribution<int>(-4, 4)(m_Engine));
    }
  }

  /// A value for the bit-exact tests: a special with probability
  /// specialPercent/100, otherwise ordinary over the whole exponent range.
  T Mixed(int specialPercent) {
    if (Percent() < specialPercent) return Special();
    return Ordinary(std::numeric_limits<T>::max_exponent - 2);
  }

  /// Sixteen elements. Half of the matrices are clean (moderate exponents),
  /// the other half carry specials in about one element out of five, so that
  /// both finite results and NaN/infinity propagation are well covered.
  void Matrix(T* out) {
    const bool clean = Percent() < 50;
    for (int i = 0; i < 16; ++i) out[i] = clean ? Ordinary(20) : Mixed(20);
  }

  /// An affine transform with mutually orthogonal rows in its 3x3 block:
  /// a random rotation with each row multiplied by a scale in
  /// [minScale, maxScale] (random sign), a translation of moderate size and
  /// the bottom row (0, 0, 0, 1).
  void OrthogonalAffine(T* out, T minScale, T maxScale) {
    // Rotation from a random unit quaternion, computed in double.
    std::normal_distribution<double> normal;
    double q[4];
    double length = 0;
    do {
      length = 0;
      for (double& x : q) {
        x = normal(m_Engine);
        length += x * x;
      }
    } while (length < 1e-6);
    length = std::sqrt(length);
    const double w = q[0] / length, x = q[1] / length, y = q[2] / length, z = q[3] / length;
    const double rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                   {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                   {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    std::uniform_real_distribution<double> scale(static_cast<double>(minScale), static_cast<double>(maxScale));
    std::uniform_real_distribution<double> translation(-100.0, 100.0);
    for (int r = 0; r < 3; ++r) {
      const double rowScale = (Percent() < 50 ? -1.0 : 1.0) * scale(m_Engine);
      for (int c = 0; c < 3; ++c) out[4 * c + r] = static_cast<T>(rotation[r][c] * rowScale);
      out[12 + r] = static_cast<T>(translation(m_Engine));
    }
    out[3] = out[7] = out[11] = T(0);
    out[15] = T(1);
  }

 private:
  int Percent() { return std::uniform_int_distribution<int>(0, 99)(m_Engine); }
  T Signed(T x) { return Percent() < 50 ? -x : x; }

  T QuietNaN() {
    // A quiet NaN with a random payload and sign.
    const T nan = std::numeric_limits<T>::quiet_NaN();
    if constexpr (sizeof(T) == 4) {
      return QTR::bits::FromBits(QTR::bits::Bits(nan) | (static_cast<std::uint32_t>(m_Engine()) & 0x803FFFFFu));
    } else {
      return QTR::bits::DoubleFromBits(QTR::bits::Bits(nan) | (m_Engine() & 0x8007FFFFFFFFFFFFull));
    }
  }

  std::mt19937_64 m_Engine;
};

}  // namespace ostrel_test

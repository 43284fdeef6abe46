// What every benchmark program shares below the harness: deterministic
// operands (the splitmix64 generator, random rotations) and storage at a
// chosen offset from a 64-byte boundary. Compiled with our flags and with the
// peers' (and into units built for different instruction sets): everything
// here has internal linkage, so each translation unit keeps its own code.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ostrel_bench {
namespace {

/// splitmix64: small, and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1.0p-53); }

 private:
  std::uint64_t state_;
};

using Elements = std::array<double, 16>;  // column-major, element (r, c) at 4c + r

/// A random rotation (from a random unit quaternion); rot[r][c] is row r,
/// column c.
using Rotation = std::array<std::array<double, 3>, 3>;
inline Rotation RandomRotation(Random& random) {
  double q[4], norm = 0;
  do {
    norm = 0;
    for (double& v : q) {
      v = random.Uniform(-1, 1);
      norm += v * v;
    }
  } while (norm < 1e-3 || norm > 1);
  norm = std::sqrt(norm);
  const double w = q[0] / norm, x = q[1] / norm, y = q[2] / norm, z = q[3] / norm;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

/// `count` objects of T, each starting `offset` bytes past a 64-byte
/// boundary (0 for the aligned types; the element size for the unaligned
/// ones, which promise only that alignment).
template <class T>
class Slots {
 public:
  Slots(unsigned count, std::size_t offset) : count_(count) {
    const std::size_t bytes = (count * sizeof(T) + offset + 63) / 64 * 64 + 64;
    raw_ = static_cast<unsigned char*>(std::aligned_alloc(64, bytes));
    if (!raw_) throw std::bad_alloc();
    first_ = reinterpret_cast<T*>(raw_ + offset);
    for (unsigned i = 0; i < count_; ++i) new (first_ + i) T();
    // The storage escapes, so that a clobber of memory covers it.
    benchmark::DoNotOptimize(first_);
  }
  ~Slots() {
    for (unsigned i = 0; i < count_; ++i) first_[i].~T();
    std::free(raw_);
  }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;

  T& operator[](unsigned i) { return first_[i]; }
  const T& operator[](unsigned i) const { return first_[i]; }
  unsigned size() const { return count_; }

 private:
  unsigned char* raw_;
  T* first_;
  unsigned count_;
};

}  // namespace
}  // namespace ostrel_bench

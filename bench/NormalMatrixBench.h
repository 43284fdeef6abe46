// What the normal-matrix benchmark programs share: operands (T*R*S*H
// transforms with non-uniform scales and shears, so that only a general
// inverse is right), storage at a chosen alignment, and the two runners.
// Compiled into units built for different instruction sets: everything here
// has internal linkage, so no copy built for one can stand in for another.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace ostrel_normal_bench {
namespace {

constexpr unsigned kCount = 1024;  // operands, and operations per iteration of the array runner
constexpr unsigned kRing = 8;      // operands the call runner cycles through

using Elements = std::array<double, 16>;  // column-major, element (r, c) at 4c + r

/// splitmix64: the same operands in every program.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1.0p-53); }

 private:
  std::uint64_t state_;
};

/// T*R*S*H: a random rotation, scales in [0.25, 4) per axis, a shear with
/// off-diagonal elements in [-1, 1), a translation in [-10, 10)^3.
inline Elements RandomTRS(Random& random) {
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
  const double rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  const double shear[3][3] = {
      {1, random.Uniform(-1, 1), random.Uniform(-1, 1)}, {0, 1, random.Uniform(-1, 1)}, {0, 0, 1}};
  double scale[3];
  for (double& s : scale) s = random.Uniform(0.25, 4);
  Elements e{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += rot[r][k] * shear[k][c] * scale[c];
      e[4 * c + r] = sum;
    }
    e[12 + r] = random.Uniform(-10, 10);
  }
  e[15] = 1;
  return e;
}

inline const std::array<Elements, kCount>& Operands() {
  static const std::array<Elements, kCount> operands = [] {
    std::array<Elements, kCount> o;
    Random random(0x4E0A3ull);
    for (Elements& e : o) e = RandomTRS(random);
    return o;
  }();
  return operands;
}

/// `count` objects of T, each `offset` bytes past a 64-byte boundary.
template <class T>
class Slots {
 public:
  Slots(unsigned count, std::size_t offset) : count_(count) {
    const std::size_t bytes = (count * sizeof(T) + offset + 63) / 64 * 64 + 64;
    raw_ = static_cast<unsigned char*>(std::aligned_alloc(64, bytes));
    if (!raw_) throw std::bad_alloc();
    first_ = reinterpret_cast<T*>(raw_ + offset);
    for (unsigned i = 0; i < count_; ++i) new (first_ + i) T();
    benchmark::DoNotOptimize(first_);  // escapes: a clobber of memory covers it
  }
  ~Slots() {
    for (unsigned i = 0; i < count_; ++i) first_[i].~T();
    std::free(raw_);
  }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;
  T& operator[](unsigned i) { return first_[i]; }

 private:
  unsigned char* raw_;
  T* first_;
  unsigned count_;
};

/// Runs `invert(out, in)` from distinct inputs into distinct outputs of
/// storage type S (Scalar elements first), either once per iteration over a
/// ring of operands ("call") or over all kCount per iteration ("array1024").
template <class Scalar, class S, class Invert>
void Run(benchmark::State& state, bool array, std::size_t offset, Invert invert) {
  Slots<S> in(kCount, offset), out(kCount, offset);
  for (unsigned i = 0; i < kCount; ++i)
    for (int k = 0; k < 16; ++k) reinterpret_cast<Scalar*>(&in[i])[k] = static_cast<Scalar>(Operands()[i][k]);
  if (array) {
    for (auto _ : state) {
      for (unsigned i = 0; i < kCount; ++i) invert(out[i], in[i]);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
  } else {
    unsigned i = 0;
    for (auto _ : state) {
      invert(out[i], in[i]);
      benchmark::ClobberMemory();
      i = (i + 1) & (kRing - 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  }
}

/// Registers `fn(state, array)` as "<operation>/call/<who>" and
/// "<operation>/array1024/<who>".
template <class Fn>
void RegisterBoth(const std::string& operation, const std::string& who, Fn fn) {
  benchmark::RegisterBenchmark((operation + "/call/" + who).c_str(), [fn](benchmark::State& s) { fn(s, false); });
  benchmark::RegisterBenchmark((operation + "/array1024/" + who).c_str(), [fn](benchmark::State& s) { fn(s, true); });
}

}  // namespace
}  // namespace ostrel_normal_bench

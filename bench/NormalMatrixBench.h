// What the normal-matrix benchmark programs share: operands (T*R*S*H
// transforms with non-uniform scales and shears, so that only a general
// inverse is right) and the two runners; the generator and the storage come
// from BenchBasics.h.
// Compiled into units built for different instruction sets: everything here
// has internal linkage, so no copy built for one can stand in for another.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "BenchBasics.h"

namespace ostrel_normal_bench {
namespace {

constexpr unsigned kCount = 1024;  // operands, and operations per iteration of the array runner
constexpr unsigned kRing = 8;      // operands the call runner cycles through

using ostrel_bench::Elements;
using ostrel_bench::Random;
using ostrel_bench::RandomRotation;
using ostrel_bench::Rotation;
using ostrel_bench::Slots;

/// T*R*S*H: a random rotation, scales in [0.25, 4) per axis, a shear with
/// off-diagonal elements in [-1, 1), a translation in [-10, 10)^3.
inline Elements RandomTRS(Random& random) {
  const Rotation rot = RandomRotation(random);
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

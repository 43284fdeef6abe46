// TransformPoints against glm's `M * vec4(p, 1)` loop, per point, in one
// program so that both run interleaved on the same machine state. Ours is a
// call into the library (its own flags, its kernel for the processor); glm
// is compiled in a unit of its own as its users build it (-O3 -DNDEBUG,
// x86-64 baseline) and again with -O3 -DNDEBUG -march=native.
// Ratios are read from one run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Transforms.h"
#include "RunContext.h"

#if OSTREL_BENCH_HAVE_GLM
#include "TransformPeers.h"
#endif

namespace {

template <typename T>
struct Scene {
  QTR::vTMatrix44<T, false> matrix;
  std::vector<QTR::vTPoint3<T>> in, out;

  explicit Scene(std::size_t n) : in(n), out(n) {
    std::mt19937 engine(1);
    std::uniform_real_distribution<double> value(-10, 10);
    matrix = QTR::vTMatrix44<T, false>::Translation(1, 2, 3);
    QTR::vTMatrix44<T, false>::MultiplyAB(matrix, matrix, QTR::vTMatrix44<T, false>::RotationAxis({1, 2, 3}, T(0.7)));
    for (auto& p : in) p = QTR::vTPoint3<T>(T(value(engine)), T(value(engine)), T(value(engine)));
  }
};

// Ours as a user runs it: the kernels the processor allows (the AVX batch
// for float where there is AVX).
template <typename T>
void OursTransformPoints(benchmark::State& state) {
  QTR::vStreamedActivation::EnableStreamedVersion();
  Scene<T> scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    QTR::TransformPoints(scene.matrix, scene.in.data(), scene.out.data(), scene.in.size());
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Ours capped at AVX (EnableKernelSet), to compare the widths in one run;
// skipped where the processor has no AVX.
template <typename T>
void OursTransformPointsAVX(benchmark::State& state) {
  if (!QTR::vStreamedActivation::EnableKernelSet("AVX")) {
    state.SkipWithError("no AVX");
    return;
  }
  Scene<T> scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    QTR::TransformPoints(scene.matrix, scene.in.data(), scene.out.data(), scene.in.size());
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  QTR::vStreamedActivation::EnableStreamedVersion();
}

#if OSTREL_BENCH_HAVE_GLM
// glm's loop, from one of its two builds (TransformPeers.cpp).
template <typename T, bool Native>
void GlmTransformPoints(benchmark::State& state) {
  Scene<T> scene(static_cast<std::size_t>(state.range(0)));
  const T* in = &scene.in[0].x;
  T* out = &scene.out[0].x;
  const std::size_t n = scene.in.size();
  for (auto _ : state) {
    if (Native)
      transform_peers_native::GlmTransformPoints(scene.matrix.m, in, out, n);
    else
      transform_peers::GlmTransformPoints(scene.matrix.m, in, out, n);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
#endif

// Interleaved: ours and the peer for each size in turn.
#if OSTREL_BENCH_HAVE_GLM
#define OSTREL_TRANSFORM_PAIR(T)                                                           \
  BENCHMARK_TEMPLATE(OursTransformPoints, T)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);    \
  BENCHMARK_TEMPLATE(OursTransformPointsAVX, T)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536); \
  BENCHMARK_TEMPLATE(GlmTransformPoints, T, false)                                         \
      ->Name("GlmTransformPoints<" #T ">")                                                 \
      ->Arg(16)                                                                            \
      ->Arg(256)                                                                           \
      ->Arg(4096)                                                                          \
      ->Arg(65536);                                                                        \
  BENCHMARK_TEMPLATE(GlmTransformPoints, T, true)                                          \
      ->Name("GlmTransformPoints<" #T ">+native")                                          \
      ->Arg(16)                                                                            \
      ->Arg(256)                                                                           \
      ->Arg(4096)                                                                          \
      ->Arg(65536);
#else
#define OSTREL_TRANSFORM_PAIR(T) BENCHMARK_TEMPLATE(OursTransformPoints, T)->Arg(16)->Arg(256)->Arg(4096);
#endif
OSTREL_TRANSFORM_PAIR(float)
OSTREL_TRANSFORM_PAIR(double)

}  // namespace

int main(int argc, char** argv) {
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

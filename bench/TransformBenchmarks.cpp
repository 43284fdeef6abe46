// TransformPoints against glm's `M * vec4(p, 1)` loop, per point, in one
// program so that both run interleaved on the same machine state. Ours is a
// call into the library (its own flags, its kernel for the processor); glm
// is compiled here as its users build it (-O3 -DNDEBUG, x86-64 baseline).
// Ratios are read from one run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Transforms.h"
#include "RunContext.h"

#if OSTREL_BENCH_HAVE_GLM
#include <glm/glm.hpp>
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

#if OSTREL_BENCH_HAVE_GLM
template <typename T>
void GlmTransformPoints(benchmark::State& state) {
  using Vec3 = glm::vec<3, T>;
  using Vec4 = glm::vec<4, T>;
  using Mat4 = glm::mat<4, 4, T>;
  Scene<T> scene(static_cast<std::size_t>(state.range(0)));
  Mat4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m[c][r] = scene.matrix(r, c);
  const Vec3* in = reinterpret_cast<const Vec3*>(scene.in.data());
  Vec3* out = reinterpret_cast<Vec3*>(scene.out.data());
  const std::size_t n = scene.in.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    for (std::size_t i = 0; i < n; ++i) out[i] = Vec3(m * Vec4(in[i], 1));
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
#endif

// Interleaved: ours and the peer for each size in turn.
#if OSTREL_BENCH_HAVE_GLM
#define OSTREL_TRANSFORM_PAIR(T)                                            \
  BENCHMARK_TEMPLATE(OursTransformPoints, T)->Arg(16)->Arg(256)->Arg(4096); \
  BENCHMARK_TEMPLATE(GlmTransformPoints, T)->Arg(16)->Arg(256)->Arg(4096);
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

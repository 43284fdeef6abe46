// ComputeNormalMatrix next to the peers' general affine inverse transposes,
// in one program per instruction set so that the ratios come from one run:
// ostrel_normal_bench_x86-64 times our default kernels against the peers
// built for the baseline, ostrel_normal_bench_avx our AVX kernels against
// the peers built with -mavx -mno-fma (PeerNormalMatrixBenchmarks.cpp). This
// unit and main stay baseline: the AVX program stops on a processor without
// AVX before any AVX code runs.
#include <cstdio>

#include "NormalMatrixBench.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"

namespace ostrel_normal_bench {

void RegisterPeerNormalMatrixBenchmarks();

namespace {

#if OSTREL_NORMAL_BENCH_AVX
const char* const kOurs = "ostrel-avx";
#else
const char* const kOurs = "ostrel";
#endif

template <class M>
void RegisterOurs(const char* operation) {
  using T = typename M::value_type;
  RegisterBoth(operation, kOurs, [](benchmark::State& state, bool array) {
    Run<T, M>(state, array, alignof(M) > sizeof(T) ? 0 : sizeof(T),
              [](M& out, const M& in) { benchmark::DoNotOptimize(M::ComputeNormalMatrix(out, in)); });
  });
}

}  // namespace
}  // namespace ostrel_normal_bench

int main(int argc, char** argv) {
  using namespace ostrel_normal_bench;
#if OSTREL_NORMAL_BENCH_AVX
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx")) {
    std::printf("this processor has no AVX: the AVX normal-matrix benchmarks are skipped\n");
    return 0;
  }
  QTR::vStreamedActivation::EnableStreamedVersion();
#else
  QTR::vStreamedActivation::DisableStreamedVersion();
#endif
  // Ours and the peers' of one operation next to each other; with
  // --benchmark_enable_random_interleaving the repetitions interleave too.
  RegisterOurs<QTR::vMatrix44f>("normal_f");
  RegisterOurs<QTR::vMatrix44fA>("normal_fA");
  RegisterOurs<QTR::vMatrix44d>("normal_d");
  RegisterOurs<QTR::vMatrix44dA>("normal_dA");
  RegisterPeerNormalMatrixBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

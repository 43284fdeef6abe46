// ComputeNormalMatrix and the batch ComputeNormalMatrices next to the peers'
// general affine inverse transposes,
// in one program per instruction set so that the ratios come from one run:
// ostrel_normal_bench_x86-64 times our default kernels against the peers
// built for the baseline, ostrel_normal_bench_avx our AVX kernels against
// the peers built with -mavx -mno-fma (PeerNormalMatrixBenchmarks.cpp). This
// unit and main stay baseline: the AVX program stops on a processor without
// AVX before any AVX code runs.
#include <cstdio>
#include <string>

#include "NormalMatrixBench.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "RunContext.h"

// The peers built as their users build them, and again with -march=native
// (their namespace renamed).
namespace ostrel_normal_bench_native {
void RegisterPeerNormalMatrixBenchmarks();
}  // namespace ostrel_normal_bench_native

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

// ComputeNormalMatrices over the kCount operands of the array runner, into
// distinct outputs, in one call per iteration ("<operation>/batch1024/<who>",
// per matrix next to the peers' array1024 loops). With `answers` the call
// also writes the invertible flags.
template <class M>
void RegisterBatch(const char* operation, bool answers) {
  using T = typename M::value_type;
  const std::string who = std::string(kOurs) + (answers ? "-invertible" : "");
  benchmark::RegisterBenchmark((std::string(operation) + "/batch1024/" + who).c_str(),
                               [answers](benchmark::State& state) {
                                 const std::size_t offset = alignof(M) > sizeof(T) ? 0 : sizeof(T);
                                 Slots<M> in(kCount, offset), out(kCount, offset);
                                 bool invertible[kCount];
                                 for (unsigned i = 0; i < kCount; ++i)
                                   for (int k = 0; k < 16; ++k) in[i].m[k] = static_cast<T>(Operands()[i][k]);
                                 for (auto _ : state) {
                                   M::ComputeNormalMatrices(&out[0], &in[0], kCount, answers ? invertible : nullptr);
                                   benchmark::ClobberMemory();
                                 }
                                 state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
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
  RegisterBatch<QTR::vMatrix44f>("normal_f", false);
  RegisterBatch<QTR::vMatrix44fA>("normal_fA", false);
  RegisterBatch<QTR::vMatrix44d>("normal_d", false);
  RegisterBatch<QTR::vMatrix44d>("normal_d", true);
  RegisterBatch<QTR::vMatrix44dA>("normal_dA", false);
  RegisterPeerNormalMatrixBenchmarks();
  ostrel_normal_bench_native::RegisterPeerNormalMatrixBenchmarks();
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

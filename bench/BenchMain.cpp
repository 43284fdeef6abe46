// Entry of every benchmark program. Built for the x86-64 baseline in every
// program, so that a program whose benchmarks need AVX can say so and stop
// on a processor without it before any of its AVX code runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrel_bench {

unsigned g_iterationUnit = 0;

// Each program defines the registrations of its own benchmark sources
// (CMakeLists.txt says which program this is).
#if OSTREL_BENCH_OURS
void RegisterOstrelMatrixBenchmarks();
void RegisterOstrelVolumeBenchmarks();
#else
void RegisterPeerMatrixBenchmarks();
#if OSTREL_BENCH_PEER_VOLUMES
void RegisterPeerVolumeBenchmarks();
#endif
#endif

void RegisterAll() {
#if OSTREL_BENCH_OURS
  RegisterOstrelMatrixBenchmarks();
  RegisterOstrelVolumeBenchmarks();
#else
  RegisterPeerMatrixBenchmarks();
#if OSTREL_BENCH_PEER_VOLUMES
  RegisterPeerVolumeBenchmarks();
#endif
#endif
}

}  // namespace ostrel_bench

int main(int argc, char** argv) {
#if OSTREL_BENCH_NEEDS_AVX
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx")) {
    std::printf("this processor has no AVX: the AVX peer benchmarks are skipped\n");
    return 0;
  }
#endif
  // --ostrel_iterations=N: fixed iteration counts (N units of about 256
  // operations each), for instruction counting under callgrind.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ostrel_iterations=", 20) == 0)
      ostrel_bench::g_iterationUnit = static_cast<unsigned>(std::strtoul(argv[i] + 20, nullptr, 10));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;

  ostrel_bench::RegisterAll();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

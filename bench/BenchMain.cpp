// Entry of both benchmark programs. Built for the x86-64 baseline, so that
// the AVX program can say so and stop on a processor without AVX before any
// of its AVX code runs (nothing of it runs at load: the peers' objects have
// no dynamic initialiser that computes, and registration happens here).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RunContext.h"

namespace ostrel_bench {

unsigned g_iterationUnit = 0;

// Ours, the floor and the peers of one instruction set, in one program
// (CMakeLists.txt says which).
bool RegisterOstrelMatrixBenchmarks();
void RegisterPeerMatrixBenchmarks();
#if !OSTREL_BENCH_AVX_PROGRAM
void RegisterOstrelVolumeBenchmarks();
void RegisterPeerVolumeBenchmarks();
#endif

bool RegisterAll() {
  if (!RegisterOstrelMatrixBenchmarks()) return false;
  RegisterPeerMatrixBenchmarks();
#if !OSTREL_BENCH_AVX_PROGRAM
  RegisterOstrelVolumeBenchmarks();
  RegisterPeerVolumeBenchmarks();
#endif
  return true;
}

}  // namespace ostrel_bench

#if OSTREL_BENCH_HAVE_NATIVE_PEERS
// The same peers built with -march=native (their namespace renamed).
namespace ostrel_bench_native {
unsigned g_iterationUnit = 0;
void RegisterPeerMatrixBenchmarks();
#if !OSTREL_BENCH_AVX_PROGRAM
void RegisterPeerVolumeBenchmarks();
#endif
}  // namespace ostrel_bench_native
#endif

int main(int argc, char** argv) {
#if OSTREL_BENCH_AVX_PROGRAM
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx")) {
    std::printf("this processor has no AVX: the AVX benchmarks are skipped\n");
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
#if OSTREL_BENCH_HAVE_NATIVE_PEERS
  ostrel_bench_native::g_iterationUnit = ostrel_bench::g_iterationUnit;
#endif

  if (!ostrel_bench::RegisterAll()) return 1;
#if OSTREL_BENCH_HAVE_NATIVE_PEERS
  ostrel_bench_native::RegisterPeerMatrixBenchmarks();
#if !OSTREL_BENCH_AVX_PROGRAM
  ostrel_bench_native::RegisterPeerVolumeBenchmarks();
#endif
#endif

  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

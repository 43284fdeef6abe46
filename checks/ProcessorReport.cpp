// Says what the processor it runs on offers, as the kernel library and the
// compiler's own CPUID query see it. With --expect-no-avx it fails when either
// sees AVX: the emulated run (preset noavx) uses it to prove that its
// processor really lacks AVX.
#include <cstdio>
#include <cstring>

#include "OstrelKernel/CPUInfos.h"

int main(int argc, char** argv) {
  const bool expectNoAVX = argc > 1 && std::strcmp(argv[1], "--expect-no-avx") == 0;
  QTR::vCPUInfos infos{};
  QTR::GetCPUInfos(infos);
  const bool kernelSeesAVX = (infos.uFeatures & 0x20) != 0;
  __builtin_cpu_init();
  const bool cpuidSeesAVX = __builtin_cpu_supports("avx") != 0;
  std::printf("GetCPUInfos features 0x%02x: AVX %s; CPUID: AVX %s, SSE4.2 %s\n", infos.uFeatures,
              kernelSeesAVX ? "yes" : "no", cpuidSeesAVX ? "yes" : "no",
              __builtin_cpu_supports("sse4.2") ? "yes" : "no");
  if (expectNoAVX && (kernelSeesAVX || cpuidSeesAVX)) {
    std::fprintf(stderr, "this processor has AVX: the run does not test a processor without it\n");
    return 1;
  }
  return 0;
}

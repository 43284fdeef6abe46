// GetCPUInfos: on x86-64 asks the processor with CPUID and the operating
// system with XGETBV, so that the AVX flag is set only where AVX instructions
// can run. On AArch64 there is no CPUID and none of the record's x86 feature
// bits applies: no feature, no leaf, no vendor (NEON is always there).
#include "OstrelKernel/CPUInfos.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstring>

#include "KernelState.h"

namespace QTR {
namespace {

#if defined(__x86_64__)

// XCR0 bits 1 (SSE state) and 2 (AVX state): the OS saves the YMM registers.
constexpr unsigned kYmmStateSaved = 0x6;

unsigned long long ReadXcr0() {
  unsigned eax = 0;
  unsigned edx = 0;
  // xgetbv with ecx = 0, spelled as bytes so that no -mxsave is needed.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

std::uint8_t ProcessorFeatures(unsigned maxLeaf) {
  if (maxLeaf < 1) return 0;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  std::uint8_t features = 0;
  if (edx & bit_SSE) features |= kCPUFeatureSSE;
  if (edx & bit_SSE2) features |= kCPUFeatureSSE2;
  if (ecx & bit_SSE3) features |= kCPUFeatureSSE3;
  if (ecx & bit_SSSE3) features |= kCPUFeatureSSSE3;
  if (ecx & bit_SSE4_1) features |= kCPUFeatureSSE41;
  if (ecx & bit_SSE4_2) features |= kCPUFeatureSSE42;
  const bool avx = (ecx & bit_AVX) && (ecx & bit_OSXSAVE) && (ReadXcr0() & kYmmStateSaved) == kYmmStateSaved;
  if (avx) {
    features |= kCPUFeatureAVX;
    if (maxLeaf >= 7) {
      __cpuid_count(7, 0, eax, ebx, ecx, edx);
      if (ebx & bit_AVX2) features |= kCPUFeatureAVX2;
    }
  }
  return features;
}

void AskProcessor(vCPUInfos& infos) {
  unsigned maxLeaf = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, maxLeaf, ebx, ecx, edx);
  infos.uMaxLeaf = maxLeaf;
  std::memcpy(infos.szVendor + 0, &ebx, 4);
  std::memcpy(infos.szVendor + 4, &edx, 4);
  std::memcpy(infos.szVendor + 8, &ecx, 4);
  infos.uFeatures = ProcessorFeatures(maxLeaf);
}
#else
void AskProcessor(vCPUInfos&) {}
#endif

}  // namespace

void GetCPUInfos(vCPUInfos& infos) {
  std::memset(&infos, 0, sizeof infos);
  AskProcessor(infos);
  const int forced = kernel_state::g_ForcedCpuFeatures.load(std::memory_order_relaxed);
  if (forced >= 0) infos.uFeatures = static_cast<std::uint8_t>(forced);
}

}  // namespace QTR

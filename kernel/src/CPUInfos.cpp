// GetCPUInfos: on x86-64 asks the processor with CPUID and the operating
// system with XGETBV, so that the AVX and AVX-512 flags are set only where
// their instructions can run. CPUID and XGETBV are spelled once each, for
// GCC and Clang (<cpuid.h>, the instruction's bytes) and for MSVC (<intrin.h>). On AArch64 there is no CPUID and none
// of the record's x86 feature bits applies: no feature, no leaf, no vendor (NEON is always there).
#include "OstrelKernel/CPUInfos.h"

#if defined(_MSC_VER) && defined(_M_X64)
#include <intrin.h>
#define OSTREL_X86_64 1
#elif defined(__x86_64__)
#include <cpuid.h>
#define OSTREL_X86_64 1
#endif

#include <cstring>

#include "KernelState.h"

namespace QTR {
namespace {

#if defined(OSTREL_X86_64)

// CPUID bits this file reads (the Intel and AMD manuals' numbering).
constexpr unsigned kLeaf1EdxSse = 1u << 25, kLeaf1EdxSse2 = 1u << 26;
constexpr unsigned kLeaf1EcxSse3 = 1u << 0, kLeaf1EcxSsse3 = 1u << 9, kLeaf1EcxSse41 = 1u << 19,
                   kLeaf1EcxSse42 = 1u << 20, kLeaf1EcxAvx = 1u << 28;
constexpr unsigned kLeaf1EcxOsxsave = 1u << 27;
constexpr unsigned kLeaf7EbxAvx2 = 1u << 5;
constexpr unsigned kLeaf7EbxAvx512F = 1u << 16;
constexpr unsigned kLeaf7EbxAvx512VL = 1u << 31;
// XCR0 bits 1 (SSE state) and 2 (AVX state): the OS saves the YMM registers;
// bits 5, 6 and 7 (opmask, upper halves of ZMM0-15, ZMM16-31) with them:
// the ZMM and opmask state.
constexpr unsigned long long kYmmStateSaved = 0x6;
constexpr unsigned long long kZmmStateSaved = 0xe6;

// CPUID leaf `leaf`, subleaf `subleaf`: eax, ebx, ecx, edx.
void Cpuid(unsigned leaf, unsigned subleaf, unsigned (&r)[4]) {
#if defined(_MSC_VER)
  int registers[4];
  __cpuidex(registers, static_cast<int>(leaf), static_cast<int>(subleaf));
  for (int i = 0; i < 4; ++i) r[i] = static_cast<unsigned>(registers[i]);
#else
  __cpuid_count(leaf, subleaf, r[0], r[1], r[2], r[3]);
#endif
}

// XCR0, the state the operating system saves. Only called where CPUID says
// OSXSAVE.
unsigned long long ReadXcr0() {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  unsigned eax = 0;
  unsigned edx = 0;
  // xgetbv with ecx = 0, spelled as bytes so that no -mxsave is needed.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
#endif
}

// Fills the record's feature bytes.
void ProcessorFeatures(unsigned maxLeaf, vCPUInfos& infos) {
  if (maxLeaf < 1) return;
  unsigned leaf1[4];
  Cpuid(1, 0, leaf1);
  const unsigned ecx = leaf1[2], edx = leaf1[3];
  std::uint8_t features = 0;
  if (edx & kLeaf1EdxSse) features |= kCPUFeatureSSE;
  if (edx & kLeaf1EdxSse2) features |= kCPUFeatureSSE2;
  if (ecx & kLeaf1EcxSse3) features |= kCPUFeatureSSE3;
  if (ecx & kLeaf1EcxSsse3) features |= kCPUFeatureSSSE3;
  if (ecx & kLeaf1EcxSse41) features |= kCPUFeatureSSE41;
  if (ecx & kLeaf1EcxSse42) features |= kCPUFeatureSSE42;
  const unsigned long long xcr0 = (ecx & kLeaf1EcxOsxsave) ? ReadXcr0() : 0;
  const bool avx = (ecx & kLeaf1EcxAvx) && (xcr0 & kYmmStateSaved) == kYmmStateSaved;
  if (avx) {
    features |= kCPUFeatureAVX;
    if (maxLeaf >= 7) {
      unsigned leaf7[4];
      Cpuid(7, 0, leaf7);
      const unsigned ebx = leaf7[1];
      if (ebx & kLeaf7EbxAvx2) features |= kCPUFeatureAVX2;
      if ((ebx & kLeaf7EbxAvx512F) && (ebx & kLeaf7EbxAvx512VL) && (xcr0 & kZmmStateSaved) == kZmmStateSaved)
        infos.uExtendedFeatures |= kCPUFeatureAVX512;
    }
  }
  infos.uFeatures = features;
}

void AskProcessor(vCPUInfos& infos) {
  unsigned leaf0[4];
  Cpuid(0, 0, leaf0);
  infos.uMaxLeaf = leaf0[0];
  std::memcpy(infos.szVendor + 0, &leaf0[1], 4);
  std::memcpy(infos.szVendor + 4, &leaf0[3], 4);
  std::memcpy(infos.szVendor + 8, &leaf0[2], 4);
  ProcessorFeatures(infos.uMaxLeaf, infos);
}
#else
void AskProcessor(vCPUInfos&) {}
#endif

}  // namespace

void GetCPUInfos(vCPUInfos& infos) {
  std::memset(&infos, 0, sizeof infos);
  AskProcessor(infos);
  const int forced = kernel_state::g_ForcedCpuFeatures.load(std::memory_order_relaxed);
  if (forced >= 0) {
    infos.uFeatures = static_cast<std::uint8_t>(forced & 0xff);
    infos.uExtendedFeatures = static_cast<std::uint8_t>(forced >> 8);
  }
}

}  // namespace QTR

/// \file
/// Processor features as the kernel library reports them: GetCPUInfos fills
/// a vCPUInfos record, whose first byte holds the kCPUFeature bits.
///
/// \code
/// QTR::vCPUInfos infos;
/// QTR::GetCPUInfos(infos);
/// bool avx = (infos.uFeatures & QTR::kCPUFeatureAVX) != 0;  // AVX, and the OS saves its state
/// \endcode
#pragma once

#include <cstdint>

#include "OstrelKernel/Export.h"

namespace QTR {

/// Processor features. The first byte is a set of flags; each flag is set only
/// when the processor has the feature and the operating system lets it run.
struct vCPUInfos {
  /// Bit 0: SSE, 1: SSE2, 2: SSE3, 3: SSSE3, 4: SSE4.1, 5: AVX (with the YMM
  /// state saved by the operating system), 6: SSE4.2, 7: AVX2.
  std::uint8_t uFeatures;
  /// Bit 0: AVX-512F and AVX-512VL, with the ZMM and opmask state saved by
  /// the operating system (kCPUFeatureAVX512). The other bits are 0.
  std::uint8_t uExtendedFeatures;
  /// Reserved, always 0.
  std::uint8_t uReserved[2];
  /// Highest standard CPUID leaf.
  std::uint32_t uMaxLeaf;
  /// Vendor string, NUL-terminated.
  char szVendor[16];
};

/// Bits of vCPUInfos::uFeatures.
enum : std::uint8_t {
  kCPUFeatureSSE = 0x01,    ///< SSE
  kCPUFeatureSSE2 = 0x02,   ///< SSE2
  kCPUFeatureSSE3 = 0x04,   ///< SSE3
  kCPUFeatureSSSE3 = 0x08,  ///< SSSE3
  kCPUFeatureSSE41 = 0x10,  ///< SSE4.1
  kCPUFeatureAVX = 0x20,    ///< AVX, with the YMM state saved by the operating system
  kCPUFeatureSSE42 = 0x40,  ///< SSE4.2
  kCPUFeatureAVX2 = 0x80,   ///< AVX2
};

/// Bits of vCPUInfos::uExtendedFeatures.
enum : std::uint8_t {
  /// AVX-512 Foundation and Vector Length extensions, with the ZMM registers
  /// and the opmasks saved by the operating system.
  kCPUFeatureAVX512 = 0x01,
};

/// Fills every field of `infos` from CPUID (and XGETBV for the state that the
/// operating system saves). Thread-safe; asks the processor on every call.
/// On AArch64 (no CPUID, none of these features) every field is 0: no AVX.
OSTREL_KERNEL_API void GetCPUInfos(vCPUInfos& infos);

}  // namespace QTR

// The vector unit's floating-point control register, for the tests that run
// the kernels under a caller's environment: MXCSR on x86-64, FPCR on AArch64;
// elsewhere the rounding mode of <cfenv> alone (the standard has no flush
// modes), in the same two bits, and on WebAssembly, which rounds to nearest
// only, nothing but that one mode.
//
// What differs: x86 flushes subnormal results (flush-to-zero, MXCSR bit 15)
// and subnormal inputs (denormals-are-zero, bit 6) apart; AArch64 has one bit
// (FPCR.FZ, bit 24) that flushes both. The rounding field is MXCSR bits
// 13-14 and FPCR bits 22-23; the tests go through all four values of either.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

namespace ostrel_test {

using FloatControl = std::uint64_t;

#if defined(__x86_64__)
inline FloatControl ReadFloatControl() { return _mm_getcsr(); }
inline void WriteFloatControl(FloatControl value) { _mm_setcsr(static_cast<unsigned>(value)); }
constexpr int kRoundingShift = 13;
constexpr FloatControl kFlushResults = 0x8000u, kFlushInputs = 0x0040u;
#elif defined(__aarch64__)
inline FloatControl ReadFloatControl() {
  FloatControl value;
  __asm__ volatile("mrs %0, fpcr" : "=r"(value));
  return value;
}
inline void WriteFloatControl(FloatControl value) { __asm__ volatile("msr fpcr, %0" : : "r"(value)); }
constexpr int kRoundingShift = 22;
constexpr FloatControl kFlushResults = FloatControl{1} << 24, kFlushInputs = kFlushResults;  // FZ: both at once
#else
constexpr int kRoundingShift = 0;
constexpr FloatControl kFlushResults = 0, kFlushInputs = 0;  // no flush modes to set
#if defined(__wasm__)
constexpr int kStandardRoundings[] = {FE_TONEAREST};
#else
// In MXCSR's order: nearest, down, up, toward zero.
constexpr int kStandardRoundings[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
#endif
inline FloatControl ReadFloatControl() {
  const int mode = std::fegetround();
  for (unsigned k = 0; k < sizeof kStandardRoundings / sizeof kStandardRoundings[0]; ++k) {
    if (kStandardRoundings[k] == mode) return k;
  }
  return 0;
}
inline void WriteFloatControl(FloatControl value) {
  if ((value & 3) < sizeof kStandardRoundings / sizeof kStandardRoundings[0])
    std::fesetround(kStandardRoundings[value & 3]);
}
#endif

/// How many rounding modes a test can set: the first kRoundingModes values
/// of the rounding field (nearest, down, up, toward zero).
#if defined(__x86_64__) || defined(__aarch64__)
constexpr unsigned kRoundingModes = 4;
#else
constexpr unsigned kRoundingModes = sizeof kStandardRoundings / sizeof kStandardRoundings[0];
#endif

/// The rounding field and the flush bits: what a kernel must leave as it
/// found it.
constexpr FloatControl kRoundingBits = FloatControl{3} << kRoundingShift;
constexpr FloatControl kControlBits = kRoundingBits | kFlushResults | kFlushInputs;

/// `base` with rounding field `mode` (0-3) and the flush bits `flush`.
inline FloatControl WithControl(FloatControl base, unsigned mode, FloatControl flush) {
  return (base & ~kControlBits) | (FloatControl{mode} << kRoundingShift) | flush;
}

/// Every distinct flush setting: none, results, inputs, both (x86); none,
/// both (AArch64).
inline std::vector<FloatControl> FlushSettings() {
  if (kFlushResults == 0) return {0};
  if (kFlushResults == kFlushInputs) return {0, kFlushResults};
  return {0, kFlushResults, kFlushInputs, kFlushResults | kFlushInputs};
}

/// Subnormal inputs and results both read and written as zero.
constexpr FloatControl kFlushSubnormals = kFlushResults | kFlushInputs;

}  // namespace ostrel_test

// Bit patterns of float and double: for exact comparisons, messages and
// values best written by their pattern. Shared by the library's in-tree
// programs (tests, fuzzers, benchmarks, demo) through the internal headers.
#pragma once

#include <cstdint>
#include <cstring>

namespace QTR {
namespace bits {

/// The bits of x.
inline std::uint32_t Bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

/// The float with the given bits (signalling NaNs, payloads, subnormals).
/// Float only: with a double twin, an unsigned long argument would silently
/// pick it; use DoubleFromBits for double.
inline float FromBits(std::uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
inline double DoubleFromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

}  // namespace bits
}  // namespace QTR

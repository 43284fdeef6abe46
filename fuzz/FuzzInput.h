// What the differential fuzzers share: turning input bytes into operands,
// the floating-point environment an input asks for, and the bitwise
// comparison that reports a finding.
//
// Input layout: byte 0 chooses the floating-point environment; then every
// operand takes one record of a kind byte and a payload (8 bytes for double,
// 4 for float). Missing bytes read as zero. The kind decides how the payload
// becomes a value, so that the mutator reaches the values that matter
// (infinities, NaN with payloads, -0, subnormals, cancelling magnitudes)
// without losing raw bit patterns:
//   0, 1, 7  raw bits: every pattern, NaN payloads and signalling NaN included
//   2        a small integer, payload byte / 4 (exact in every format)
//   3        one of a table of edge values
//   4        raw mantissa and sign with an exponent near 1 (moderate values)
//   5        raw mantissa and sign with a zero exponent (subnormal or zero)
//   6        a power of two, exponent from the payload, sign from it too
#pragma once

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "Bits.h"
#include "reference/MatrixReference.h"

namespace ostrel_test {

// Entries of the edge-value table (kind 3). fuzz/make-seeds.py indexes the
// table by position, so its EDGE_VALUE_COUNT must change with this.
constexpr std::size_t kEdgeValueCount = 24;

// The bit pattern type of T, and the T with a given pattern, for the
// templates below (math/Bits.h names float and double apart).
template <typename T>
using BitsOf = decltype(QTR::bits::Bits(T()));

template <typename T>
T ValueOfBits(BitsOf<T> bits) {
  if constexpr (sizeof(T) == 8) {
    return QTR::bits::DoubleFromBits(bits);
  } else {
    return QTR::bits::FromBits(bits);
  }
}

// Reads the input front to back; past the end every byte is zero.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : (++position_, 0); }

  std::uint64_t Payload(unsigned bytes) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= std::uint64_t(Byte()) << (8 * i);
    return value;
  }

  template <typename T>
  T Value() {
    using B = BitsOf<T>;
    constexpr unsigned kBits = 8 * sizeof(T);
    constexpr unsigned kMantissaBits = std::numeric_limits<T>::digits - 1;
    constexpr B kSign = B(1) << (kBits - 1);
    constexpr B kMantissa = (B(1) << kMantissaBits) - 1;
    constexpr B kBias = (B(1) << (kBits - kMantissaBits - 2)) - 1;
    const std::uint8_t kind = Byte() & 7u;
    const B payload = B(Payload(sizeof(T)));
    switch (kind) {
      case 2:
        return T(static_cast<std::int8_t>(payload & 0xFFu)) / T(4);
      case 3:
        return EdgeValue<T>(payload);
      case 4: {
        const B exponent = kBias - 8 + ((payload >> kMantissaBits) & 15u);
        return ValueOfBits<T>((payload & (kSign | kMantissa)) | (exponent << kMantissaBits));
      }
      case 5:
        return ValueOfBits<T>(payload & (kSign | kMantissa));
      case 6: {
        const int exponent = int((payload >> 1) % (std::numeric_limits<T>::max_exponent * 2 + 52)) -
                             std::numeric_limits<T>::max_exponent - 50;
        const T magnitude = std::ldexp(T(1), exponent);
        return (payload & 1u) ? -magnitude : magnitude;
      }
      default:
        return ValueOfBits<T>(payload);
    }
  }

 private:
  template <typename T>
  static T EdgeValue(BitsOf<T> payload) {
    using L = std::numeric_limits<T>;
    const T big = std::ldexp(T(1), L::digits);  // 2^53 or 2^24: cancels with 1
    const T table[] = {T(0),
                       -T(0),
                       L::infinity(),
                       -L::infinity(),
                       L::quiet_NaN(),
                       -L::quiet_NaN(),
                       L::signaling_NaN(),
                       ValueOfBits<T>(QTR::bits::Bits(L::quiet_NaN()) | BitsOf<T>(0x2A)),  // a payload
                       L::denorm_min(),
                       -L::denorm_min(),
                       ValueOfBits<T>(QTR::bits::Bits(L::min()) - 1),  // largest subnormal
                       L::min(),
                       -L::min(),
                       L::max(),
                       -L::max(),
                       T(1),
                       -T(1),
                       big,
                       -big,
                       T(0.5),
                       L::epsilon(),
                       T(3),
                       T(0.1),
                       std::sqrt(L::max())};
    static_assert(sizeof table / sizeof table[0] == kEdgeValueCount, "the seeds index this table");
    return table[payload % kEdgeValueCount];
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Holds the floating-point environment that the input asks for (rounding
// mode, flush-to-zero, denormals-are-zero) for as long as it lives; every
// kernel and its reference run under the same one.
class ScopedFloatEnvironment {
 public:
  explicit ScopedFloatEnvironment(std::uint8_t choice) : saved_(_mm_getcsr()) {
    unsigned csr = saved_ & ~(0x6000u | 0x8000u | 0x0040u);
    // Most inputs keep the default environment; the rest try the others.
    if (choice & 0x80u) {
      csr |= (choice & 3u) << 13;       // rounding: nearest, down, up, toward zero
      if (choice & 4u) csr |= 0x8000u;  // flush to zero
      if (choice & 8u) csr |= 0x0040u;  // denormals are zero
    }
    _mm_setcsr(csr);
  }
  ~ScopedFloatEnvironment() { _mm_setcsr(saved_); }
  ScopedFloatEnvironment(const ScopedFloatEnvironment&) = delete;
  ScopedFloatEnvironment& operator=(const ScopedFloatEnvironment&) = delete;
  static unsigned Current() { return _mm_getcsr(); }

 private:
  unsigned saved_;
};

template <typename T>
void PrintValues(const char* label, const T* values, std::size_t count) {
  std::fprintf(stderr, "  %-10s", label);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(stderr, " %0*llx", int(2 * sizeof(T)), static_cast<unsigned long long>(QTR::bits::Bits(values[i])));
    if (i % 4 == 3 && i + 1 < count) std::fprintf(stderr, "\n  %-10s", "");
  }
  std::fprintf(stderr, "\n");
}

// A finding: say what differed and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "FINDING: %s (MXCSR %08x)\n", what, ScopedFloatEnvironment::Current());
  std::abort();
}

// Compares `count` results element by element; `exact` asks for the same
// bits also for NaN (copies move values bit for bit).
template <typename T>
void Compare(const char* what, const T* got, const T* expected, std::size_t count, bool exact = false) {
  for (std::size_t i = 0; i < count; ++i) {
    const bool same = exact ? QTR::bits::Bits(got[i]) == QTR::bits::Bits(expected[i]) : SameResult(got[i], expected[i]);
    if (!same) {
      std::fprintf(stderr, "FINDING: %s differs at element %zu\n", what, i);
      PrintValues("got", got, count);
      PrintValues("expected", expected, count);
      Finding(what);
    }
  }
}

}  // namespace ostrel_test

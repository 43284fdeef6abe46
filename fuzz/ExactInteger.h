// Exact signed integers of up to 64 * 32 bits for the ray fuzzer's exact
// decisions over the whole float range (a float is an integer times 2^-149,
// up to 2^277; a triple product of differences times a direction needs about
// 840 bits). Sign and magnitude, the magnitude in little-endian 32-bit limbs;
// only what the fuzzer asks: from a float, +, -, *, sign, comparison, and an
// approximate double for the margins.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ostrel_test {

// Does integer arithmetic that never rounds, and aborts when a result might need more than kLimbs
// limbs instead of wrapping. Values enter through the 64-bit constructor or FromDouble, which
// scales a floating-point number by a power of two, so operands that are added or compared must
// share the same scale. The signed operators choose between the private magnitude helpers and then
// set the sign themselves. Results are kept trimmed, with zero held as no limbs and a clear sign,
// and Sign and the comparisons rely on that form.
class ExactInteger {
 public:
  static constexpr int kLimbs = 64;

  ExactInteger() = default;
  explicit ExactInteger(std::int64_t v) {
    negative_ = v < 0;
    // Negating in unsigned arithmetic also covers the most negative value, whose magnitude 2^63
    // does not fit in int64_t.
    std::uint64_t m = negative_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (m != 0) {
      limb_[size_++] = static_cast<std::uint32_t>(m);
      m >>= 32;
    }
  }
  // x * 2^shift for a finite x whose value times 2^shift is an integer.
  static ExactInteger FromDouble(double x, int shift) {
    int exponent = 0;
    const double mantissa = std::frexp(x, &exponent);  // x = mantissa * 2^exponent, |mantissa| in [0.5, 1)
    // A double has 53 significant bits, so scaling by 2^53 leaves a whole number and the cast is
    // exact. For x = 3 and shift 0, m is 0.75 * 2^53 and total is -51, so the right shift gives 3.
    const std::int64_t m = static_cast<std::int64_t>(std::ldexp(mantissa, 53));
    ExactInteger r(m);
    const int total = exponent - 53 + shift;
    if (total >= 0) return r.ShiftedLeft(total);
    // Zero must leave here, because its total can be far below -63 and ShiftedRight cannot shift
    // that far.
    if (m == 0) return r;
    return r.ShiftedRight(-total);  // exact by the caller's promise
  }

  int Sign() const { return size_ == 0 ? 0 : (negative_ ? -1 : 1); }
  double ToDouble() const {
    double r = 0;
    // Three limbs suffice: even if the top one holds a single bit, 65 bits remain, more than a
    // double keeps.
    for (int i = size_ - 1; i >= 0 && i >= size_ - 3; --i) r += std::ldexp(static_cast<double>(limb_[i]), 32 * i);
    return negative_ ? -r : r;
  }
  double Magnitude() const { return std::fabs(ToDouble()); }

  friend ExactInteger operator-(ExactInteger a) {
    a.negative_ = !a.negative_ && a.size_ != 0;
    return a;
  }
  friend ExactInteger operator+(const ExactInteger& a, const ExactInteger& b) {
    if (a.negative_ == b.negative_) {
      ExactInteger r = AddMagnitudes(a, b);
      r.negative_ = a.negative_ && r.size_ != 0;
      return r;
    }
    const int c = CompareMagnitudes(a, b);
    if (c == 0) return ExactInteger();
    // SubtractMagnitudes needs the larger magnitude first; the result then takes that operand's
    // sign.
    ExactInteger r = c > 0 ? SubtractMagnitudes(a, b) : SubtractMagnitudes(b, a);
    r.negative_ = c > 0 ? a.negative_ : b.negative_;
    return r;
  }
  friend ExactInteger operator-(const ExactInteger& a, const ExactInteger& b) { return a + (-b); }
  friend ExactInteger operator*(const ExactInteger& a, const ExactInteger& b) {
    ExactInteger r;
    if (a.size_ == 0 || b.size_ == 0) return r;
    if (a.size_ + b.size_ > kLimbs) std::abort();
    std::uint64_t wide[kLimbs] = {};
    for (int i = 0; i < a.size_; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < b.size_; ++j) {
        // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
        const std::uint64_t t = wide[i + j] + static_cast<std::uint64_t>(a.limb_[i]) * b.limb_[j] + carry;
        wide[i + j] = t & 0xffffffffu;
        carry = t >> 32;
      }
      wide[i + b.size_] += carry;
    }
    r.size_ = a.size_ + b.size_;
    for (int i = 0; i < r.size_; ++i) r.limb_[i] = static_cast<std::uint32_t>(wide[i]);
    r.Trim();
    r.negative_ = a.negative_ != b.negative_;
    return r;
  }
  friend bool operator<(const ExactInteger& a, const ExactInteger& b) { return (a - b).Sign() < 0; }

 private:
  ExactInteger ShiftedLeft(int bits) const {
    ExactInteger r;
    if (size_ == 0) return r;
    const int words = bits / 32, rest = bits % 32;
    // The extra limb receives bits pushed out of the top one; Trim drops it if it stays zero.
    if (size_ + words + 1 > kLimbs) std::abort();
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb_[i]) << rest;
      r.limb_[i + words + 1] |= static_cast<std::uint32_t>(v >> 32);
      r.limb_[i + words] |= static_cast<std::uint32_t>(v);
    }
    r.size_ = size_ + words + 1;
    r.Trim();
    r.negative_ = negative_;
    return r;
  }
  ExactInteger ShiftedRight(int bits) const {  // only below 64 bits here: the mantissa
    ExactInteger r(0);
    std::uint64_t m = 0;
    // Only two limbs fit in m; a third would push the top bits out.
    for (int i = size_ - 1; i >= 0; --i) m = (m << 32) | limb_[i];
    m >>= bits;
    r = ExactInteger(static_cast<std::int64_t>(m));
    r.negative_ = negative_ && r.size_ != 0;
    return r;
  }
  void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }
  static int CompareMagnitudes(const ExactInteger& a, const ExactInteger& b) {
    // More limbs means a larger magnitude only because both operands are trimmed.
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    return 0;
  }
  static ExactInteger AddMagnitudes(const ExactInteger& a, const ExactInteger& b) {
    ExactInteger r;
    const int n = a.size_ > b.size_ ? a.size_ : b.size_;
    if (n + 1 > kLimbs) std::abort();
    std::uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t t =
          static_cast<std::uint64_t>(i < a.size_ ? a.limb_[i] : 0) + (i < b.size_ ? b.limb_[i] : 0) + carry;
      r.limb_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    r.limb_[n] = static_cast<std::uint32_t>(carry);
    r.size_ = n + 1;
    r.Trim();
    return r;
  }
  static ExactInteger SubtractMagnitudes(const ExactInteger& a, const ExactInteger& b) {  // |a| > |b|
    ExactInteger r;
    std::int64_t borrow = 0;
    for (int i = 0; i < a.size_; ++i) {
      std::int64_t t = static_cast<std::int64_t>(a.limb_[i]) - (i < b.size_ ? b.limb_[i] : 0) - borrow;
      borrow = t < 0;
      // Borrows 2^32 from the next limb. For 2^32 - 1, limb 0 becomes 0xffffffff and limb 1
      // becomes 1 - 0 - 1 = 0, which Trim removes.
      if (t < 0) t += std::int64_t(1) << 32;
      r.limb_[i] = static_cast<std::uint32_t>(t);
    }
    r.size_ = a.size_;
    r.Trim();
    return r;
  }

  // Limbs at and above size_ stay zero.
  std::uint32_t limb_[kLimbs] = {};
  int size_ = 0;
  bool negative_ = false;
};

}  // namespace ostrel_test

// Exact arithmetic for the differential checks of geometric decisions: a
// fixed-capacity signed big integer and the dyadic numbers m * 2^e built on
// it. Every finite float and double is a dyadic number, and sums, differences
// and products of dyadic numbers are exact, so polynomial inequalities over
// the operands (and over results a call returned) are decided exactly.
// Capacity: 2048 bits; an overflow aborts rather than giving a wrong answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ostrel_test {

// Sign and magnitude are stored apart: limb_ holds base 2^32 digits, least significant first, and
// size_ counts those in use. Between operations the top used limb is nonzero, and zero has size_ 0
// with negative_ false. Sign, TrailingZeros and CompareMagnitudes rely on this form, so code that
// fills limbs directly must call Trim and settle the sign afterwards.
class BigInteger {
 public:
  static constexpr int kLimbs = 64;

  BigInteger() = default;
  explicit BigInteger(std::int64_t v) {
    negative_ = v < 0;
    // Negating after the cast to unsigned keeps the most negative int64 defined: -2^63 yields the
    // magnitude 2^63, which a signed negation could not represent.
    std::uint64_t m = negative_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (m != 0) {
      limb_[size_++] = static_cast<std::uint32_t>(m);
      m >>= 32;
    }
  }

  int Sign() const { return size_ == 0 ? 0 : (negative_ ? -1 : 1); }
  bool IsZero() const { return size_ == 0; }

  BigInteger operator-() const {
    BigInteger r = *this;
    if (r.size_ != 0) r.negative_ = !r.negative_;
    return r;
  }
  // Equal signs add magnitudes. Otherwise the smaller magnitude is taken from the larger, whose
  // sign the result keeps: 3 + (-5) computes 5 - 3 and returns -2.
  friend BigInteger operator+(const BigInteger& a, const BigInteger& b) {
    if (a.negative_ == b.negative_) {
      BigInteger r = AddMagnitudes(a, b);
      r.negative_ = a.negative_ && r.size_ != 0;
      return r;
    }
    const int c = CompareMagnitudes(a, b);
    if (c == 0) return BigInteger();
    BigInteger r = c > 0 ? SubtractMagnitudes(a, b) : SubtractMagnitudes(b, a);
    r.negative_ = (c > 0 ? a.negative_ : b.negative_) && r.size_ != 0;
    return r;
  }
  friend BigInteger operator-(const BigInteger& a, const BigInteger& b) { return a + (-b); }
  friend BigInteger operator*(const BigInteger& a, const BigInteger& b) {
    BigInteger r;
    if (a.size_ == 0 || b.size_ == 0) return r;
    // A product needs at most the sum of both limb counts. The test uses that bound, so 32 by 33
    // limbs aborts even if the top limb would turn out zero.
    if (a.size_ + b.size_ > kLimbs) Overflow();
    std::uint32_t out[kLimbs] = {};
    for (int i = 0; i < a.size_; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < b.size_; ++j) {
        // This cannot overflow: (2^32 - 1)^2 plus two addends of at most 2^32 - 1 is exactly 2^64
        // - 1.
        const std::uint64_t t = static_cast<std::uint64_t>(a.limb_[i]) * b.limb_[j] + out[i + j] + carry;
        out[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      // Plain assignment is enough, since earlier rows reached only index i + b.size_ - 1.
      out[i + b.size_] = static_cast<std::uint32_t>(carry);
    }
    r.size_ = a.size_ + b.size_;
    for (int i = 0; i < r.size_; ++i) r.limb_[i] = out[i];
    r.Trim();
    r.negative_ = (a.negative_ != b.negative_) && r.size_ != 0;
    return r;
  }
  // this * 2^bits, bits >= 0.
  BigInteger Shifted(int bits) const {
    if (size_ == 0 || bits == 0) return *this;
    const int words = bits / 32, rest = bits % 32;
    // The extra limb takes the bits pushed out of the top one. It is counted even when rest is 0,
    // so a shift can abort slightly before the result itself would exceed the capacity.
    if (size_ + words + 1 > kLimbs) Overflow();
    BigInteger r;
    for (int i = 0; i < size_ + words + 1; ++i) r.limb_[i] = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t v = static_cast<std::uint64_t>(limb_[i]) << rest;
      r.limb_[i + words] |= static_cast<std::uint32_t>(v);
      r.limb_[i + words + 1] |= static_cast<std::uint32_t>(v >> 32);
    }
    r.size_ = size_ + words + 1;
    r.Trim();
    r.negative_ = negative_;
    return r;
  }
  // The number of trailing zero bits (0 for zero).
  int TrailingZeros() const {
    for (int i = 0; i < size_; ++i)
      if (limb_[i] != 0) return 32 * i + __builtin_ctz(limb_[i]);
    return 0;
  }
  // this / 2^bits for bits <= TrailingZeros().
  BigInteger ShiftedDown(int bits) const {
    // Bits shifted out are lost without a check, so a larger count would make the result inexact.
    if (bits == 0) return *this;
    const int words = bits / 32, rest = bits % 32;
    BigInteger r;
    for (int i = words; i < size_; ++i) {
      std::uint64_t v = limb_[i] >> rest;
      // The low bits of the next limb fill the gap at the top of this one; the cast below drops
      // whatever lies above 32 bits.
      if (rest != 0 && i + 1 < size_) v |= static_cast<std::uint64_t>(limb_[i + 1]) << (32 - rest);
      r.limb_[i - words] = static_cast<std::uint32_t>(v);
    }
    r.size_ = size_ - words;
    r.Trim();
    r.negative_ = negative_ && r.size_ != 0;
    return r;
  }
  // An approximation, for statistics only.
  long double Approximate() const {
    long double v = 0;
    for (int i = size_ - 1; i >= 0; --i) v = v * 4294967296.0L + limb_[i];
    return negative_ ? -v : v;
  }

 private:
  static void Overflow() {
    std::fprintf(stderr, "exact arithmetic: capacity exceeded\n");
    std::abort();
  }
  void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }
  static int CompareMagnitudes(const BigInteger& a, const BigInteger& b) {
    // Limb counts can decide the order only because both operands are trimmed.
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    return 0;
  }
  static BigInteger AddMagnitudes(const BigInteger& a, const BigInteger& b) {
    BigInteger r;
    const int n = a.size_ > b.size_ ? a.size_ : b.size_;
    // Room for a final carry is required up front, so an operand already using all 64 limbs aborts
    // here even if no carry would occur.
    if (n + 1 > kLimbs) Overflow();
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
  static BigInteger SubtractMagnitudes(const BigInteger& a, const BigInteger& b) {  // |a| >= |b|
    BigInteger r;
    std::int64_t borrow = 0;
    for (int i = 0; i < a.size_; ++i) {
      // The lowest possible t is 0 - (2^32 - 1) - 1 = -2^32, so adding 2^32 once always brings it
      // back into range. With |a| >= |b| no borrow is left after the last limb.
      std::int64_t t = static_cast<std::int64_t>(a.limb_[i]) - (i < b.size_ ? b.limb_[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += static_cast<std::int64_t>(1) << 32;
      r.limb_[i] = static_cast<std::uint32_t>(t);
    }
    r.size_ = a.size_;
    r.Trim();
    return r;
  }

  std::uint32_t limb_[kLimbs] = {};
  int size_ = 0;
  bool negative_ = false;
};

// m * 2^e, exactly.
class Exact {
 public:
  Exact() = default;
  // frexp gives |m| in [0.5, 1), so m * 2^53 is an integer that fits an int64. For 6.0, m = 0.75
  // and e = 3 give (3 * 2^51) * 2^-50, which Normalise reduces to 3 * 2^1. Negative zero becomes
  // plain zero.
  Exact(double v) {  // NOLINT: every finite double converts exactly
    if (!std::isfinite(v)) {
      std::fprintf(stderr, "exact arithmetic: a non-finite operand\n");
      std::abort();
    }
    if (v == 0.0) return;
    int e;
    const double m = std::frexp(v, &e);
    m_ = BigInteger(static_cast<std::int64_t>(std::ldexp(m, 53)));
    e_ = e - 53;
    Normalise();
  }
  // Takes integers a double would round, such as 2^53 + 1.
  static Exact Integer(std::int64_t v) {
    Exact r;
    r.m_ = BigInteger(v);
    r.Normalise();
    return r;
  }

  int Sign() const { return m_.Sign(); }
  Exact operator-() const {
    Exact r = *this;
    r.m_ = -r.m_;
    return r;
  }
  // The operand with the larger exponent is shifted left to the smaller one: 3 * 2^1 + 1 * 2^-2
  // becomes (24 + 1) * 2^-2 = 6.25. The exponent gap therefore uses up capacity: 2^1023 + 2^-1074
  // needs a shift of 2097 bits and aborts. Returning early for zero avoids a needless shift
  // towards its exponent 0.
  friend Exact operator+(const Exact& a, const Exact& b) {
    if (a.m_.IsZero()) return b;
    if (b.m_.IsZero()) return a;
    Exact r;
    if (a.e_ <= b.e_) {
      r.m_ = a.m_ + b.m_.Shifted(b.e_ - a.e_);
      r.e_ = a.e_;
    } else {
      r.m_ = a.m_.Shifted(a.e_ - b.e_) + b.m_;
      r.e_ = b.e_;
    }
    r.Normalise();
    return r;
  }
  friend Exact operator-(const Exact& a, const Exact& b) { return a + (-b); }
  friend Exact operator*(const Exact& a, const Exact& b) {
    Exact r;
    r.m_ = a.m_ * b.m_;
    r.e_ = a.e_ + b.e_;
    r.Normalise();
    return r;
  }
  Exact Abs() const { return Sign() < 0 ? -*this : *this; }
  // Comparisons take the sign of an exact difference, so they abort on the same exponent gaps as
  // addition.
  friend bool operator<(const Exact& a, const Exact& b) { return (a - b).Sign() < 0; }
  friend bool operator<=(const Exact& a, const Exact& b) { return (a - b).Sign() <= 0; }
  friend bool operator>(const Exact& a, const Exact& b) { return (a - b).Sign() > 0; }
  friend bool operator>=(const Exact& a, const Exact& b) { return (a - b).Sign() >= 0; }
  long double Approximate() const { return std::ldexp(m_.Approximate(), e_); }

 private:
  // Leaves m_ odd, or zero with exponent 0. Moving factors of two into e_ keeps the limb count
  // small, which leaves room for longer chains of products.
  void Normalise() {
    if (m_.IsZero()) {
      e_ = 0;
      return;
    }
    const int z = m_.TrailingZeros();
    m_ = m_.ShiftedDown(z);
    e_ += z;
  }
  BigInteger m_;
  int e_ = 0;
};

// Vectors of exact numbers.
struct Exact3 {
  Exact v[3];
  Exact& operator[](int i) { return v[i]; }
  const Exact& operator[](int i) const { return v[i]; }
};
// Nothing is rounded, so a Sign() of 0 means exactly perpendicular vectors or a zero vector.
inline Exact ExactDot(const Exact3& a, const Exact3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Component order follows the right-hand rule: (1,0,0) with (0,1,0) gives (0,0,1).
inline Exact3 ExactCross(const Exact3& a, const Exact3& b) {
  return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}
inline Exact3 operator-(const Exact3& a, const Exact3& b) { return {{a[0] - b[0], a[1] - b[1], a[2] - b[2]}}; }
inline Exact3 operator+(const Exact3& a, const Exact3& b) { return {{a[0] + b[0], a[1] + b[1], a[2] + b[2]}}; }
inline Exact3 operator*(const Exact& s, const Exact3& a) { return {{s * a[0], s * a[1], s * a[2]}}; }

}  // namespace ostrel_test

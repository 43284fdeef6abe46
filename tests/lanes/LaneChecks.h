// Every operation of the lane vocabulary (kernels/lanes/Lanes.h) against the
// plain scalar statement of its contract, lane by lane, at one descriptor.
// Compiled once per backend (LaneChecks.cpp, with the backend's flags) and
// run by LanesTest.cpp where the processor has the instructions, so that
// sse2, avx, avx512, neon and generic are all held to the same statements.
//
// This header goes into objects built with AVX and AVX-512 flags: everything
// here has internal linkage and no standard-library call, so no copy of
// anything can be merged with a baseline one.
#pragma once

#include <cstdint>

#include "kernels/lanes/Lanes.h"

namespace ostrel_test {
namespace lane_checks {

/// Called for each lane whose bits differ from the statement's.
using Report = void (*)(void* context, const char* check, int lanes, int lane, unsigned long long got,
                        unsigned long long expected);

namespace {

namespace lanes = QTR::lanes;

// Passed by reference through every check, so the count runs across all widths. The context
// pointer is handed back to the callback untouched.
struct Checker {
  Report report;
  void* context;
  int failures;
  // Everything is compared as integers, which keeps +0 and -0 apart and lets NaNs be compared by
  // payload. A mismatch is counted and reported without stopping, so one run lists every differing
  // lane.
  void Expect(const char* check, int width, int lane, unsigned long long got, unsigned long long expected) {
    if (got == expected) return;
    ++failures;
    report(context, check, width, lane, got, expected);
  }
};

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. The
// builtin keeps to the rule of no standard-library call.
inline std::uint32_t BitsOf(float x) {
  std::uint32_t b;
  __builtin_memcpy(&b, &x, 4);
  return b;
}
inline std::uint64_t BitsOf(double x) {
  std::uint64_t b;
  __builtin_memcpy(&b, &x, 8);
  return b;
}
inline float FloatOf(std::uint32_t b) {
  float x;
  __builtin_memcpy(&x, &b, 4);
  return x;
}
inline double DoubleOf(std::uint64_t b) {
  double x;
  __builtin_memcpy(&x, &b, 8);
  return x;
}
// Only a NaN differs from itself. This relies on the unit being compiled without flags that let
// the compiler assume NaNs away.
inline bool IsNaN(float x) { return x != x; }

// Where the instruction sets part ways: NaNs of both signs and payloads,
// signed zeros, infinities, subnormals, the truncation limits, halves.
const std::uint32_t kFloatBits[] = {0x3f800000u, 0x40000000u, 0x80000000u, 0x00000000u, 0x7fc01234u,
                                    0xffc05678u, 0x7f800000u, 0xff800000u, 0x00000005u, 0x80000005u,
                                    0x3fc00000u, 0xbfc00000u, 0x4f000000u, 0xcf000000u, 0x4effffffu,
                                    0x7f7fffffu, 0x437f0000u, 0x43960000u, 0xc0a00000u, 0x3dcccccdu};
constexpr int kFloatCount = sizeof kFloatBits / sizeof kFloatBits[0];
// These values feed the arithmetic checks and also the narrowing to float in DoubleChecks, so a
// new entry extends both.
const std::uint64_t kDoubleBits[] = {0x3ff0000000000000ull, 0x8000000000000000ull, 0x0000000000000000ull,
                                     0x7ff8000000001234ull, 0xfff8000000005678ull, 0x7ff0000000000000ull,
                                     0x0000000000000003ull, 0x3fb999999999999aull, 0x47efffffe0000000ull,
                                     0x36a0000000000000ull, 0xbff8000000000000ull, 0x3ff0000010000000ull};
constexpr int kDoubleCount = sizeof kDoubleBits / sizeof kDoubleBits[0];

template <class D>
void FillFloats(float* out, int offset) {
  // Takes a run of consecutive table entries and wraps at the end: offset 18 with four lanes gives
  // entries 18, 19, 0, 1. The offset must not be negative.
  for (int k = 0; k < D::kLanes; ++k) out[k] = FloatOf(kFloatBits[(offset + k) % kFloatCount]);
}

template <class D>
void FloatChecks(Checker& c) {
  const D d;
  constexpr int N = D::kLanes;
  using V = lanes::Vec<D>;
  float a[N], b[N], r[N];
  // Both helpers write to the shared r, so each result has to be compared before the next call
  // replaces it. Masks are turned into vectors first, with a true lane expected as all ones.
  const auto store = [&](V v) OSTREL_ALWAYS_INLINE_LAMBDA { lanes::Store(v, r); };
  const auto mask = [&](lanes::Mask<D> m) OSTREL_ALWAYS_INLINE_LAMBDA { lanes::Store(lanes::VecFromMask(d, m), r); };
  // Lane k sees entries i + k and j + k, wrapped. As i and j cover the whole table, every lane
  // meets each of the 400 ordered pairs.
  for (int i = 0; i < kFloatCount; ++i) {
    for (int j = 0; j < kFloatCount; ++j) {
      FillFloats<D>(a, i);
      FillFloats<D>(b, j);
      const V va = lanes::Load(d, a), vb = lanes::Load(d, b);
      store(lanes::Add(va, vb));
      for (int k = 0; k < N; ++k)
        if (!IsNaN(r[k])) c.Expect("Add", N, k, BitsOf(r[k]), BitsOf(a[k] + b[k]));
      store(lanes::Mul(va, vb));
      for (int k = 0; k < N; ++k)
        if (!IsNaN(r[k])) c.Expect("Mul", N, k, BitsOf(r[k]), BitsOf(a[k] * b[k]));
      store(lanes::Sub(va, vb));
      for (int k = 0; k < N; ++k)
        if (!IsNaN(r[k])) c.Expect("Sub", N, k, BitsOf(r[k]), BitsOf(a[k] - b[k]));
      store(lanes::Div(va, vb));
      for (int k = 0; k < N; ++k)
        if (!IsNaN(r[k])) c.Expect("Div", N, k, BitsOf(r[k]), BitsOf(a[k] / b[k]));
      store(lanes::Sqrt(va));
      for (int k = 0; k < N; ++k) {
        // The root of -0 is -0, which the bit comparison verifies. For negative nonzero inputs the
        // root is NaN, and only its presence is compared.
        const float root = __builtin_sqrtf(a[k]);
        if (!IsNaN(root)) c.Expect("Sqrt", N, k, BitsOf(r[k]), BitsOf(root));
        c.Expect("Sqrt is NaN", N, k, IsNaN(r[k]), IsNaN(root));
      }
      // NaN results: where they appear (their sign and payload are the
      // architecture's).
      store(lanes::Add(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("Add is NaN", N, k, IsNaN(r[k]), IsNaN(a[k] + b[k]));
      store(lanes::Min(va, vb));
      // The contract is the bare comparison, so b wins whenever it is false: (NaN, 1) gives 1, (1,
      // NaN) gives the NaN, and (-0, +0) gives +0. Swapping the operands is therefore not
      // harmless. The result is one of the inputs bit for bit, so NaN lanes need no exemption.
      for (int k = 0; k < N; ++k) c.Expect("Min", N, k, BitsOf(r[k]), BitsOf(a[k] < b[k] ? a[k] : b[k]));
      store(lanes::Max(va, vb));
      // Ties and NaNs select b here as well, so Max(-0, +0) is +0 and Max(+0, -0) is -0.
      for (int k = 0; k < N; ++k) c.Expect("Max", N, k, BitsOf(r[k]), BitsOf(a[k] > b[k] ? a[k] : b[k]));
      mask(lanes::Less(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("Less", N, k, BitsOf(r[k]), a[k] < b[k] ? 0xffffffffu : 0u);
      mask(lanes::LessEqual(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("LessEqual", N, k, BitsOf(r[k]), a[k] <= b[k] ? 0xffffffffu : 0u);
      mask(lanes::Equal(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("Equal", N, k, BitsOf(r[k]), a[k] == b[k] ? 0xffffffffu : 0u);
      mask(lanes::Ordered(va, vb));
      for (int k = 0; k < N; ++k)
        c.Expect("Ordered", N, k, BitsOf(r[k]), !IsNaN(a[k]) && !IsNaN(b[k]) ? 0xffffffffu : 0u);
      const lanes::Mask<D> less = lanes::Less(va, vb), equal = lanes::Equal(va, vb);
      unsigned expectedBits = 0;
      // Lane k maps to bit k: if only lanes 0 and 2 compare less, the value is 5. The whole mask
      // is one number, reported under lane 0.
      for (int k = 0; k < N; ++k) expectedBits |= (a[k] < b[k] ? 1u : 0u) << k;
      c.Expect("MaskBits", N, 0, lanes::MaskBits(less), expectedBits);
      mask(lanes::Or(less, equal));
      for (int k = 0; k < N; ++k) c.Expect("Or(masks)", N, k, BitsOf(r[k]), a[k] <= b[k] ? 0xffffffffu : 0u);
      // The first operand is the one complemented. Less and equal never hold together, so the
      // result must be less unchanged; complementing the second operand instead would yield equal.
      mask(lanes::AndNot(equal, less));
      for (int k = 0; k < N; ++k) c.Expect("AndNot(masks)", N, k, BitsOf(r[k]), a[k] < b[k] ? 0xffffffffu : 0u);
      store(lanes::IfThenElse(less, va, vb));
      for (int k = 0; k < N; ++k) c.Expect("IfThenElse", N, k, BitsOf(r[k]), BitsOf(a[k] < b[k] ? a[k] : b[k]));
      // The zero lanes must be +0 with all bits clear. This form and the next are complementary:
      // the first keeps a where the mask is true, the second where it is false.
      store(lanes::IfThenElseZero(less, va));
      for (int k = 0; k < N; ++k) c.Expect("IfThenElseZero", N, k, BitsOf(r[k]), a[k] < b[k] ? BitsOf(a[k]) : 0u);
      store(lanes::IfThenZeroElse(less, va));
      for (int k = 0; k < N; ++k) c.Expect("IfThenZeroElse", N, k, BitsOf(r[k]), a[k] < b[k] ? 0u : BitsOf(a[k]));
      store(lanes::Xor(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("Xor", N, k, BitsOf(r[k]), BitsOf(a[k]) ^ BitsOf(b[k]));
      // For vectors too the complement applies to the first operand: ~a & b.
      store(lanes::AndNot(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("AndNot", N, k, BitsOf(r[k]), ~BitsOf(a[k]) & BitsOf(b[k]));
      store(lanes::And(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("And", N, k, BitsOf(r[k]), BitsOf(a[k]) & BitsOf(b[k]));
      store(lanes::Or(va, vb));
      for (int k = 0; k < N; ++k) c.Expect("Or", N, k, BitsOf(r[k]), BitsOf(a[k]) | BitsOf(b[k]));
    }
    FillFloats<D>(a, i);
    const V va = lanes::Load(d, a);
    store(lanes::Abs(va));
    // Only the sign bit is cleared, so a NaN keeps its payload and -0 becomes +0.
    for (int k = 0; k < N; ++k) c.Expect("Abs", N, k, BitsOf(r[k]), BitsOf(a[k]) & 0x7fffffffu);
    store(lanes::Negate(va));
    for (int k = 0; k < N; ++k) c.Expect("Negate", N, k, BitsOf(r[k]), BitsOf(a[k]) ^ 0x80000000u);
    int signs = 0;
    // Built from the raw sign bit and not from a comparison with zero, so -0 and NaNs with the
    // sign set count as negative.
    for (int k = 0; k < N; ++k) signs |= static_cast<int>(BitsOf(a[k]) >> 31) << k;
    c.Expect("SignMask", N, 0, static_cast<unsigned>(lanes::SignMask(va)), static_cast<unsigned>(signs));
    // cvttps2dq: NaN and out-of-range lanes give the indefinite integer.
    std::int32_t ints[N];
    // The integers are stored through a float view and then copied out as bytes, so they are never
    // interpreted as float values.
    lanes::Store(lanes::BitCast(D(), lanes::TruncateToInts(va)), r);
    __builtin_memcpy(ints, r, sizeof ints);
    for (int k = 0; k < N; ++k) {
      // The upper bound is strict because 2147483648 does not fit a signed 32-bit integer. NaN
      // fails both comparisons. The test also shields the scalar cast below, which is undefined
      // for values out of range.
      const bool inRange = a[k] >= -2147483648.0f && a[k] < 2147483648.0f;
      c.Expect("TruncateToInts", N, k, static_cast<std::uint32_t>(ints[k]),
               inRange ? static_cast<std::uint32_t>(static_cast<std::int32_t>(a[k])) : 0x80000000u);
    }
    // Bytes: the truncated lanes saturated to 0..255.
    std::uint8_t bytes[N + 1];
    // A marker one past the N bytes, checked after the loop to show that the store does not run
    // over.
    bytes[N] = 0xA5;
    lanes::StoreBytes(lanes::TruncateToInts(va), bytes);
    for (int k = 0; k < N; ++k) {
      const bool inRange = a[k] >= -2147483648.0f && a[k] < 2147483648.0f;
      // Saturation applies after truncation, so 300.0 gives 255, but 2147483648.0 and +infinity
      // first become INT32_MIN and end as 0, not 255.
      const std::int32_t t = inRange ? static_cast<std::int32_t>(a[k]) : INT32_MIN;
      c.Expect("StoreBytes", N, k, bytes[k], static_cast<unsigned>(t < 0 ? 0 : t > 255 ? 255 : t));
    }
    c.Expect("StoreBytes writes N bytes", N, N, bytes[N], 0xA5);
    c.Expect("GetLane", N, 0, BitsOf(lanes::GetLane(va)), BitsOf(a[0]));
  }

  // Per 128-bit block.
  FillFloats<D>(a, 0);
  // Starting at entry 7 keeps the values of b in each block distinct from those of a, so a lane
  // taken from the wrong operand is noticed.
  FillFloats<D>(b, 7);
  const V va = lanes::Load(d, a), vb = lanes::Load(d, b);
  // The four numbers name the source of each lane within its own block: 0 to 3 from a, 4 to 7 from
  // b. With {1, 2, 4, 7}, lane 6 is the third lane of the block starting at 4, so its source is 4
  // and it expects b[4].
  const auto perBlock = [&](const char* check, const int(&from)[4]) {
    for (int k = 0; k < N; ++k) {
      const int block = k & ~3, source = from[k & 3];
      const float expected = source < 4 ? a[block + source] : b[block + source - 4];
      c.Expect(check, N, k, BitsOf(r[k]), BitsOf(expected));
    }
  };
  store(lanes::Broadcast<0>(va));
  perBlock("Broadcast<0>", {0, 0, 0, 0});
  store(lanes::Broadcast<3>(va));
  perBlock("Broadcast<3>", {3, 3, 3, 3});
  // Order lists the highest result lane first. Read from the right, lanes 0 and 1 take a's lanes 1
  // and 2, and lanes 2 and 3 take b's lanes 0 and 3.
  store(lanes::Shuffle<lanes::Order(3, 0, 2, 1)>(va, vb));
  perBlock("Shuffle", {1, 2, 4, 7});
  store(lanes::InterleaveLow(va, vb));
  perBlock("InterleaveLow", {0, 4, 1, 5});
  store(lanes::InterleaveHigh(va, vb));
  perBlock("InterleaveHigh", {2, 6, 3, 7});
  store(lanes::ConcatLowPairs(va, vb));
  perBlock("ConcatLowPairs", {0, 1, 4, 5});
  store(lanes::ConcatHighPairs(va, vb));
  perBlock("ConcatHighPairs", {2, 3, 6, 7});
  {
    float rows[4][N];
    V v[4];
    for (int i = 0; i < 4; ++i) {
      FillFloats<D>(rows[i], 5 * i);
      v[i] = lanes::Load(d, rows[i]);
    }
    lanes::Transpose4x4(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 4; ++i) {
      lanes::Store(v[i], r);
      // Each block is transposed on its own: lane 6 of v[1] comes from row 2, index 4 + 1 = 5.
      for (int k = 0; k < N; ++k) c.Expect("Transpose4x4", N, k, BitsOf(r[k]), BitsOf(rows[k & 3][(k & ~3) + i]));
    }
  }
  // Across blocks: block j of the result from block 2j of a (or a's block
  // j + 1 for the pointers) and LoadDupBlock's a[0..3] in every block.
  float wide[2 * N + 4];
  // Each value equals its index, so a wrong lane tells directly where it was read from.
  for (int k = 0; k < 2 * N + 4; ++k) wide[k] = static_cast<float>(k);
  store(lanes::LoadBlocks(d, wide, 8));
  for (int k = 0; k < N; ++k) c.Expect("LoadBlocks(stride)", N, k, BitsOf(r[k]), BitsOf(wide[8 * (k / 4) + k % 4]));
  const float* addresses[D::kBlocks];
  // Blocks start at indices 5, 9 and so on, off the multiples of four, so the addresses cannot be
  // replaced by a plain contiguous load from wide.
  for (int j = 0; j < D::kBlocks; ++j) addresses[j] = wide + 4 * (j + 1) + 1;
  store(lanes::LoadBlocks(d, addresses));
  for (int k = 0; k < N; ++k)
    c.Expect("LoadBlocks(addresses)", N, k, BitsOf(r[k]), BitsOf(wide[4 * (k / 4 + 1) + 1 + k % 4]));
  store(lanes::LoadDupBlock(d, wide + 3));
  for (int k = 0; k < N; ++k) c.Expect("LoadDupBlock", N, k, BitsOf(r[k]), BitsOf(wide[3 + k % 4]));
  float scattered[2 * N + 4];
  // No value in wide is negative, so -1 marks an untouched element without ambiguity.
  for (float& x : scattered) x = -1.0f;
  lanes::StoreBlocks(lanes::Load(d, wide), scattered, 8);
  for (int k = 0; k < 2 * N + 4; ++k) {
    // The gaps and the tail are checked as well as the data. With eight lanes, indices 0 to 3 and
    // 8 to 11 are written, while 4 to 7 and 12 to 19 must still hold -1.
    const bool written = k % 8 < 4 && k / 8 < D::kBlocks;
    c.Expect("StoreBlocks", N, k, BitsOf(scattered[k]), BitsOf(written ? wide[4 * (k / 8) + k % 8] : -1.0f));
  }
  // Set, Zero, AllOnes.
  store(lanes::Set(d, -0.0f));
  for (int k = 0; k < N; ++k) c.Expect("Set", N, k, BitsOf(r[k]), 0x80000000u);
  store(lanes::Zero(d));
  for (int k = 0; k < N; ++k) c.Expect("Zero", N, k, BitsOf(r[k]), 0u);
  store(lanes::AllOnes(d));
  for (int k = 0; k < N; ++k) c.Expect("AllOnes", N, k, BitsOf(r[k]), 0xffffffffu);
}

template <class D>
void DoubleChecks(Checker& c) {
  const D d;
  constexpr int N = D::kLanes;
  using V = lanes::Vec<D>;
  double a[N], b[N], r[N];
  for (int i = 0; i < kDoubleCount; ++i) {
    for (int j = 0; j < kDoubleCount; ++j) {
      for (int k = 0; k < N; ++k) {
        a[k] = DoubleOf(kDoubleBits[(i + k) % kDoubleCount]);
        b[k] = DoubleOf(kDoubleBits[(j + k) % kDoubleCount]);
      }
      const V va = lanes::Load(d, a), vb = lanes::Load(d, b);
      // Two operations are checked at once against the same scalar expression. The sum comes
      // before the product, so the compiler cannot fuse them into one rounding; the same holds for
      // the subtraction and division below.
      lanes::Store(lanes::Mul(lanes::Add(va, vb), vb), r);
      for (int k = 0; k < N; ++k)
        if (r[k] == r[k]) c.Expect("double Add, Mul", N, k, BitsOf(r[k]), BitsOf((a[k] + b[k]) * b[k]));
      lanes::Store(lanes::Div(lanes::Sub(va, vb), vb), r);
      for (int k = 0; k < N; ++k)
        if (r[k] == r[k]) c.Expect("double Sub, Div", N, k, BitsOf(r[k]), BitsOf((a[k] - b[k]) / b[k]));
      lanes::Store(lanes::Min(va, vb), r);
      for (int k = 0; k < N; ++k) c.Expect("double Min", N, k, BitsOf(r[k]), BitsOf(a[k] < b[k] ? a[k] : b[k]));
      lanes::Store(lanes::Max(va, vb), r);
      for (int k = 0; k < N; ++k) c.Expect("double Max", N, k, BitsOf(r[k]), BitsOf(a[k] > b[k] ? a[k] : b[k]));
      lanes::Store(lanes::IfThenElse(lanes::Less(va, vb), va, vb), r);
      for (int k = 0; k < N; ++k)
        c.Expect("double IfThenElse(Less)", N, k, BitsOf(r[k]), BitsOf(a[k] < b[k] ? a[k] : b[k]));
      lanes::Store(lanes::Sqrt(va), r);
      for (int k = 0; k < N; ++k) {
        const double root = __builtin_sqrt(a[k]);
        if (root == root) c.Expect("double Sqrt", N, k, BitsOf(r[k]), BitsOf(root));
        c.Expect("double Sqrt is NaN", N, k, r[k] != r[k], root != root);
      }
    }
    // With two double lanes the narrowed vector still has four float lanes, so the buffer needs at
    // least four elements. The upper two must be zero, which the loop from N to 4 checks; it does
    // nothing at wider widths.
    float f[N < 4 ? 4 : N];
    // The array a depends only on i, so it still holds this round's values after the inner loop.
    // The array b keeps its last window, starting at entry 11, and InterleaveLow below uses it.
    lanes::Store(lanes::DemoteToFloat(lanes::Load(d, a)), f);
    for (int k = 0; k < N; ++k) {
      const float expected = static_cast<float>(a[k]);
      if (expected == expected) c.Expect("DemoteToFloat", N, k, BitsOf(f[k]), BitsOf(expected));
      c.Expect("DemoteToFloat is NaN", N, k, f[k] != f[k], expected != expected);
    }
    for (int k = N; k < 4; ++k) c.Expect("DemoteToFloat zeros", N, k, BitsOf(f[k]), 0u);
    if constexpr (N == 2) {  // the 128-bit step: floats 0 and 1 widened exactly
      // The upper lanes hold a filler, so reading the wrong half gives a visible 7.
      float narrow[4] = {static_cast<float>(a[0]), static_cast<float>(a[1]), 7.0f, 7.0f};
      lanes::Store(lanes::PromoteLowToDouble(lanes::Load(lanes::FloatLanes<4>(), narrow)), r);
      for (int k = 0; k < 2; ++k) {
        const double expected = narrow[k];
        if (expected == expected) c.Expect("PromoteLowToDouble", N, k, BitsOf(r[k]), BitsOf(expected));
        c.Expect("PromoteLowToDouble is NaN", N, k, r[k] != r[k], expected != expected);
      }
    }
    lanes::Store(lanes::Broadcast<1>(lanes::Load(d, a)), r);
    // Broadcast works within each pair of doubles: with four lanes the result is a[1], a[1], a[3],
    // a[3].
    for (int k = 0; k < N; ++k) c.Expect("double Broadcast<1>", N, k, BitsOf(r[k]), BitsOf(a[(k & ~1) + 1]));
    lanes::Store(lanes::InterleaveLow(lanes::Load(d, a), lanes::Load(d, b)), r);
    // Per pair as well: with four lanes the result is a[0], b[0], a[2], b[2].
    for (int k = 0; k < N; ++k)
      c.Expect("double InterleaveLow", N, k, BitsOf(r[k]), BitsOf(k % 2 == 0 ? a[k & ~1] : b[k & ~1]));
  }
}

// All of it at every width the unit has.
inline int RunAll(Report report, void* context) {
  Checker c{report, context, 0};
  FloatChecks<lanes::FloatLanes<4> >(c);
  DoubleChecks<lanes::DoubleLanes<2> >(c);
#if defined(__AVX__) && !defined(OSTREL_LANES_GENERIC)
  // The wider widths are added to the 128-bit ones, not substituted for them, so the narrow
  // operations are also checked as compiled with these flags. The generic backend stays at 128
  // bits whatever the flags.
  FloatChecks<lanes::FloatLanes<8> >(c);
  DoubleChecks<lanes::DoubleLanes<4> >(c);
#endif
#if defined(__AVX512F__) && defined(__AVX512VL__) && !defined(OSTREL_LANES_GENERIC)
  FloatChecks<lanes::FloatLanes<16> >(c);
  DoubleChecks<lanes::DoubleLanes<8> >(c);
#endif
  // The number of mismatches over all widths; zero means every comparison agreed.
  return c.failures;
}

}  // namespace
}  // namespace lane_checks
}  // namespace ostrel_test

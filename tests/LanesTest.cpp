// The lane vocabulary (kernels/lanes/Lanes.h) against plain scalar
// statements of its contract. Every backend runs the same checks
// (lanes/LaneChecks.h, compiled once per backend with its flags): sse2, avx
// and avx512 where the processor has them, neon on AArch64, and the generic
// backend everywhere. On x86-64 that pins the contract to what the SSE
// instructions do; elsewhere it holds the other backends to it where the
// instruction sets differ (min/max on NaN and +/-0, the sign mask,
// truncation of NaN and out-of-range values, saturation, the lane orders of
// the shuffles). Below them, the 128-bit steps by their 128-bit names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "Bits.h"
#include "kernels/Lanes.h"

namespace ostrel_test {
namespace lane_checks {
using Report = void (*)(void* context, const char* check, int lanes, int lane, unsigned long long got,
                        unsigned long long expected);
// Each of these runs hands `context` back to `report` untouched, and the tests below take a return
// value of 0 as the pass.
int RunGenericChecks(Report report, void* context);
#if defined(OSTREL_LANE_CHECKS_X86_64)
int RunSse2Checks(Report report, void* context);
int RunAvxChecks(Report report, void* context);
int RunAvx512Checks(Report report, void* context);
#else
int RunNeonChecks(Report report, void* context);
#endif
}  // namespace lane_checks

namespace {

// The first few differing lanes of a backend, as test failures.
void ReportLane(void* context, const char* check, int width, int lane, unsigned long long got,
                unsigned long long expected) {
  // `context` is the address of the counter in RunBackend, so the cast must stay in step with the
  // type declared there.
  int& reported = *static_cast<int*>(context);
  // The first 20 differences become failures with details. Later ones only raise the counter, so a
  // broken backend does not flood the log.
  if (++reported > 20) return;
  // The width and lane are streamed before std::hex, so they print in decimal and only the two bit
  // patterns print in hexadecimal.
  ADD_FAILURE() << check << " at " << width << " lanes, lane " << lane << ": got 0x" << std::hex << got
                << ", the statement gives 0x" << expected;
}

// The counter is a local, so each backend gets its own allowance of 20 messages, and the pointer
// to it is valid only until `run` returns.
int RunBackend(int (*run)(lane_checks::Report, void*)) {
  int reported = 0;
  return run(ReportLane, &reported);
}

TEST(LaneBackends, GenericHoldsToTheStatements) { EXPECT_EQ(RunBackend(lane_checks::RunGenericChecks), 0); }

#if defined(OSTREL_LANE_CHECKS_X86_64)
TEST(LaneBackends, Sse2HoldsToTheStatements) { EXPECT_EQ(RunBackend(lane_checks::RunSse2Checks), 0); }

TEST(LaneBackends, AvxHoldsToTheStatements) {
  // The question has to come before the call: code compiled for AVX raises an illegal-instruction
  // fault on a processor that lacks it, which would end the whole test program.
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "the processor (or its operating system) has no AVX";
  EXPECT_EQ(RunBackend(lane_checks::RunAvxChecks), 0);
}

TEST(LaneBackends, Avx512HoldsToTheStatements) {
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512vl"))
    GTEST_SKIP() << "the processor (or its operating system) has no AVX-512F and VL";
  EXPECT_EQ(RunBackend(lane_checks::RunAvx512Checks), 0);
}
#else
TEST(LaneBackends, NeonHoldsToTheStatements) { EXPECT_EQ(RunBackend(lane_checks::RunNeonChecks), 0); }
#endif

namespace lanes = QTR::lanes;
using QTR::bits::Bits;
using QTR::bits::FromBits;

struct Floats {
  float v[4];
};
struct Ints {
  std::int32_t v[4];
};

// Both overloads spill a register to memory so that a test can index its lanes; v[0] is lane 0,
// the lowest address.
Floats Lanes(lanes::Float4 x) {
  Floats out;
  lanes::Store(out.v, x);
  return out;
}
Ints Lanes(lanes::Int4 x) {
  float bytes[4];
  lanes::Store(bytes, lanes::AsFloats(x));  // the same 16 bytes
  Ints out;
  // memcpy carries the bits over without reading a float object as an integer, which the aliasing
  // rules forbid.
  std::memcpy(out.v, bytes, sizeof out.v);
  return out;
}
// SetFloats takes the highest lane first, so the arguments are reversed here: Make(1, 2, 3, 4)
// reads back through Lanes as {1, 2, 3, 4}.
lanes::Float4 Make(float l0, float l1, float l2, float l3) { return lanes::SetFloats(l3, l2, l1, l0); }

const float kInf = std::numeric_limits<float>::infinity();
// The two NaNs differ in sign and payload, so a bit comparison shows which operand an operation
// returned.
const float kQuietNaN = FromBits(0x7fc01234u), kNegativeNaN = FromBits(0xffc05678u);
const float kSubnormal = FromBits(0x00000005u);

// Operand pairs where minps/maxps and fmin/fmax or fminnm/fmaxnm part ways.
struct Pair {
  float a, b;
};
const Pair kPairs[] = {
    {1, 2},        {2, 1},        {kQuietNaN, 1}, {1, kQuietNaN},     {kNegativeNaN, kQuietNaN}, {0.0f, -0.0f},
    {-0.0f, 0.0f}, {-kInf, kInf}, {kInf, -kInf},  {kSubnormal, 0.0f}, {-kSubnormal, 0},          {kQuietNaN, -kInf},
};

TEST(Lanes, MinAndMaxAreTheComparisonAndTheSecondOperandOtherwise) {
  for (const Pair& p : kPairs) {
    const Floats mins = Lanes(lanes::Min(lanes::SplatFloat(p.a), lanes::SplatFloat(p.b)));
    const Floats maxs = Lanes(lanes::Max(lanes::SplatFloat(p.a), lanes::SplatFloat(p.b)));
    // A comparison with NaN is false, and so is one between the two zeros, so both expressions
    // then yield b. Min(NaN, 1) is 1 but Min(1, NaN) is NaN, and Min(0.0, -0.0) is -0.0. Swapping
    // the operands or using std::fmin would change these results.
    const float expectedMin = p.a < p.b ? p.a : p.b, expectedMax = p.a > p.b ? p.a : p.b;
    for (int k = 0; k < 4; ++k) {
      // Bits are compared because == on floats would reject two identical NaNs and accept 0.0 for
      // -0.0.
      EXPECT_EQ(Bits(mins.v[k]), Bits(expectedMin)) << std::hexfloat << "Min(" << p.a << ", " << p.b << ")";
      EXPECT_EQ(Bits(maxs.v[k]), Bits(expectedMax)) << std::hexfloat << "Max(" << p.a << ", " << p.b << ")";
    }
  }
}

TEST(Lanes, LessIsOrderedAndAllOnes) {
  for (const Pair& p : kPairs) {
    const Ints less = Lanes(lanes::AsInts(lanes::Less(lanes::SplatFloat(p.a), lanes::SplatFloat(p.b))));
    // A true lane has all 32 bits set, which reads as -1 in a signed integer; a pair with a NaN
    // must give 0.
    EXPECT_EQ(less.v[0], p.a < p.b ? -1 : 0) << std::hexfloat << p.a << " < " << p.b;
  }
}

TEST(Lanes, SignMaskTakesEveryLanesSignBit) {
  struct Case {
    Floats lanes;
    int mask;
  };
  // Lane k supplies bit k. In {1, -0.0, 3, -inf} lanes 1 and 3 are negative, giving 2 + 8 = 0xA;
  // the signs of zeros and NaNs count as well.
  const Case cases[] = {
      {{{1, 2, 3, 4}}, 0x0},         {{{-1, 2, 3, 4}}, 0x1},
      {{{1, -0.0f, 3, -kInf}}, 0xA}, {{{kNegativeNaN, kQuietNaN, -kSubnormal, -4}}, 0xD},
      {{{-1, -2, -3, -4}}, 0xF},
  };
  for (const Case& c : cases) {
    const lanes::Float4 v = Make(c.lanes.v[0], c.lanes.v[1], c.lanes.v[2], c.lanes.v[3]);
    EXPECT_EQ(lanes::SignMask(v), c.mask);
    // The trip through Int4 must reinterpret, not convert: a numeric conversion would turn -0.0
    // into integer 0 and lose its sign bit.
    EXPECT_EQ(lanes::SignMask(lanes::AsFloats(lanes::AsInts(v))), c.mask);
  }
}

// cvttps2dq: toward zero inside [-2^31, 2^31), 0x80000000 for NaN and
// everything outside.
std::int32_t Truncated(float x) {
  // The range test is written as a negation so that NaN, which fails both comparisons, lands in
  // this branch. It must precede the cast, which is undefined in C++ for values that do not fit.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

TEST(Lanes, TruncationGivesTheIndefiniteIntegerForNaNAndOutOfRange) {
  // 2147483520 is the largest float below 2^31 and still converts; 2147483648 is the first that
  // does not fit. On the negative side -2^31 fits exactly, and -2147483904 is the next float
  // beyond it.
  const float values[] = {0.0f,          -0.0f,          1.99f,          -1.99f,  kSubnormal, 2147483520.0f,
                          2147483648.0f, -2147483648.0f, -2147483904.0f, kInf,    -kInf,      kQuietNaN,
                          kNegativeNaN,  1e10f,          -1e10f,         65535.5f};
  for (float x : values) {
    EXPECT_EQ(Lanes(lanes::TruncateToInts(lanes::SplatFloat(x))).v[2], Truncated(x)) << std::hexfloat << x;
  }
}

TEST(Lanes, PackingSaturatesToWordsAndUnsignedBytes) {
  // SetInts lists the highest lane first, so lanes 0 to 3 of `a` are 70000, -7, 40000, -40000.
  // They fill words 0 to 3 of the result, and the lanes of `b` fill words 4 to 7.
  const lanes::Int4 a = lanes::SetInts(-40000, 40000, -7, 70000), b = lanes::SetInts(300, -1, 32767, -32768);
  const lanes::Int4 words = lanes::PackSaturated16(a, b);
  std::int16_t w[8];
  std::memcpy(w, Lanes(words).v, sizeof w);
  const std::int16_t expectedWords[8] = {32767, -7, 32767, -32768, -32768, 32767, -1, 300};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(w[k], expectedWords[k]) << "word " << k;
  std::uint8_t bytes[16];
  // The words are read as signed, so -7 becomes 0 and 300 becomes 255. With `words` as both
  // operands the two 8-byte halves are equal, hence the k % 8 below.
  std::memcpy(bytes, Lanes(lanes::PackSaturatedUnsigned8(words, words)).v, sizeof bytes);
  const std::uint8_t expectedBytes[8] = {255, 0, 255, 0, 0, 255, 0, 255};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(bytes[k], expectedBytes[k % 8]) << "byte " << k;
  // Bytes 0 to 3 are 255, 0, 255, 0, and byte 0 is the least significant, which gives 0x00FF00FF.
  EXPECT_EQ(lanes::LowInt(lanes::PackSaturatedUnsigned8(words, words)), static_cast<std::int32_t>(0x00FF00FFu));
}

// shufps: lanes 0, 1 from a, 2, 3 from b, each by two bits of the order;
// pshufd: all four from its one operand.
template <int order>
void CheckOrder() {
  // The tens digit names the source and the units digit the lane, so a wrong pick is identifiable
  // from the value alone.
  const lanes::Float4 a = Make(10, 11, 12, 13), b = Make(20, 21, 22, 23);
  const lanes::Int4 i = lanes::SetInts(33, 32, 31, 30);
  const Floats s = Lanes(lanes::Shuffle<order>(a, b)), fromA = Lanes(a), fromB = Lanes(b);
  const Ints t = Lanes(lanes::ShuffleInts<order>(i)), fromI = Lanes(i);
  for (int k = 0; k < 4; ++k) {
    // Bits 2k and 2k+1 select the source lane for result lane k. Order 0x1B selects 3, 2, 1, 0, so
    // Shuffle gives {13, 12, 21, 20}.
    const int from = order >> (2 * k) & 3;
    EXPECT_EQ(s.v[k], k < 2 ? fromA.v[from] : fromB.v[from]) << "order " << order << ", lane " << k;
    EXPECT_EQ(t.v[k], fromI.v[from]) << "order " << order << ", lane " << k;
  }
}
// The order is a template argument, which a runtime loop cannot supply; the fold instantiates and
// calls CheckOrder once for each value in the sequence.
template <int... orders>
void CheckEveryOrder(std::integer_sequence<int, orders...>) {
  (CheckOrder<orders>(), ...);
}

TEST(Lanes, ShufflesFollowTheOrderForEveryOrder) {
  CheckEveryOrder(std::make_integer_sequence<int, 256>{});
  EXPECT_EQ(lanes::Order(3, 2, 1, 0), 0xE4);
}

TEST(Lanes, HalvesInterleavingAndTransposition) {
  const lanes::Float4 a = Make(0, 1, 2, 3), b = Make(4, 5, 6, 7);
  struct Case {
    const char* name;
    lanes::Float4 got;
    Floats expected;
  };
  // Two rows are easy to misread. MoveHighToLow puts the high pair of `b` in the low half and
  // keeps the high pair of `a`. AndNot inverts its first operand, so `b` survives only in lanes 1
  // and 3, where the mask is 0.
  const Case cases[] = {
      {"MoveLowToHigh", lanes::MoveLowToHigh(a, b), {{0, 1, 4, 5}}},
      {"MoveHighToLow", lanes::MoveHighToLow(a, b), {{6, 7, 2, 3}}},
      {"InterleaveLow", lanes::InterleaveLow(a, b), {{0, 4, 1, 5}}},
      {"InterleaveHigh", lanes::InterleaveHigh(a, b), {{2, 6, 3, 7}}},
      {"Broadcast<2>", lanes::Broadcast<2>(a), {{2, 2, 2, 2}}},
      {"AddLow", lanes::AddLow(a, b), {{4, 1, 2, 3}}},
      {"AndNot", lanes::AndNot(lanes::AsFloats(lanes::SetInts(0, -1, 0, -1)), b), {{0, 5, 0, 7}}},
  };
  for (const Case& c : cases) {
    const Floats got = Lanes(c.got);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got.v[k], c.expected.v[k]) << c.name << ", lane " << k;
  }
  lanes::Float4 r[4] = {Make(0, 1, 2, 3), Make(4, 5, 6, 7), Make(8, 9, 10, 11), Make(12, 13, 14, 15)};
  // The rows are replaced in place: r[1] goes from {4, 5, 6, 7} to {1, 5, 9, 13}, matching 4 * k +
  // row.
  lanes::Transpose(r[0], r[1], r[2], r[3]);
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Lanes(r[row]).v[k], static_cast<float>(4 * k + row));
}

TEST(Lanes, DoubleLowLaneOperationsKeepTheHighLane) {
  const double x[2] = {3.0, -0.0}, y[2] = {0.5, 7.0};
  const lanes::Double2 a = lanes::Load(x), b = lanes::Load(y);
  struct Case {
    const char* name;
    lanes::Double2 got;
    double low;
  };
  const Case cases[] = {{"AddLow", lanes::AddLow(a, b), 3.5},
                        {"SubLow", lanes::SubLow(a, b), 2.5},
                        {"MulLow", lanes::MulLow(a, b), 1.5},
                        {"DivLow", lanes::DivLow(a, b), 6.0}};
  for (const Case& c : cases) {
    double out[2];
    lanes::Store(out, c.got);
    EXPECT_EQ(out[0], c.low) << c.name;
    // The high lane has to come from `a`, sign included; == would let 0.0 pass for -0.0.
    EXPECT_EQ(Bits(out[1]), Bits(-0.0)) << c.name;
  }
  double loaded[2];
  // y[1] is the last element, so LoadLow may read only one double here; the upper lane must come
  // back as +0.0.
  lanes::Store(loaded, lanes::LoadLow(&y[1]));
  EXPECT_EQ(loaded[0], 7.0);
  EXPECT_EQ(Bits(loaded[1]), Bits(0.0));
  EXPECT_EQ(lanes::LowInt64(lanes::AsInts(a)), static_cast<long long>(Bits(3.0)));
}

// cvtpd2ps: each double rounded to nearest float (ties to even, overflow to
// infinity, underflow to subnormals and zero), zeros above.
TEST(Lanes, NarrowingRoundsEachDoubleToFloat) {
  // 1 + 2^-24 lies halfway between two floats and goes to the even one, 1.0, while 1 + 1.5 * 2^-24
  // goes up to 1 + 2^-23. 0x1.fffffffp127 is past the midpoint above the largest float and becomes
  // infinity. 2^-150 ties down to zero, but 1.5 * 2^-150 rounds up to 2^-149.
  const double values[][2] = {{1.0 + 0x1p-24, 1.0 + 0x1.8p-24},
                              {-(1.0 + 0x1p-23 + 0x1p-24), 0x1.fffffffp127},
                              {0x1p-149, 0x1p-150},
                              {0x1.8p-150, -0.0},
                              {std::numeric_limits<double>::infinity(), 3.0e38}};
  for (const auto& pair : values) {
    const Floats got = Lanes(lanes::NarrowToFloats(lanes::Load(pair)));
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(Bits(got.v[k]), Bits(static_cast<float>(pair[k]))) << std::hexfloat << pair[k];
    EXPECT_EQ(Bits(got.v[2]), 0u);
    EXPECT_EQ(Bits(got.v[3]), 0u);
  }
  const double nan[2] = {std::numeric_limits<double>::quiet_NaN(), 1};
  // A NaN is checked only for being one; its payload is left open.
  EXPECT_TRUE(std::isnan(Lanes(lanes::NarrowToFloats(lanes::Load(nan))).v[0]));
}

// The pair loads and stores touch their two floats and nothing beside them.
TEST(Lanes, PairLoadsAndStoresTouchTwoFloats) {
  const float pair[2] = {5, 6};
  const Floats low = Lanes(lanes::LoadLowPair(Make(1, 2, 3, 4), pair));
  const Floats high = Lanes(lanes::LoadHighPair(Make(1, 2, 3, 4), pair));
  const Floats expectedLow = {{5, 6, 3, 4}}, expectedHigh = {{1, 2, 5, 6}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(low.v[k], expectedLow.v[k]);
    EXPECT_EQ(high.v[k], expectedHigh.v[k]);
  }
  // The -1 on either side of the target pair are guards: a store wider than two floats, or one at
  // the wrong offset, overwrites one of them.
  float out[4] = {-1, -1, -1, -1};
  lanes::StoreLowPair(out + 1, Make(7, 8, 9, 10));
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], 7);
  EXPECT_EQ(out[2], 8);
  EXPECT_EQ(out[3], -1);
  EXPECT_EQ(lanes::LowFloat(lanes::LoadLow(&pair[1])), 6);
  EXPECT_EQ(Lanes(lanes::LoadLow(&pair[1])).v[3], 0);
}

}  // namespace
}  // namespace ostrel_test

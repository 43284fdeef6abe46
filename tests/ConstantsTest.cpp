// Scalar constants: every exported object bit for bit, each an object of
// its own, and the few values that are easy to get subtly wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "Bits.h"
#include "OstrelMath/Constants.h"

namespace ostrel_test {
namespace {

using QTR::vTConstants;
using F = vTConstants<float>;
using D = vTConstants<double>;

// One table row: BitsAt reads the object back through address and size, and the tests compare the
// result with bits. The type is erased so that float and double constants share one table and one
// loop.
struct ConstantBits {
  const char* name;
  const void* address;
  // Doubles as the type tag, since BitsAt picks float or double from it.
  std::size_t size;
  // A float's pattern fills the low 32 bits and leaves the upper half zero, as in 0x40490fdb for
  // the float kPI.
  std::uint64_t bits;
};

using QTR::bits::Bits;

// The bits of the float or double at `address`.
std::uint64_t BitsAt(const void* address, std::size_t size) {
  // Anything that is not float-sized is read as a double below, so a row for a constant of a third
  // type would need its own branch here.
  if (size == sizeof(float)) return Bits(*static_cast<const float*>(address));
  return Bits(*static_cast<const double*>(address));
}

// Each macro takes the address of the constant itself, not of a copy, because the address test
// depends on the object's identity. It also forces every listed constant to have a linkable
// definition.
#define OSTREL_FLOAT(name, bits) \
  { "vTConstants<float>::" #name, &F::name, sizeof(float), bits }
#define OSTREL_DOUBLE(name, bits) \
  { "vTConstants<double>::" #name, &D::name, sizeof(double), bits }
// The members of vConstants are floats, hence the float size and 32-bit patterns in its rows.
#define OSTREL_SHORT(name, bits) \
  { "vConstants::" #name, &vConstants::name, sizeof(float), bits }

// clang-format off
const ConstantBits kConstants[] = {
    OSTREL_FLOAT(kEpsilon, 0x358637bd),        OSTREL_DOUBLE(kEpsilon, 0x3cd203af9ee75616),
    OSTREL_FLOAT(kZeroTolerance, 0x2b8cbccc),  OSTREL_DOUBLE(kZeroTolerance, 0x39b4484bfeebc2a0),
    OSTREL_FLOAT(kMin, 0x00800000),            OSTREL_DOUBLE(kMin, 0x0010000000000000),
    OSTREL_FLOAT(kMax, 0x7f7fffff),            OSTREL_DOUBLE(kMax, 0x7fefffffffffffff),
    OSTREL_FLOAT(kExp, 0x402df854),            OSTREL_DOUBLE(kExp, 0x4005bf0a8b145769),
    OSTREL_FLOAT(kLog2Exp, 0x3fb8aa3b),        OSTREL_DOUBLE(kLog2Exp, 0x3ff71547652b82fe),
    OSTREL_FLOAT(kLog10Exp, 0x3ede5bd9),       OSTREL_DOUBLE(kLog10Exp, 0x3fdbcb7b1526e50e),
    OSTREL_FLOAT(kLn2, 0x3f317218),            OSTREL_DOUBLE(kLn2, 0x3fe62e42fefa39ef),
    OSTREL_FLOAT(kLn10, 0x40135d8e),           OSTREL_DOUBLE(kLn10, 0x40026bb1bbb55516),
    OSTREL_FLOAT(kSqrt2, 0x3fb504f3),          OSTREL_DOUBLE(kSqrt2, 0x3ff6a09e667f3bcd),
    OSTREL_FLOAT(kInvSqrt2, 0x3f3504f3),       OSTREL_DOUBLE(kInvSqrt2, 0x3fe6a09e667f3bcd),
    OSTREL_FLOAT(kPI, 0x40490fdb),             OSTREL_DOUBLE(kPI, 0x400921fb54442d18),
    OSTREL_FLOAT(k2PI, 0x40c90fdb),            OSTREL_DOUBLE(k2PI, 0x401921fb54442d18),
    OSTREL_FLOAT(k2OnPI, 0x3f22f983),          OSTREL_DOUBLE(k2OnPI, 0x3fe45f306dc9c883),
    OSTREL_FLOAT(kPIOn2, 0x3fc90fdb),          OSTREL_DOUBLE(kPIOn2, 0x3ff921fb54442d18),
    OSTREL_FLOAT(kInvPI, 0x3ea2f983),          OSTREL_DOUBLE(kInvPI, 0x3fd45f306dc9c883),
    OSTREL_FLOAT(kInv2PI, 0x3e22f983),         OSTREL_DOUBLE(kInv2PI, 0x3fc45f306dc9c883),
    OSTREL_FLOAT(k4PI, 0x41490fdb),            OSTREL_DOUBLE(k4PI, 0x402921fb54442d18),
    OSTREL_FLOAT(kPIOn4, 0x3f490fdb),          OSTREL_DOUBLE(kPIOn4, 0x3fe921fb54442d18),
    OSTREL_FLOAT(k2OnSqrtPI, 0x3f906ebb),      OSTREL_DOUBLE(k2OnSqrtPI, 0x3ff20dd750429b6d),
    OSTREL_FLOAT(k4PIOn3, 0x40860a92),         OSTREL_DOUBLE(k4PIOn3, 0x4010c152382d7365),
    OSTREL_FLOAT(kPIOn180, 0x3c8efa35),        OSTREL_DOUBLE(kPIOn180, 0x3f91df46a2529d39),
    OSTREL_FLOAT(k180OnPI, 0x42652ee0),        OSTREL_DOUBLE(k180OnPI, 0x404ca5dc1a63c1f8),
    OSTREL_FLOAT(kDeg2Rad, 0x3c8efa35),        OSTREL_DOUBLE(kDeg2Rad, 0x3f91df46a2529d39),
    OSTREL_FLOAT(kRad2Deg, 0x42652ee0),        OSTREL_DOUBLE(kRad2Deg, 0x404ca5dc1a63c1f8),
    OSTREL_FLOAT(kDegToRad, 0x3c8efa35),       OSTREL_DOUBLE(kDegToRad, 0x3f91df46a2529d39),
    OSTREL_FLOAT(kRadToDeg, 0x42652ee0),       OSTREL_DOUBLE(kRadToDeg, 0x404ca5dc1a63c1f8),
    OSTREL_FLOAT(kAngleToFullFrameFocalLength, 0x41ace0a9),
    OSTREL_DOUBLE(kAngleToFullFrameFocalLength, 0x40359c151b520d60),
    // Computed at load.
    OSTREL_FLOAT(kLog2, 0x3f317218),           OSTREL_DOUBLE(kLog2, 0x3fe62e42fefa39ef),
    OSTREL_FLOAT(kInvLog2, 0x3fb8aa3b),        OSTREL_DOUBLE(kInvLog2, 0x3ff71547652b82fe),
    OSTREL_FLOAT(kSqrt3, 0x3fddb3d7),          OSTREL_DOUBLE(kSqrt3, 0x3ffbb67ae8584caa),
    OSTREL_FLOAT(kSqrt3On2, 0x3f5db3d7),       OSTREL_DOUBLE(kSqrt3On2, 0x3febb67ae8584caa),
    OSTREL_FLOAT(kInvSqrt3, 0x3f13cd3a),       OSTREL_DOUBLE(kInvSqrt3, 0x3fe279a74590331d),
    // The float-only set outside the namespace.
    OSTREL_SHORT(kPI, 0x40490fdb),
    OSTREL_SHORT(kDegToRad, 0x3c8efa35),
    OSTREL_SHORT(kRadToDeg, 0x42652ee0),
    OSTREL_SHORT(kEpsilon, 0x358637bd),
};
// clang-format on

#undef OSTREL_FLOAT
#undef OSTREL_DOUBLE
#undef OSTREL_SHORT

// Comparing patterns as integers catches a difference of one ulp, which a tolerance would hide.
TEST(ScalarConstants, EveryConstantHasItsBits) {
  for (const ConstantBits& c : kConstants) {
    // The pattern read is repeated in hex because EXPECT_EQ prints integers in decimal, while the
    // table is written in hex.
    EXPECT_EQ(BitsAt(c.address, c.size), c.bits) << c.name << std::hex << " bits 0x" << BitsAt(c.address, c.size);
  }
}

TEST(ScalarConstants, EveryConstantIsAnObjectOfItsOwn) {
  // Covers the groups that share a value (kPIOn180, kDeg2Rad, kDegToRad;
  // k180OnPI, kRad2Deg, kRadToDeg; kLn2 and kLog2; kLog2Exp and kInvLog2)
  // and vConstants against the vTConstants<float> members of the same names.
  std::set<const void*> addresses;
  // insert reports false in second when the address is already in the set, so the name printed is
  // that of the later row of a clashing pair. Listing the same constant twice in the table would
  // fail here too.
  for (const ConstantBits& c : kConstants) EXPECT_TRUE(addresses.insert(c.address).second) << c.name;
}

TEST(ScalarConstants, ShortSetMatchesTheFloatMembersAtOtherAddresses) {
  const std::pair<const float*, const float*> pairs[] = {{&vConstants::kPI, &F::kPI},
                                                         {&vConstants::kDegToRad, &F::kDegToRad},
                                                         {&vConstants::kRadToDeg, &F::kRadToDeg},
                                                         {&vConstants::kEpsilon, &F::kEpsilon}};
  // Equal bits with different addresses show two separate objects that hold one value, not one
  // aliasing the other.
  for (const auto& [shortSet, member] : pairs) {
    EXPECT_EQ(Bits(*shortSet), Bits(*member));
    EXPECT_NE(static_cast<const void*>(shortSet), static_cast<const void*>(member));
  }
}

TEST(ScalarConstants, LimitsAndTolerances) {
  // kMin is the smallest positive normal value, not the most negative one.
  EXPECT_GT(F::kMin, 0.0f);
  EXPECT_GT(D::kMin, 0.0);
  // ldexp scales 1 by a power of two exactly, so equality is a fair test. The table agrees:
  // 0x00800000 has exponent field 1, and 1 - 127 = -126.
  EXPECT_EQ(F::kMin, std::ldexp(1.0f, -126));
  EXPECT_EQ(D::kMin, std::ldexp(1.0, -1022));
  EXPECT_EQ(F::kMax, std::numeric_limits<float>::max());
  EXPECT_EQ(D::kMax, std::numeric_limits<double>::max());
  // Tolerances are decimal powers of ten, not the machine epsilon.
  EXPECT_NE(F::kEpsilon, std::numeric_limits<float>::epsilon());
  EXPECT_NE(D::kEpsilon, std::numeric_limits<double>::epsilon());
  // The zero tolerance must stay the tighter of the two in both types.
  EXPECT_LT(F::kZeroTolerance, F::kEpsilon);
  EXPECT_LT(D::kZeroTolerance, D::kEpsilon);
}

// The two values that are one ulp below the nearest value of their type,
// because they are evaluated in T from kPI.
TEST(ScalarConstants, EvaluatedInTypeOneUlpBelowTheNearest) {
  // More digits than a long double holds, so the references below are not limited by the rounding
  // of kPI.
  const long double pi = 3.141592653589793238462643383279502884L;
  struct FloatCase {
    const char* name;
    float value;
  };
  // The float kPI is slightly above pi, so dividing by it gives a quotient slightly too small.
  const float evaluated = 180.0f / F::kPI;
  const float nearest = static_cast<float>(180.0L / pi);
  // Pins the reference itself first. If long double arithmetic gave another nearest value, the
  // one-ulp checks below would mean nothing, so the test stops.
  ASSERT_EQ(Bits(nearest), 0x42652ee1u);
  for (const FloatCase& c :
       {FloatCase{"k180OnPI", F::k180OnPI}, FloatCase{"kRad2Deg", F::kRad2Deg}, FloatCase{"kRadToDeg", F::kRadToDeg},
        FloatCase{"vConstants::kRadToDeg", vConstants::kRadToDeg}}) {
    EXPECT_EQ(Bits(c.value), Bits(evaluated)) << c.name;
    // The second argument only sets the direction: one step up from 0x42652ee0 is 0x42652ee1.
    EXPECT_EQ(Bits(std::nextafter(c.value, 100.0f)), Bits(nearest)) << c.name;
  }

  // Multiplying by 4 is exact, so the error comes from kPI, which as a double lies just below pi,
  // and from rounding the division by 3.
  const double evaluated4PIOn3 = 4.0 * D::kPI / 3.0;
  const double nearest4PIOn3 = static_cast<double>(4.0L * pi / 3.0L);
  ASSERT_EQ(Bits(nearest4PIOn3), 0x4010c152382d7366u);
  EXPECT_EQ(Bits(D::k4PIOn3), Bits(evaluated4PIOn3));
  // One step towards 5 goes up, from a pattern ending in 7365 to one ending in 7366.
  EXPECT_EQ(Bits(std::nextafter(D::k4PIOn3, 5.0)), Bits(nearest4PIOn3));
}

TEST(ScalarConstants, ComputedAtLoadAgreeWithTheirDefinitions) {
  // kLog2 holds the natural logarithm of 2, so its reciprocal kInvLog2 is the base-2 logarithm of
  // e, checked against kLog2Exp below.
  EXPECT_EQ(Bits(F::kLog2), Bits(F::kLn2));
  EXPECT_EQ(Bits(D::kLog2), Bits(D::kLn2));
  EXPECT_EQ(Bits(F::kInvLog2), Bits(F::kLog2Exp));
  EXPECT_EQ(Bits(D::kInvLog2), Bits(D::kLog2Exp));
  // Doubling changes only the exponent, so exact equality can be asked for: 0x3f5db3d7 becomes
  // 0x3fddb3d7.
  EXPECT_EQ(Bits(F::kSqrt3On2 * 2.0f), Bits(F::kSqrt3));
  EXPECT_EQ(Bits(D::kSqrt3On2 * 2.0), Bits(D::kSqrt3));
  // The reciprocal is taken of the already rounded kSqrt3, so the expected value carries that
  // rounding too.
  EXPECT_EQ(Bits(F::kInvSqrt3), Bits(1.0f / F::kSqrt3));
  EXPECT_EQ(Bits(D::kInvSqrt3), Bits(1.0 / D::kSqrt3));
}

TEST(ScalarConstants, ShortSetAssignmentReturnsTheLeftObject) {
  vConstants left, right;
  // Binding the result to a non-const reference compiles only if assignment returns an lvalue, and
  // the address checks then show that it is left itself.
  vConstants& copied = (left = right);
  vConstants& moved = (left = std::move(right));
  EXPECT_EQ(&copied, &left);
  EXPECT_EQ(&moved, &left);
}

}  // namespace
}  // namespace ostrel_test

// Text: the exact form reads back to the same bits over every class of
// value (+-0, subnormals, normals, extremes, infinities, quiet and
// signalling NaN with payloads), the short form to the same value; the
// composite forms as Text.h shows them, and operator<< as ToString.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Text.h"

namespace ostrel_test {
namespace {

using namespace QTR;

// Kept as integers because NaN payloads have no portable literal and the tests compare bits. A
// pattern added here is covered by the exact and the short checks alike.
std::vector<std::uint32_t> FloatPatterns() {
  return {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007fffffu, 0x00800000u, 0x3f800000u,
          0x3dcccccdu, 0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u,
          0x7fc00001u, 0x7fa00000u, 0x7f800001u, 0xffbfffffu, 0x40490fdbu, 0x33800000u};
}

std::vector<std::uint64_t> DoublePatterns() {
  return {0x0000000000000000ULL, 0x8000000000000000ULL, 0x0000000000000001ULL, 0x800fffffffffffffULL,
          0x0010000000000000ULL, 0x3ff0000000000000ULL, 0x3fb999999999999aULL, 0x7fefffffffffffffULL,
          0xffefffffffffffffULL, 0x7ff0000000000000ULL, 0xfff0000000000000ULL, 0x7ff8000000000000ULL,
          0x7ff8000000000123ULL, 0x7ff0000000000001ULL, 0xfff7ffffffffffffULL, 0x400921fb54442d18ULL};
}

// Each pattern goes bits, float, text, float, bits. The ends are compared as integers because ==
// would reject equal NaNs and accept a lost sign of zero.
TEST(Text, ExactFloatsReadBackToTheSameBits) {
  for (std::uint32_t pattern : FloatPatterns()) {
    const float x = bits::FromBits(pattern);
    const std::string text = ToString(x, true);
    float back = 0;
    ASSERT_TRUE(FromString(text, back)) << text;
    EXPECT_EQ(bits::Bits(back), pattern) << text;
    // False only for a NaN. Those stop at the exact form, since the short form drops the payload
    // and could not give the same bits back.
    if (x == x) {
      // The hexadecimal form is C's: strtof reads it back too.
      EXPECT_EQ(bits::Bits(std::strtof(text.c_str(), nullptr)), pattern) << text;
      // The short form reads back to the same value (and sign of zero).
      float shortBack = 0;
      ASSERT_TRUE(FromString(ToString(x), shortBack)) << ToString(x);
      EXPECT_EQ(bits::Bits(shortBack), pattern) << ToString(x);
      EXPECT_EQ(bits::Bits(std::strtof(ToString(x).c_str(), nullptr)), pattern) << ToString(x);
    }
  }
}

TEST(Text, ExactDoublesReadBackToTheSameBits) {
  for (std::uint64_t pattern : DoublePatterns()) {
    // FromString picks its overload from the type of back, so this loop exercises the double
    // parser. The C check must be strtod, as strtof would round to float precision.
    const double x = bits::DoubleFromBits(pattern);
    const std::string text = ToString(x, true);
    double back = 0;
    ASSERT_TRUE(FromString(text, back)) << text;
    EXPECT_EQ(bits::Bits(back), pattern) << text;
    if (x == x) {
      EXPECT_EQ(bits::Bits(std::strtod(text.c_str(), nullptr)), pattern) << text;
      double shortBack = 0;
      ASSERT_TRUE(FromString(ToString(x), shortBack)) << ToString(x);
      EXPECT_EQ(bits::Bits(shortBack), pattern) << ToString(x);
    }
  }
}

TEST(Text, NumbersReadAsWritten) {
  // The exact form follows C's %a. For -2.5 it is 1.25 * 2, and .25 is 4/16, hence 0x1.4p+1. Six
  // hexadecimal digits hold 24 bits and a float has 23 fraction bits, so the smallest subnormal
  // ends in 2: 2^-23 * 2^-126 = 2^-149.
  const struct {
    float x;
    const char* shortForm;
    const char* exactForm;
  } cases[] = {
      {0.1f, "0.1", "0x1.99999ap-4"},
      {-0.0f, "-0", "-0x0p+0"},
      {1.0f, "1", "0x1p+0"},
      {-2.5f, "-2.5", "-0x1.4p+1"},
      {1e-45f, "1e-45", "0x0.000002p-126"},
      {std::numeric_limits<float>::infinity(), "inf", "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToString(c.x), c.shortForm);
    EXPECT_EQ(ToString(c.x, true), c.exactForm);
  }
  // The sign bit gives the minus, and the low 23 bits, quiet bit included, give 0x400001.
  EXPECT_EQ(ToString(bits::FromBits(0xffc00001u), true), "-nan(0x400001)");
  EXPECT_EQ(ToString(bits::FromBits(0x7fc00001u)), "nan");
  float x = 5;
  // The parser is stricter than strtof, which would skip the space, take the plus and stop quietly
  // before the x. A NaN needs a payload in hexadecimal from 1 to 0x7fffff: zero would be the
  // pattern of infinity, and 0x800000 does not fit in 23 bits.
  for (const char* bad : {"", "-", "0x", "1.5x", " 1", "nan(0x0)", "nan(0x800000)", "nan(12)", "--1", "+1"})
    EXPECT_FALSE(FromString(bad, x)) << bad;
  // Checked after all ten failures: a rejected text must leave the output alone.
  EXPECT_EQ(x, 5.0f) << "untouched";
}

TEST(Text, CompositeForms) {
  EXPECT_EQ(ToString(vVector3f(1, 0.5f, -2)), "(1, 0.5, -2)");
  EXPECT_EQ(ToString(vPoint3d(0.1, 0, 3)), "(0.1, 0, 3)");
  EXPECT_EQ(ToString(vVec2f(1, 2)), "(1, 2)");
  // Integers have no separate exact form, so the flag changes nothing here.
  EXPECT_EQ(ToString(vVec3u(1, 2, 3), true), "(1, 2, 3)");
  EXPECT_EQ(ToString(vVec4fA(1, 2, 3, 4), true), "(0x1p+0, 0x1p+1, 0x1.8p+1, 0x1p+2)");
  // The order is x, y, z, w, so the identity's 1 comes last.
  EXPECT_EQ(ToString(vQuatf::Identity()), "(0, 0, 0, 1)");
  EXPECT_EQ(ToString(vSpheref(vPoint3f(1, 2, 3), 4)), "((1, 2, 3), 4)");
  EXPECT_EQ(ToString(vPlanef(vVector3f(0, 0, 1), -2)), "((0, 0, 1), -2)");
  // Written row by row, with the translation as the last number of the first three rows.
  EXPECT_EQ(ToString(vMatrix44f::Translation(5, 6, 7)), "[(1, 0, 0, 5), (0, 1, 0, 6), (0, 0, 1, 7), (0, 0, 0, 1)]");
  EXPECT_EQ(ToString(vRayf{{0, 0, 0}, {0, 0, -1}}), "((0, 0, 0), (0, 0, -1))");
  EXPECT_EQ(ToString(vTRayHit<float>{3, 1.5f, 0, 0}), "{index 3, t 1.5, u 0, v 0}");
  EXPECT_EQ(ToString(vViewport{0, 0, 1920, 1080}), "(0, 0, 1920, 1080)");
  EXPECT_EQ(ToString(vBoxVolume(vPoint3f(1, 1, 1), vPoint3f(0.5f, 0.5f, 0.5f))), "box((1, 1, 1), (0.5, 0.5, 0.5))");
  EXPECT_EQ(ToString(vSphereVolume(vSpheref(vPoint3f(0, 0, 0), 2))), "sphere((0, 0, 0), 2)");
  EXPECT_EQ(ToString(eZYX), "eZYX");
  EXPECT_EQ(ToString(eOneToZero), "eOneToZero");
  EXPECT_EQ(ToString(eIntersecting), "eIntersecting");
  vFrustum frustum;
  // Only the distance differs between the planes, so the text also shows that they are written in
  // index order.
  for (int i = 0; i < 6; ++i) frustum.planes[i] = vPlanef(vVector3f(0, 0, 1), float(i));
  EXPECT_EQ(ToString(frustum),
            "frustum[((0, 0, 1), 0), ((0, 0, 1), 1), ((0, 0, 1), 2), ((0, 0, 1), 3), ((0, 0, 1), 4), "
            "((0, 0, 1), 5)]");
  std::ostringstream out;
  out << vVector3f(1, 0.5f, -2) << ' ' << vQuatd(0, 0, 0, 1) << ' ' << vMatrix44dA::Scaling(2, 2, 2) << ' ' << eXYZ;
  EXPECT_EQ(out.str(), "(1, 0.5, -2) (0, 0, 0, 1) [(2, 0, 0, 0), (0, 2, 0, 0), (0, 0, 2, 0), (0, 0, 0, 1)] eXYZ");
}

TEST(Text, ExactCompositesReadBackComponentByComponent) {
  const float specials[] = {-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(), bits::FromBits(0x7fa00001u)};
  const vQuatf q(specials[0], specials[1], specials[2], specials[4]);
  std::string text = ToString(q, true);
  ASSERT_EQ(text.front(), '(');
  // Drops the outer parentheses: from index 1, two characters fewer than the whole.
  text = text.substr(1, text.size() - 2);
  const float expected[] = {q.x, q.y, q.z, q.w};
  std::size_t start = 0;
  for (float e : expected) {
    // For the last component find returns npos, and substr then clamps the huge count to the rest
    // of the text.
    const std::size_t end = text.find(", ", start);
    float back;
    ASSERT_TRUE(FromString(text.substr(start, end - start), back)) << text;
    EXPECT_EQ(bits::Bits(back), bits::Bits(e));
    // Steps over the comma and the space, or parks at npos after the last component. If a
    // component were missing, the next substr would throw.
    start = end == std::string::npos ? end : end + 2;
  }
}

}  // namespace
}  // namespace ostrel_test

// The culling decisions against exact arithmetic: a bounded, deterministic
// run of the oracles the differential fuzzer uses (support/CullingOracle.h),
// a few thousand cases per family from fixed seeds, and the tightness the
// header promises (screen rectangle areas against the exact ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/CullingOracle.h"

namespace ostrel_test {
namespace {

using namespace culling_oracle;
using Check = const char* (*)(Generator&, Tally&);

struct Family {
  const char* name;
  Check check;
  int cases;
};

const Family kFamilies[] = {
    {"ScreenBox", CheckScreenBox, 4000},
    {"ScreenSphere", CheckScreenSphere, 4000},
    {"Cones", CheckCones, 400},
    {"OrientedClassify", CheckOrientedClassify, 4000},
    {"OrientedRay", CheckOrientedRay, 4000},
    {"Overlaps", CheckOverlaps, 4000},
    {"Enclosing", CheckEnclosing, 400},
};

class CullingExactTest : public ::testing::TestWithParam<Family> {};

TEST_P(CullingExactTest, EveryClaimHoldsExactly) {
  const Family& family = GetParam();
  Generator g{std::mt19937_64(0x5eed0000u + static_cast<unsigned>(family.cases))};
  Tally tally;
  for (int i = 0; i < family.cases; ++i) {
    const char* wrong = family.check(g, tally);
    ASSERT_EQ(wrong, nullptr) << family.name << " case " << i << ": " << wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, CullingExactTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// Rectangles of volumes wholly in front of the near plane against the exact
// projection's bounding rectangle: boxes by their corners, spheres by their
// tangent planes. The margin is relative, so the ratio is 1 up to rounding.
TEST(CullingTightness, RectangleAreasNearTheExactOnes) {
  std::vector<double> boxes, spheres;
  Tally tally;
  tally.boxAreaRatios = &boxes;
  tally.sphereAreaRatios = &spheres;
  Generator g{std::mt19937_64(77)};
  for (int i = 0; i < 4000; ++i) {
    ASSERT_EQ(CheckScreenBox(g, tally), nullptr);
    ASSERT_EQ(CheckScreenSphere(g, tally), nullptr);
  }
  ASSERT_GT(boxes.size(), 100u);
  ASSERT_GT(spheres.size(), 100u);
  for (const std::vector<double>* ratios : {&boxes, &spheres}) {
    EXPECT_GE(Quantile(*ratios, 0.0), 1.0 - 1e-6);
    EXPECT_LE(Quantile(*ratios, 0.5), 1.15);
    EXPECT_LE(Quantile(*ratios, 0.99), 2.0);
  }
  std::printf("area ratio, boxes: median %.7f, 99th %.7f; spheres: median %.7f, 99th %.7f\n", Quantile(boxes, 0.5),
              Quantile(boxes, 0.99), Quantile(spheres, 0.5), Quantile(spheres, 0.99));
}

}  // namespace
}  // namespace ostrel_test

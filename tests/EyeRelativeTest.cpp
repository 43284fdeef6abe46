// Eye-relative model-view matrices: on every kernel set the array kernel and
// the one-matrix call give, element for element, the plain double product
// rounded once to float (operands with infinities, NaN, -0, subnormals,
// products that overflow float or land among its subnormals), touch nothing
// past n; and for an object 10^7 units from the origin seen from about one
// unit, every element is within 1 ulp of the quad-precision product where
// float world times float view misses the translation by whole units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/VectorAlgebra.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

using QTR::vMatrix44d;
using QTR::vMatrix44f;

// view * world in double in MultiplyAB's order, each element rounded to float.
vMatrix44f ReferenceEyeRelative(const vMatrix44d& world, const vMatrix44d& view) {
  double product[16];
  ReferenceProduct(view.m, world.m, product);
  vMatrix44f out;
  for (int i = 0; i < 16; ++i) out.m[i] = static_cast<float>(product[i]);
  return out;
}

// Operands by kind: random with specials, moderate (finite float results),
// tiny (products among float's subnormals) and huge (products past float).
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : m_Random(seed), m_Engine(seed ^ 0xE7Eull) {}
  vMatrix44d Next() {
    vMatrix44d m;
    const int kind = std::uniform_int_distribution<int>(0, 3)(m_Engine);
    for (int k = 0; k < 16; ++k) {
      switch (kind) {
        case 0:
          m.m[k] = m_Random.Mixed(25);
          break;
        case 1:
          m.m[k] = m_Random.Ordinary(20);
          break;
        case 2:
          m.m[k] = std::ldexp(m_Random.Ordinary(3), -70);
          break;
        default:
          m.m[k] = std::ldexp(m_Random.Ordinary(3), 62);
          break;
      }
    }
    return m;
  }

 private:
  RandomOperands<double> m_Random;
  std::mt19937_64 m_Engine;
};

class EyeRelative : public KernelSetTest {};

TEST_P(EyeRelative, EveryElementIsTheDoubleProductRoundedOnce) {
  ScopedKernelSet scoped(Set());
  Operands operands(20261225);
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 64u, 257u}) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      SCOPED_TRACE(testing::Message() << "n = " << n << ", repeat " << repeat);
      const vMatrix44d view = operands.Next();
      std::vector<vMatrix44d> world(n);
      for (vMatrix44d& w : world) w = operands.Next();
      // Two guards after the output.
      std::vector<vMatrix44f> out(n + 2);
      for (vMatrix44f& m : out)
        for (float& e : m.m) e = 1234.5f;
      QTR::ComputeEyeRelativeArray(out.data(), world.data(), n, view);
      for (std::size_t i = 0; i < n; ++i) {
        const vMatrix44f expected = ReferenceEyeRelative(world[i], view);
        const int index = FirstMismatch(out[i].m, expected.m);
        ASSERT_EQ(index, -1) << "element " << i << ": m[" << index << "] got " << out[i].m[index] << " expected "
                             << expected.m[index];
        vMatrix44f one;
        QTR::ComputeEyeRelative(one, world[i], view);
        ASSERT_EQ(FirstMismatch(one.m, expected.m), -1) << "the one-matrix call, element " << i;
      }
      for (std::size_t i = n; i < n + 2; ++i)
        for (float e : out[i].m) ASSERT_EQ(e, 1234.5f) << "written past n";
    }
  }
}

// Hand-picked elements whose rounding to float is the point: -0 stays -0,
// a sum that overflows float gives infinity of its sign, one that lands
// among float's subnormals keeps its bits, NaN stays NaN, inf - inf is NaN.
TEST_P(EyeRelative, SpecialElementsRoundAsTheReference) {
  ScopedKernelSet scoped(Set());
  const double inf = INFINITY, nan = NAN;
  const double specials[] = {-0.0, 0.0, inf, -inf, nan, 3.4e38, -3.5e38, 1e-40, -1e-45, 1e-46, 4.9e-324, 1.0};
  std::vector<vMatrix44d> world;
  vMatrix44d view = vMatrix44d::kIdentity;
  for (double a : specials) {
    for (double b : specials) {
      vMatrix44d w = vMatrix44d::kIdentity;
      w.m[0] = a;
      w.m[5] = b;
      w.m[12] = a;
      w.m[13] = -b;
      world.push_back(w);
    }
  }
  view.m[12] = -0.0;
  view.m[1] = 1e-300;  // a small cross term: products underflow in double too
  std::vector<vMatrix44f> out(world.size());
  QTR::ComputeEyeRelativeArray(out.data(), world.data(), world.size(), view);
  for (std::size_t i = 0; i < world.size(); ++i)
    ASSERT_EQ(FirstMismatch(out[i].m, ReferenceEyeRelative(world[i], view).m), -1) << "case " << i;
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(EyeRelative);

// ---- accuracy far from the origin ------------------------------------------------------

using Quad = __float128;

Quad QuadAbs(Quad x) { return x < 0 ? -x : x; }

// The exact product view * world, to quad precision (each product of two
// doubles is exact in quad; the sums are off by 2^-113 of their terms).
void QuadProduct(const vMatrix44d& view, const vMatrix44d& world, Quad* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      Quad sum = 0;
      for (int k = 0; k < 4; ++k) sum += Quad(view(r, k)) * Quad(world(k, c));
      out[4 * c + r] = sum;
    }
}

// One float ulp at the magnitude m (m normal).
double FloatUlpAt(double m) {
  int exponent;
  std::frexp(m, &exponent);
  return std::ldexp(1.0, exponent - 24);
}

// Errors of a float model-view against the exact product, in float ulps of
// the largest exact element of each column.
double WorstUlps(const vMatrix44f& got, const Quad* exact) {
  double worst = 0;
  for (int c = 0; c < 4; ++c) {
    double largest = 0;
    for (int r = 0; r < 4; ++r) largest = std::fmax(largest, std::fabs(double(exact[4 * c + r])));
    if (largest == 0) continue;
    const double ulp = FloatUlpAt(largest);
    for (int r = 0; r < 4; ++r) worst = std::fmax(worst, double(QuadAbs(Quad(got(r, c)) - exact[4 * c + r])) / ulp);
  }
  return worst;
}

TEST(EyeRelativeAccuracy, ObjectTenMillionUnitsAwaySeenFromOneUnit) {
  std::mt19937_64 engine(20261225);
  std::uniform_real_distribution<double> unit(-1, 1);
  double worstOurs = 0, largestFloatMiss = 0, totalFloatMiss = 0;
  const int trials = 200;
  for (int trial = 0; trial < trials; ++trial) {
    // An object at about 10^7 units, rotated and scaled; an eye about one
    // unit from it looking at it.
    const QTR::vTPoint3<double> centre(1e7 + 1e5 * unit(engine), -6e6 + 1e5 * unit(engine), 3e6 * unit(engine));
    vMatrix44d world;
    vMatrix44d::MultiplyAB(
        world, vMatrix44d::Translation(centre.x, centre.y, centre.z),
        vMatrix44d::RotationAxis(QTR::vTVector3<double>(unit(engine), unit(engine), 1), unit(engine)));
    const QTR::vTPoint3<double> eye(centre.x + 0.6 * unit(engine), centre.y + 0.5, centre.z + 0.7 + 0.2 * unit(engine));
    const vMatrix44d view = vMatrix44d::LookAt(eye, centre, QTR::vTVector3<double>(0, 1, 0));
    Quad exact[16];
    QuadProduct(view, world, exact);

    vMatrix44f ours;
    QTR::ComputeEyeRelative(ours, world, view);
    worstOurs = std::fmax(worstOurs, WorstUlps(ours, exact));

    // The float path: world and view rounded to float, multiplied in float.
    vMatrix44f naive;
    vMatrix44f::MultiplyAB(naive, vMatrix44f(view), vMatrix44f(world));
    double translationMiss = 0;
    for (int r = 0; r < 3; ++r)
      translationMiss = std::fmax(translationMiss, double(QuadAbs(Quad(naive(r, 3)) - exact[12 + r])));
    largestFloatMiss = std::fmax(largestFloatMiss, translationMiss);
    totalFloatMiss += translationMiss;
  }
  EXPECT_LE(worstOurs, 1.0) << "eye-relative, ulps of each column's largest element";
  // Float world and view: the translation is off by about a unit on
  // average and by whole units at worst (the ulp of 10^7 in float is 1),
  // where the eye-relative one is within 10^-7 units.
  EXPECT_GT(totalFloatMiss / trials, 0.1) << "float world times float view, mean miss in units";
  EXPECT_GT(largestFloatMiss, 1.0) << "float world times float view, largest miss in units";
  std::printf(
      "eye-relative: worst %.3f ulp; float world x float view: translation off by %.3f units on average, "
      "%.3f at worst\n",
      worstOurs, totalFloatMiss / trials, largestFloatMiss);
}

}  // namespace
}  // namespace ostrel_test

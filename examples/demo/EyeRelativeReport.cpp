// A planet-scale scene: an object about 10^7 units from the origin and a
// camera a unit from it, both held in double, the model-view sent as float.
#include "EyeRelativeReport.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/VectorAlgebra.h"

namespace ostrel_demo {
namespace {

using QTR::vMatrix44d;
using QTR::vMatrix44f;

// view * world in long double (64 bits of mantissa: far below a float ulp).
void Exact(const vMatrix44d& view, const vMatrix44d& world, long double* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      long double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<long double>(view(r, k)) * world(k, c);
      out[4 * c + r] = sum;
    }
}

// The largest error over the 16 elements, in float ulps of the largest
// exact element of its column.
double WorstUlps(const vMatrix44f& got, const long double* exact) {
  double worst = 0;
  for (int c = 0; c < 4; ++c) {
    long double largest = 0;
    for (int r = 0; r < 4; ++r) largest = std::fmax(largest, std::fabs(exact[4 * c + r]));
    if (largest == 0) continue;
    int exponent;
    std::frexp(static_cast<double>(largest), &exponent);
    const double ulp = std::ldexp(1.0, exponent - 24);
    for (int r = 0; r < 4; ++r)
      worst = std::fmax(worst, static_cast<double>(std::fabs(got(r, c) - exact[4 * c + r])) / ulp);
  }
  return worst;
}

}  // namespace

void PrintEyeRelative() {
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  double oursWorst = 0, floatWorst = 0, floatMiss = 0;
  const int objects = 100;
  for (int i = 0; i < objects; ++i) {
    const QTR::vTPoint3<double> centre(1e7 + 1e5 * unit(engine), -6e6, 3e6 * unit(engine));
    vMatrix44d world;
    vMatrix44d::MultiplyAB(world, vMatrix44d::Translation(centre.x, centre.y, centre.z),
                           vMatrix44d::RotationY(unit(engine)));
    const QTR::vTPoint3<double> eye(centre.x + 0.6, centre.y + 0.5, centre.z + 0.7);
    const vMatrix44d view = vMatrix44d::LookAt(eye, centre, QTR::vTVector3<double>(0, 1, 0));
    long double exact[16];
    Exact(view, world, exact);
    vMatrix44f ours, naive;
    QTR::ComputeEyeRelative(ours, world, view);
    vMatrix44f::MultiplyAB(naive, vMatrix44f(view), vMatrix44f(world));
    oursWorst = std::fmax(oursWorst, WorstUlps(ours, exact));
    floatWorst = std::fmax(floatWorst, WorstUlps(naive, exact));
    for (int r = 0; r < 3; ++r)
      floatMiss = std::fmax(floatMiss, static_cast<double>(std::fabs(naive(r, 3) - exact[12 + r])));
  }
  std::printf("\nModel-view matrices of %d objects 10^7 units from the origin, seen from about 1 unit\n", objects);
  std::printf("  ComputeEyeRelative (double product, one rounding): within %.2f ulp of each column's largest element\n",
              oursWorst);
  std::printf(
      "  float world x float view:                          %.3g ulp; the translation off by up to %.2f units\n",
      floatWorst, floatMiss);
}

}  // namespace ostrel_demo

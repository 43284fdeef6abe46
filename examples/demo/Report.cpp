#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ostrel_demo {
namespace {

// Distance of two doubles in representable values (0 for the same bits,
// +0 and -0 one apart); NaN against anything counts as the greatest distance.
std::uint64_t UlpDistance(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : UINT64_MAX;
  auto ordered = [](double x) {
    std::int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? INT64_MIN - bits : bits;
  };
  const std::int64_t ia = ordered(a), ib = ordered(b);
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

double Percent(std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; }

/// How many volumes came out inside, intersecting the boundary and culled.
struct ClassCounts {
  std::size_t inside = 0, intersecting = 0, culled = 0;
};

ClassCounts Count(const std::vector<FrustumClass>& classes) {
  ClassCounts counts;
  for (FrustumClass v : classes) {
    if (v == FrustumClass::kInside)
      ++counts.inside;
    else if (v == FrustumClass::kIntersecting)
      ++counts.intersecting;
    else
      ++counts.culled;
  }
  return counts;
}

}  // namespace

void PrintKernelTables(const std::array<KernelBinding, 8>& before, const std::array<KernelBinding, 8>& after) {
  std::printf("\nKernel table, read by comparing each pointer with the kernels' addresses\n");
  std::printf("  %-61s %-14s %s\n", "pointer", "after Disable", "after EnableStreamedVersion");
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::string pointer = before[i].matrixType + "::" + before[i].pointer;
    std::printf("  %-61s %-14s %s\n", pointer.c_str(), before[i].label.c_str(), after[i].label.c_str());
  }
  std::printf(
      "  (default: _MultiplyABDefault, _ComputeInverseTransposeTransformDefault; AVX entry:\n"
      "   _MultiplyABAVXEntry, which hands over to _MultiplyABAVX; AVX: _ComputeInverseTransposeTransformAVX)\n");
  for (const auto* table : {&before, &after}) {
    for (const KernelBinding& row : *table) {
      if (row.label == "unknown")
        std::printf("  %s::%s holds an %s\n", row.matrixType.c_str(), row.pointer.c_str(), row.kernel.c_str());
    }
  }
}

void PrintClassification(const PipelineOutput& run) {
  const std::size_t n = run.boxClass.size();
  const ClassCounts boxes = Count(run.boxClass), spheres = Count(run.sphereClass);
  std::size_t disagree = 0;
  for (std::size_t i = 0; i < n; ++i) disagree += run.boxClass[i] != run.sphereClass[i];
  std::printf("\nFrustum classification of %zu boxes\n", n);
  std::printf(
      "  by the box:    inside %7zu (%4.1f%%)  intersecting the boundary %7zu (%4.1f%%)  culled %7zu (%4.1f%%)\n",
      boxes.inside, Percent(boxes.inside, n), boxes.intersecting, Percent(boxes.intersecting, n), boxes.culled,
      Percent(boxes.culled, n));
  std::printf(
      "  by the sphere: inside %7zu (%4.1f%%)  intersecting the boundary %7zu (%4.1f%%)  culled %7zu (%4.1f%%)\n",
      spheres.inside, Percent(spheres.inside, n), spheres.intersecting, Percent(spheres.intersecting, n),
      spheres.culled, Percent(spheres.culled, n));
  std::printf(
      "  (ComputeSphere gives the box's largest half extent as the radius, not the half diagonal:\n"
      "   the sphere does not hold the box's corners, so %zu boxes are placed differently by it)\n",
      disagree);
}

void PrintThroughput(std::size_t boxes, const PipelineOutput& byDefault, const PipelineOutput* byAVX) {
  std::printf("\nThroughput over %zu boxes (fastest of the repetitions)\n", boxes);
  std::printf("  %-38s %22s   %22s\n", "stage", "default kernels", "AVX double kernels");
  for (int s = 0; s < kStageCount; ++s) {
    const double d = byDefault.bestSeconds[s];
    std::printf("  %-38s %8.1f M/s %7.1f ns", StageName(static_cast<Stage>(s)), boxes / d / 1e6, d / boxes * 1e9);
    if (byAVX) {
      const double a = byAVX->bestSeconds[s];
      std::printf("   %8.1f M/s %7.1f ns\n", boxes / a / 1e6, a / boxes * 1e9);
    } else {
      std::printf("   %22s\n", "n/a (no AVX)");
    }
  }
  std::printf(
      "  (M/s: million boxes per second; ns: per box. Only the first three stages go through\n"
      "   the double kernel table; the others are the same code in both columns.)\n");
}

bool PrintKernelAgreement(const PipelineOutput& byDefault, const PipelineOutput& byAVX) {
  const std::size_t n = byDefault.world.size();
  std::size_t differentProducts = 0, differentNormals = 0, differentInverses = 0;
  std::uint64_t worstBlockUlps = 0;
  double worstBottomRow = 0.0;  // |difference| over the sum of |terms|, in units of 2^-52
  for (std::size_t i = 0; i < n; ++i) {
    differentProducts += !Matrix::BitwiseEqual(byDefault.world[i], byAVX.world[i]);
    differentNormals += !Matrix::BitwiseEqual(byDefault.normal[i], byAVX.normal[i]);
    differentInverses += !Matrix::BitwiseEqual(byDefault.inverseTranspose[i], byAVX.inverseTranspose[i]);
    const Matrix& d = byDefault.inverseTranspose[i];
    const Matrix& a = byAVX.inverseTranspose[i];
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) {
        const std::uint64_t ulps = UlpDistance(d(r, c), a(r, c));
        if (ulps > worstBlockUlps) worstBlockUlps = ulps;
      }
      // The bottom row sums out(r, c) * t_r, which can cancel: measure against the terms.
      const Matrix& w = byDefault.world[i];
      const double terms = std::fabs(d(0, c) * w(0, 3)) + std::fabs(d(1, c) * w(1, 3)) + std::fabs(d(2, c) * w(2, 3));
      if (terms > 0.0) {
        const double relative = std::fabs(d(3, c) - a(3, c)) / terms / 0x1.0p-52;
        if (relative > worstBottomRow) worstBottomRow = relative;
      }
    }
  }
  std::printf("\nDefault against AVX kernels\n");
  std::printf("  world matrices:     %s\n",
              differentProducts == 0 ? "bit-identical, all of them" : "DIFFERENT (every product kernel must agree)");
  std::printf("  normal matrices:    %s\n", differentNormals == 0
                                                ? "bit-identical, all of them"
                                                : "DIFFERENT (every ComputeNormalMatrix kernel must agree)");
  std::printf(
      "  inverse transposes: %zu of %zu differ (AVX multiplies by reciprocals where the default divides);\n"
      "                      3x3 block within %llu ulp, bottom row within %.1f x 2^-52 of the sum of its terms\n",
      differentInverses, n, static_cast<unsigned long long>(worstBlockUlps), worstBottomRow);
  return differentProducts == 0 && differentNormals == 0;
}

void PrintNormalAccuracy(const NormalAccuracy& accuracy, std::size_t singularWorlds) {
  constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
  auto offPerpendicular = [&](double cosine) { return std::asin(std::min(cosine, 1.0)) * kDegreesPerRadian; };
  const NormalMatrixError& exact = accuracy.normalMatrix;
  const NormalMatrixError& rows = accuracy.inverseTranspose;
  std::printf("\nNormal matrices of T*R*S with a scale from %.1f to %.1f along each axis, against long double\n",
              kMinScale, kMaxScale);
  std::printf("  (%zu world matrices; %zu with a singular 3x3 block; condition numbers up to %.1f)\n", accuracy.boxes,
              singularWorlds, accuracy.worstCondition);
  std::printf("  %-33s %-26s %s\n", "", "3x3 block: largest error", "face normal against the face's tangents");
  std::printf("  %-33s %-26s %-13s %-12s %s\n", "", "over largest element", "worst |cos|", "off 90 deg",
              "boxes > 1 deg off");
  char scaled[32];
  std::snprintf(scaled, sizeof scaled, "%.1e = %.1f x 2^-52", exact.worstBlockError, exact.worstBlockError / 0x1.0p-52);
  std::printf("  %-33s %-26s %-13.1e %-12.1e %zu\n", "ComputeNormalMatrix (used)", scaled, exact.worstCosine,
              offPerpendicular(exact.worstCosine), exact.boxesOffByMoreThanADegree);
  std::printf("  %-33s %-26.3f %-13.3f %-12.1f %zu\n", "ComputeInverseTransposeTransform", rows.worstBlockError,
              rows.worstCosine, offPerpendicular(rows.worstCosine), rows.boxesOffByMoreThanADegree);
  std::printf(
      "  (ComputeNormalMatrix reaches %.2f of the bound its header states, (2 + 8 x condition) x 2^-52 of\n"
      "   the largest element. ComputeInverseTransposeTransform is exact only when the rows of the 3x3 block are\n"
      "   orthogonal: with column vectors that is S*R, or T*R*S with a uniform scale, not T*R*S here.)\n",
      accuracy.worstShareOfBound);
}

}  // namespace ostrel_demo

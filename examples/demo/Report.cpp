/*
 * Prints the demo's results to standard output and turns comparisons of finished runs into
 * pass-or-fail answers. Nothing here runs a pipeline: the functions read outputs of the kind
 * RunPipeline and RunBatchPipeline fill, mostly through a PathRun that pairs the two paths under a
 * kernel name. Small helpers count differing elements, with zero meaning agreement, and those
 * counts feed both the printed verdicts and the returned bools. Several arrays are indexed by the
 * size of one of them, so the outputs compared have to come from the same scene.
 */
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
  // Two NaNs count as equal whatever their payloads. A NaN on one side gives the greatest
  // distance, so in PrintKernelAgreement it becomes the worst value instead of slipping through a
  // comparison.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : UINT64_MAX;
  // Doubles are stored as sign and magnitude, so the raw bits of negative values grow as the
  // values fall. Subtracting them from INT64_MIN reverses that, and neighbouring doubles get
  // neighbouring integers across zero. The bits of -0 are INT64_MIN and map to 0, the same as +0;
  // the smallest negative subnormal maps to -1 and the smallest positive one to 1, so those two
  // are 2 apart.
  auto ordered = [](double x) {
    std::int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? INT64_MIN - bits : bits;
  };
  const std::int64_t ia = ordered(a), ib = ordered(b);
  // Subtracts unsigned with the larger value first: two finite values of opposite sign can lie
  // further apart than INT64_MAX, which would overflow in signed arithmetic.
  return ia > ib ? static_cast<std::uint64_t>(ia) - static_cast<std::uint64_t>(ib)
                 : static_cast<std::uint64_t>(ib) - static_cast<std::uint64_t>(ia);
}

// Starting with 100.0 puts the whole expression in double, so 25 of 200 gives 12.5 with no integer
// division. An empty whole gives 0 instead of dividing by zero.
double Percent(std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; }

// The two overloads let Count take either kind of class array. A raw containment byte goes through
// FromContainment, where a value other than eInside or eIntersecting ends up as culled.
FrustumClass ToClass(FrustumClass v) { return v; }
FrustumClass ToClass(std::uint8_t containment) { return FromContainment(containment); }

// Compares bit patterns, not values: +0 and -0 differ here although == calls them equal, and two
// NaNs with the same bits agree. The getters' results go into locals first because memcmp needs
// addresses.
bool SameBits(const QTR::vBoxVolume& a, const QTR::vBoxVolume& b) {
  const QTR::vTPoint3<float> ca = a.getCenter(), cb = b.getCenter(), ha = a.getDimensions(), hb = b.getDimensions();
  return std::memcmp(&ca, &cb, sizeof ca) == 0 && std::memcmp(&ha, &hb, sizeof ha) == 0;
}

// How many elements of two equally long arrays differ.
template <typename T, typename Same>
std::size_t Differences(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  std::size_t count = 0;
  // Indexes b by a's size, so b must be at least as long, and surplus elements of b would go
  // unnoticed. Two empty arrays give 0, which the callers read as agreement.
  for (std::size_t i = 0; i < a.size(); ++i) count += !same(a[i], b[i]);
  return count;
}

std::size_t MatrixDifferences(const std::vector<Matrix>& a, const std::vector<Matrix>& b) {
  return Differences(a, b, [](const Matrix& x, const Matrix& y) { return Matrix::BitwiseEqual(x, y); });
}

// Also takes a sum of several counts, as PrintKernelAgreement passes: the sum is zero just when
// each count is.
const char* Verdict(std::size_t differences) { return differences == 0 ? "same bits, all of them" : "DIFFERENT"; }

/// How many volumes came out inside, intersecting the boundary and culled.
struct ClassCounts {
  std::size_t inside = 0, intersecting = 0, culled = 0;
};

template <typename Class>
ClassCounts Count(const std::vector<Class>& classes) {
  ClassCounts counts;
  // Whatever is neither inside nor intersecting falls to culled, so the three counts add up to the
  // size of the array.
  for (Class c : classes) {
    const FrustumClass v = ToClass(c);
    if (v == FrustumClass::kInside)
      ++counts.inside;
    else if (v == FrustumClass::kIntersecting)
      ++counts.intersecting;
    else
      ++counts.culled;
  }
  return counts;
}

void PrintCounts(const char* what, const ClassCounts& c, std::size_t n) {
  std::printf("  %-34s inside %7zu (%4.1f%%)  intersecting %7zu (%4.1f%%)  culled %7zu (%4.1f%%)\n", what, c.inside,
              Percent(c.inside, n), c.intersecting, Percent(c.intersecting, n), c.culled, Percent(c.culled, n));
}

}  // namespace

// Rows are paired by index and named after the first table, so both snapshots must list the
// pointers in the same order. If the lengths differ, the table stops at the shorter one.
void PrintKernelTables(const std::vector<KernelBinding>& before, const std::vector<KernelBinding>& after) {
  std::printf(
      "\nKernel table (%zu pointers), read by comparing each pointer with the kernels' addresses\n"
      "  EnableStreamedVersion writes every pointer whose two columns differ.\n",
      before.size());
  std::printf("  %-61s %-14s %s\n", "pointer", "after Disable", "after EnableStreamedVersion");
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const std::string pointer = before[i].matrixType + "::" + before[i].pointer;
    std::printf("  %-61s %-14s %s\n", pointer.c_str(), before[i].label.c_str(), after[i].label.c_str());
  }
  std::printf(
      "  (default: the SSE2 kernels, the _...Default functions. AVX: the AVX kernels, the _...AVX functions;\n"
      "   the double MultiplyAB holds _MultiplyABAVXEntry, which computes the product itself. The float\n"
      "   MultiplyAB, inverse transpose and normal matrix have no AVX kernel and stay default.)\n");
  // The table shows no more than the label of an unknown pointer, so its kernel text is printed
  // here. A pointer unknown in both snapshots is listed twice.
  for (const auto* table : {&before, &after}) {
    for (const KernelBinding& row : *table) {
      if (row.label == "unknown")
        std::printf("  %s::%s holds an %s\n", row.matrixType.c_str(), row.pointer.c_str(), row.kernel.c_str());
    }
  }
}

void PrintClassification(const PipelineOutput& perObject, const BatchOutput& batch) {
  const std::size_t n = batch.containment.size();
  std::size_t disagree = 0;
  // Compares the box's class with that of its sphere. For half extents 3, 4 and 12 the radius
  // described in the text below is 12 while the half diagonal is 13, so corners stick out of the
  // sphere and a plane there can class the two differently.
  for (std::size_t i = 0; i < n; ++i) disagree += perObject.boxClass[i] != perObject.sphereClass[i];
  std::printf("\nWhat the camera sees: the %zu world boxes against the frustum\n", n);
  PrintCounts("batch: ClassifyBoxes", Count(batch.containment), n);
  PrintCounts("per object: vFrustum::Classify", Count(perObject.frustumClass), n);
  PrintCounts("per object: six ClassifyBy", Count(perObject.boxClass), n);
  PrintCounts("per object: sphere, six ClassifyBy", Count(perObject.sphereClass), n);
  std::printf("  batch: CollectVisible               %zu boxes not outside\n", batch.visibleCount);
  std::printf(
      "  (vFrustum's classification is conservative: a box within its stated margin of a plane counts as\n"
      "   intersecting, so it can name a few boxes intersecting that ClassifyBy, with no margin, puts inside\n"
      "   or outside. ComputeSphere gives the box's largest half extent as the radius, not the half\n"
      "   diagonal: the sphere does not hold the box's corners, so %zu boxes are placed differently by it.)\n",
      disagree);
}

// Gives each run its own group of columns. All times are divided by the same box count, so the
// runs must cover the same scene, with more than 0 boxes and at least one repetition: without one,
// bestSeconds stays 0 and the ratios become 0 / 0.
void PrintThroughput(std::size_t boxes, int repetitions, const std::vector<PathRun>& runs) {
  struct Row {
    const char* name;
    Stage perObject;
    BatchStage batch;
  };
  // Pairs stages that do the same work; the enum values index the two bestSeconds arrays. Every
  // row is also added to the whole-pipeline sums, so adding or removing one changes the totals and
  // the ratio, and the text below that speaks of five stages must follow. Classification sets six
  // ClassifyBy against ClassifyBoxes here; vFrustum::Classify is timed in a row outside the sum.
  static const Row kPipeline[] = {{"local matrices", kLocalMatrices, kBatchLocalMatrices},
                                  {"world matrices", kWorldMatrices, kBatchWorldMatrices},
                                  {"normal matrices", kNormalMatrices, kBatchNormalMatrices},
                                  {"world boxes", kWorldBoxes, kBatchWorldBoxes},
                                  {"classification", kBoxClassification, kBatchClassification}};
  // Turns seconds for the whole scene into nanoseconds a box: 0.002 s over 100000 boxes is 20 ns.
  auto ns = [boxes](double seconds) { return seconds / boxes * 1e9; };
  std::printf("\nWhat each path costs: ns per box over %zu boxes (fastest of %d repetitions)\n", boxes, repetitions);
  std::printf("  %-22s", "stage");
  for (const PathRun& run : runs) std::printf(" | %-26s", (std::string(run.kernels) + " kernels").c_str());
  std::printf("\n  %-22s", "");
  for (std::size_t r = 0; r < runs.size(); ++r) std::printf(" | %10s %8s %6s", "per object", "batch", "ratio");
  std::printf("\n");
  // These add up each stage's fastest time, and the fastest times may come from different
  // repetitions, so a total need not match a single repetition. The final ratio divides the totals
  // rather than averaging the stage ratios: 30 against 5 ns and 30 against 15 ns give 60 / 20 =
  // 3.0x, not the mean of 6x and 2x.
  std::vector<double> perObjectSum(runs.size(), 0.0), batchSum(runs.size(), 0.0);
  for (const Row& row : kPipeline) {
    std::printf("  %-22s", row.name);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const double p = ns(runs[r].perObject->bestSeconds[row.perObject]);
      const double b = ns(runs[r].batch->bestSeconds[row.batch]);
      perObjectSum[r] += p;
      batchSum[r] += b;
      std::printf(" | %10.2f %8.2f %5.1fx", p, b, p / b);
    }
    std::printf("\n");
  }
  std::printf("  %-22s", "whole pipeline");
  for (std::size_t r = 0; r < runs.size(); ++r)
    std::printf(" | %10.2f %8.2f %5.1fx", perObjectSum[r], batchSum[r], perObjectSum[r] / batchSum[r]);
  // Starts the last row with its label alone; the loop over the runs further down fills in the
  // cells, so nothing may be printed in between.
  std::printf("\n  %-22s", "Classify / Collect...");
  const auto goalLine = [&] {
    std::printf("  Whole pipeline, per object over batch (goal: at least 4x):");
    for (std::size_t r = 0; r < runs.size(); ++r)
      std::printf(" %.1fx with the %s kernels%s", perObjectSum[r] / batchSum[r], runs[r].kernels,
                  r + 1 < runs.size() ? "," : "\n");
  };
  for (const PathRun& run : runs) {
    const double p = ns(run.perObject->bestSeconds[kFrustumClassification]);
    const double b = ns(run.batch->bestSeconds[kBatchCollectVisible]);
    std::printf(" | %10.2f %8.2f %5.1fx", p, b, p / b);
  }
  std::printf("\n");
  std::printf(
      "  per object: FromTRS and MultiplyAB by the parent's world matrix per node, then ComputeNormalMatrix,\n"
      "              box *= matrix, six ClassifyBy (and their flips) per box;\n"
      "  batch:      ComposeTRS and UpdateHierarchy over the %zu nodes (%zu groups first), %s,\n"
      "              TransformArray with a matrix per box, ClassifyBoxes; the whole pipeline is the sum of\n"
      "              these five stages (local and world matrices counted per box, over all the nodes).\n"
      "  Last row, outside the sum: vFrustum::Classify per box against CollectVisible.\n",
      boxes + kGroups, kGroups,
      HaveBatchNormalMatrices() ? "ComputeNormalMatrices"
                                : "a loop of ComputeNormalMatrix (this build has no ComputeNormalMatrices)");
  goalLine();
  std::printf("\n  Other per-object stages, outside the sum (ns per box)\n");
  // These stages have no counterpart in BatchStage, so their per-object cost stands alone, without
  // a ratio.
  for (Stage s : {kInverseTransposes, kBoundingSpheres, kSphereClassification}) {
    std::printf("  %-38s", StageName(s));
    for (const PathRun& run : runs) std::printf("  %-7s %7.2f", run.kernels, ns(run.perObject->bestSeconds[s]));
    std::printf("\n");
  }
}

// Compares the two paths under one set of kernels, matrices and boxes bit for bit with no
// tolerance. The result also requires that UpdateHierarchy accepted the parents and that both
// paths found the same number of singular matrices.
bool PrintPathAgreement(const PathRun& run) {
  const PipelineOutput& p = *run.perObject;
  const BatchOutput& b = *run.batch;
  const std::size_t n = b.containment.size();
  const std::size_t local = MatrixDifferences(p.local, b.local), world = MatrixDifferences(p.nodeWorld, b.nodeWorld);
  const std::size_t normal = MatrixDifferences(p.normal, b.normal);
  const std::size_t boxes = Differences(p.worldBox, b.worldBox, SameBits);
  const std::size_t classes =
      Differences(p.frustumClass, b.containment, [](std::uint8_t x, std::uint8_t y) { return x == y; });
  // Printed for information and left out of the result: ClassifyBoxes works with a margin that
  // ClassifyBy lacks, so boxes near a plane may be classed differently. The comparison that counts
  // is the one with frustumClass above.
  std::size_t planeClasses = 0;
  for (std::size_t i = 0; i < n; ++i) planeClasses += p.boxClass[i] != FromContainment(b.containment[i]);
  // CollectVisible: exactly the boxes ClassifyBoxes does not put outside, in order.
  std::size_t expected = 0;
  bool visibleAgree = true;
  // Here expected is the next position in the visible list. For containments outside, inside,
  // intersecting the list must hold 1, 2 and visibleCount must be 2. The bound is tested before
  // the list is read, because entries from visibleCount on are not part of the answer.
  for (std::size_t i = 0; i < n; ++i) {
    if (b.containment[i] == QTR::eOutside) continue;
    visibleAgree = visibleAgree && expected < b.visibleCount && b.visible[expected] == i;
    ++expected;
  }
  // Catches surplus entries: the loop checks just the positions it expects and would accept a list
  // that goes on after them.
  visibleAgree = visibleAgree && expected == b.visibleCount;
  const std::string normalLabel = std::string("normal matrices (") +
                                  (HaveBatchNormalMatrices() ? "ComputeNormalMatrices" : "a ComputeNormalMatrix loop") +
                                  " / ComputeNormalMatrix):";
  std::printf("\nBatch against per-object path, %s kernels\n", run.kernels);
  std::printf("  %-62s %s\n", "local matrices (ComposeTRS / FromTRS):", Verdict(local));
  std::printf("  %-62s %s%s\n", "world matrices (UpdateHierarchy / MultiplyAB by the parent's):", Verdict(world),
              b.hierarchyAccepted ? "" : "; UpdateHierarchy REFUSED the parents");
  std::printf("  %-62s %s; singular %zu / %zu\n", normalLabel.c_str(), Verdict(normal), b.singularWorlds,
              p.singularWorlds);
  std::printf("  %-62s %s\n", "world boxes (TransformArray / box *= matrix):", Verdict(boxes));
  std::printf("  %-62s %s\n", "classes (ClassifyBoxes / vFrustum::Classify per box):",
              classes == 0 ? "the same, all of them" : "DIFFERENT");
  std::printf("  %-62s %s\n", "CollectVisible:", visibleAgree ? "the boxes not outside, in order" : "DIFFERENT");
  std::printf("  (ClassifyBoxes against six ClassifyBy per box: %zu of %zu boxes classed differently, by the margin)\n",
              planeClasses, n);
  return local == 0 && world == 0 && b.hierarchyAccepted && normal == 0 && boxes == 0 && classes == 0 && visibleAgree &&
         b.singularWorlds == p.singularWorlds;
}

// Compares the same scene under the two kernel sets, for both paths. Inverse transposes are
// measured and printed but have no say in the result, since the two kernels round differently; the
// other matrices and the boxes must match bit for bit.
bool PrintKernelAgreement(const PathRun& defaultRun, const PathRun& avxRun) {
  const PipelineOutput& byDefault = *defaultRun.perObject;
  const PipelineOutput& byAVX = *avxRun.perObject;
  const BatchOutput& batchDefault = *defaultRun.batch;
  const BatchOutput& batchAVX = *avxRun.batch;
  const std::size_t n = byDefault.normal.size();
  std::size_t differentProducts = 0, differentNormals = 0, differentInverses = 0;
  std::uint64_t worstBlockUlps = 0;
  double worstBottomRow = 0.0;  // |difference| over the sum of |terms|, in units of 2^-52
  for (std::size_t i = 0; i < n; ++i) {
    differentProducts += !Matrix::BitwiseEqual(byDefault.World(i), byAVX.World(i));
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
      const Matrix& w = byDefault.World(i);
      // Column 3 of the world matrix holds the translation that the bottom row is built from. When
      // the three products nearly cancel, a tiny result can be many ulps off though each product
      // is accurate, so the difference is divided by the sum of their magnitudes: with terms of 4,
      // a difference of 2^-50 counts as 1 x 2^-52.
      const double terms = std::fabs(d(0, c) * w(0, 3)) + std::fabs(d(1, c) * w(1, 3)) + std::fabs(d(2, c) * w(2, 3));
      // With all three products zero there is nothing to measure against, and the division would
      // be by zero, so the column is skipped.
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
  // Per-object world matrices are missing from this sum because differentProducts already covers
  // them.
  const std::size_t batchWorld = MatrixDifferences(batchDefault.nodeWorld, batchAVX.nodeWorld) +
                                 MatrixDifferences(batchDefault.local, batchAVX.local) +
                                 MatrixDifferences(byDefault.local, byAVX.local);
  const std::size_t batchNormal = MatrixDifferences(batchDefault.normal, batchAVX.normal);
  const std::size_t boxes = Differences(byDefault.worldBox, byAVX.worldBox, SameBits) +
                            Differences(batchDefault.worldBox, batchAVX.worldBox, SameBits);
  // Adds three yes-or-no comparisons, so this is a number from 0 to 3 and not a count of boxes.
  // The visible indices themselves are checked against the containments in PrintPathAgreement.
  const std::size_t classes = (byDefault.frustumClass != byAVX.frustumClass) +
                              (batchDefault.containment != batchAVX.containment) +
                              (batchDefault.visibleCount != batchAVX.visibleCount);
  std::printf("  local matrices, both paths, and the batch path's world matrices: %s; its normal matrices %s\n",
              Verdict(batchWorld), Verdict(batchNormal));
  std::printf("  world boxes, both paths: %s; classes, both paths: %s\n", Verdict(boxes),
              classes == 0 ? "the same" : "DIFFERENT");
  return differentProducts == 0 && differentNormals == 0 && batchWorld == 0 && batchNormal == 0 && boxes == 0 &&
         classes == 0;
}

void PrintNormalAccuracy(const NormalAccuracy& accuracy, std::size_t singularWorlds) {
  constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
  // A normal perpendicular to a tangent has cosine 0, so the arcsine of |cos| is the angle by
  // which it misses 90 degrees: 0.5 gives 30. The cap at 1 matters because rounding can push a
  // cosine just above it, where asin returns NaN.
  auto offPerpendicular = [&](double cosine) { return std::asin(std::min(cosine, 1.0)) * kDegreesPerRadian; };
  const NormalMatrixError& exact = accuracy.normalMatrix;
  const NormalMatrixError& rows = accuracy.inverseTranspose;
  std::printf(
      "\nWhich normal matrix: both functions on the scene's T*R*S (scales %.1f to %.1f per axis), against long "
      "double\n",
      kMinScale, kMaxScale);
  std::printf("  (%zu world matrices; %zu with a singular 3x3 block; condition numbers up to %.1f)\n", accuracy.boxes,
              singularWorlds, accuracy.worstCondition);
  std::printf("  %-33s %-26s %s\n", "", "3x3 block: largest error", "face normal against the face's tangents");
  std::printf("  %-33s %-26s %-13s %-12s %s\n", "", "over largest element", "worst |cos|", "off 90 deg",
              "boxes > 1 deg off");
  // Formatted apart so that the two figures can be padded as one column: an error of 4.4e-16 reads
  // 4.4e-16 = 2.0 x 2^-52.
  char scaled[32];
  std::snprintf(scaled, sizeof scaled, "%.1e = %.1f x 2^-52", exact.worstBlockError, exact.worstBlockError / 0x1.0p-52);
  std::printf("  %-33s %-26s %-13.1e %-12.1e %zu\n", "ComputeNormalMatrix (used)", scaled, exact.worstCosine,
              offPerpendicular(exact.worstCosine), exact.boxesOffByMoreThanADegree);
  // Uses fixed point where the row above uses exponents; an error near 2^-52 would show as 0.000
  // in this format.
  std::printf("  %-33s %-26.3f %-13.3f %-12.1f %zu\n", "ComputeInverseTransposeTransform", rows.worstBlockError,
              rows.worstCosine, offPerpendicular(rows.worstCosine), rows.boxesOffByMoreThanADegree);
  // The recommendation is fixed text and just the numbers are computed, so it needs checking again
  // if the scene or the kernels change. For a condition number of 10 the bound named here is 82 x
  // 2^-52, and a share above 1.00 would mean the bound was exceeded.
  std::printf(
      "  Finding: use ComputeNormalMatrix. ComputeInverseTransposeTransform is right only when the rows of\n"
      "  the 3x3 block are orthogonal (with column vectors: S*R, or T*R*S with a uniform scale); for this\n"
      "  scene it turns %zu of %zu boxes' face normals more than a degree off their faces. ComputeNormalMatrix\n"
      "  reaches %.2f of the bound its header states, (2 + 8 x condition) x 2^-52 of the largest element.\n",
      rows.boxesOffByMoreThanADegree, accuracy.boxes, accuracy.worstShareOfBound);
}

}  // namespace ostrel_demo

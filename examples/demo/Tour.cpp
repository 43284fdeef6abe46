/*
 * Prints the explanatory parts of the demo's report to standard output. One function describes the
 * frame from the scene's constants; the other takes the last run's best times, divides per-object
 * by batch time for each stage, and passes each ratio with a reason to a shared paragraph printer,
 * which has the ratio worded as a gain or none. The reasons are prepared text that depends on the
 * kernel set, not on the ratio.
 */
#include "Tour.h"

#include <cstdio>
#include <string>

#include "Scene.h"

namespace ostrel_demo {
namespace {

// "wins 6.3x" or "no gain (0.9x)": below 1.15 the difference is within what
// a shared machine moves from run to run.
std::string Verdict(double ratio) {
  char text[48];
  // The cut-off is tested on the unrounded ratio: 1.12 prints as "no gain (1.1x)", 6.31 as "wins
  // 6.3x".
  if (ratio >= 1.15)
    std::snprintf(text, sizeof text, "wins %.1fx", ratio);
  else
    std::snprintf(text, sizeof text, "no gain (%.1fx)", ratio);
  return text;
}

// The text starts at column 36 (2 + 16 + 1 + 16 + 1), so continuation lines inside `why` carry
// their own 36 spaces; changing these widths means re-indenting them all.
void Paragraph(const char* stage, double ratio, const std::string& why) {
  std::printf("  %-16s %-16s %s\n", stage, Verdict(ratio).c_str(), why.c_str());
}

}  // namespace

void PrintFrameIntroduction(std::size_t boxes, const char* kernelsInUse) {
  // Arguments match the placeholders by position. The chunk size 1024 and the 16:9 aspect are
  // literal text, so they don't follow a change in the code they describe.
  std::printf(
      "\nWhat the frame does\n"
      "  Each of the %zu boxes has a box of its own and a local transform T*R*S: a place in its group,\n"
      "  a turn (a quaternion) and a different scale along each of its axes. The boxes stand in %zu\n"
      "  groups, one a quarter of the ground, each group a translation under the scene's root. The frame\n"
      "  computes, for every node (group or box),\n"
      "    1. its local matrix from T, the quaternion and S, in one call (FromTRS);\n"
      "    2. its world matrix, its parent's world matrix times its local one (the hierarchy);\n"
      "  and for every box\n"
      "    3. its normal matrix, which takes its face normals into the world for lighting;\n"
      "    4. its box in the world: its own box through the world matrix;\n"
      "    5. whether the camera sees it: the world box against the six planes of the view frustum.\n"
      "  It does so two ways: per object (one library call per node and step) and in batches (one call\n"
      "  per step: steps 1 and 2 over all the nodes, the others over chunks of 1024 boxes), with the default (SSE2)\n"
      "  kernels and, where the processor has AVX, the AVX kernels; the %s kernels are in use below.\n"
      "  Camera: the eye at (%g, %g, %g) looks along +y, %g degrees across at 16:9; the near plane is\n"
      "  %g unit and the far plane %g units ahead.\n",
      boxes, kGroups, kernelsInUse, kEyeX, kEyeY, kEyeZ, kFieldAcrossDegrees, kNearDistance, kFarDistance);
}

void PrintWhyTheBatchPathWins(std::size_t boxes, const std::vector<PathRun>& runs) {
  // `runs` must not be empty, and the outputs its entries point to must still be alive.
  const PathRun& run = runs.back();
  // Above 1 means the batch path was faster: 0.6 ms per object against 0.2 ms in batches gives
  // 3.0.
  auto ratio = [&run](Stage perObject, BatchStage batch) {
    return run.perObject->bestSeconds[perObject] / run.batch->bestSeconds[batch];
  };
  // Compares contents, not pointers; any name other than exactly "AVX" selects the default
  // kernels' wording.
  const bool avx = std::string(run.kernels) == "AVX";
  std::printf("\nWhy the batch path wins where it does (%s kernels)\n", run.kernels);
  // The leading std::string makes each + a concatenation, and the parentheses keep the conditional
  // from taking in the text around it.
  Paragraph(
      "classification", ratio(kBoxClassification, kBatchClassification),
      std::string("Per object a box takes up to twelve exported calls (six planes, each also\n") +
          "                                    flipped) with a branch after each that the processor cannot predict.\n" +
          "                                    ClassifyBoxes is one call per chunk, without branches, " +
          (avx ? "eight" : "four") + " boxes per vector.");
  Paragraph("world boxes", ratio(kWorldBoxes, kBatchWorldBoxes),
            std::string("box *= matrix is one call of about 70 instructions; TransformArray saves the\n") +
                "                                    call and " +
                (avx ? "transforms two boxes per 256-bit vector" : "runs the same operations in one loop") +
                ", so it gains what the call cost.");
  Paragraph("normal matrices", ratio(kNormalMatrices, kBatchNormalMatrices),
            avx ? std::string("The inverse is bound by its divisions; the AVX batch kernel puts four matrices\n") +
                      "                                    in the lanes of a vector (nine divisions for four), which "
                      "one call\n" +
                      "                                    for one matrix cannot."
                : std::string("The default batch kernel runs the one-matrix body in a loop for double: the same\n") +
                      "                                    divisions per matrix, so only the call is saved.");
  Paragraph(
      "local matrices", ratio(kLocalMatrices, kBatchLocalMatrices),
      std::string("FromTRS is a few dozen multiplications and adds per node; ComposeTRS runs the same\n") +
          "                                    body in one loop, so it saves the call and returns no matrix by value.");
  // Twice the matrix size, for one local matrix read and one world matrix written per node. With
  // 128-byte matrices, 1024 boxes and 4 groups that is 2 * 128 * 1028 = 263168 bytes, printed as
  // 0.3 MB.
  const double megabytes = 2.0 * sizeof(Matrix) * static_cast<double>(boxes + kGroups) / 1e6;
  char memory[480];
  // snprintf cuts off whatever exceeds the buffer, so a longer text needs a larger `memory`.
  std::snprintf(
      memory, sizeof memory,
      "Both paths read the local matrix and write the world matrix, %zu bytes each, per\n"
      "                                    node (%.1f MB for the scene); the parent's is a group's, in cache.\n"
      "                                    Beyond the processor's caches memory sets the pace for both; in cache\n"
      "                                    (try --boxes 1024) UpdateHierarchy saves a call per product.",
      sizeof(Matrix), megabytes);
  Paragraph("world matrices", ratio(kWorldMatrices, kBatchWorldMatrices), memory);
}

}  // namespace ostrel_demo

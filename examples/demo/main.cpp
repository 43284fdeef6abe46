// ostrel-demo: a host that uses OstrelMath the way a kernel module would.
// It initialises the module, switches the kernels to AVX where the processor
// has it, and takes a scene of boxes through one frame (world and normal
// matrices, world boxes, frustum culling), once per object and once in
// batches. Its report says what the frame does, what the camera sees, which
// normal matrix is right, what each path costs and why, and whether every
// path and kernel set agree; its picture shows the culling and the normals.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CullingStage.h"
#include "EyeRelativeReport.h"
#include "KernelReport.h"
#include "NormalAccuracy.h"
#include "Options.h"
#include "OstrelMath/OstrelMath.h"
#include "Picking.h"
#include "Pipeline.h"
#include "Report.h"
#include "Scene.h"
#include "SceneSvg.h"
#include "Tour.h"

namespace {

constexpr int kRepetitions = 5;

bool Check(QTR::vResult result, const char* what) {
  std::printf("%-38s %s (%d)\n", what, QTR::Succeeded(result) ? "ok" : "FAILED", static_cast<int>(result));
  return QTR::Succeeded(result);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostrel_demo;
  DemoOptions options;
  std::string problem;
  if (!ParseOptions(argc, argv, options, problem)) {
    std::fprintf(stderr, "ostrel-demo: %s; %s\n", problem.c_str(), UsageLine());
    return 2;
  }
  if (options.help) {
    const DemoOptions defaults;
    std::printf("%s\n", UsageLine());
    std::printf("  --boxes N    boxes in the scene, 1 to %zu (default %zu)\n", kMaxBoxes, defaults.boxes);
    std::printf("  --seed N     seed of the scene (default %llu)\n", static_cast<unsigned long long>(defaults.seed));
    std::printf("  --svg PATH   where the picture goes (default %s)\n", defaults.svgPath.c_str());
    std::printf("  --pick X,Y   the pixel of the %gx%g view to pick (default %g,%g)\n", kViewWidth, kViewHeight,
                kDefaultPickX, kDefaultPickY);
    std::printf("  --kernels    also print which kernel each pointer of the kernel table holds\n");
    return 0;
  }

  // The picture's place is checked now, not after all the work.
  if (!CanWriteSvg(options.svgPath, problem)) {
    std::fprintf(stderr, "ostrel-demo: %s\n", problem.c_str());
    return 2;
  }

  std::printf("OstrelMath demo: one frame of a scene of %zu boxes (seed %llu)\n", options.boxes,
              static_cast<unsigned long long>(options.seed));
  std::printf("Processor: %s\n\n", DescribeProcessor().c_str());

  // The module first, as a host of the framework does at start-up, and the
  // switch after it: Initialize puts the default unaligned products back.
  QTR::vModule::ModuleContext context{"ostrel-demo", 0};
  if (!Check(QTR::vMathModule::Initialize(context), "vMathModule::Initialize")) return 1;

  const bool avx = ProcessorHasAVX();
  if (options.kernels) {
    QTR::vStreamedActivation::DisableStreamedVersion();
    const auto defaultTable = ReadKernelTable();
    QTR::vStreamedActivation::EnableStreamedVersion();
    PrintKernelTables(defaultTable, ReadKernelTable());
  }
  PrintFrameIntroduction(options.boxes, avx ? "AVX" : "default");

  const Scene scene = BuildScene(options.boxes, options.seed);
  const Frustum frustum = BuildFrustum();

  // Switches happen here, between runs, while nothing else calls the kernels.
  PipelineOutput byDefault, byAVX;
  BatchOutput batchDefault, batchAVX;
  QTR::vStreamedActivation::DisableStreamedVersion();
  RunPipeline(scene, frustum, kRepetitions, byDefault);
  RunBatchPipeline(scene, frustum, kRepetitions, batchDefault);
  if (avx) {
    QTR::vStreamedActivation::EnableStreamedVersion();
    RunPipeline(scene, frustum, kRepetitions, byAVX);
    RunBatchPipeline(scene, frustum, kRepetitions, batchAVX);
  }

  const PathRun defaultRun{"default", &byDefault, &batchDefault};
  const PathRun avxRun{"AVX", &byAVX, &batchAVX};
  const PathRun& used = avx ? avxRun : defaultRun;
  PrintClassification(*used.perObject, *used.batch);
  PrintNormalAccuracy(MeasureNormalAccuracy(*used.perObject), used.perObject->singularWorlds);
  PrintEyeRelative();
  std::vector<PathRun> runs{defaultRun};
  if (avx) runs.push_back(avxRun);
  PrintThroughput(options.boxes, kRepetitions, runs);
  PrintWhyTheBatchPathWins(options.boxes, runs);
  // Picked among the batch path's world boxes, with the kernels in use.
  const PickResult pick = Pick(frustum, used.batch->worldBox, options.pickX, options.pickY, kRepetitions);
  PrintPick(pick, used.kernels);
  const bool culled = RunCullingStage(frustum, used.batch->worldBox, used.batch->containment, kRepetitions);

  std::printf("\nChecks: every path and kernel set must give the same answers\n");
  bool agree = true;
  for (const PathRun& run : runs) agree = PrintPathAgreement(run) && agree;
  agree = pick.agrees && agree;
  agree = culled && agree;
  if (avx) {
    agree = PrintKernelAgreement(defaultRun, avxRun) && agree;
    QTR::vStreamedActivation::DisableStreamedVersion();
    const PickResult byDefaultKernels = Pick(frustum, used.batch->worldBox, options.pickX, options.pickY, 1);
    QTR::vStreamedActivation::EnableStreamedVersion();
    const bool samePick = SamePick(pick, byDefaultKernels);
    std::printf("The pick with the default kernels gives the AVX kernels' ray, box and triangle: %s\n",
                samePick ? "yes" : "NO");
    agree = samePick && agree;
  } else
    std::printf("\nNo AVX on this processor: the pointers stay on the default kernels.\n");

  // The picture shows what the batch path found.
  std::vector<FrustumClass> classes;
  classes.reserve(used.batch->containment.size());
  for (std::uint8_t c : used.batch->containment) classes.push_back(FromContainment(c));
  bool pictured = WriteSceneSvg(options.svgPath, frustum, used.batch->worldBox, classes, problem, &pick);
  if (pictured)
    std::printf(
        "\nPicture: %s\n"
        "  Left, the frame's culling seen from above, the boxes coloured by their class; right, one box\n"
        "  under a non-uniform scale with the normals of both functions, and the near plane close up.\n"
        "  On the map, the red line is the pick ray seen from above, the ringed box the one it hits,\n"
        "  magnified in the close-up under the pick's note.\n\n",
        options.svgPath.c_str());
  else
    std::fprintf(stderr, "\nostrel-demo: %s\n\n", problem.c_str());

  if (!options.kernels) std::printf("(--kernels also prints which kernel each pointer of the kernel table holds.)\n");
  const bool terminated = Check(QTR::vMathModule::Terminate(), "vMathModule::Terminate");
  return agree && pictured && terminated ? 0 : 1;
}

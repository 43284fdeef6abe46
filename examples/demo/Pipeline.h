// The per-frame work of the demo, stage by stage, each stage timed.
#pragma once

#include <array>
#include <vector>

#include "Classification.h"
#include "Scene.h"

namespace ostrel_demo {

enum Stage {
  kWorldMatrices,         // world = translation * (rotation * scale): two MultiplyAB
  kNormalMatrices,        // ComputeNormalMatrix of the world matrix
  kInverseTransposes,     // ComputeInverseTransposeTransform of it, only to show how far off it is
  kWorldBoxes,            // local box *= world matrix (in float)
  kBoundingSpheres,       // ComputeSphere of the world box
  kBoxClassification,     // ClassifyBy of the box against the frustum
  kSphereClassification,  // ClassifyBy of the sphere against the frustum
  kStageCount
};

/// Short name of a stage, for the report.
const char* StageName(Stage stage);

struct PipelineOutput {
  std::vector<Matrix> world;
  std::vector<Matrix> normal;            // ComputeNormalMatrix: what the demo uses
  std::vector<Matrix> inverseTranspose;  // ComputeInverseTransposeTransform: for comparison
  /// World matrices whose ComputeNormalMatrix returned false (a singular 3x3
  /// block); their normal matrix stays zero.
  std::size_t singularWorlds = 0;
  std::vector<QTR::vTMatrix44<float, false>> worldFloat;
  std::vector<QTR::vBoxVolume> worldBox;
  std::vector<QTR::vSphereVolume> sphere;
  std::vector<FrustumClass> boxClass;
  std::vector<FrustumClass> sphereClass;
  /// Fastest of the repetitions, per stage, in seconds for the whole scene.
  std::array<double, kStageCount> bestSeconds{};
};

/// Runs every stage over the whole scene `repetitions` times, through
/// whatever kernels the table holds now, and keeps the fastest time of each.
void RunPipeline(const Scene& scene, const ClassificationPlanes& planes, int repetitions, PipelineOutput& out);

}  // namespace ostrel_demo

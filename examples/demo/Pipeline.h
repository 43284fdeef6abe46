// The per-frame work of the demo, stage by stage, each stage timed.
#pragma once

#include <array>
#include <vector>

#include "Classification.h"
#include "Scene.h"

namespace ostrel_demo {

enum Stage {
  kWorldMatrices,         // world = translation * (rotation * scale): two MultiplyAB
  kNormalMatrices,        // ComputeInverseTransposeTransform of the world matrix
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
  std::vector<Matrix> normal;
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

// The per-frame work of the demo, stage by stage, each stage timed: once per
// object, one exported call per object and operation, and once in batches,
// one exported call per operation over the whole scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Classification.h"
#include "Scene.h"

namespace ostrel_demo {

using FloatMatrix = QTR::vTMatrix44<float, false>;

enum Stage {
  kLocalMatrices,          // local = FromTRS(translation, rotation, scale), every node
  kWorldMatrices,          // world = parent's world * local: one MultiplyAB a node
  kNormalMatrices,         // ComputeNormalMatrix of the world matrix
  kInverseTransposes,      // ComputeInverseTransposeTransform of it, only to show how far off it is
  kWorldBoxes,             // local box *= world matrix (in float)
  kBoundingSpheres,        // ComputeSphere of the world box
  kBoxClassification,      // ClassifyBy of the box against the six planes (and their flips)
  kFrustumClassification,  // vFrustum::Classify of the box: what the batch path must match
  kSphereClassification,   // ClassifyBy of the sphere against the six planes
  kStageCount
};

/// Short name of a stage, for the report.
const char* StageName(Stage stage);

struct PipelineOutput {
  std::vector<Matrix> local;      // every node's, groups first (Scene)
  std::vector<Matrix> nodeWorld;  // every node's world matrix, groups first
  /// The world matrix of box k.
  const Matrix& World(std::size_t k) const { return nodeWorld[kGroups + k]; }
  std::vector<Matrix> normal;            // ComputeNormalMatrix: what the demo uses
  std::vector<Matrix> inverseTranspose;  // ComputeInverseTransposeTransform: for comparison
  /// World matrices whose ComputeNormalMatrix returned false (a singular 3x3
  /// block); their normal matrix stays zero.
  std::size_t singularWorlds = 0;
  std::vector<FloatMatrix> worldFloat;
  std::vector<QTR::vBoxVolume> worldBox;
  std::vector<QTR::vSphereVolume> sphere;
  std::vector<FrustumClass> boxClass;      // six planes, ClassifyBy
  std::vector<std::uint8_t> frustumClass;  // vFrustum::Classify, an EContainment each
  std::vector<FrustumClass> sphereClass;
  /// Fastest of the repetitions, per stage, in seconds for the whole scene.
  std::array<double, kStageCount> bestSeconds{};
};

/// Runs every stage over the whole scene `repetitions` times, one call per
/// object, through whatever kernels the table holds now, and keeps the
/// fastest time of each.
void RunPipeline(const Scene& scene, const Frustum& frustum, int repetitions, PipelineOutput& out);

enum BatchStage {
  kBatchLocalMatrices,   // ComposeTRS over every node
  kBatchWorldMatrices,   // UpdateHierarchy over every node
  kBatchNormalMatrices,  // ComputeNormalMatrices, or a loop of ComputeNormalMatrix where the build lacks it
  kBatchWorldBoxes,      // TransformArray with one matrix per box
  kBatchClassification,  // ClassifyBoxes
  kBatchCollectVisible,  // CollectVisible: the indices of the boxes not outside
  kBatchStageCount
};

const char* BatchStageName(BatchStage stage);

/// True when the library has vTMatrix44::ComputeNormalMatrices; otherwise
/// the batch path loops over ComputeNormalMatrix.
bool HaveBatchNormalMatrices();

struct BatchOutput {
  std::vector<Matrix> local;       // every node's, groups first (Scene)
  std::vector<Matrix> nodeWorld;   // every node's world matrix, groups first
  bool hierarchyAccepted = false;  // what UpdateHierarchy returned
  std::vector<Matrix> normal;
  std::unique_ptr<bool[]> invertible;  // one a world matrix
  std::size_t singularWorlds = 0;
  std::vector<FloatMatrix> worldFloat;
  std::vector<QTR::vBoxVolume> worldBox;
  std::vector<std::uint8_t> containment;  // an EContainment a box
  std::vector<std::uint32_t> visible;     // [0, visibleCount): indices of the boxes not outside
  std::size_t visibleCount = 0;
  std::array<double, kBatchStageCount> bestSeconds{};
};

/// The same work as RunPipeline's local, world and normal matrices, world
/// boxes and classification against `frustum.view`, one call per stage over
/// the whole scene (the local and world matrices) or over each chunk.
void RunBatchPipeline(const Scene& scene, const Frustum& frustum, int repetitions, BatchOutput& out);

/// The demo's class of a vFrustum answer.
FrustumClass FromContainment(std::uint8_t containment);

}  // namespace ostrel_demo

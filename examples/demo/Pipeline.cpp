#include "Pipeline.h"

#include <chrono>
#include <cstddef>

namespace ostrel_demo {
namespace {

using FloatMatrix = QTR::vTMatrix44<float, false>;

void WorldMatrices(const Scene& scene, PipelineOutput& out) {
  Matrix rotationScale;
  for (std::size_t i = 0; i < scene.Size(); ++i) {
    Matrix::MultiplyAB(rotationScale, scene.rotation[i], scene.scale[i]);
    Matrix::MultiplyAB(out.world[i], scene.translation[i], rotationScale);
  }
}

void NormalMatrices(PipelineOutput& out) {
  std::size_t singular = 0;
  for (std::size_t i = 0; i < out.world.size(); ++i)
    singular += !Matrix::ComputeNormalMatrix(out.normal[i], out.world[i]);
  out.singularWorlds = singular;
}

void InverseTransposes(PipelineOutput& out) {
  for (std::size_t i = 0; i < out.world.size(); ++i)
    Matrix::ComputeInverseTransposeTransform(out.inverseTranspose[i], out.world[i]);
}

// The boxes take their transform in float; not a stage of its own.
void WorldMatricesInFloat(PipelineOutput& out) {
  for (std::size_t i = 0; i < out.world.size(); ++i)
    for (int e = 0; e < 16; ++e) out.worldFloat[i].m[e] = static_cast<float>(out.world[i].m[e]);
}

void WorldBoxes(const Scene& scene, PipelineOutput& out) {
  for (std::size_t i = 0; i < scene.Size(); ++i) {
    out.worldBox[i] = scene.localBox[i];
    out.worldBox[i] *= out.worldFloat[i];
  }
}

void BoundingSpheres(PipelineOutput& out) {
  for (std::size_t i = 0; i < out.worldBox.size(); ++i) out.worldBox[i].ComputeSphere(out.sphere[i].sphere);
}

void BoxClassification(const ClassificationPlanes& planes, PipelineOutput& out) {
  for (std::size_t i = 0; i < out.worldBox.size(); ++i) out.boxClass[i] = Classify(out.worldBox[i], planes);
}

void SphereClassification(const ClassificationPlanes& planes, PipelineOutput& out) {
  for (std::size_t i = 0; i < out.sphere.size(); ++i) out.sphereClass[i] = Classify(out.sphere[i], planes);
}

template <typename Work>
void Time(double& best, Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (best == 0.0 || elapsed.count() < best) best = elapsed.count();
}

}  // namespace

const char* StageName(Stage stage) {
  switch (stage) {
    case kWorldMatrices:
      return "world matrices (2 products)";
    case kNormalMatrices:
      return "normal matrices (ComputeNormalMatrix)";
    case kInverseTransposes:
      return "inverse transposes (comparison only)";
    case kWorldBoxes:
      return "world boxes (box *= matrix)";
    case kBoundingSpheres:
      return "bounding spheres (ComputeSphere)";
    case kBoxClassification:
      return "box against 6 planes";
    case kSphereClassification:
      return "sphere against 6 planes";
    case kStageCount:
      break;
  }
  return "?";
}

void RunPipeline(const Scene& scene, const ClassificationPlanes& planes, int repetitions, PipelineOutput& out) {
  const std::size_t n = scene.Size();
  // resize value-initialises: the matrices start as zeros.
  out.world.resize(n);
  // A normal matrix that ComputeNormalMatrix leaves alone stays zero.
  out.normal.assign(n, Matrix{});
  out.inverseTranspose.resize(n);
  out.worldFloat.resize(n);
  out.worldBox.assign(n, QTR::vBoxVolume());
  out.sphere.assign(n, QTR::vSphereVolume());
  out.boxClass.assign(n, FrustumClass::kCulled);
  out.sphereClass.assign(n, FrustumClass::kCulled);
  out.bestSeconds.fill(0.0);

  for (int r = 0; r < repetitions; ++r) {
    Time(out.bestSeconds[kWorldMatrices], [&] { WorldMatrices(scene, out); });
    Time(out.bestSeconds[kNormalMatrices], [&] { NormalMatrices(out); });
    Time(out.bestSeconds[kInverseTransposes], [&] { InverseTransposes(out); });
    WorldMatricesInFloat(out);
    Time(out.bestSeconds[kWorldBoxes], [&] { WorldBoxes(scene, out); });
    Time(out.bestSeconds[kBoundingSpheres], [&] { BoundingSpheres(out); });
    Time(out.bestSeconds[kBoxClassification], [&] { BoxClassification(planes, out); });
    Time(out.bestSeconds[kSphereClassification], [&] { SphereClassification(planes, out); });
  }
}

}  // namespace ostrel_demo

#include "Pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace ostrel_demo {
namespace {

// Both paths walk the scene in chunks, stage after stage within a chunk, so
// that what one stage writes is still in cache for the next: the paths then
// differ only in their calls (one per object and operation, or one per chunk
// and operation), not in how often the scene goes through memory. 1024
// objects keep a chunk's intermediate results (about 0.6 MB) in L2.
constexpr std::size_t kChunk = 1024;

// Sums the time of each stage over the chunks: Lap(stage) books the time
// since the previous lap to `stage`, Skip() drops it (work outside the
// stages).
class StageClock {
 public:
  explicit StageClock(double* seconds) : seconds_(seconds), last_(std::chrono::steady_clock::now()) {}
  void Lap(int stage) {
    const auto now = std::chrono::steady_clock::now();
    seconds_[stage] += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  void Skip() { last_ = std::chrono::steady_clock::now(); }

 private:
  double* seconds_;
  std::chrono::steady_clock::time_point last_;
};

template <std::size_t N>
void KeepFastest(std::array<double, N>& best, const std::array<double, N>& run) {
  for (std::size_t s = 0; s < N; ++s)
    if (best[s] == 0.0 || run[s] < best[s]) best[s] = run[s];
}

// The boxes take their transform in float; not a stage of its own, in
// either path.
void WorldMatricesInFloat(const Matrix* world, FloatMatrix* worldFloat, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    for (int e = 0; e < 16; ++e) worldFloat[i].m[e] = static_cast<float>(world[i].m[e]);
}

// The hierarchy, one call per node: its local matrix, then its world matrix
// from its parent's (parents come first in the scene's order). The whole
// scene in one pass, as the batch path's one call over the node arrays.
void PerObjectHierarchy(const Scene& scene, PipelineOutput& out, StageClock& clock) {
  const std::size_t nodes = scene.Nodes();
  for (std::size_t i = 0; i < nodes; ++i)
    out.local[i] = Matrix::FromTRS(scene.translation[i], scene.rotation[i], scene.scale[i]);
  clock.Lap(kLocalMatrices);
  for (std::size_t i = 0; i < nodes; ++i) {
    const std::int32_t p = scene.parent[i];
    Matrix::MultiplyAB(out.nodeWorld[i], p < 0 ? scene.root : out.nodeWorld[static_cast<std::size_t>(p)], out.local[i]);
  }
  clock.Lap(kWorldMatrices);
}

// One chunk [b, e) of the per-object path, every stage one call per object.
void PerObjectChunk(const Scene& scene, const Frustum& frustum, const ClassificationPlanes& planes, std::size_t b,
                    std::size_t e, PipelineOutput& out, std::size_t& singular, StageClock& clock) {
  const Matrix* world = &out.nodeWorld[kGroups];
  for (std::size_t i = b; i < e; ++i) singular += !Matrix::ComputeNormalMatrix(out.normal[i], world[i]);
  clock.Lap(kNormalMatrices);
  for (std::size_t i = b; i < e; ++i) Matrix::ComputeInverseTransposeTransform(out.inverseTranspose[i], world[i]);
  clock.Lap(kInverseTransposes);
  WorldMatricesInFloat(&world[b], &out.worldFloat[b], e - b);
  clock.Skip();
  for (std::size_t i = b; i < e; ++i) {
    out.worldBox[i] = scene.localBox[i];
    out.worldBox[i] *= out.worldFloat[i];
  }
  clock.Lap(kWorldBoxes);
  for (std::size_t i = b; i < e; ++i) out.worldBox[i].ComputeSphere(out.sphere[i].sphere);
  clock.Lap(kBoundingSpheres);
  for (std::size_t i = b; i < e; ++i) out.boxClass[i] = Classify(out.worldBox[i], planes);
  clock.Lap(kBoxClassification);
  for (std::size_t i = b; i < e; ++i)
    out.frustumClass[i] = static_cast<std::uint8_t>(frustum.view.Classify(out.worldBox[i]));
  clock.Lap(kFrustumClassification);
  for (std::size_t i = b; i < e; ++i) out.sphereClass[i] = Classify(out.sphere[i], planes);
  clock.Lap(kSphereClassification);
}

// ComputeNormalMatrices where the library has it (detected, so that the demo
// builds against a library with or without it), else the per-object call in
// a loop.
template <typename M, typename = void>
struct HasNormalMatrices : std::false_type {};
template <typename M>
struct HasNormalMatrices<M, std::void_t<decltype(M::ComputeNormalMatrices(std::declval<M*>(), std::declval<const M*>(),
                                                                          std::size_t{}, std::declval<bool*>()))>>
    : std::true_type {};

template <typename M>
void NormalMatricesOfArray(M* out, const M* in, std::size_t n, bool* invertible) {
  if constexpr (HasNormalMatrices<M>::value) {
    M::ComputeNormalMatrices(out, in, n, invertible);
  } else {
    for (std::size_t i = 0; i < n; ++i) invertible[i] = M::ComputeNormalMatrix(out[i], in[i]);
  }
}

// One chunk [b, e) of the batch path, every stage one call over the chunk.
void BatchChunk(const Scene& scene, const Frustum& frustum, std::size_t b, std::size_t e, BatchOutput& out,
                std::size_t& visible, StageClock& clock) {
  const std::size_t n = e - b;
  const Matrix* world = &out.nodeWorld[kGroups];
  NormalMatricesOfArray(&out.normal[b], &world[b], n, &out.invertible[b]);
  clock.Lap(kBatchNormalMatrices);
  WorldMatricesInFloat(&world[b], &out.worldFloat[b], n);
  clock.Skip();
  QTR::vBoxVolume::TransformArray(&out.worldBox[b], &scene.localBox[b], n, &out.worldFloat[b]);
  clock.Lap(kBatchWorldBoxes);
  frustum.view.ClassifyBoxes(&out.worldBox[b], n, &out.containment[b]);
  clock.Lap(kBatchClassification);
  // The chunk's indices are relative to b; the next chunk's follow on.
  const std::size_t found = frustum.view.CollectVisible(&out.worldBox[b], n, &out.visible[visible]);
  for (std::size_t k = visible; k < visible + found; ++k) out.visible[k] += static_cast<std::uint32_t>(b);
  visible += found;
  clock.Lap(kBatchCollectVisible);
}

}  // namespace

const char* StageName(Stage stage) {
  switch (stage) {
    case kLocalMatrices:
      return "local matrices (FromTRS)";
    case kWorldMatrices:
      return "world matrices (MultiplyAB by the parent's)";
    case kNormalMatrices:
      return "normal matrices (ComputeNormalMatrix)";
    case kInverseTransposes:
      return "inverse transposes (comparison only)";
    case kWorldBoxes:
      return "world boxes (box *= matrix)";
    case kBoundingSpheres:
      return "bounding spheres (ComputeSphere)";
    case kBoxClassification:
      return "box against 6 planes (ClassifyBy)";
    case kFrustumClassification:
      return "box against the frustum (Classify)";
    case kSphereClassification:
      return "sphere against 6 planes";
    case kStageCount:
      break;
  }
  return "?";
}

void RunPipeline(const Scene& scene, const Frustum& frustum, int repetitions, PipelineOutput& out) {
  const std::size_t n = scene.Size();
  const ClassificationPlanes planes = MakeClassificationPlanes(frustum.planes);
  // resize value-initialises: the matrices start as zeros.
  out.local.resize(scene.Nodes());
  out.nodeWorld.resize(scene.Nodes());
  // A normal matrix that ComputeNormalMatrix leaves alone stays zero.
  out.normal.assign(n, Matrix{});
  out.inverseTranspose.resize(n);
  out.worldFloat.resize(n);
  out.worldBox.assign(n, QTR::vBoxVolume());
  out.sphere.assign(n, QTR::vSphereVolume());
  out.boxClass.assign(n, FrustumClass::kCulled);
  out.frustumClass.assign(n, QTR::eOutside);
  out.sphereClass.assign(n, FrustumClass::kCulled);
  out.bestSeconds.fill(0.0);

  for (int r = 0; r < repetitions; ++r) {
    std::array<double, kStageCount> seconds{};
    std::size_t singular = 0;
    StageClock clock(seconds.data());
    PerObjectHierarchy(scene, out, clock);
    for (std::size_t b = 0; b < n; b += kChunk)
      PerObjectChunk(scene, frustum, planes, b, std::min(n, b + kChunk), out, singular, clock);
    KeepFastest(out.bestSeconds, seconds);
    out.singularWorlds = singular;
  }
}

const char* BatchStageName(BatchStage stage) {
  switch (stage) {
    case kBatchLocalMatrices:
      return "local matrices";
    case kBatchWorldMatrices:
      return "world matrices";
    case kBatchNormalMatrices:
      return "normal matrices";
    case kBatchWorldBoxes:
      return "world boxes";
    case kBatchClassification:
      return "classification";
    case kBatchCollectVisible:
      return "CollectVisible (not in the sum)";
    case kBatchStageCount:
      break;
  }
  return "?";
}

bool HaveBatchNormalMatrices() { return HasNormalMatrices<Matrix>::value; }

void RunBatchPipeline(const Scene& scene, const Frustum& frustum, int repetitions, BatchOutput& out) {
  const std::size_t n = scene.Size();
  out.local.resize(scene.Nodes());
  out.nodeWorld.resize(scene.Nodes());
  out.normal.assign(n, Matrix{});
  out.invertible.reset(new bool[n]());
  out.worldFloat.resize(n);
  out.worldBox.assign(n, QTR::vBoxVolume());
  out.containment.assign(n, QTR::eOutside);
  out.visible.assign(n, 0);
  out.bestSeconds.fill(0.0);

  for (int r = 0; r < repetitions; ++r) {
    std::array<double, kBatchStageCount> seconds{};
    std::size_t visible = 0;
    StageClock clock(seconds.data());
    // The hierarchy over the whole scene: UpdateHierarchy needs a node's
    // parent in the same call, and the groups' children are spread over it.
    Matrix::ComposeTRS(out.local.data(), scene.translation.data(), scene.rotation.data(), scene.scale.data(),
                       scene.Nodes());
    clock.Lap(kBatchLocalMatrices);
    out.hierarchyAccepted =
        Matrix::UpdateHierarchy(out.nodeWorld.data(), out.local.data(), scene.parent.data(), scene.Nodes(), scene.root);
    clock.Lap(kBatchWorldMatrices);
    for (std::size_t b = 0; b < n; b += kChunk)
      BatchChunk(scene, frustum, b, std::min(n, b + kChunk), out, visible, clock);
    KeepFastest(out.bestSeconds, seconds);
    out.visibleCount = visible;
  }
  out.singularWorlds = 0;
  for (std::size_t i = 0; i < n; ++i) out.singularWorlds += !out.invertible[i];
}

FrustumClass FromContainment(std::uint8_t containment) {
  switch (containment) {
    case QTR::eInside:
      return FrustumClass::kInside;
    case QTR::eIntersecting:
      return FrustumClass::kIntersecting;
    default:
      break;
  }
  return FrustumClass::kCulled;
}

}  // namespace ostrel_demo

// The culling calls against the goals and the peers' loops, one program,
// interleaved in one process: ClassifyOrientedBoxes of every kernel set the
// processor runs against ClassifyBoxes of the same set and the plain
// per-box projected-radius loop; Overlaps per call against the textbook
// 15-axis test with its epsilon; ProjectBounds over boxes and spheres
// (boxes: every kernel set) against a plain corner-projection loop (not
// conservative: a floor, not a peer of the same promise); ClassifyCones of
// every set; EnclosingSphere. Peers are built
// -O3 -DNDEBUG and -O3 -DNDEBUG -march=native.
//
//   taskset -c 2 build/default/bench/ostrel_culling_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CullingPeers.h"
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Culling.h"
#include "OstrelMath/StreamedActivation.h"
#include "RunContext.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

// Elements in each whole-array call. Scene later appends kPairs more boxes to oriented and
// orientedFloats, which end with 65536 + 4096 = 69632 boxes; the classify rows pass kCount and so
// stop before the appended ones.
constexpr std::size_t kCount = 65536;
constexpr std::size_t kPairs = 4096;
const vViewport kViewport{0, 0, 1920, 1080};

// The operands of all rows, held twice: as the library's types and as flat float arrays for the
// peers. Index i must mean the same box in both forms, or ours and the peers would time different
// work, so a change to one push needs the same change to the other.
struct Scene {
  vMatrix44f viewProjection;
  vFrustum frustum;
  // Six planes of four floats, normal x, y, z and then d: plane p starts at 4 * p, so plane 5
  // fills 20 to 23.
  float planes[24];
  std::vector<vOrientedBox> oriented;
  std::vector<float> orientedFloats;  // 15 per box: the peers' layout
  std::vector<vBoxVolume> boxes;
  std::vector<float> boxFloats;  // 6 per box
  std::vector<vTSphere<float>> spheres;
  std::vector<vNormalCone> cones;
  std::vector<std::uint32_t> pairs;
  std::vector<vPoint3f> cloud;
  Scene() {
    const vMatrix44f view = vMatrix44f::LookAt(vPoint3f(0, 5, 40), vPoint3f(0, 0, 0), vVector3f(0, 1, 0));
    // The result is the first argument. The eZeroToOne given here has to match the one given to
    // FromViewProjection and to the ProjectBounds rows, since the matrix alone does not tell them
    // its depth range.
    vMatrix44f::MultiplyAB(viewProjection, vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.5f, 300.0f, eZeroToOne), view);
    frustum = vFrustum::FromViewProjection(viewProjection, eZeroToOne);
    for (int p = 0; p < 6; ++p) {
      planes[4 * p] = frustum.planes[p].normal.x, planes[4 * p + 1] = frustum.planes[p].normal.y;
      planes[4 * p + 2] = frustum.planes[p].normal.z, planes[4 * p + 3] = frustum.planes[p].d;
    }
    // One engine with a fixed seed feeds everything below, so each run of the program times the
    // same scene. An added or removed draw shifts all the values drawn after it.
    std::mt19937 engine(9);
    // Scaled by 0.5 and moved by -10, place gives centres with z from -40 to 20; with half extents
    // up to 3, an axis-aligned box reaches z = 23 at most, 17 short of the eye at z = 40.
    std::uniform_real_distribution<float> place(-60, 60), size(0.2f, 3.0f), unit(-1, 1);
    for (std::size_t i = 0; i < kCount; ++i) {
      // In front of the eye (z < 38) so the screen bounds are mostly finite rectangles.
      const vPoint3f c(place(engine), place(engine) * 0.3f, place(engine) * 0.5f - 10);
      const vVector3f h(size(engine), size(engine), size(engine));
      vQuatf q(unit(engine), unit(engine), unit(engine), unit(engine));
      // Four independent draws are not of unit length; the quaternion must be normalised before it
      // is stored and turned into a matrix, or it would not stand for a pure rotation.
      q = vQuatf::Normalized(q);
      oriented.push_back({c, h, q});
      const vMatrix44f R = vQuatf::ToMatrix(q);
      // Centre, half extents, then the rotation column by column: R(0, 0), R(1, 0), R(2, 0) are
      // the box's first axis in world space. Box i starts at float 15 * i.
      const float f[15] = {c.x,     c.y,     c.z,     h.x,     h.y,     h.z,     R(0, 0), R(1, 0),
                           R(2, 0), R(0, 1), R(1, 1), R(2, 1), R(0, 2), R(1, 2), R(2, 2)};
      orientedFloats.insert(orientedFloats.end(), f, f + 15);
      // The same centre and half extents without the rotation, so that the ClassifyBoxes row works
      // on boxes of the same places and sizes as the oriented row.
      boxes.emplace_back(c, vPoint3f(h.x, h.y, h.z));
      boxFloats.insert(boxFloats.end(), {c.x, c.y, c.z, h.x, h.y, h.z});
      spheres.emplace_back(c, h.x);
      const vVector3f axis(unit(engine), unit(engine), unit(engine));
      const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
      // The axis is divided by its length to make it a unit vector. The last value maps a draw
      // from -1..1 to 0..1: a draw of 0.5 gives 0.5 * 1.5 = 0.75.
      cones.push_back({c, vVector3f(axis.x / l, axis.y / l, axis.z / l), 0.5f * (unit(engine) + 1)});
    }
    // Pairs of neighbours: about half overlap.
    for (std::size_t i = 0; i < kPairs; ++i) {
      const std::uint32_t a = static_cast<std::uint32_t>(engine() % kCount);
      pairs.push_back(a);
      pairs.push_back(static_cast<std::uint32_t>(kCount + pairs.size() / 2 - 1));
      // Starts as a copy to keep the half extents of box a; the centre then moves by up to 2.5
      // along each axis and the rotation is drawn anew.
      vOrientedBox b = oriented[a];
      b.center = vPoint3f(b.center.x + 2.5f * unit(engine), b.center.y + 2.5f * unit(engine),
                          b.center.z + 2.5f * unit(engine));
      b.rotation = vQuatf::Normalized(vQuatf(unit(engine), unit(engine), unit(engine), unit(engine)));
      oriented.push_back(b);
      const vMatrix44f R = vQuatf::ToMatrix(b.rotation);
      const float f[15] = {b.center.x,      b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y,
                           b.halfExtents.z, R(0, 0),    R(1, 0),    R(2, 0),         R(0, 1),
                           R(1, 1),         R(2, 1),    R(0, 2),    R(1, 2),         R(2, 2)};
      orientedFloats.insert(orientedFloats.end(), f, f + 15);
    }
    // The row name in Register spells out 1024, so change both together.
    for (int i = 0; i < 1024; ++i) cloud.emplace_back(place(engine), place(engine) * 0.5f, place(engine) * 0.2f);
  }
};

// Built on the first call and kept until exit. Each row calls this before its timing loop, so
// building the scene is never timed.
const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Call after the timing loop, when iterations() is final. The reported rate is then per element:
// 10 iterations over kCount boxes count as 655360 items.
void Items(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Calls the kernel through the given set, not through the library's own choice, so several sets
// can be compared in one process. The processor must be able to run the set; Register sees to
// that.
void ClassifyOriented(benchmark::State& state, const KernelSet* set) {
  const Scene& s = TheScene();
  std::vector<std::uint8_t> out(kCount);
  for (auto _ : state) {
    set->classifyOrientedBoxes(s.frustum, s.oriented.data(), kCount, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

void ClassifyAxisAligned(benchmark::State& state, const KernelSet* set) {
  const Scene& s = TheScene();
  std::vector<std::uint8_t> out(kCount);
  for (auto _ : state) {
    set->classifyBoxes(s.frustum, s.boxes.data(), kCount, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

// The peer is a template argument, so the baseline and native builds share this body and differ
// only in the function called.
template <void (*Peer)(const float*, const float*, std::size_t, std::uint8_t*)>
void PlainOriented(benchmark::State& state) {
  const Scene& s = TheScene();
  std::vector<std::uint8_t> out(kCount);
  for (auto _ : state) {
    Peer(s.planes, s.orientedFloats.data(), kCount, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

void OverlapsOurs(benchmark::State& state) {
  const Scene& s = TheScene();
  for (auto _ : state) {
    std::size_t count = 0;
    // The answers are summed and only the sum is handed to DoNotOptimize, once per 4096 calls,
    // which keeps the calls alive without adding a barrier to each.
    for (std::size_t i = 0; i < kPairs; ++i)
      count += Overlaps(s.oriented[s.pairs[2 * i]], s.oriented[s.pairs[2 * i + 1]]);
    benchmark::DoNotOptimize(count);
  }
  Items(state, kPairs);
}

// Unlike OverlapsOurs, the loop over the pairs runs inside the peer: one call here handles all
// kPairs.
template <std::size_t (*Peer)(const float*, const std::uint32_t*, std::size_t)>
void OverlapsTextbook(benchmark::State& state) {
  const Scene& s = TheScene();
  for (auto _ : state) benchmark::DoNotOptimize(Peer(s.orientedFloats.data(), s.pairs.data(), kPairs));
  Items(state, kPairs);
}

void ProjectBoxes(benchmark::State& state, const KernelSet* set) {
  const Scene& s = TheScene();
  std::vector<vScreenBounds> out(kCount);
  std::vector<std::uint8_t> eye(kCount);
  for (auto _ : state) {
    set->projectBoxes(s.boxes.data(), kCount, s.viewProjection, kViewport, eZeroToOne, out.data(), eye.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

// Goes through the public ProjectBounds instead of a set's kernel, hence a single row without a
// set name.
void ProjectSpheres(benchmark::State& state) {
  const Scene& s = TheScene();
  std::vector<vScreenBounds> out(kCount);
  std::vector<std::uint8_t> eye(kCount);
  for (auto _ : state) {
    ProjectBounds(s.spheres.data(), kCount, s.viewProjection, kViewport, eZeroToOne, out.data(), eye.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

template <void (*Peer)(const float*, const float*, const float*, std::size_t, float*)>
void ProjectBoxesPlain(benchmark::State& state) {
  const Scene& s = TheScene();
  // Four floats per rectangle, allocated before the loop so that the allocation is not timed.
  std::vector<float> rects(4 * kCount);
  const float viewport[4] = {kViewport.x, kViewport.y, kViewport.width, kViewport.height};
  for (auto _ : state) {
    Peer(s.viewProjection.m, viewport, s.boxFloats.data(), kCount, rects.data());
    benchmark::DoNotOptimize(rects.data());
  }
  Items(state, kCount);
}

void Cones(benchmark::State& state, const KernelSet* set) {
  const Scene& s = TheScene();
  std::vector<std::uint8_t> out(kCount);
  for (auto _ : state) {
    // The point is the eye of the scene's LookAt, written out again; move both together.
    set->classifyCones(vPoint3f(0, 5, 40), s.cones.data(), kCount, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Items(state, kCount);
}

void Enclosing(benchmark::State& state) {
  const Scene& s = TheScene();
  for (auto _ : state) {
    // A fresh sphere in each iteration; both the return value and the sphere are kept alive, so
    // neither part of the result can be dropped as unused.
    vTSphere<float> sphere;
    benchmark::DoNotOptimize(EnclosingSphere(sphere, s.cloud.data(), s.cloud.size()));
    benchmark::DoNotOptimize(sphere);
  }
  Items(state, s.cloud.size());
}

void Register() {
  vCPUInfos infos;
  GetCPUInfos(infos);
  for (const KernelSet* set : kernels::kKernelSets) {
    // A set whose instructions the processor lacks would stop the whole program with an illegal
    // instruction, so its rows are left out and the list of rows depends on the machine.
    if (!kernels::Runs(*set, infos)) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("ClassifyOrientedBoxes/ours-" + name).c_str(), ClassifyOriented, set);
    // Named under ClassifyOrientedBoxes so that one benchmark filter selects it together with the
    // rows it is compared with.
    benchmark::RegisterBenchmark(("ClassifyOrientedBoxes/ClassifyBoxes-ours-" + name).c_str(), ClassifyAxisAligned,
                                 set);
    benchmark::RegisterBenchmark(("ProjectBounds/boxes-ours-" + name).c_str(), ProjectBoxes, set);
    benchmark::RegisterBenchmark(("ClassifyCones/ours-" + name).c_str(), Cones, set);
  }
  // The remaining rows do not depend on a kernel set and are registered once, outside the loop.
  benchmark::RegisterBenchmark("ClassifyOrientedBoxes/plain-loop",
                               PlainOriented<culling_peers::PlainClassifyOrientedBoxes>);
  benchmark::RegisterBenchmark("ClassifyOrientedBoxes/plain-loop-native",
                               PlainOriented<culling_peers_native::PlainClassifyOrientedBoxes>);
  benchmark::RegisterBenchmark("Overlaps/ours", OverlapsOurs);
  benchmark::RegisterBenchmark("Overlaps/textbook", OverlapsTextbook<culling_peers::TextbookOverlaps>);
  benchmark::RegisterBenchmark("Overlaps/textbook-native", OverlapsTextbook<culling_peers_native::TextbookOverlaps>);
  benchmark::RegisterBenchmark("ProjectBounds/spheres-ours", ProjectSpheres);
  benchmark::RegisterBenchmark("ProjectBounds/boxes-plain-loop", ProjectBoxesPlain<culling_peers::PlainProjectBoxes>);
  benchmark::RegisterBenchmark("ProjectBounds/boxes-plain-loop-native",
                               ProjectBoxesPlain<culling_peers_native::PlainProjectBoxes>);
  benchmark::RegisterBenchmark("EnclosingSphere/ours-1024-points", Enclosing);
}

}  // namespace

int main(int argc, char** argv) {
  // A failure here ends the program with 1 before any row is registered or the scene is built.
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  vStreamedActivation::EnableStreamedVersion();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

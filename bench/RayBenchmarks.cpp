// The ray queries against the peers' loops, one program, interleaved in one
// process: ClosestBox and ClosestTriangle over 65 536 boxes / triangles
// placed along the ray so that about a tenth are hit, of every kernel set,
// against the slab loop users write with glm, glm's intersectRayTriangle and
// cglm's glm_ray_triangle loops (each built -O3 -DNDEBUG and -O3 -DNDEBUG
// -march=native); single ray-triangle calls against cglm's; PickRay against
// glm's unProjectNO twice; and ClosestBox over 64 to 16 Mi boxes.
//
//   taskset -c 2 build/default/bench/ostrel_ray_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Ray.h"
#include "RayPeers.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

// ClosestBox, ClosestTriangle and the peer loops of both run over this many primitives, and
// ReportHitShares counts over the same number. The shared scenes are built to this size, so the
// counts handed to the kernels must not exceed it.
constexpr std::size_t kGoalCount = 65536;
constexpr float kInf = std::numeric_limits<float>::infinity();

// The ray: from the origin, slightly off the -z axis.
const vRayf kRay{{0, 0, 0}, {0.01f, 0.02f, -1}};

// The direction is not of unit length, so s is a ray parameter and not a distance. With z = -1 the
// point lies at z = -s: s = 100 gives (1, 2, -100).
vPoint3f OnRay(float s) { return {s * kRay.direction.x, s * kRay.direction.y, s * kRay.direction.z}; }

// Holds the same boxes twice: as vBoxVolume for the library and as six floats each for the peer
// loops. Both come from the same c and e, so the two sides search identical geometry.
struct BoxScene {
  std::vector<vBoxVolume> boxes;
  std::vector<float> minMax;
  explicit BoxScene(std::size_t n) : boxes(n), minMax(6 * n) {
    // The fixed seed gives the same scene on each run of one build. The standard leaves the
    // algorithm of uniform_real_distribution to the library, so another toolchain may place the
    // boxes differently.
    std::mt19937 engine(5);
    // The spread sets the hit share. A box is hit roughly when its offsets in x and y are both
    // smaller than its half sizes, which average 1, so the chance is about (1 / 3.2)^2 = 0.098.
    // Changing either range changes how often the loops find a hit, and with it the timings.
    std::uniform_real_distribution<float> along(5, 200), across(-3.2f, 3.2f), h(0.5f, 1.5f);
    for (std::size_t i = 0; i < n; ++i) {
      const vPoint3f p = OnRay(along(engine));
      const vPoint3f c(p.x + across(engine), p.y + across(engine), p.z), e(h(engine), h(engine), h(engine));
      boxes[i] = vBoxVolume(c, e);
      // The half sizes are at least 0.5, so lo stays below hi on each axis, the order of the six
      // floats that SlabClosest reads.
      const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z}, hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
      for (int k = 0; k < 3; ++k) {
        minMax[6 * i + k] = lo[k];
        minMax[6 * i + 3 + k] = hi[k];
      }
    }
  }
};

// Holds a triangle soup and an index list over it. The single-triangle benchmarks walk the soup
// directly, and the closest-triangle ones go through the indices.
struct TriangleScene {
  std::vector<vPoint3f> vertices;  // three per triangle
  std::vector<std::uint32_t> indices;
  explicit TriangleScene(std::size_t n) : vertices(3 * n), indices(3 * n) {
    std::mt19937 engine(6);
    // Offsets of up to 0.87 against corners spread over -1 to 1 keep the hit share low, as the box
    // scene's range does. The two ranges have to be tuned together.
    std::uniform_real_distribution<float> along(5, 200), across(-0.87f, 0.87f), corner(-1, 1);
    for (std::size_t i = 0; i < n; ++i) {
      const vPoint3f p = OnRay(along(engine));
      // One offset is drawn per triangle and shared by its three corners, so it moves the whole
      // triangle off the ray. The corner draws then give it its shape, flattened in z to 0.3 so
      // that it tends to face the ray.
      const float ox = across(engine), oy = across(engine);
      for (int k = 0; k < 3; ++k)
        vertices[3 * i + k] =
            vPoint3f(p.x + ox + corner(engine), p.y + oy + corner(engine), p.z + 0.3f * corner(engine));
    }
    // Index triples in a shuffled order of the vertices, as a mesh's are.
    std::vector<std::uint32_t> order(n);
    // Whole triangles are shuffled, not single vertices. If order[0] is 7, the first index triple
    // is 21, 22, 23: the three corners stay adjacent in memory while consecutive triples jump
    // about the vertex array.
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::shuffle(order.begin(), order.end(), engine);
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) indices[3 * i + k] = 3 * order[i] + static_cast<std::uint32_t>(k);
  }
};

// Built on the first call and kept until the program ends. ReportHitShares makes that first call
// from main, so the construction falls outside the timed loops.
const BoxScene& Boxes() {
  static const BoxScene scene(kGoalCount);
  return scene;
}
const TriangleScene& Triangles() {
  static const TriangleScene scene(kGoalCount);
  return scene;
}

bool HasAVX() {
  vCPUInfos infos{};
  GetCPUInfos(infos);
  return kernels::Runs(kernels::kAVXSet, infos);
}

// Counts primitives and not iterations, so that the reported rates can be compared between
// benchmarks that do different amounts of work per iteration.
void Items(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The peers read three floats from this address, and likewise from Direction(), so x, y and z must
// lie next to each other in that order.
const float* Origin() { return &kRay.origin.x; }
const float* Direction() { return &kRay.direction.x; }

// ---- boxes ----------------------------------------------------------------------------

void ClosestBoxOf(benchmark::State& state, const KernelSet* set, const std::vector<vBoxVolume>& boxes) {
  vTRayHit<float> hit{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(set->closestBox(kRay, boxes.data(), boxes.size(), 0.0f, kInf, hit));
    benchmark::DoNotOptimize(hit);
  }
  Items(state, boxes.size());
}

void ClosestBox(benchmark::State& state, const KernelSet* set) { ClosestBoxOf(state, set, Boxes().boxes); }

// The peer is a template argument, so one loop serves both builds of SlabClosest. It reads minMax,
// six floats per box, where ClosestBox reads the vBoxVolume array.
template <std::size_t (*Peer)(const float*, const float*, const float*, std::size_t, float*)>
void SlabLoop(benchmark::State& state) {
  const BoxScene& scene = Boxes();
  float t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Peer(Origin(), Direction(), scene.minMax.data(), kGoalCount, &t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kGoalCount);
}

void ClosestBoxGrowth(benchmark::State& state, const KernelSet* set) {
  // Built before the timed loop and freed on return. The library may call this function more than
  // once to settle the iteration count, and the scene is built again each time. At 16 Mi boxes,
  // minMax alone takes 16 Mi * 24 bytes = 384 MiB.
  const BoxScene scene(static_cast<std::size_t>(state.range(0)));
  ClosestBoxOf(state, set, scene.boxes);
}

// ---- triangles ------------------------------------------------------------------------

void ClosestTriangle(benchmark::State& state, const KernelSet* set) {
  const TriangleScene& scene = Triangles();
  vTRayHit<float> hit{};
  for (auto _ : state) {
    // The count is in triangles, not indices: kGoalCount triangles read 3 * kGoalCount indices.
    benchmark::DoNotOptimize(
        set->closestTriangle(kRay, scene.vertices.data(), scene.indices.data(), kGoalCount, 0.0f, kInf, hit, false));
    benchmark::DoNotOptimize(hit);
  }
  Items(state, kGoalCount);
}

template <std::size_t (*Peer)(const float*, const float*, const float*, const std::uint32_t*, std::size_t, float*)>
void TriangleLoop(benchmark::State& state) {
  const TriangleScene& scene = Triangles();
  float t;
  for (auto _ : state) {
    // The vertices are passed as a flat float array which the peer steps through three floats at a
    // time, so vPoint3f has to be three packed floats without padding.
    benchmark::DoNotOptimize(Peer(Origin(), Direction(), &scene.vertices[0].x, scene.indices.data(), kGoalCount, &t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kGoalCount);
}

// Single calls: 64 triangles of the soup per iteration, one call each.
constexpr std::size_t kSingles = 64;

void SingleTriangle(benchmark::State& state) {
  const TriangleScene& scene = Triangles();
  vTRayHit<float> hits[kSingles];
  for (auto _ : state) {
    std::size_t count = 0;
    // Reads the first 64 triangles straight from the soup, without the indices, which is the
    // layout CglmEachTriangle expects too. Both sides therefore test the same triangles.
    for (std::size_t i = 0; i < kSingles; ++i)
      count += IntersectTriangle(kRay, scene.vertices[3 * i], scene.vertices[3 * i + 1], scene.vertices[3 * i + 2],
                                 0.0f, kInf, hits[i]);
    // The summed return values and the hit array are both kept alive; otherwise the compiler could
    // drop work whose results nobody reads.
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(hits);
  }
  Items(state, kSingles);
}

template <std::size_t (*Peer)(const float*, const float*, const float*, std::size_t, float*)>
void SingleTrianglePeer(benchmark::State& state) {
  const TriangleScene& scene = Triangles();
  float t[kSingles];
  for (auto _ : state) {
    // One call covers the 64 triangles, with the loop on the peer's side, whereas SingleTriangle
    // loops here and calls the library for each triangle.
    benchmark::DoNotOptimize(Peer(Origin(), Direction(), &scene.vertices[0].x, kSingles, t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kSingles);
}

// ---- pick rays ----------------------------------------------------------------------------

struct Camera {
  vMatrix44f view, projection, viewProjection;
  Camera() {
    view = vMatrix44f::LookAt(vPoint3f(3, 2, 5), vPoint3f(-4, 1, -7), vVector3f(0, 1, 0));
    projection = vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 500.0f, eMinusOneToOne);
    vMatrix44f::MultiplyAB(viewProjection, projection, view);
  }
};
// Eight x, y pairs, all inside the 1920 by 1080 viewport that both pick benchmarks use.
const float kPixels[16] = {10, 20, 970, 560, 1900, 1000, 11.25f, 1070, 1500, 33, 640, 360, 1, 1, 1919, 1079};

void PickRays(benchmark::State& state) {
  const Camera camera;
  const vViewport viewport{0, 0, 1920, 1080};
  vRayf rays[8];
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the eight pixels, so successive calls get different input and the compiler
    // cannot treat the call as a constant.
    const float* pixel = kPixels + 2 * (i++ % 8);
    benchmark::DoNotOptimize(PickRay(rays[i % 8], pixel[0], pixel[1], camera.viewProjection, viewport, eMinusOneToOne));
    benchmark::DoNotOptimize(rays);
  }
  Items(state, 1);
}

template <void (*Peer)(const float*, const float*, const float*, const float*, std::size_t, float*)>
void UnprojectTwice(benchmark::State& state) {
  const Camera camera;
  const float viewport[4] = {0, 0, 1920, 1080};
  // Room for eight rays of six floats, the size of the peer's ring. With n = 1 each call
  // unprojects the first pair, (10, 20), and writes the first six floats.
  float out[48];
  for (auto _ : state) {
    Peer(camera.view.m, camera.projection.m, viewport, kPixels, 1, out);
    benchmark::DoNotOptimize(out);
  }
  Items(state, 1);
}

// The share of boxes and triangles the ray hits, printed once.
void ReportHitShares() {
  std::vector<float> t(kGoalCount);
  IntersectBoxes(kRay, Boxes().boxes.data(), kGoalCount, 0.0f, kInf, t.data());
  std::size_t boxes = 0, triangles = 0;
  // Counts a box as hit when its entry is finite, which relies on IntersectBoxes leaving infinity
  // for a miss.
  for (float x : t) boxes += x != kInf;
  const TriangleScene& scene = Triangles();
  for (std::size_t i = 0; i < kGoalCount; ++i) {
    vTRayHit<float> hit;
    // Goes through the indices, as ClosestTriangle does. The shuffle only reorders the triangles,
    // so the total is the same as for the soup.
    triangles += IntersectTriangle(kRay, scene.vertices[scene.indices[3 * i]], scene.vertices[scene.indices[3 * i + 1]],
                                   scene.vertices[scene.indices[3 * i + 2]], 0.0f, kInf, hit);
  }
  std::printf("ray scene: %zu of %zu boxes hit, %zu of %zu triangles\n", boxes, kGoalCount, triangles, kGoalCount);
}

void Register() {
  const bool avx = HasAVX();
  for (const KernelSet* set : kernels::kKernelSets) {
    // Sets without requirements are registered on any processor. The single AVX answer decides for
    // the others, so a set needing more than AVX would need a check of its own here.
    if (set->requiredFeatures != 0 && !avx) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("ClosestBox/ours-" + name).c_str(), ClosestBox, set);
    benchmark::RegisterBenchmark(("ClosestTriangle/ours-" + name).c_str(), ClosestTriangle, set);
    auto* growth = benchmark::RegisterBenchmark(("ClosestBoxGrowth/ours-" + name).c_str(), ClosestBoxGrowth, set);
    // Steps by four from 2^6 to 2^24, which makes ten sizes per kernel set. The 64-bit type keeps
    // the products clear of int overflow.
    for (std::int64_t n = 64; n <= (std::int64_t(16) << 20); n *= 4) growth->Arg(n);
  }
  benchmark::RegisterBenchmark("ClosestBox/glm-slab-loop", SlabLoop<ray_peers::SlabClosest>);
  benchmark::RegisterBenchmark("ClosestBox/glm-slab-loop-native", SlabLoop<ray_peers_native::SlabClosest>);
  benchmark::RegisterBenchmark("ClosestTriangle/glm-intersectRayTriangle", TriangleLoop<ray_peers::GlmClosestTriangle>);
  benchmark::RegisterBenchmark("ClosestTriangle/glm-intersectRayTriangle-native",
                               TriangleLoop<ray_peers_native::GlmClosestTriangle>);
  benchmark::RegisterBenchmark("ClosestTriangle/cglm-ray-triangle", TriangleLoop<ray_peers::CglmClosestTriangle>);
  benchmark::RegisterBenchmark("ClosestTriangle/cglm-ray-triangle-native",
                               TriangleLoop<ray_peers_native::CglmClosestTriangle>);
  benchmark::RegisterBenchmark("SingleTriangle/ours", SingleTriangle);
  benchmark::RegisterBenchmark("SingleTriangle/cglm", SingleTrianglePeer<ray_peers::CglmEachTriangle>);
  benchmark::RegisterBenchmark("SingleTriangle/cglm-native", SingleTrianglePeer<ray_peers_native::CglmEachTriangle>);
  benchmark::RegisterBenchmark("PickRay/ours", PickRays);
  benchmark::RegisterBenchmark("PickRay/glm-unProject-twice", UnprojectTwice<ray_peers::GlmUnprojectTwice>);
  benchmark::RegisterBenchmark("PickRay/glm-unProject-twice-native",
                               UnprojectTwice<ray_peers_native::GlmUnprojectTwice>);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Run before the benchmarks, so that the shared scenes already exist when timing starts.
  // Register must likewise come before RunSpecifiedBenchmarks, which runs what has been registered
  // by then.
  ReportHitShares();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

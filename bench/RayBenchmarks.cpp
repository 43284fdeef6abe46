// The ray queries against the peers' loops, one program, interleaved in one
// process: ClosestBox and ClosestTriangle over 65 536 boxes / triangles
// placed along the ray so that about a tenth are hit, of every kernel set,
// against the slab loop users write with glm, glm's intersectRayTriangle and
// cglm's glm_ray_triangle loops (each built -O3 -DNDEBUG and -O3 -DNDEBUG
// -march=native); single ray-triangle calls against cglm's; PickRay against
// glm's unProjectNO twice; and ClosestBox over 64 to 16 Mi boxes. Beside the
// shuffled triangles, a coherent closed mesh: an indexed UV sphere of 2 208
// and 79 600 triangles seen by rays from a camera across the screen, one ray
// per iteration in raster order, against glm's loop and the plain 8-wide
// watertight loop (floor/PlainTriangles.cpp, an AVX user's build).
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
#include "PlainTriangles.h"
#include "RayPeers.h"
#include "RunContext.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

// Both shared scenes have this size, and the loops over them pass it as the element count, so
// scene and count must change together. The triangle scene then holds 196 608 vertices, well
// within 32-bit indices.
constexpr std::size_t kGoalCount = 65536;
// Serves as the open upper end of the ray interval, and in ReportHitShares also as the distance
// that marks a missed box.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The ray: from the origin, slightly off the -z axis.
const vRayf kRay{{0, 0, 0}, {0.01f, 0.02f, -1}};

// The ray's origin is left out because it is zero; moving kRay.origin would mean adding it here.
// With direction z = -1, s is also the depth: OnRay(100) is (1, 2, -100).
vPoint3f OnRay(float s) { return {s * kRay.direction.x, s * kRay.direction.y, s * kRay.direction.z}; }

// Holds the same boxes in two forms: center and half extents for our kernels, and six floats per
// box (minimum xyz, then maximum xyz) for the slab loops. Both are filled from the same c and e,
// so ours and the peers test the same geometry.
struct BoxScene {
  std::vector<vBoxVolume> boxes;
  std::vector<float> minMax;
  explicit BoxScene(std::size_t n) : boxes(n), minMax(6 * n) {
    // The fixed seed gives a program the same scene on each run, and a smaller scene equals the
    // start of a larger one.
    std::mt19937 engine(5);
    // These ranges set the hit share. A box is hit roughly when its offset from the ray is below
    // its half extent on both x and y. With a mean half extent of 1 and offsets up to 3.2, that is
    // about (1 / 3.2)² = 0.098. Widening across or shrinking h lowers the share.
    std::uniform_real_distribution<float> along(5, 200), across(-3.2f, 3.2f), h(0.5f, 1.5f);
    for (std::size_t i = 0; i < n; ++i) {
      const vPoint3f p = OnRay(along(engine));
      const vPoint3f c(p.x + across(engine), p.y + across(engine), p.z), e(h(engine), h(engine), h(engine));
      boxes[i] = vBoxVolume(c, e);
      const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z}, hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
      for (int k = 0; k < 3; ++k) {
        minMax[6 * i + k] = lo[k];
        minMax[6 * i + 3 + k] = hi[k];
      }
    }
  }
};

// Vertices lie in generation order, three per triangle with no sharing, while the indices visit
// the triangles in random order. An indexed loop therefore jumps through memory between triangles
// but reads three neighbouring vertices within each.
struct TriangleScene {
  std::vector<vPoint3f> vertices;  // three per triangle
  std::vector<std::uint32_t> indices;
  explicit TriangleScene(std::size_t n) : vertices(3 * n), indices(3 * n) {
    std::mt19937 engine(6);
    std::uniform_real_distribution<float> along(5, 200), across(-0.87f, 0.87f), corner(-1, 1);
    for (std::size_t i = 0; i < n; ++i) {
      const vPoint3f p = OnRay(along(engine));
      // One offset is drawn per triangle and shared by its corners, so it moves the whole triangle
      // off the ray; the corner draws below then give it its shape. Depth varies by only 0.3
      // either way, which keeps the triangles mostly facing the ray.
      const float ox = across(engine), oy = across(engine);
      for (int k = 0; k < 3; ++k)
        vertices[3 * i + k] =
            vPoint3f(p.x + ox + corner(engine), p.y + oy + corner(engine), p.z + 0.3f * corner(engine));
    }
    // Index triples in a shuffled order of the vertices, as a mesh's are.
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    // Whole triangles are shuffled, not single vertices, so each triple stays intact: if order[0]
    // is 7, the first triple becomes 21, 22, 23.
    std::shuffle(order.begin(), order.end(), engine);
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) indices[3 * i + k] = 3 * order[i] + static_cast<std::uint32_t>(k);
  }
};

// Built on the first call and shared read-only afterwards. ReportHitShares makes that call before
// the benchmarks run, so construction stays out of the timings; the same holds for Triangles().
const BoxScene& Boxes() {
  static const BoxScene scene(kGoalCount);
  return scene;
}
const TriangleScene& Triangles() {
  static const TriangleScene scene(kGoalCount);
  return scene;
}

// A UV sphere of radius 1 at the origin, stacks x slices quads less the
// poles' halves: 2 slices (stacks - 1) triangles, indexed, closed, counter-
// clockwise seen from outside. Vertex 0 is an unused pad (the plain loop
// reads the float before each vertex).
struct SphereMesh {
  std::vector<vPoint3f> vertices;
  std::vector<std::uint32_t> indices;
  // Vertex order is pad, north pole, the rings from north to south, then the south pole. With 24
  // stacks and 48 slices the rings take 2 to 1105 and the south pole is 1106. The index formulas
  // below depend on this order.
  SphereMesh(int stacks, int slices) {
    vertices.emplace_back(0, 0, 0);
    vertices.emplace_back(0, 1, 0);  // north pole: 1
    for (int i = 1; i < stacks; ++i) {
      const double theta = 3.14159265358979323846 * i / stacks;
      for (int j = 0; j < slices; ++j) {
        const double phi = 2 * 3.14159265358979323846 * j / slices;
        vertices.emplace_back(float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                              float(std::sin(theta) * std::sin(phi)));
      }
    }
    vertices.emplace_back(0, -1, 0);
    const std::uint32_t south = static_cast<std::uint32_t>(vertices.size() - 1);
    // Valid for rings 1 to stacks - 1. The modulo closes the seam: j = slices maps back to column
    // 0, so the last quad reuses the first column's vertices instead of near-equal copies that
    // could leave a crack.
    auto ring = [&](int i, int j) { return static_cast<std::uint32_t>(2 + (i - 1) * slices + (j % slices)); };
    // j + 1 comes before j because phi turns from +x towards +z, which is clockwise seen from
    // above the north pole. The south fan below uses the opposite order for the same outward
    // winding.
    for (int j = 0; j < slices; ++j) indices.insert(indices.end(), {1, ring(1, j + 1), ring(1, j)});
    // Each quad is split along the diagonal from (i, j) to (i + 1, j + 1), which both triangles
    // share. This gives 2 * slices * (stacks - 2) triangles, and the two polar fans add 2 * slices
    // more.
    for (int i = 1; i + 1 < stacks; ++i)
      for (int j = 0; j < slices; ++j) {
        indices.insert(indices.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j + 1)});
        indices.insert(indices.end(), {ring(i, j), ring(i + 1, j + 1), ring(i + 1, j)});
      }
    for (int j = 0; j < slices; ++j)
      indices.insert(indices.end(), {south, ring(stacks - 1, j), ring(stacks - 1, j + 1)});
  }
  std::size_t Triangles() const { return indices.size() / 3; }
};

const SphereMesh& Mesh(std::int64_t triangles) {
  // The triangle count is 2 * slices * (stacks - 1): 2 * 48 * 23 = 2208 and 2 * 200 * 199 = 79
  // 600. The comparison below and the Arg values in Register repeat these numbers, so changing a
  // mesh means changing them too. An argument other than 2208 selects the large mesh.
  static const SphereMesh small(24, 48), large(200, 200);  // 2 208 and 79 600
  return triangles == 2208 ? small : large;
}

// Camera rays: from (0.3, 0.2, 3) toward the sphere, over a 64 x 36 grid
// across a 60 degree view, raster order.
const std::vector<vRayf>& CameraRays() {
  static const std::vector<vRayf> rays = [] {
    std::vector<vRayf> r;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 64; ++x) {
        // Samples pixel centers: dx runs from -0.984 to 0.984, and dy is scaled by 36 / 64 to keep
        // pixels square. Row 0 has the lowest dy, so the rows go from bottom to top.
        const float dx = (x + 0.5f) / 64 * 2 - 1, dy = ((y + 0.5f) / 36 * 2 - 1) * 36 / 64;
        // The depth is -1 / tan(30°), so a half width of 1 spans 60 degrees horizontally. Dividing
        // by length makes the directions unit vectors.
        const float dz = -1.7320508f, length = std::sqrt(dx * dx + dy * dy + dz * dz);
        r.push_back({{0.3f, 0.2f, 3.0f}, {dx / length, dy / length, dz / length}});
      }
    return r;
  }();
  return rays;
}

// The shuffled triangles again with a pad vertex in front, for the plain
// loop (indices shifted by one).
const SphereMesh& PaddedTriangles() {
  static const SphereMesh scene = [] {
    // The small sphere only satisfies the constructor; its vertices and indices are both replaced
    // below.
    SphereMesh m(2, 3);
    const TriangleScene& t = Triangles();
    m.vertices.assign(1, vPoint3f(0, 0, 0));
    m.vertices.insert(m.vertices.end(), t.vertices.begin(), t.vertices.end());
    m.indices = t.indices;
    // The pad moves each vertex up by one place, so old index 0 must become 1. Index 0 is then
    // unused, and the float before a referenced vertex lies inside the array.
    for (std::uint32_t& k : m.indices) ++k;
    return m;
  }();
  return scene;
}

// Register uses this answer to leave out the kernel sets that require CPU features and the plain
// 8-wide loop, which would otherwise execute unsupported instructions.
bool HasAVX() {
  vCPUInfos infos{};
  GetCPUInfos(infos);
  return kernels::Runs(kernels::kAVXSet, infos);
}

// Call this after the timing loop, when the iteration count is complete. n is the work of one
// iteration, so the reported rate is per box, triangle or call, whatever the scene size.
void Items(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The peers take plain float pointers and read y and z after x, so these two helpers rely on the
// three coordinates being adjacent in memory.
const float* Origin() { return &kRay.origin.x; }
const float* Direction() { return &kRay.direction.x; }

// ---- boxes ----------------------------------------------------------------------------

void ClosestBoxOf(benchmark::State& state, const KernelSet* set, const std::vector<vBoxVolume>& boxes) {
  vTRayHit<float> hit{};
  for (auto _ : state) {
    // Both the return value and the hit record are passed to DoNotOptimize; without that the
    // compiler could drop work whose result is unused.
    benchmark::DoNotOptimize(set->closestBox(kRay, boxes.data(), boxes.size(), 0.0f, kInf, hit));
    benchmark::DoNotOptimize(hit);
  }
  Items(state, boxes.size());
}

void ClosestBox(benchmark::State& state, const KernelSet* set) { ClosestBoxOf(state, set, Boxes().boxes); }

// The peer is a template argument, so each instantiation names its function at compile time. It
// receives the min/max form of the boxes that ClosestBoxOf tests.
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
  // Built anew on each invocation, before the timed loop. The constructor also fills minMax, which
  // is 384 MiB at 16 Mi boxes, so the largest size needs memory for both forms.
  const BoxScene scene(static_cast<std::size_t>(state.range(0)));
  ClosestBoxOf(state, set, scene.boxes);
}

// ---- triangles ------------------------------------------------------------------------

void ClosestTriangle(benchmark::State& state, const KernelSet* set) {
  const TriangleScene& scene = Triangles();
  vTRayHit<float> hit{};
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(Peer(Origin(), Direction(), &scene.vertices[0].x, scene.indices.data(), kGoalCount, &t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kGoalCount);
}

void PlainTriangleLoop(benchmark::State& state) {
  // Uses the padded copy because the plain loop reads one float ahead of each vertex; triangles
  // and visiting order are those of TriangleLoop, so the results compare.
  const SphereMesh& scene = PaddedTriangles();
  float t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plain_triangles::ClosestTriangle(Origin(), Direction(), &scene.vertices[0].x,
                                                              scene.indices.data(), kGoalCount, &t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kGoalCount);
}

// The coherent mesh: one camera ray per iteration, the next in raster order.
void CoherentMesh(benchmark::State& state, const KernelSet* set) {
  const SphereMesh& mesh = Mesh(state.range(0));
  const std::vector<vRayf>& rays = CameraRays();
  vTRayHit<float> hit{};
  std::size_t i = 0;
  for (auto _ : state) {
    // Each run starts at ray 0 and wraps after 64 * 36 = 2304 rays. Rays that hit and rays that
    // miss may cost different time, so a mean covers the whole view evenly only over many
    // iterations. CoherentMeshPeer walks the same sequence.
    const vRayf& ray = rays[i++ % rays.size()];
    benchmark::DoNotOptimize(
        set->closestTriangle(ray, mesh.vertices.data(), mesh.indices.data(), mesh.Triangles(), 0.0f, kInf, hit, false));
    benchmark::DoNotOptimize(hit);
  }
  Items(state, mesh.Triangles());
}

template <std::size_t (*Peer)(const float*, const float*, const float*, const std::uint32_t*, std::size_t, float*)>
void CoherentMeshPeer(benchmark::State& state) {
  // The mesh already has its pad at vertex 0 and its indices start at 1, so the plain 8-wide loop
  // can run through this function without a padded copy.
  const SphereMesh& mesh = Mesh(state.range(0));
  const std::vector<vRayf>& rays = CameraRays();
  float t;
  std::size_t i = 0;
  for (auto _ : state) {
    const vRayf& ray = rays[i++ % rays.size()];
    benchmark::DoNotOptimize(
        Peer(&ray.origin.x, &ray.direction.x, &mesh.vertices[0].x, mesh.indices.data(), mesh.Triangles(), &t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, mesh.Triangles());
}

// Single calls: 64 triangles of the soup per iteration, one call each.
constexpr std::size_t kSingles = 64;

// Reads the first 64 triangles straight from the vertex array, without the shuffled indices, so
// that the calls themselves are measured rather than scattered memory access. SingleTrianglePeer
// gets the same 64.
void SingleTriangle(benchmark::State& state) {
  const TriangleScene& scene = Triangles();
  vTRayHit<float> hits[kSingles];
  for (auto _ : state) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kSingles; ++i)
      count += IntersectTriangle(kRay, scene.vertices[3 * i], scene.vertices[3 * i + 1], scene.vertices[3 * i + 2],
                                 0.0f, kInf, hits[i]);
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
    benchmark::DoNotOptimize(Peer(Origin(), Direction(), &scene.vertices[0].x, kSingles, t));
    benchmark::DoNotOptimize(t);
  }
  Items(state, kSingles);
}

// ---- pick rays ----------------------------------------------------------------------------

struct Camera {
  // The product is formed once, outside the timed loops. PickRays passes the combined matrix,
  // whereas UnprojectTwice passes view and projection separately, as glm's unProject expects them.
  vMatrix44f view, projection, viewProjection;
  Camera() {
    view = vMatrix44f::LookAt(vPoint3f(3, 2, 5), vPoint3f(-4, 1, -7), vVector3f(0, 1, 0));
    // The aspect ratio matches the 1920 x 1080 viewports below, and the depth convention must
    // agree with the one given to PickRay and with glm's NO variant, which also uses -1 to 1.
    projection = vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 500.0f, eMinusOneToOne);
    vMatrix44f::MultiplyAB(viewProjection, projection, view);
  }
};
// Eight x, y pairs, all inside the 1920 x 1080 viewport.
const float kPixels[16] = {10, 20, 970, 560, 1900, 1000, 11.25f, 1070, 1500, 33, 640, 360, 1, 1, 1919, 1079};

void PickRays(benchmark::State& state) {
  const Camera camera;
  const vViewport viewport{0, 0, 1920, 1080};
  vRayf rays[8];
  std::size_t i = 0;
  for (auto _ : state) {
    // i is raised here, before the slot is chosen below, so pair 0 fills slot 1 and pair 7 fills
    // slot 0. Cycling the pixels keeps the input from being one constant.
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
  // kInf was passed as the far limit, and a box whose distance is still kInf counts as missed.
  for (float x : t) boxes += x != kInf;
  const TriangleScene& scene = Triangles();
  for (std::size_t i = 0; i < kGoalCount; ++i) {
    vTRayHit<float> hit;
    triangles += IntersectTriangle(kRay, scene.vertices[scene.indices[3 * i]], scene.vertices[scene.indices[3 * i + 1]],
                                   scene.vertices[scene.indices[3 * i + 2]], 0.0f, kInf, hit);
  }
  std::printf("ray scene: %zu of %zu boxes hit, %zu of %zu triangles\n", boxes, kGoalCount, triangles, kGoalCount);
}

void Register() {
  const bool avx = HasAVX();
  for (const KernelSet* set : kernels::kKernelSets) {
    // A set without required features is registered on any CPU; one with requirements is
    // registered only if the AVX set can run here.
    if (set->requiredFeatures != 0 && !avx) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("ClosestBox/ours-" + name).c_str(), ClosestBox, set);
    benchmark::RegisterBenchmark(("ClosestTriangle/ours-" + name).c_str(), ClosestTriangle, set);
    auto* growth = benchmark::RegisterBenchmark(("ClosestBoxGrowth/ours-" + name).c_str(), ClosestBoxGrowth, set);
    // Sizes grow by a factor of four from 64 to 16 777 216, which gives ten runs per kernel set.
    for (std::int64_t n = 64; n <= (std::int64_t(16) << 20); n *= 4) growth->Arg(n);
  }
  for (const KernelSet* set : kernels::kKernelSets) {
    if (set->requiredFeatures != 0 && !avx) continue;
    benchmark::RegisterBenchmark(("CoherentMesh/ours-" + std::string(set->name)).c_str(), CoherentMesh, set)
        ->Arg(2208)
        ->Arg(79600);
  }
  benchmark::RegisterBenchmark("CoherentMesh/glm-intersectRayTriangle", CoherentMeshPeer<ray_peers::GlmClosestTriangle>)
      ->Arg(2208)
      ->Arg(79600);
  benchmark::RegisterBenchmark("CoherentMesh/glm-intersectRayTriangle-native",
                               CoherentMeshPeer<ray_peers_native::GlmClosestTriangle>)
      ->Arg(2208)
      ->Arg(79600);
  if (avx) {
    // Needs the same AVX check as our kernels, because this loop is built with AVX instructions.
    benchmark::RegisterBenchmark("CoherentMesh/plain-8-wide", CoherentMeshPeer<plain_triangles::ClosestTriangle>)
        ->Arg(2208)
        ->Arg(79600);
    benchmark::RegisterBenchmark("ClosestTriangle/plain-8-wide", PlainTriangleLoop);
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
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  // Runs before registration and timing: it shows whether the scenes still have the intended hit
  // share and builds both shared scenes on the way.
  ReportHitShares();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

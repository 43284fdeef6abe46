// Every kernel of the table from two or more builds of the library in one
// process, interleaved: do the build types give the same speed?
//
//   ostrel_build_type_bench --build=Release=build/release/libOstrelMath.so
//                           --build=RelWithDebInfo=build/ci/libOstrelMath.so
//                           [--ostrel_count=N] [benchmark flags]
//
// N (4096 by default) is the number of elements of every call.
//
// Each --build loads its own copy of the library (dlopen of the path, local
// symbols) and takes every kernel from it by the name of the linked copy's
// kernel, so that the same operands go through the same kernel of each
// build. Rows read kernel/set/build; bench/README.md says how to read them.
// A kernel that a build lacks (an older commit) is skipped for it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/VectorAlgebra.h"
#include "RunContext.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

std::size_t g_count = 4096;  // elements per call (L1 and L2); --ostrel_count=N

template <typename M>
std::vector<M> Matrices(unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(-2, 2);
  std::vector<M> v(g_count);
  for (M& m : v) {
    for (int k = 0; k < 16; ++k) m.m[k] = static_cast<typename M::value_type>(value(engine));
    m.m[3] = m.m[7] = m.m[11] = 0, m.m[15] = 1;  // affine, as transforms are
  }
  return v;
}

struct Volumes {
  std::vector<vBoxVolume> boxes;
  std::vector<vTSphere<float>> spheres;
  std::vector<float> coordinates[6];
  vFrustum frustum;
  Volumes() : boxes(g_count), spheres(g_count) {
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> xy(-150, 150), z(-220, 20), h(0.1f, 3);
    for (std::size_t i = 0; i < g_count; ++i) {
      const float v[6] = {xy(engine), xy(engine), z(engine), h(engine), h(engine), h(engine)};
      boxes[i] = vBoxVolume(vTPoint3<float>(v[0], v[1], v[2]), vTPoint3<float>(v[3], v[4], v[5]));
      spheres[i] = vTSphere<float>(vTPoint3<float>(v[0], v[1], v[2]), v[3]);
      for (int k = 0; k < 6; ++k) coordinates[k].push_back(v[k]);
    }
    vTMatrix44<double, false> m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    m(0, 0) = 1.1547 / 1.5, m(1, 1) = 1.1547, m(2, 2) = 200.0 / -199.0, m(2, 3) = -200.0 / 199.0, m(3, 2) = -1;
    frustum = vFrustum::FromViewProjection(m, eZeroToOne);
  }
  vBoxArrays Arrays() const {
    return {coordinates[0].data(), coordinates[1].data(), coordinates[2].data(),
            coordinates[3].data(), coordinates[4].data(), coordinates[5].data()};
  }
};

const Volumes& SomeVolumes() {
  static const Volumes v;
  return v;
}

template <typename Body>
void Loop(benchmark::State& state, Body body) {
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_count));
}

// One timing body per kernel signature.
template <typename M>
void Time(benchmark::State& state, void (*f)(M&, const M&, const M&)) {
  const std::vector<M> A = Matrices<M>(1), B = Matrices<M>(2);
  std::vector<M> out(g_count);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i) f(out[i], A[i], B[i]);
  });
}
template <typename M>
void Time(benchmark::State& state, void (*f)(M&, const M&)) {
  const std::vector<M> A = Matrices<M>(3);
  std::vector<M> out(g_count);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i) f(out[i], A[i]);
  });
}
template <typename M>
void Time(benchmark::State& state, bool (*f)(M&, const M&)) {
  const std::vector<M> A = Matrices<M>(4);
  std::vector<M> out(g_count);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i) benchmark::DoNotOptimize(f(out[i], A[i]));
  });
}
template <typename M>
void Time(benchmark::State& state, void (*f)(M*, const M*, std::size_t, bool*)) {
  const std::vector<M> A = Matrices<M>(5);
  std::vector<M> out(g_count);
  std::vector<char> invertible(g_count);
  Loop(state, [&] { f(out.data(), A.data(), g_count, reinterpret_cast<bool*>(invertible.data())); });
}
template <typename M>
void Time(benchmark::State& state, void (*f)(M*, const M*, const M*, std::size_t)) {
  const std::vector<M> A = Matrices<M>(6), B = Matrices<M>(7);
  std::vector<M> out(g_count);
  Loop(state, [&] { f(out.data(), A.data(), B.data(), g_count); });
}
template <typename M, typename P>
void Time(benchmark::State& state, void (*f)(const M&, const P*, P*, std::size_t)) {
  const M m = Matrices<M>(8)[0];
  std::vector<P> in(g_count), out(g_count);
  for (std::size_t i = 0; i < g_count; ++i) in[i] = P(static_cast<float>(i), 1.5f, -2.0f);
  Loop(state, [&] { f(m, in.data(), out.data(), g_count); });
}
// Double matrices to float ones relative to an eye matrix.
void Time(benchmark::State& state, void (*f)(vMatrix44f*, const vMatrix44d*, std::size_t, const vMatrix44d&)) {
  const std::vector<vMatrix44d> M = Matrices<vMatrix44d>(11);
  std::vector<vMatrix44f> out(g_count);
  Loop(state, [&] { f(out.data(), M.data(), g_count, M[0]); });
}
void Time(benchmark::State& state, vBoxVolume::TransformArrayFunction f) {
  const vMatrix44f m = Matrices<vMatrix44f>(9)[0];
  std::vector<vBoxVolume> out(g_count);
  Loop(state, [&] { f(out.data(), SomeVolumes().boxes.data(), g_count, m); });
}
void Time(benchmark::State& state, vBoxVolume::TransformArrayEachFunction f) {
  const std::vector<vMatrix44f> m = Matrices<vMatrix44f>(10);
  std::vector<vBoxVolume> out(g_count);
  Loop(state, [&] { f(out.data(), SomeVolumes().boxes.data(), g_count, m.data()); });
}
void Time(benchmark::State& state, vFrustum::ClassifyBoxesFunction f) {
  std::vector<std::uint8_t> out(g_count);
  Loop(state, [&] { f(SomeVolumes().frustum, SomeVolumes().boxes.data(), g_count, out.data()); });
}
void Time(benchmark::State& state, vFrustum::ClassifySpheresFunction f) {
  std::vector<std::uint8_t> out(g_count);
  Loop(state, [&] { f(SomeVolumes().frustum, SomeVolumes().spheres.data(), g_count, out.data()); });
}
void Time(benchmark::State& state, vFrustum::CollectVisibleFunction f) {
  std::vector<std::uint32_t> out(g_count);
  Loop(state,
       [&] { benchmark::DoNotOptimize(f(SomeVolumes().frustum, SomeVolumes().boxes.data(), g_count, out.data())); });
}
void Time(benchmark::State& state, vFrustum::ClassifyBoxArraysFunction f) {
  std::vector<std::uint8_t> out(g_count);
  const vBoxArrays arrays = SomeVolumes().Arrays();
  Loop(state, [&] { f(SomeVolumes().frustum, arrays, g_count, out.data()); });
}
void Time(benchmark::State& state, vFrustum::CollectVisibleArraysFunction f) {
  std::vector<std::uint32_t> out(g_count);
  const vBoxArrays arrays = SomeVolumes().Arrays();
  Loop(state, [&] { benchmark::DoNotOptimize(f(SomeVolumes().frustum, arrays, g_count, out.data())); });
}

// The hierarchy: each node's parent one of the nodes before it, a fifth of
// them roots.
template <typename M>
void Time(benchmark::State& state, bool (*f)(M*, const M*, const std::int32_t*, std::size_t, const M&)) {
  const std::vector<M> local = Matrices<M>(12);
  std::vector<M> world(g_count);
  std::vector<std::int32_t> parent(g_count);
  std::mt19937 engine(13);
  for (std::size_t i = 0; i < g_count; ++i)
    parent[i] = i == 0 || engine() % 5 == 0 ? -1 : static_cast<std::int32_t>(engine() % i);
  Loop(state, [&] { benchmark::DoNotOptimize(f(world.data(), local.data(), parent.data(), g_count, local[0])); });
}

// A ray from in front of the boxes' field into it, slightly off the axis.
vRayf SomeRay() { return {vTPoint3<float>(0.5f, -0.25f, 30.0f), vTVector3<float>(0.01f, 0.02f, -1.0f)}; }

void Time(benchmark::State& state, vRayKernels::ClosestBoxFunction f) {
  Loop(state, [&] {
    vTRayHit<float> hit{};
    benchmark::DoNotOptimize(f(SomeRay(), SomeVolumes().boxes.data(), g_count, 0.0f, 1e30f, hit));
    benchmark::DoNotOptimize(hit);
  });
}
void Time(benchmark::State& state, vRayKernels::IntersectBoxesFunction f) {
  std::vector<float> t(g_count);
  Loop(state, [&] { f(SomeRay(), SomeVolumes().boxes.data(), g_count, 0.0f, 1e30f, t.data()); });
}
// Triangles of the box centres, three random corners each, as an indexed
// mesh over the centres.
void Time(benchmark::State& state, vRayKernels::ClosestTriangleFunction f) {
  std::vector<vTPoint3<float>> vertices(g_count);
  for (std::size_t i = 0; i < g_count; ++i) vertices[i] = SomeVolumes().boxes[i].center;
  std::vector<std::uint32_t> indices(3 * g_count);
  std::mt19937 engine(14);
  for (std::uint32_t& k : indices) k = static_cast<std::uint32_t>(engine() % g_count);
  Loop(state, [&] {
    vTRayHit<float> hit{};
    benchmark::DoNotOptimize(f(SomeRay(), vertices.data(), indices.data(), g_count, 0.0f, 1e30f, hit, false));
    benchmark::DoNotOptimize(hit);
  });
}

// A family whose signature has no operands above yet: its rows say so
// instead of failing the build.
template <typename Function>
void Time(benchmark::State& state, Function) {
  state.SkipWithError("no operands for this kernel's signature yet (BuildTypeBenchmarks.cpp)");
}

// The per-call rows.
using LookAtFunction = vMatrix44f (*)(const vTPoint3<float>&, const vTPoint3<float>&, const vTVector3<float>&);
using PerspectiveFunction = vMatrix44f (*)(float, float, float, float, EDepthRange);
using NormalizedFunction = vTVector3<float> (*)(const vTVector3<float>&);
using LengthFunction = float (*)(const vTVector3<float>&);

std::vector<vTVector3<float>> SomeVectors(bool randomSigns) {
  std::mt19937 engine(15);
  std::uniform_real_distribution<float> value(0.1f, 10), sign(-1, 1);
  std::vector<vTVector3<float>> v(g_count);
  for (vTVector3<float>& x : v) {
    x = vTVector3<float>(value(engine), value(engine), value(engine));
    if (randomSigns)
      x = vTVector3<float>(sign(engine) < 0 ? -x.x : x.x, sign(engine) < 0 ? -x.y : x.y, sign(engine) < 0 ? -x.z : x.z);
  }
  return v;
}

void TimeLookAt(benchmark::State& state, LookAtFunction f) {
  const std::vector<vTVector3<float>> v = SomeVectors(true);
  std::vector<vMatrix44f> out(g_count);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i)
      out[i] = f(vTPoint3<float>(v[i]), vTPoint3<float>(0, 0, 0), vTVector3<float>(0, 1, 0));
  });
}
void TimePerspective(benchmark::State& state, PerspectiveFunction f) {
  std::vector<vMatrix44f> out(g_count);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i)
      out[i] = f(0.5f + static_cast<float>(i % 64) * 0.01f, 1.5f, 0.1f, 100.0f, eZeroToOne);
  });
}
template <typename Function>
void TimeVectors(benchmark::State& state, Function f, bool randomSigns) {
  const std::vector<vTVector3<float>> v = SomeVectors(randomSigns);
  Loop(state, [&] {
    for (std::size_t i = 0; i < g_count; ++i) benchmark::DoNotOptimize(f(v[i]));
  });
}

struct Build {
  std::string label;
  void* handle;
};

// The same kernel in another copy of the library: by the symbol name of the
// linked copy's kernel.
template <typename Function>
Function InBuild(const Build& build, Function linked) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(linked), &info) == 0 || info.dli_sname == nullptr) return nullptr;
  return reinterpret_cast<Function>(dlsym(build.handle, info.dli_sname));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Build> builds;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--ostrel_count=", 15) == 0) {
      g_count = std::strtoul(argv[i] + 15, nullptr, 10);
      continue;
    }
    if (std::strncmp(argv[i], "--build=", 8) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* option = argv[i] + 8;
    const char* equals = std::strchr(option, '=');
    if (equals == nullptr) {
      std::fprintf(stderr, "--build=LABEL=PATH expected, got %s\n", argv[i]);
      return 2;
    }
    const std::string path(equals + 1);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
      return 2;
    }
    builds.push_back({std::string(option, equals), handle});
  }
  argc = kept;
  if (builds.empty()) {
    std::fprintf(stderr, "usage: %s --build=LABEL=PATH [--build=LABEL=PATH ...] [benchmark flags]\n", argv[0]);
    return 2;
  }

  vCPUInfos infos;
  GetCPUInfos(infos);
  for (const KernelSet* set : kernels::kKernelSets) {
    if (!kernels::Runs(*set, infos)) continue;
    kernels::ForEachBinding([&](const char* type, const char* pointer, auto field, auto&) {
      // The default set's kernel stands in the AVX set where AVX has none:
      // time each kernel once, under the first set that binds it.
      for (const KernelSet* earlier : kernels::kKernelSets) {
        if (earlier == set) break;
        if (earlier->*field == set->*field) return;
      }
      for (const Build& build : builds) {
        const auto kernel = InBuild(build, set->*field);
        if (kernel == nullptr) continue;
        const std::string name = std::string(type) + "::" + pointer + "/" + set->name + "/" + build.label;
        benchmark::RegisterBenchmark(name.c_str(), [kernel](benchmark::State& state) { Time(state, kernel); });
      }
    });
  }
  // Per-call functions whose units must not depend on the build type either:
  // the builders and the vector algebra, the lengths over random signs and
  // over positive components (a branch on the sign would show there).
  for (const Build& build : builds) {
    const auto lookAt = InBuild(build, static_cast<LookAtFunction>(&vMatrix44f::LookAt));
    const auto perspective = InBuild(build, static_cast<PerspectiveFunction>(&vMatrix44f::Perspective));
    const auto normalized = InBuild(build, static_cast<NormalizedFunction>(&Normalized<float>));
    const auto length = InBuild(build, static_cast<LengthFunction>(&Length<float>));
    const std::string suffix = "/per-call/" + build.label;
    if (lookAt != nullptr)
      benchmark::RegisterBenchmark(("vMatrix44f::LookAt" + suffix).c_str(),
                                   [lookAt](benchmark::State& state) { TimeLookAt(state, lookAt); });
    if (perspective != nullptr)
      benchmark::RegisterBenchmark(("vMatrix44f::Perspective" + suffix).c_str(),
                                   [perspective](benchmark::State& state) { TimePerspective(state, perspective); });
    if (normalized != nullptr)
      benchmark::RegisterBenchmark(("Normalized<float>/random-signs" + suffix).c_str(),
                                   [normalized](benchmark::State& state) { TimeVectors(state, normalized, true); });
    if (length != nullptr) {
      benchmark::RegisterBenchmark(("Length<float>/random-signs" + suffix).c_str(),
                                   [length](benchmark::State& state) { TimeVectors(state, length, true); });
      benchmark::RegisterBenchmark(("Length<float>/positive" + suffix).c_str(),
                                   [length](benchmark::State& state) { TimeVectors(state, length, false); });
    }
  }
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Cameras: ComputeEyeRelativeArray of every kernel set against our own
// MultiplyArray (double) followed by a rounding pass to float, and against
// glm's double loop doing the same (built -O3 -DNDEBUG, and with
// -march=native); and the checked camera builders against their value forms.
// One process, interleaved by bench/compare.
//
//   taskset -c 2 build/default/bench/ostrel_camera_bench
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CameraPeers.h"
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

// A thousand objects a few units from an eye 10^7 units from the origin:
// 128 KiB of world matrices and 64 KiB of model-views, in L2.
constexpr std::size_t kObjects = 1024;

// Operands and result arrays shared by the EyeRelative rows. All arrays get their full size here,
// so no timed loop allocates. Each of those rows writes modelView, so it holds only the last
// result. The two-step row also reads views and writes product, another 128 KiB each on top of the
// sizes given above.
struct Scene {
  vMatrix44d view;
  std::vector<vMatrix44d> world, views;  // views: view repeated, for MultiplyArray
  std::vector<vMatrix44d> product;       // MultiplyArray's double output
  std::vector<vMatrix44f> modelView;
  Scene() : world(kObjects), views(kObjects), product(kObjects), modelView(kObjects) {
    std::mt19937_64 engine(21);
    std::uniform_real_distribution<double> offset(-5, 5), angle(-3, 3);
    // At 1e7 neighbouring floats are 1 apart, so offsets of up to 5 units would mostly be lost in
    // float. World and view therefore stay double until their product has cancelled the eye's
    // position.
    const vTPoint3<double> eye(1e7, -6e6, 3e6);
    // The view direction is (1, 0, -2), not parallel to the up vector (0, 1, 0), so the camera
    // basis is well defined.
    view = vMatrix44d::LookAt(eye, vTPoint3<double>(eye.x + 1, eye.y, eye.z - 2), vTVector3<double>(0, 1, 0));
    for (std::size_t i = 0; i < kObjects; ++i) {
      // Translation times rotation: the object turns about its own origin and then moves to within
      // 5 units of the eye on each axis. The fixed 1 in the rotation axis keeps its length above
      // zero whatever is drawn.
      vMatrix44d::MultiplyAB(
          world[i], vMatrix44d::Translation(eye.x + offset(engine), eye.y + offset(engine), eye.z + offset(engine)),
          vMatrix44d::RotationAxis(vTVector3<double>(angle(engine), 1, angle(engine)), angle(engine)));
      views[i] = view;
    }
  }
};

// Built on the first call. The rows call this before their timing loop, so the setup is never
// measured. The reference is not const because the rows write their results into the scene.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Call after the timing loop, when the iteration count is final. One iteration handles kObjects
// matrices, so 1000 iterations report 1,024,000 items.
void Items(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

void EyeRelativeArray(benchmark::State& state, const KernelSet* set) {
  Scene& s = TheScene();
  for (auto _ : state) {
    set->eyeRelativeArray(s.modelView.data(), s.world.data(), kObjects, s.view);
    // Makes the compiler assume that memory is read and changed here, so it can't drop the stores
    // of a pass as unused.
    benchmark::ClobberMemory();
  }
  Items(state);
}

// Our MultiplyArray of the set (view repeated, as the array product takes
// pairs), then every element rounded to float in a plain loop.
void MultiplyArrayThenRound(benchmark::State& state, const KernelSet* set) {
  Scene& s = TheScene();
  for (auto _ : state) {
    set->productArrayD(s.product.data(), s.views.data(), s.world.data(), kObjects);
    // Rounding has to follow the double product; rounding the operands first would lose the small
    // offsets. This pass is part of the measured time.
    for (std::size_t i = 0; i < kObjects; ++i)
      for (int k = 0; k < 16; ++k) s.modelView[i].m[k] = static_cast<float>(s.product[i].m[k]);
    benchmark::ClobberMemory();
  }
  Items(state);
}

// The peers take bare element pointers and a count, so they rely on the matrices lying back to
// back in the vectors. The choice between the two builds is made once per 1024 objects.
void GlmEyeRelative(benchmark::State& state, bool native) {
  Scene& s = TheScene();
  for (auto _ : state) {
    (native ? camera_peers::GlmEyeRelativeNative : camera_peers::GlmEyeRelative)(s.modelView[0].m, s.world[0].m,
                                                                                 kObjects, s.view.m);
    benchmark::ClobberMemory();
  }
  Items(state);
}

// ---- checked builders against the value forms ---------------------------------------

template <typename M>
void PerspectiveValue(benchmark::State& state) {
  using T = typename M::value_type;
  T fov = T(1.1), aspect = T(1.5), n = T(0.1), f = T(1000);
  for (auto _ : state) {
    // Hides the value of fov from the compiler, so the matrix can't be computed once ahead of the
    // loop. The other arguments stay visible constants, here and in the checked form alike.
    benchmark::DoNotOptimize(fov);
    M m = M::Perspective(fov, aspect, n, f, eOneToZero);
    benchmark::DoNotOptimize(m);
  }
}
template <typename M>
void PerspectiveChecked(benchmark::State& state) {
  using T = typename M::value_type;
  T fov = T(1.1), aspect = T(1.5), n = T(0.1), f = T(1000);
  M m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fov);
    // The checked form fills m and returns its outcome. Consuming both keeps the check as well as
    // the matrix in the measured work.
    benchmark::DoNotOptimize(M::Perspective(m, fov, aspect, n, f, eOneToZero));
    benchmark::DoNotOptimize(m);
  }
}
template <typename M>
void LookAtValue(benchmark::State& state) {
  using T = typename M::value_type;
  // The view direction is (-7, -1, -12). Its dot product with up is -1.7, so the two are neither
  // perpendicular nor parallel.
  vTPoint3<T> eye(T(3), T(2), T(5)), target(T(-4), T(1), T(-7));
  const vTVector3<T> up(T(0.1), T(1), T(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(eye);
    M m = M::LookAt(eye, target, up);
    benchmark::DoNotOptimize(m);
  }
}
template <typename M>
void LookAtChecked(benchmark::State& state) {
  using T = typename M::value_type;
  vTPoint3<T> eye(T(3), T(2), T(5)), target(T(-4), T(1), T(-7));
  const vTVector3<T> up(T(0.1), T(1), T(0));
  M m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(eye);
    // Same operands as LookAtValue, so the two rows differ only in the form called.
    benchmark::DoNotOptimize(M::LookAt(m, eye, target, up));
    benchmark::DoNotOptimize(m);
  }
}
template <typename M>
void OrthographicValue(benchmark::State& state) {
  using T = typename M::value_type;
  // Only left is hidden from the compiler. The width, 3 - (-2) = 5, thus has to be worked out on
  // each pass, while height and depth range come from constants.
  T left = T(-2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(left);
    M m = M::Orthographic(left, T(3), T(-1), T(1), T(0.5), T(50), eZeroToOne);
    benchmark::DoNotOptimize(m);
  }
}
template <typename M>
void OrthographicChecked(benchmark::State& state) {
  using T = typename M::value_type;
  T left = T(-2);
  M m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(M::Orthographic(m, left, T(3), T(-1), T(1), T(0.5), T(50), eZeroToOne));
    benchmark::DoNotOptimize(m);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vCPUInfos infos;
  GetCPUInfos(infos);
  for (const KernelSet* set : kernels::kKernelSets) {
    // Sets this processor can't run get no rows, so their kernels are never called.
    if (!kernels::Runs(*set, infos)) continue;
    const std::string name = set->name;
    // The row keeps the set's pointer until the run, so the set must outlive it. The name is
    // copied, so the temporary string may go.
    benchmark::RegisterBenchmark(("EyeRelative/ours/" + name).c_str(), EyeRelativeArray, set);
    benchmark::RegisterBenchmark(("EyeRelative/MultiplyArrayThenRound/" + name).c_str(), MultiplyArrayThenRound, set);
  }
  benchmark::RegisterBenchmark("EyeRelative/glm", GlmEyeRelative, false);
  benchmark::RegisterBenchmark("EyeRelative/glm_native", GlmEyeRelative, true);
  benchmark::RegisterBenchmark("Builders/Perspective/value/float", PerspectiveValue<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/Perspective/checked/float", PerspectiveChecked<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/Perspective/value/double", PerspectiveValue<vMatrix44d>);
  benchmark::RegisterBenchmark("Builders/Perspective/checked/double", PerspectiveChecked<vMatrix44d>);
  benchmark::RegisterBenchmark("Builders/LookAt/value/float", LookAtValue<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/LookAt/checked/float", LookAtChecked<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/LookAt/value/double", LookAtValue<vMatrix44d>);
  benchmark::RegisterBenchmark("Builders/LookAt/checked/double", LookAtChecked<vMatrix44d>);
  benchmark::RegisterBenchmark("Builders/Orthographic/value/float", OrthographicValue<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/Orthographic/checked/float", OrthographicChecked<vMatrix44f>);
  benchmark::RegisterBenchmark("Builders/Orthographic/value/double", OrthographicValue<vMatrix44d>);
  benchmark::RegisterBenchmark("Builders/Orthographic/checked/double", OrthographicChecked<vMatrix44d>);
  // Initialize removes the flags the library knows from argv. Whatever remains is reported next
  // and ends the program with 1, so a mistyped flag doesn't start a run with the wrong settings.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Batch calls against per-object calls and against peer loops, one program,
// interleaved in one process: 65 536 boxes as a user holds them
// (std::vector<vBoxVolume>) against six planes, box transforms and array
// products; and the growth of ClassifyBoxes with n from 64 to 16 Mi boxes
// (L1 to memory). Our kernels are called through the kernel sets, so the
// default and the AVX kernels run side by side; AVX ones (ours and the
// peers') only where the processor has AVX.
//
//   taskset -c 2 build/default/bench/ostrel_batch_bench
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BatchPeers.h"
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Frustum.h"
#include "PlainCulling.h"
#include "RunContext.h"
#include "kernels/KernelSets.h"

namespace {

using namespace QTR;
using kernels::KernelSet;

// The shared scene and the matrix arrays both hold this many elements, so rows within a group do
// the same amount of work per pass. With 32 bytes a box, the boxes alone take 65536 * 32 = 2 MiB.
constexpr std::size_t kGoalCount = 65536;

// The planes come out of the matrix through FromViewProjection rather than being written by hand,
// so changing the view means changing only the entries below. The number under g is tan(30
// degrees), half the field of view, which gives g = 1.732.
vFrustum BenchFrustum() {
  // Perspective (fov 60 degrees, aspect 1.5, near 1, far 200, depth 0..1)
  // looking down -z from the origin, built by hand: about half of the boxes
  // below are visible.
  const double g = 1.0 / 0.5773502691896258, n = 1.0, f = 200.0;
  vTMatrix44<double, false> m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  m(0, 0) = g / 1.5;
  m(1, 1) = g;
  // With near 1 and far 200 both depth entries are 200 / -199 = -1.005. A point at z = -1 gets
  // depth (1.005 - 1.005) / 1 = 0, and one at z = -200 gets (201.005 - 1.005) / 200 = 1.
  m(2, 2) = f / (n - f);
  m(2, 3) = f * n / (n - f);
  m(3, 2) = -1;
  // The flag has to agree with the depth range that the two entries of row 2 produce, since the
  // near plane is derived differently for a range of -1 to 1.
  return vFrustum::FromViewProjection(m, eZeroToOne);
}

// The same n boxes in three layouts, plus spheres on the same centres, so that kernels and peers
// can each read their own format while working on the same geometry. The timed loops read a Scene
// and write to buffers of their own, so one scene can serve many rows.
struct Scene {
  std::vector<vBoxVolume> boxes;
  std::vector<vTSphere<float>> spheres;
  std::vector<float> minMax;                                                // the peers' layout
  std::vector<float> centerX, centerY, centerZ, extentX, extentY, extentZ;  // the boxes as arrays
  explicit Scene(std::size_t n) : boxes(n), spheres(n), minMax(6 * n) {
    // The fixed seed makes scenes repeatable: two scenes of equal n are identical, and a smaller
    // one equals the first boxes of a larger one. The growth rows therefore differ in the number
    // of boxes, not in how they are distributed.
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> xy(-150, 150), z(-220, 20), h(0.1f, 3);
    for (std::size_t i = 0; i < n; ++i) {
      const vTPoint3<float> c(xy(engine), xy(engine), z(engine)), e(h(engine), h(engine), h(engine));
      boxes[i] = vBoxVolume(c, e);
      // The sphere takes the box's x half extent, so it neither encloses the box nor fits inside
      // it in general. Sphere and box results are not expected to match.
      spheres[i] = vTSphere<float>(c, e.x);
      const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z}, hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
      for (int k = 0; k < 3; ++k) {
        // Each box takes six consecutive floats, the minimum corner and then the maximum. Box 2,
        // for example, starts at index 12 and has its maximum x at 15; the peer loops index with
        // the same 6 * i.
        minMax[6 * i + k] = lo[k];
        minMax[6 * i + 3 + k] = hi[k];
      }
      centerX.push_back(c.x), centerY.push_back(c.y), centerZ.push_back(c.z);
      extentX.push_back(e.x), extentY.push_back(e.y), extentZ.push_back(e.z);
    }
  }
  // The result holds bare pointers into this scene's vectors, in the order centre x, y, z and
  // extent x, y, z. It is valid only while the scene lives and its vectors are not resized.
  vBoxArrays Arrays() const {
    return {centerX.data(), centerY.data(), centerZ.data(), extentX.data(), extentY.data(), extentZ.data()};
  }
};

// The scene is built on the first call and then shared. Callers fetch it before their timed loop,
// so the construction is never part of a measurement.
const Scene& GoalScene() {
  static const Scene scene(kGoalCount);
  return scene;
}

vTMatrix44<float, false> SomeTransform() {
  // 0.64 + 0.36 = 1, so c and s are the cosine and sine of one angle. The matrix is a rotation
  // about z with the axes scaled by 2, 1 and 1.5, followed by a translation of (3, -4, 5).
  const float c = 0.8f, s = 0.6f;
  return vTMatrix44<float, false>(c * 2, s * 2, 0, 0, -s, c, 0, 0, 0, 0, 1.5f, 0, 3, -4, 5, 1);
}

// Call this after the timed loop, when the iteration count is final. One iteration handles n
// elements, so the reported rate is per box or per matrix and can be compared between different n.
void Items(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// ---- frustum -------------------------------------------------------------------

void ClassifyBoxes(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(kGoalCount);
  for (auto _ : state) {
    set->classifyBoxes(f, scene.boxes.data(), kGoalCount, out.data());
    // The compiler must assume that memory is read here, so the results of each pass have to be
    // stored even though nothing in this function looks at them.
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

void ClassifyBoxesPerObject(benchmark::State& state) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(kGoalCount);
  for (auto _ : state) {
    // The answer is narrowed to one byte to give the same output format as the batch kernels, so
    // both variants write the same amount of memory.
    for (std::size_t i = 0; i < kGoalCount; ++i) out[i] = static_cast<std::uint8_t>(f.Classify(scene.boxes[i]));
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// The path before the frustum: six virtual ClassifyBy calls per box, and a
// second call per plane (with the plane flipped) to tell inside from
// intersecting.
void ClassifyBoxesSixPlaneCalls(benchmark::State& state) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  // Negating both the normal and d describes the same plane with its two sides exchanged. The six
  // are prepared ahead of the loop so that the flip itself is not timed.
  vTPlane<float> flipped[6];
  for (int i = 0; i < 6; ++i)
    flipped[i] = vTPlane<float>(vTVector3<float>(-f.planes[i].normal.x, -f.planes[i].normal.y, -f.planes[i].normal.z),
                                -f.planes[i].d);
  std::vector<std::uint8_t> out(kGoalCount);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kGoalCount; ++i) {
      // Going through a reference to the base class keeps the calls below on the general interface
      // instead of naming the box type.
      const vBoundingVolume& v = scene.boxes[i];
      std::uint8_t result = eInside;
      for (int p = 0; p < 6; ++p) {
        // One plane that rejects the box settles the answer, so the remaining planes are skipped.
        // The cost per box thus ranges from one call, when the first plane rejects it, to twelve
        // when none does.
        if (v.ClassifyBy(f.planes[p]) < 0) {
          result = eOutside;
          break;
        }
        // This only lowers the answer from inside to intersecting and must not end the loop,
        // because a later plane can still put the box outside.
        if (v.ClassifyBy(flipped[p]) > 0) result = eIntersecting;
      }
      out[i] = result;
    }
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

using FrustumCull = std::size_t (*)(const float*, std::size_t, const float*, std::uint8_t*);
using TransformBoxes = void (*)(float*, const float*, std::size_t, const float*);

// The peer receives the planes as 24 consecutive floats starting at the first normal. That relies
// on each plane being x, y, z, d without padding: the peer reads the d of plane 2 at index 4 * 2 +
// 3 = 11.
void CglmFrustum(benchmark::State& state, FrustumCull cull) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> keep(kGoalCount);
  for (auto _ : state) {
    // The peer returns the number of visible boxes; passing it to DoNotOptimize keeps that count
    // from being discarded. Its output bytes are 0 or 1, a coarser answer than the three classes
    // of our kernels.
    benchmark::DoNotOptimize(cull(scene.minMax.data(), kGoalCount, &f.planes[0].normal.x, keep.data()));
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// The same boxes held as six arrays.
void ClassifyBoxArrays(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(kGoalCount);
  // The pointers are collected once outside the loop, and the shared scene behind them lives until
  // the program ends.
  const vBoxArrays arrays = scene.Arrays();
  for (auto _ : state) {
    set->classifyBoxArrays(f, arrays, kGoalCount, out.data());
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// The floor: the same arithmetic in a plain AVX loop with no library code
// (floor/PlainCulling.cpp), on the same objects' floats. Its answers must be
// the kernels', or the row says so instead of timing.
template <bool Sphere>
void PlainCullingFloor(benchmark::State& state) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(kGoalCount), expected(kGoalCount);
  // The plain loop knows nothing of our types: it gets the address of the first float and the
  // distance between objects counted in floats. For a box of 32 bytes the stride is 32 / 4 = 8.
  const float* first = Sphere ? &scene.spheres[0].center.x : &scene.boxes[0].center.x;
  const std::size_t stride = (Sphere ? sizeof(vTSphere<float>) : sizeof(vBoxVolume)) / sizeof(float);
  const auto plain = Sphere ? plain_culling::ClassifySpheres : plain_culling::ClassifyBoxes;
  // One untimed run of each side fills the two result arrays for the comparison. The expected
  // answers come from the frustum's own methods, not from a particular kernel set.
  plain(first, stride, kGoalCount, &f.planes[0].normal.x, out.data());
  if (Sphere)
    f.ClassifySpheres(scene.spheres.data(), kGoalCount, expected.data());
  else
    f.ClassifyBoxes(scene.boxes.data(), kGoalCount, expected.data());
  // The comparison is byte for byte over all objects, so one differing class is enough to skip the
  // row. The return must come before the timed loop, which may not run after SkipWithError.
  if (out != expected) {
    state.SkipWithError("the plain loop's answers differ from the kernel's");
    return;
  }
  for (auto _ : state) {
    plain(first, stride, kGoalCount, &f.planes[0].normal.x, out.data());
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// Same loop as for the boxes, on the spheres of the shared scene. The reference rows for it are
// the floor variant and the other kernel sets.
void ClassifySpheres(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(kGoalCount);
  for (auto _ : state) {
    set->classifySpheres(f, scene.spheres.data(), kGoalCount, out.data());
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

void CollectVisible(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  // The kernel writes through a bare pointer and cannot grow the vector, so there is room for the
  // case where all boxes are visible.
  std::vector<std::uint32_t> indices(kGoalCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(set->collectVisible(f, scene.boxes.data(), kGoalCount, indices.data()));
    benchmark::ClobberMemory();
  }
  // The rate counts boxes examined, not indices written, which keeps it comparable with the
  // classify rows.
  Items(state, kGoalCount);
}

// Differs from CollectVisible only in reading the boxes from six arrays, so the gap between the
// two rows is the effect of the layout.
void CollectVisibleArrays(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  const vFrustum f = BenchFrustum();
  std::vector<std::uint32_t> indices(kGoalCount);
  const vBoxArrays arrays = scene.Arrays();
  for (auto _ : state) {
    benchmark::DoNotOptimize(set->collectVisibleArrays(f, arrays, kGoalCount, indices.data()));
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// Growth with n: n boxes of their own, so that the working set is n * 33
// bytes (boxes and results).
void ClassifyBoxesGrowth(benchmark::State& state, const KernelSet* set) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  // The scene is rebuilt whenever the library calls this function, outside the timing but not
  // free: it also fills the layouts that this row never reads. At 16 Mi boxes the boxes alone are
  // 512 MiB, and the min/max and six-array copies add at least 384 MiB each.
  const Scene scene(n);
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> out(n);
  for (auto _ : state) {
    set->classifyBoxes(f, scene.boxes.data(), n, out.data());
    benchmark::ClobberMemory();
  }
  Items(state, n);
  // 32 bytes read plus one result byte written per box, so a pass over 64 boxes counts as 64 * 33
  // = 2112 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * (sizeof(vBoxVolume) + 1)));
}

// One core's read rate over the boxes' bytes (n * 32): the bound of any
// loop that reads them once.
void ReadGrowth(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Scene scene(n);
  const float* data = reinterpret_cast<const float*>(scene.boxes.data());
  // The length is given in floats: 64 boxes are 64 * 32 / 4 = 512 of them. Handing the return
  // value to DoNotOptimize keeps the reads from being removed as unused.
  for (auto _ : state) benchmark::DoNotOptimize(plain_culling::ReadAll(data, n * sizeof(vBoxVolume) / sizeof(float)));
  Items(state, n);
  // No result byte is added here because this loop writes nothing per box.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * sizeof(vBoxVolume)));
}

// The peer reads 24 bytes a box and writes one, against 32 and one for our objects. At equal n its
// working set is therefore smaller, and it leaves a given cache level at a somewhat larger n.
void CglmFrustumGrowth(benchmark::State& state, FrustumCull cull) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Scene scene(n);
  const vFrustum f = BenchFrustum();
  std::vector<std::uint8_t> keep(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(cull(scene.minMax.data(), n, &f.planes[0].normal.x, keep.data()));
    benchmark::ClobberMemory();
  }
  Items(state, n);
}

// ---- box transforms -------------------------------------------------------------

void TransformArray(benchmark::State& state, const KernelSet* set) {
  const Scene& scene = GoalScene();
  // The output is separate from the scene, so each pass transforms the same original boxes and the
  // shared scene stays unchanged for the other rows.
  std::vector<vBoxVolume> out(kGoalCount);
  const vTMatrix44<float, false> m = SomeTransform();
  for (auto _ : state) {
    set->transformBoxes(out.data(), scene.boxes.data(), kGoalCount, m);
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

void TransformPerObject(benchmark::State& state) {
  const Scene& scene = GoalScene();
  std::vector<vBoxVolume> out(kGoalCount);
  const vTMatrix44<float, false> m = SomeTransform();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kGoalCount; ++i) {
      // The operator works in place, so the box is copied first; applying it to the scene's own
      // box would change the input of later passes. The copy is part of the measured cost.
      out[i] = scene.boxes[i];
      out[i] *= m;
    }
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

void CglmTransform(benchmark::State& state, TransformBoxes transform) {
  const Scene& scene = GoalScene();
  std::vector<float> out(6 * kGoalCount);
  const vTMatrix44<float, false> m = SomeTransform();
  for (auto _ : state) {
    // The peer reads the sixteen floats as column-major, element (r, c) at 4 * c + r, and writes
    // six floats per box, which sets the size of the output above.
    transform(out.data(), scene.minMax.data(), kGoalCount, m.m);
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// ---- array products (distinct arrays) --------------------------------------------------

template <typename M>
struct Products {
  // A and B are only read after construction and out is only written, so the rows sharing one
  // instance see the same inputs in whatever order they run.
  std::vector<M> A, B, out;
  Products() : A(kGoalCount), B(kGoalCount), out(kGoalCount) {
    std::mt19937 engine(9);
    std::uniform_real_distribution<double> value(-2, 2);
    for (std::size_t i = 0; i < kGoalCount; ++i)
      for (int k = 0; k < 16; ++k) {
        // Values are drawn as double and then converted, so the float and double instances hold
        // the same numbers up to rounding. As results never feed back into the operands, arbitrary
        // matrices will do here.
        A[i].m[k] = static_cast<typename M::value_type>(value(engine));
        B[i].m[k] = static_cast<typename M::value_type>(value(engine));
      }
  }
};

template <typename M>
Products<M>& ProductData() {
  // One instance exists per matrix type, built on first use and shared by the kernel, loop and
  // peer rows of that type.
  static Products<M> data;
  return data;
}

// The kernel's type depends on M, so M cannot be deduced from the argument and has to be named at
// registration.
template <typename M>
void MultiplyArray(benchmark::State& state, typename M::MultiplyArrayFunction kernel) {
  Products<M>& p = ProductData<M>();
  for (auto _ : state) {
    kernel(p.out.data(), p.A.data(), p.B.data(), kGoalCount);
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// The per-object counterpart of MultiplyArray on the same data, using the matrix type's own
// MultiplyAB instead of one taken from a kernel set.
template <typename M>
void MultiplyABLoop(benchmark::State& state) {
  Products<M>& p = ProductData<M>();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kGoalCount; ++i) M::MultiplyAB(p.out[i], p.A[i], p.B[i]);
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

template <typename M, typename Peer>
void PeerMultiply(benchmark::State& state, Peer peer) {
  Products<M>& p = ProductData<M>();
  for (auto _ : state) {
    // The peers get bare scalars and find matrix i at 16 * i, so the matrices must lie in the
    // vector without padding between them.
    peer(p.out.data()->m, p.A.data()->m, p.B.data()->m, kGoalCount);
    benchmark::ClobberMemory();
  }
  Items(state, kGoalCount);
}

// ---- array products over n, with and without aliasing ------------------------------
//
// n from 64 (L1) to 256 Ki (three 32 MiB arrays: memory), out distinct, out
// = A or out = B, MultiplyArray of a set against a loop of the same set's
// MultiplyAB on the same arrays. The operands are rotations, so that the
// aliased runs, which feed each product into the next, stay finite and
// normal.

enum ProductAliasing { kDistinct = 0, kOutIsA = 1, kOutIsB = 2 };

// Fills v with random rotations determined by the seed. Products of rotations are again rotations,
// so the values stay bounded by 1 through many chained passes, apart from slow rounding drift.
template <typename M>
void FillRotations(std::vector<M>& v, unsigned seed) {
  std::mt19937 engine(seed);
  // Four independent normal values scaled to length 1 give a unit quaternion with no preferred
  // direction, hence uniformly distributed rotations.
  std::normal_distribution<double> g;
  for (M& m : v) {
    double w = g(engine), x = g(engine), y = g(engine), z = g(engine);
    const double r = 1.0 / std::sqrt(w * w + x * x + y * y + z * z);
    w *= r, x *= r, y *= r, z *= r;
    // The elements are listed column by column. For w = z = 0.7071 and x = y = 0, a quarter turn
    // about z, e[0] = 0, e[1] = 1 and e[4] = -1: the x axis goes to y.
    const double e[16] = {1 - 2 * (y * y + z * z),
                          2 * (x * y + w * z),
                          2 * (x * z - w * y),
                          0,
                          2 * (x * y - w * z),
                          1 - 2 * (x * x + z * z),
                          2 * (y * z + w * x),
                          0,
                          2 * (x * z + w * y),
                          2 * (y * z - w * x),
                          1 - 2 * (x * x + y * y),
                          0,
                          0,
                          0,
                          0,
                          1};
    for (int k = 0; k < 16; ++k) m.m[k] = static_cast<typename M::value_type>(e[k]);
  }
}

// Owns fresh arrays for each call of the benchmark, unlike the shared Products, because an aliased
// run overwrites one of its operands.
template <typename M>
struct SizedProducts {
  std::vector<M> A, B, out;
  explicit SizedProducts(std::size_t n) : A(n), B(n), out(n) {
    FillRotations(A, 11);
    FillRotations(B, 12);
    FillRotations(out, 13);
  }
  // The returned pointer belongs to this object. Values other than the two aliased cases select
  // the separate array.
  M* Out(int aliasing) { return aliasing == kOutIsA ? A.data() : aliasing == kOutIsB ? B.data() : out.data(); }
};

template <typename M>
void ProductsOverN(benchmark::State& state, typename M::MultiplyArrayFunction array,
                   typename M::MultiplyFunction single) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  SizedProducts<M> p(n);
  // When out is one of the operands, that array changes on each pass: with out = A, k passes leave
  // A * B * B ... with k factors of B. A and B below may thus point to memory that is being
  // written.
  M* out = p.Out(static_cast<int>(state.range(1)));
  const M* A = p.A.data();
  const M* B = p.B.data();
  for (auto _ : state) {
    // Registration passes exactly one of the two functions and null for the other, and a null
    // array kernel selects the loop. The test runs once per pass, not once per matrix.
    if (array) {
      array(out, A, B, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) single(out[i], A[i], B[i]);
    }
    benchmark::ClobberMemory();
  }
  Items(state, n);
}

// The demo's world matrices: translation * (rotation * scale) over n objects,
// the intermediate in a whole array (as the demo's batch path keeps it), in
// a 1024-object scratch array reused per chunk, or in one matrix per object
// (MultiplyAB loop). Tells the kernel's cost from the extra memory stream of
// a whole intermediate array.
enum ChainMode { kWholeIntermediate = 0, kChunkScratch = 1, kPerObject = 2 };

template <typename M>
void WorldChain(benchmark::State& state, const KernelSet* set) {
  // With n = 100000 there are 97 full chunks and a last one of 100000 - 97 * 1024 = 672 objects,
  // which the minimum below handles.
  const std::size_t n = static_cast<std::size_t>(state.range(0)), chunk = 1024;
  const int mode = static_cast<int>(state.range(1));
  // The whole-array intermediate gets storage only in its own mode. The scratch array holds one
  // chunk, 1024 * 128 bytes = 128 KiB of double matrices.
  std::vector<M> rotation(n), scale(n), translation(n), world(n), whole(mode == kWholeIntermediate ? n : 0),
      scratch(chunk);
  // The names give the place in the product, not the contents: all three arrays are filled with
  // rotations, which keeps the values finite and normal.
  FillRotations(rotation, 21);
  FillRotations(scale, 22);
  FillRotations(translation, 23);
  const auto array = set->productArrayD;
  const auto single = set->productD;
  for (auto _ : state) {
    // All modes walk the objects in the same chunks, so the two array modes differ only in where
    // the intermediate is stored.
    for (std::size_t b = 0; b < n; b += chunk) {
      const std::size_t k = n - b < chunk ? n - b : chunk;
      if (mode == kPerObject) {
        // A single intermediate is reused for all objects of the chunk, so this mode adds no array
        // of its own to the memory traffic.
        M rs;
        for (std::size_t i = b; i < b + k; ++i) {
          single(rs, rotation[i], scale[i]);
          single(world[i], translation[i], rs);
        }
        continue;
      }
      // The whole array advances with b and touches new memory for each chunk, while the scratch
      // array starts again at its beginning and can stay in cache.
      M* rs = mode == kWholeIntermediate ? &whole[b] : scratch.data();
      // The first product must be complete for the k objects before the second reads rs as its
      // right operand.
      array(rs, &rotation[b], &scale[b], k);
      array(&world[b], &translation[b], rs, k);
    }
    benchmark::ClobberMemory();
  }
  Items(state, n);
}

}  // namespace

// Registers the rows first, because which ones exist depends on the processor, and then lets the
// library parse the arguments and run them.
int main(int argc, char** argv) {
  vCPUInfos infos;
  GetCPUInfos(infos);
  const bool avx = kernels::Runs(kernels::kAVXSet, infos);
  std::vector<const KernelSet*> sets;
  // Sets that the processor cannot execute are left out here, so the loops below can register each
  // remaining set without testing again.
  for (const KernelSet* set : kernels::kKernelSets)
    if (kernels::Runs(*set, infos)) sets.push_back(set);

  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("ClassifyBoxes/") + set->name).c_str(), ClassifyBoxes, set);
  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("ClassifyBoxes/arrays/") + set->name).c_str(), ClassifyBoxArrays, set);
  // The floor loops use AVX instructions, so calling them on a processor without AVX would end the
  // program with an illegal instruction.
  if (avx) {
    benchmark::RegisterBenchmark("ClassifyBoxes/floor", PlainCullingFloor<false>);
    benchmark::RegisterBenchmark("ClassifySpheres/floor", PlainCullingFloor<true>);
  }
  benchmark::RegisterBenchmark("ClassifyBoxes/perObject", ClassifyBoxesPerObject);
  benchmark::RegisterBenchmark("ClassifyBoxes/sixPlaneCalls", ClassifyBoxesSixPlaneCalls);
  benchmark::RegisterBenchmark("ClassifyBoxes/cglm_aabb_frustum", CglmFrustum, &batch_peers::CglmFrustumCull);
  // The native build of a peer has the same signature as the baseline build, so one benchmark body
  // serves both and the two rows differ only in compiler flags.
  benchmark::RegisterBenchmark("ClassifyBoxes/cglm_aabb_frustum+native", CglmFrustum,
                               &batch_peers_native::CglmFrustumCull);
  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("ClassifySpheres/") + set->name).c_str(), ClassifySpheres, set);
  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("CollectVisible/") + set->name).c_str(), CollectVisible, set);
  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("CollectVisible/arrays/") + set->name).c_str(), CollectVisibleArrays,
                                 set);
  for (const KernelSet* set : sets)
    benchmark::RegisterBenchmark((std::string("TransformArray/") + set->name).c_str(), TransformArray, set);
  benchmark::RegisterBenchmark("TransformArray/perObject", TransformPerObject);
  benchmark::RegisterBenchmark("TransformArray/cglm_aabb_transform", CglmTransform, &batch_peers::CglmTransformBoxes);
  benchmark::RegisterBenchmark("TransformArray/cglm_aabb_transform+native", CglmTransform,
                               &batch_peers_native::CglmTransformBoxes);
  for (const KernelSet* set : sets) {
    benchmark::RegisterBenchmark((std::string("MultiplyArrayDouble/") + set->name).c_str(), MultiplyArray<vMatrix44d>,
                                 set->productArrayD);
    benchmark::RegisterBenchmark((std::string("MultiplyArrayFloat/") + set->name).c_str(), MultiplyArray<vMatrix44f>,
                                 set->productArrayF);
  }
  // Registered once and not per set, since the loop calls the matrix type's MultiplyAB and takes
  // no kernel set.
  benchmark::RegisterBenchmark("MultiplyArrayDouble/MultiplyABLoop", MultiplyABLoop<vMatrix44d>);
  benchmark::RegisterBenchmark("MultiplyArrayFloat/MultiplyABLoop", MultiplyABLoop<vMatrix44f>);
  benchmark::RegisterBenchmark("MultiplyArrayFloat/glm",
                               PeerMultiply<vMatrix44f, decltype(&batch_peers::GlmMultiplyFloat)>,
                               &batch_peers::GlmMultiplyFloat);
  benchmark::RegisterBenchmark("MultiplyArrayFloat/glm+native",
                               PeerMultiply<vMatrix44f, decltype(&batch_peers::GlmMultiplyFloat)>,
                               &batch_peers_native::GlmMultiplyFloat);
  benchmark::RegisterBenchmark("MultiplyArrayDouble/Eigen+native",
                               PeerMultiply<vMatrix44d, decltype(&batch_peers::EigenAVXMultiplyDouble)>,
                               &batch_peers_native::EigenAVXMultiplyDouble);
  benchmark::RegisterBenchmark("MultiplyArrayFloat/Eigen+native",
                               PeerMultiply<vMatrix44f, decltype(&batch_peers::EigenAVXMultiplyFloat)>,
                               &batch_peers_native::EigenAVXMultiplyFloat);
  // These two Eigen loops are compiled with -mavx and need the same guard as the floor.
  if (avx) {
    benchmark::RegisterBenchmark("MultiplyArrayDouble/EigenAVX",
                                 PeerMultiply<vMatrix44d, decltype(&batch_peers::EigenAVXMultiplyDouble)>,
                                 &batch_peers::EigenAVXMultiplyDouble);
    benchmark::RegisterBenchmark("MultiplyArrayFloat/EigenAVX",
                                 PeerMultiply<vMatrix44f, decltype(&batch_peers::EigenAVXMultiplyFloat)>,
                                 &batch_peers::EigenAVXMultiplyFloat);
  }
  // n takes the values 64, 1024, 16384 and 262144. With three aliasing cases and four rows for
  // each combination, a set contributes 4 * 3 * 4 = 48 rows.
  for (const KernelSet* set : sets)
    for (std::int64_t n = 64; n <= (std::int64_t(256) << 10); n *= 16)
      for (std::int64_t aliasing = kDistinct; aliasing <= kOutIsB; ++aliasing) {
        // Passing null for the single product selects the array branch of ProductsOverN; the loop
        // rows pass null for the array kernel instead. The two Args become range(0) and range(1)
        // there.
        benchmark::RegisterBenchmark((std::string("ProductsOverN/double/MultiplyArray/") + set->name).c_str(),
                                     ProductsOverN<vMatrix44d>, set->productArrayD, nullptr)
            ->Args({n, aliasing});
        benchmark::RegisterBenchmark((std::string("ProductsOverN/double/MultiplyABLoop/") + set->name).c_str(),
                                     ProductsOverN<vMatrix44d>, nullptr, set->productD)
            ->Args({n, aliasing});
        benchmark::RegisterBenchmark((std::string("ProductsOverN/float/MultiplyArray/") + set->name).c_str(),
                                     ProductsOverN<vMatrix44f>, set->productArrayF, nullptr)
            ->Args({n, aliasing});
        benchmark::RegisterBenchmark((std::string("ProductsOverN/float/MultiplyABLoop/") + set->name).c_str(),
                                     ProductsOverN<vMatrix44f>, nullptr, set->productF)
            ->Args({n, aliasing});
      }
  for (const KernelSet* set : sets)
    for (std::int64_t mode = kWholeIntermediate; mode <= kPerObject; ++mode)
      benchmark::RegisterBenchmark((std::string("WorldChain/double/") + set->name).c_str(), WorldChain<vMatrix44d>, set)
          ->Args({100000, mode});
  // Multiplying by 4 goes from 64 to 16 Mi in ten sizes and lands exactly on the upper limit.
  // Registering all variants inside the size loop places the rows to be compared at one n next to
  // each other.
  for (std::int64_t n = 64; n <= (std::int64_t(16) << 20); n *= 4) {
    for (const KernelSet* set : sets)
      benchmark::RegisterBenchmark((std::string("Growth/ClassifyBoxes/") + set->name).c_str(), ClassifyBoxesGrowth, set)
          ->Arg(n);
    benchmark::RegisterBenchmark("Growth/cglm_aabb_frustum", CglmFrustumGrowth, &batch_peers::CglmFrustumCull)->Arg(n);
    benchmark::RegisterBenchmark("Growth/cglm_aabb_frustum+native", CglmFrustumGrowth,
                                 &batch_peers_native::CglmFrustumCull)
        ->Arg(n);
    if (avx) benchmark::RegisterBenchmark("Growth/read", ReadGrowth)->Arg(n);
  }
  // A false result ends the program with status 1 before anything is measured.
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

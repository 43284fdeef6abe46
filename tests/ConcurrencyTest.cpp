// Many threads at once: every kernel through the table (the four products and
// the four inverse transposes), the volumes' operations on each thread's own
// volumes, and reads of the constants. Every thread must get the bits of a
// single-threaded run. The table is switched only before the threads start,
// never while they run (the library's rule: switches happen at start-up).
// The preset tsan runs this suite under ThreadSanitizer, which reports
// any data race between the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Constants.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Vectors.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/SameResults.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr unsigned kThreads = 8;
constexpr unsigned kOperandSetsPerThread = 8;
constexpr unsigned kRounds = 400;  // each round runs every operation on every set of the thread

using Point = vTPoint3<float>;

struct OperandSet {
  vTMatrix44<float, false> fA, fB, fM;
  vTMatrix44<float, true> faA, faB, faM;
  vTMatrix44<double, false> dA, dB, dM;
  vTMatrix44<double, true> daA, daB, daM;
  vTSphere<float> sphere;
  vTPlane<float> plane;
  Point center, dimensions, point;
  std::array<Point, 8> points;
  vTMatrix44<float, false> transform;
};

// Everything one pass over a set produces, compared field by field with NaN
// as NaN (SameResults below): which NaN comes out where NaN operands meet may
// differ between two runs of one computation (WebAssembly engines compile a
// function anew, and may commute an operation's operands).
struct Results {
  vTMatrix44<float, false> fProduct, fInverse;
  vTMatrix44<float, true> faProduct, faInverse;
  vTMatrix44<double, false> dProduct, dInverse;
  vTMatrix44<double, true> daProduct, daInverse;
  float sphereClassify;
  vTSphere<float> sphereOfSphere, sphereOfSphereClone;
  bool sphereIsNull;
  float boxClassify;
  vTSphere<float> sphereOfBox;
  bool boxIsNull;
  std::array<Point, 8> corners;
  Point grownByPoint[2], grownByPoints[2], grownByBox[2], grownBySelf[2], fromPoints[2], transformed[2], cloned[2];
  float floatConstants[6];
  double doubleConstants[4];
  vTVec4<double, true> loadTimeVectors[2];
  vTMatrix44<double, false> identity;
};

// Operands from the shared generator: products of mixed values (specials
// included), inverse transposes of orthogonal affine transforms.
struct RandomSource {
  explicit RandomSource(std::uint64_t seed) : floats(seed), doubles(seed ^ 0x9E3779B97F4A7C15ull) {}
  RandomOperands<float> floats;
  RandomOperands<double> doubles;

  float Next() { return floats.Mixed(20); }
  Point NextPoint() {
    const float x = Next(), y = Next(), z = Next();
    return Point(x, y, z);
  }
};

OperandSet MakeOperandSet(RandomSource& random) {
  OperandSet s;
  for (auto* m : {&s.fA, &s.fB, &s.transform}) random.floats.Matrix(m->m);
  for (auto* m : {&s.faA, &s.faB}) random.floats.Matrix(m->m);
  for (auto* m : {&s.dA, &s.dB}) random.doubles.Matrix(m->m);
  for (auto* m : {&s.daA, &s.daB}) random.doubles.Matrix(m->m);
  random.floats.OrthogonalAffine(s.fM.m, 0.01f, 100.0f);
  random.floats.OrthogonalAffine(s.faM.m, 0.01f, 100.0f);
  random.doubles.OrthogonalAffine(s.dM.m, 0.01, 100.0);
  random.doubles.OrthogonalAffine(s.daM.m, 0.01, 100.0);
  s.sphere = vTSphere<float>(random.NextPoint(), random.Next());
  const Point n = random.NextPoint();
  s.plane = vTPlane<float>(vTVector3<float>(n.x, n.y, n.z), random.Next());
  s.center = random.NextPoint();
  s.dimensions = random.NextPoint();
  s.point = random.NextPoint();
  for (Point& p : s.points) p = random.NextPoint();
  return s;
}

// True when every value of a is b's under SameResult: the bits, NaN as NaN.
class SameValues {
 public:
  template <typename T>
  void Check(const T* a, const T* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) same_ = same_ && SameResult(a[i], b[i]);
  }
  template <typename T, bool A>
  void operator()(const vTMatrix44<T, A>& a, const vTMatrix44<T, A>& b) {
    Check(a.m, b.m, 16);
  }
  void operator()(float a, float b) { Check(&a, &b, 1); }
  void operator()(bool a, bool b) { same_ = same_ && a == b; }
  void operator()(const vTSphere<float>& a, const vTSphere<float>& b) {
    (*this)(a.center, b.center);
    (*this)(a.radius, b.radius);
  }
  void operator()(const Point& a, const Point& b) {
    const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    Check(x, y, 3);
  }
  void operator()(const vTVec4<double, true>& a, const vTVec4<double, true>& b) {
    const double x[4] = {a.x, a.y, a.z, a.w}, y[4] = {b.x, b.y, b.z, b.w};
    Check(x, y, 4);
  }
  template <typename T, std::size_t N>
  void operator()(const T (&a)[N], const T (&b)[N]) {
    for (std::size_t i = 0; i < N; ++i) (*this)(a[i], b[i]);
  }
  template <typename T, std::size_t N>
  void operator()(const std::array<T, N>& a, const std::array<T, N>& b) {
    for (std::size_t i = 0; i < N; ++i) (*this)(a[i], b[i]);
  }
  void operator()(double a, double b) { Check(&a, &b, 1); }
  bool Same() const { return same_; }

 private:
  bool same_ = true;
};

bool SameResults(const Results& a, const Results& b) {
  SameValues same;
  same(a.fProduct, b.fProduct), same(a.fInverse, b.fInverse), same(a.faProduct, b.faProduct);
  same(a.faInverse, b.faInverse), same(a.dProduct, b.dProduct), same(a.dInverse, b.dInverse);
  same(a.daProduct, b.daProduct), same(a.daInverse, b.daInverse);
  same(a.sphereClassify, b.sphereClassify), same(a.sphereOfSphere, b.sphereOfSphere);
  same(a.sphereOfSphereClone, b.sphereOfSphereClone), same(a.sphereIsNull, b.sphereIsNull);
  same(a.boxClassify, b.boxClassify), same(a.sphereOfBox, b.sphereOfBox), same(a.boxIsNull, b.boxIsNull);
  same(a.corners, b.corners), same(a.grownByPoint, b.grownByPoint), same(a.grownByPoints, b.grownByPoints);
  same(a.grownByBox, b.grownByBox), same(a.grownBySelf, b.grownBySelf), same(a.fromPoints, b.fromPoints);
  same(a.transformed, b.transformed), same(a.cloned, b.cloned), same(a.floatConstants, b.floatConstants);
  same(a.doubleConstants, b.doubleConstants), same(a.loadTimeVectors, b.loadTimeVectors);
  same(a.identity, b.identity);
  return same.Same();
}

void StoreBox(const vBoxVolume& box, Point (&out)[2]) {
  out[0] = box.getCenter();
  out[1] = box.getDimensions();
}

// One pass of every operation over `s`, on volumes of its own.
void RunEverything(const OperandSet& s, Results& r) {
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  vTMatrix44<float, false>::MultiplyAB(r.fProduct, s.fA, s.fB);
  vTMatrix44<float, true>::MultiplyAB(r.faProduct, s.faA, s.faB);
  vTMatrix44<double, false>::MultiplyAB(r.dProduct, s.dA, s.dB);
  vTMatrix44<double, true>::MultiplyAB(r.daProduct, s.daA, s.daB);
  vTMatrix44<float, false>::ComputeInverseTransposeTransform(r.fInverse, s.fM);
  vTMatrix44<float, true>::ComputeInverseTransposeTransform(r.faInverse, s.faM);
  vTMatrix44<double, false>::ComputeInverseTransposeTransform(r.dInverse, s.dM);
  vTMatrix44<double, true>::ComputeInverseTransposeTransform(r.daInverse, s.daM);

  const vSphereVolume sphere(s.sphere);
  const vBoundingVolume& sphereBase = sphere;
  r.sphereClassify = sphereBase.ClassifyBy(s.plane);
  sphereBase.ComputeSphere(r.sphereOfSphere);
  r.sphereIsNull = sphereBase.IsNull();
  const std::unique_ptr<vBoundingVolume> sphereClone(sphereBase.Clone());
  sphereClone->ComputeSphere(r.sphereOfSphereClone);

  const vBoxVolume box(s.center, s.dimensions);
  const vBoundingVolume& boxBase = box;
  r.boxClassify = boxBase.ClassifyBy(s.plane);
  boxBase.ComputeSphere(r.sphereOfBox);
  r.boxIsNull = boxBase.IsNull();
  r.corners = box.GetCorners();
  const std::unique_ptr<vBoundingVolume> boxClone(boxBase.Clone());
  StoreBox(static_cast<const vBoxVolume&>(*boxClone), r.cloned);
  vBoxVolume grown = box;
  grown += s.point;
  StoreBox(grown, r.grownByPoint);
  grown = box;
  grown += s.points;
  StoreBox(grown, r.grownByPoints);
  grown = box;
  grown += vBoxVolume(s.point, s.center);
  StoreBox(grown, r.grownByBox);
  grown = box;
  grown += grown;
  StoreBox(grown, r.grownBySelf);
  StoreBox(vBoxVolume(s.points), r.fromPoints);
  grown = box;
  grown *= s.transform;
  StoreBox(grown, r.transformed);

  // Constants, among them those filled in at load.
  const float floats[] = {vTConstants<float>::kPI,       vTConstants<float>::kLog2, vTConstants<float>::kSqrt3,
                          vTConstants<float>::kInvSqrt3, vConstants::kPI,           Point::kAxisZ.z};
  std::memcpy(r.floatConstants, floats, sizeof floats);
  const double doubles[] = {vTConstants<double>::kPI, vTConstants<double>::kLog2, vTConstants<double>::kSqrt3On2,
                            vTConstants<double>::kInvLog2};
  std::memcpy(r.doubleConstants, doubles, sizeof doubles);
  r.loadTimeVectors[0] = vTVec4<double, true>::kAxisX;
  r.loadTimeVectors[1] = vTVec4<double, true>::kAxisW;
  r.identity = vTMatrix44<double, false>::kIdentity;
}

// Runs kThreads threads at once over their own operand sets and counts, per
// thread, the passes whose bits differ from the single-threaded run.
void ExpectThreadsMatchSingleThreadedRun(std::uint64_t seed) {
  std::vector<std::vector<OperandSet>> operands(kThreads);
  std::vector<std::vector<Results>> expected(kThreads);
  RandomSource random(seed);
  for (unsigned t = 0; t < kThreads; ++t) {
    for (unsigned i = 0; i < kOperandSetsPerThread; ++i) {
      operands[t].push_back(MakeOperandSet(random));
      expected[t].emplace_back();
      RunEverything(operands[t].back(), expected[t].back());
    }
  }

  std::atomic<unsigned> ready{0};
  std::vector<unsigned> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();  // start together
      auto results = std::make_unique<Results>();
      for (unsigned round = 0; round < kRounds; ++round) {
        for (unsigned i = 0; i < kOperandSetsPerThread; ++i) {
          RunEverything(operands[t][i], *results);
          if (!SameResults(*results, expected[t][i])) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0u) << "thread " << t;
}

// Once per kernel set, installed before the threads start.
class ConcurrencyTest : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(ConcurrencyTest);

TEST_P(ConcurrencyTest, ThreadsGetTheBitsOfOneThread) {
  const ScopedKernelSet installed(Set());
  ASSERT_TRUE(SameBindings(kernels::CurrentBindings(), Set()));
  // Operands of their own for each set.
  const auto index = std::find(std::begin(kernels::kKernelSets), std::end(kernels::kKernelSets), &Set()) -
                     std::begin(kernels::kKernelSets);
  ExpectThreadsMatchSingleThreadedRun(0x5eed0001 + static_cast<std::uint64_t>(index));
}

}  // namespace
}  // namespace ostrel_test

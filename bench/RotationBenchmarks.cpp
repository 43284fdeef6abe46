// Rotations against glm and the C library, in one program so that both
// sides run interleaved on the same machine state (RotationPeers.h):
//   world/50000     the viewer's frame: local matrices from T, quaternion, S
//                   (ComposeTRS; glm translate * mat4_cast * scale), then the
//                   hierarchy (UpdateHierarchy; glm's world[p] * local loop)
//   slerp, product, rotate, from_axis_angle, enclosing_sphere, atan2, asin,
//                   acos, sin, decompose: per call over 64 Ki random operands
//                   (`ostrel`; `repeat1024` rows cycle through 1 024 of them),
//                   the array forms (`ostrel-array`), the empty exported call
//                   as the floor of the product, glibc's vector functions
//                   (`libmvec`) beside the C library for the trigonometry
// Ours is calls into the library, built as a user builds (-O3 -DNDEBUG);
// the peers at -O3 -DNDEBUG (`glm`, `libc`) and with -march=native
// (`glm-native`, `libc-native`). Ratios are read from one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "EmptyCalls.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/StreamedActivation.h"
#include "OstrelMath/Trigonometry.h"
#include "RotationPeers.h"
#include "RunContext.h"

namespace {

using QTR::vMatrix44f;
using QTR::vQuatd;
using QTR::vQuatf;
using QTR::vVector3f;

// A scene of n nodes: random T, unit quaternions and scales, each node's
// parent one of the nodes before it (a fifth are roots).
struct Scene {
  // Translations and scales sit in separate arrays, one entry per node, because ComposeTRS and the
  // glm loop both take them through separate pointers.
  std::vector<vVector3f> t, s;
  std::vector<vQuatf> r;
  // Index of the parent node, or -1 for a root. A parent's index is below its child's, so the
  // world matrices can be computed in one forward pass over the array.
  std::vector<std::int32_t> parent;
  // Outputs of the timed loops: local is written by the compose step and read by the hierarchy
  // step, which writes world.
  std::vector<vMatrix44f> local, world;
  // Handed to both sides as the matrix above the roots; being a real translation, it keeps that
  // multiplication from being one by the identity.
  vMatrix44f root = vMatrix44f::Translation(1, 2, 3);
  // The seed is fixed, so each row that builds a scene of the same size works on the same nodes
  // and the times compare like with like.
  explicit Scene(std::size_t n) : t(n), s(n), r(n), parent(n), local(n), world(n) {
    std::mt19937_64 engine(3);
    std::uniform_real_distribution<float> unit(-1, 1), scale(0.5f, 2);
    for (std::size_t i = 0; i < n; ++i) {
      t[i] = vVector3f(unit(engine) * 10, unit(engine) * 10, unit(engine) * 10);
      s[i] = vVector3f(scale(engine), scale(engine), scale(engine));
      // The 2 added to z keeps that component at 1 or more, so the axis cannot have zero length
      // whatever x and y are drawn.
      r[i] = vQuatf::FromAxisAngle(vVector3f(unit(engine), unit(engine), unit(engine) + 2), unit(engine) * 3);
      // Testing i == 0 first matters: it makes node 0 a root and avoids a remainder by zero. For
      // node 7, a first draw of 12 (12 % 5 = 2) is no root, and a second draw of 23 gives parent
      // 23 % 7 = 2, an earlier node.
      parent[i] = i == 0 || engine() % 5 == 0 ? -1 : static_cast<std::int32_t>(engine() % i);
    }
  }
};

// Times both stages together, as the counterpart of PeerWorld. The scene is built before the loop,
// so its random numbers are not part of the time.
void OursWorld(benchmark::State& state) {
  Scene scene(static_cast<std::size_t>(state.range(0)));
  const std::size_t n = scene.t.size();
  for (auto _ : state) {
    // Must come first: UpdateHierarchy reads the local matrices written here.
    vMatrix44f::ComposeTRS(scene.local.data(), scene.t.data(), scene.r.data(), scene.s.data(), n);
    benchmark::DoNotOptimize(
        vMatrix44f::UpdateHierarchy(scene.world.data(), scene.local.data(), scene.parent.data(), n, scene.root));
    // Makes the compiler treat the written arrays as observed, so it may not drop the stores or
    // carry results over from one iteration to the next.
    benchmark::ClobberMemory();
  }
  // Counts nodes rather than iterations: 10 iterations over 50000 nodes report as 500000 items,
  // which makes the rate one per node.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The two halves of ours, for the breakdown.
void OursCompose(benchmark::State& state) {
  // Same scene as in OursWorld, so this time and that of OursHierarchy can be set against the
  // combined row.
  Scene scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    vMatrix44f::ComposeTRS(scene.local.data(), scene.t.data(), scene.r.data(), scene.s.data(), scene.t.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// ComposeTRS alone with one kernel set named (4, 8 or 16 nodes per step),
// the set the program chose put back after.
void OursComposeOn(benchmark::State& state, const char* set) {
  // Read before the switch below, since afterwards the name would be that of the set under test.
  const char* chosen = QTR::vStreamedActivation::KernelSetName();
  // A refused set skips the row with a message instead of timing some other set under its name.
  if (!QTR::vStreamedActivation::EnableKernelSet(set)) {
    state.SkipWithError("the processor cannot run this kernel set");
    return;
  }
  OursCompose(state);
  // The kernel choice belongs to the whole program, not to this row; left in place, it would also
  // apply to the rows that run later.
  QTR::vStreamedActivation::EnableKernelSet(chosen);
}
// The local matrices are composed once, outside the loop, so that the hierarchy is timed alone on
// real matrices. Iterations repeat the same work, because local is read and world is the array
// written.
void OursHierarchy(benchmark::State& state) {
  Scene scene(static_cast<std::size_t>(state.range(0)));
  vMatrix44f::ComposeTRS(scene.local.data(), scene.t.data(), scene.r.data(), scene.s.data(), scene.t.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(vMatrix44f::UpdateHierarchy(scene.world.data(), scene.local.data(), scene.parent.data(),
                                                         scene.t.size(), scene.root));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer function is a template argument, so one body serves both builds of the glm loop. World
// makes the two passes of OursWorld in a single call, which spreads the cost of that call over the
// nodes.
template <void (*World)(float*, float*, const float*, const float*, const float*, const std::int32_t*, std::size_t,
                        const float*)>
void PeerWorld(benchmark::State& state) {
  Scene scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Passing the first component's address treats each vector as an array of plain floats. This
    // needs vVector3f to be exactly three floats, vQuatf four in the order x, y, z, w, and a
    // matrix sixteen, with no padding; a change to those types breaks the peers without a compile
    // error.
    World(scene.world[0].m, scene.local[0].m, &scene.t[0].x, &scene.r[0].x, &scene.s[0].x, scene.parent.data(),
          scene.t.size(), scene.root.m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Per-call and array rows run over 64 Ki random operands, so that neither
// side's branch predictor learns the data; the rows labelled `repeat1024`
// cycle through the first 1 024 of them (what a small benchmark array gives,
// and where a branchy function looks faster than it is on real data).
constexpr std::size_t kCalls = 64 * 1024;
// Must stay a divisor of kCalls for whole cycles: 65536 / 1024 makes 64 passes over the same
// operands.
constexpr std::size_t kRepeat = 1024;

// Operands and result arrays for the per-call, array and peer rows. A row uses just the members it
// needs, but they are filled alike for all, so the two sides of a comparison read equal inputs.
template <typename T>
struct Pairs {
  // a and b are the input rotations; out receives quaternions and is kept apart, so the inputs
  // stay the same from one iteration to the next.
  std::vector<QTR::vTQuaternion<T>> a, b, out;
  std::vector<QTR::vTVector3<T>> v, rotated;
  // x and y lie within 10 of zero and cover the four quadrants for atan2. unit stays within -1 to
  // 1, the domain of asin and acos. angles is the output of the trigonometry rows and is not
  // seeded.
  std::vector<T> x, y, unit, angles;
  // period: element i repeats element i % period (kCalls: all distinct).
  explicit Pairs(std::size_t period = kCalls)
      : a(kCalls),
        b(kCalls),
        out(kCalls),
        v(kCalls),
        rotated(kCalls),
        x(kCalls),
        y(kCalls),
        unit(kCalls),
        angles(kCalls) {
    std::mt19937_64 engine(9);
    // Drawn in double for either T and then converted, so the float rows use rounded values of the
    // same distribution. Rounding can at most bring a value to 1, which asin and acos still
    // accept.
    std::uniform_real_distribution<double> u(-1, 1);
    for (std::size_t i = 0; i < kCalls; ++i) {
      // Repeated operands are copied, not drawn again. The arrays keep their full length, so a
      // repeat row does the same number of calls over the same amount of memory, and just the
      // pattern of the data differs.
      if (i >= period) {
        // With a period of 1024, element 2500 copies element 2500 % 1024 = 452. The source index
        // is below the period, so it has been filled already.
        const std::size_t k = i % period;
        a[i] = a[k], b[i] = b[k], v[i] = v[k], x[i] = x[k], y[i] = y[k], unit[i] = unit[k];
        continue;
      }
      a[i] = QTR::vTQuaternion<T>::FromAxisAngle({T(u(engine)), T(u(engine)), T(u(engine))}, T(u(engine) * 3));
      b[i] = QTR::vTQuaternion<T>::FromAxisAngle({T(u(engine)), T(u(engine)), T(u(engine))}, T(u(engine) * 3));
      v[i] = {T(u(engine)), T(u(engine)), T(u(engine))};
      // x also serves as the angle in the from_axis_angle rows, where it can therefore go beyond a
      // full turn in either direction.
      x[i] = T(u(engine) * 10), y[i] = T(u(engine) * 10), unit[i] = T(u(engine));
    }
  }
};

// One library call per element, so the time includes the call itself. Period is a template
// argument, so the distinct and the repeating operands become two separately named rows.
template <typename T, std::size_t Period>
void OursSlerp(benchmark::State& state) {
  Pairs<T> p(Period);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.out[i] = QTR::vTQuaternion<T>::Slerp(p.a[i], p.b[i], T(0.3));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The same operands as the distinct row of OursSlerp, handed over in one call; the gap between the
// two rows shows what the array form gains.
template <typename T>
void OursSlerpArray(benchmark::State& state) {
  Pairs<T> p;
  for (auto _ : state) {
    QTR::vTQuaternion<T>::SlerpArray(p.a.data(), p.b.data(), T(0.3), p.out.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The loop runs inside the peer function, where the compiler can inline glm. Against OursSlerp it
// thus pays no library call per element; SlerpArray is the closer match in shape.
template <typename T, void (*Slerp)(T*, const T*, const T*, T, std::size_t)>
void PeerSlerp(benchmark::State& state) {
  Pairs<T> p;
  for (auto _ : state) {
    // The peer reads four values per quaternion from these pointers, so vTQuaternion must be x, y,
    // z, w without padding.
    Slerp(&p.out[0].x, &p.a[0].x, &p.b[0].x, T(0.3), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// A product takes so little arithmetic that the call weighs heavily in this row; read it together
// with FloorProduct.
void OursProduct(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.out[i] = p.a[i] * p.b[i];
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Avoids the call per element that OursProduct pays, so the floor row does not apply to it.
void OursProductArray(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    vQuatf::MultiplyArray(p.a.data(), p.b.data(), p.out.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The loop of OursProduct with an empty function in place of the multiplication. What this row
// takes is the price of calling across the library boundary, and the remainder of the ostrel row
// is the product itself.
void FloorProduct(benchmark::State& state) {
  Pairs<float> p;
  using Q = ostrel_bench_floor::Quaternion4f;
  for (auto _ : state) {
    // The casts let the empty function take the same storage as the real product, which needs
    // Quaternion4f and vQuatf to agree in size and layout. The values left in out are not read.
    for (std::size_t i = 0; i < kCalls; ++i)
      reinterpret_cast<Q&>(p.out[i]) = ostrel_bench_floor::EmptyQuaternionProduct(reinterpret_cast<const Q&>(p.a[i]),
                                                                                  reinterpret_cast<const Q&>(p.b[i]));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Takes output first and inputs after, unlike MultiplyArray, which takes the output third.
template <void (*Product)(float*, const float*, const float*, std::size_t)>
void PeerProduct(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    Product(&p.out[0].x, &p.a[0].x, &p.b[0].x, kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The right operand is a vector here, so operator* rotates it instead of multiplying quaternions.
// Results go to rotated, not back into v, or the operands would change with each iteration.
void OursRotate(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.rotated[i] = p.a[i] * p.v[i];
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Array counterpart of OursRotate on the same quaternions and vectors.
void OursRotateArray(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    vQuatf::RotateArray(p.a.data(), p.v.data(), p.rotated.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Quaternions advance by four floats and vectors by three inside the peer loop, so both types must
// be tightly packed.
template <void (*Rotate)(float*, const float*, const float*, std::size_t)>
void PeerRotate(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    Rotate(&p.rotated[0].x, &p.a[0].x, &p.v[0].x, kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Arguments go in the order y, x, as in the C library. The signs of both are random, so code that
// branches on the quadrant cannot be predicted in the distinct row, while the repeating row lets
// the predictor learn them.
template <typename T, std::size_t Period>
void OursAtan2(benchmark::State& state) {
  Pairs<T> p(Period);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.angles[i] = QTR::Atan2(p.y[i], p.x[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The three-pointer form writes to its third argument, whereas the peers write to their first.
template <typename T>
void OursAtan2Array(benchmark::State& state) {
  Pairs<T> p;
  for (auto _ : state) {
    QTR::Atan2(p.y.data(), p.x.data(), p.angles.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Period comes last with a default, so a row names it just when it wants repeating operands. The C
// library gets such a row too, since its branches profit from learned data as ours do.
template <typename T, void (*Atan2)(T*, const T*, const T*, std::size_t), std::size_t Period = kCalls>
void PeerAtan2(benchmark::State& state) {
  Pairs<T> p(Period);
  for (auto _ : state) {
    Atan2(p.angles.data(), p.y.data(), p.x.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Shared by asin, acos and sin. Function has to be a single function of one type, which is why the
// small wrappers further down exist. Inputs come from unit, so sin is timed on -1 to 1 and not on
// large arguments that need reduction.
template <typename T, T (*Function)(T), std::size_t Period>
void OursUnary(benchmark::State& state) {
  Pairs<T> p(Period);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.angles[i] = Function(p.unit[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Input first, output second: the reverse of PeerUnary. The const in the two signatures makes the
// compiler reject a function given to the wrong template.
template <typename T, void (*Function)(const T*, T*, std::size_t)>
void OursUnaryArray(benchmark::State& state) {
  Pairs<T> p;
  for (auto _ : state) {
    Function(p.unit.data(), p.angles.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Also serves the libmvec rows, whose functions have the same signature as the C library loops.
template <typename T, void (*Function)(T*, const T*, std::size_t), std::size_t Period = kCalls>
void PeerUnary(benchmark::State& state) {
  Pairs<T> p(Period);
  for (auto _ : state) {
    Function(p.angles.data(), p.unit.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Boxes of a scene, for the enclosing spheres: centres within 100 units,
// half extents from 0.1 to 5.
struct Boxes {
  // Centre and half extents lie together in each box, so a peer reaches both by stepping through
  // this one array.
  std::vector<QTR::vBoxVolume> boxes;
  std::vector<QTR::vSpheref> spheres;
  // Spheres are sized at once because they are outputs; boxes are appended, since each is
  // constructed from its two points. The fixed seed gives the three kinds of row the same boxes.
  Boxes() : spheres(kCalls) {
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<float> c(-100, 100), h(0.1f, 5);
    boxes.reserve(kCalls);
    for (std::size_t i = 0; i < kCalls; ++i)
      boxes.emplace_back(QTR::vPoint3f(c(engine), c(engine), c(engine)),
                         QTR::vPoint3f(h(engine), h(engine), h(engine)));
  }
};

// One member call per box, with the sphere returned through the reference argument.
void OursEnclosingSphere(benchmark::State& state) {
  Boxes b;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) b.boxes[i].ComputeEnclosingSphere(b.spheres[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The array form over the same boxes, to be compared with the peer loop, which also takes them in
// one call.
void OursEnclosingSpheres(benchmark::State& state) {
  Boxes b;
  for (auto _ : state) {
    QTR::vBoxVolume::ComputeEnclosingSpheres(b.boxes.data(), b.spheres.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

template <void (*Spheres)(float*, const float*, const float*, std::size_t)>
void PeerEnclosingSpheres(benchmark::State& state) {
  Boxes b;
  for (auto _ : state) {
    // Both input pointers lead into the first box, one at its centre and one at its half extents.
    // The peer steps each by eight floats, so a box must take exactly that much room, and a sphere
    // four floats with the radius last.
    Spheres(&b.spheres[0].center.x, &b.boxes[0].center.x, &b.boxes[0].dimensions.x, kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The axes are random vectors that are not of unit length, so the peer has to normalize them as
// part of its work.
void OursFromAxisAngle(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i) p.out[i] = vQuatf::FromAxisAngle(p.v[i], p.x[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

template <void (*AngleAxis)(float*, const float*, const float*, std::size_t)>
void PeerFromAxisAngle(benchmark::State& state) {
  Pairs<float> p;
  for (auto _ : state) {
    AngleAxis(&p.out[0].x, &p.v[0].x, p.x.data(), kCalls);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// Matrices built from a translation, a rotation and scales of 0.5 to 2, so they contain no shear,
// mirroring or zero scale. t, r and s are empty outputs for the decomposition; the values used for
// composing go away with the local scene.
struct Decomposable {
  std::vector<vMatrix44f> m;
  std::vector<vVector3f> t, s;
  std::vector<vQuatf> r;
  Decomposable() : m(kCalls), t(kCalls), s(kCalls), r(kCalls) {
    Scene scene(kCalls);
    vMatrix44f::ComposeTRS(m.data(), scene.t.data(), scene.r.data(), scene.s.data(), kCalls);
  }
};

// The result of each call is kept alive as well as the three outputs, so the acceptance test
// inside Decompose cannot be optimized out.
void OursDecompose(benchmark::State& state) {
  Decomposable d;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kCalls; ++i)
      benchmark::DoNotOptimize(vMatrix44f::Decompose(d.m[i], d.t[i], d.r[i], d.s[i]));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The peer returns one count for the whole array, so a single DoNotOptimize is enough to keep its
// acceptance tests.
template <std::size_t (*Decompose)(const float*, float*, float*, float*, std::size_t)>
void PeerDecompose(benchmark::State& state) {
  Decomposable d;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Decompose(d.m[0].m, &d.t[0].x, &d.r[0].x, &d.s[0].x, kCalls));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// QTR::Asin is called here with one argument and below with three, so its name alone does not pick
// one function. These wrappers give OursUnary a fixed signature for each type.
float AsinF(float x) { return QTR::Asin(x); }
double AsinD(double x) { return QTR::Asin(x); }
float AcosF(float x) { return QTR::Acos(x); }
double AcosD(double x) { return QTR::Acos(x); }
float SinF(float x) { return QTR::Sin(x); }
double SinD(double x) { return QTR::Sin(x); }
// The same for the array forms, in the argument order OursUnaryArray expects.
void AsinArrayF(const float* x, float* out, std::size_t n) { QTR::Asin(x, out, n); }
void AsinArrayD(const double* x, double* out, std::size_t n) { QTR::Asin(x, out, n); }
void AcosArrayF(const float* x, float* out, std::size_t n) { QTR::Acos(x, out, n); }
void AcosArrayD(const double* x, double* out, std::size_t n) { QTR::Acos(x, out, n); }
void SinArrayF(const float* x, float* out, std::size_t n) { QTR::Sin(x, out, n); }
void SinArrayD(const double* x, double* out, std::size_t n) { QTR::Sin(x, out, n); }

namespace p = rotation_peers;
namespace pn = rotation_peers_native;

// Arg supplies state.range(0), the node count. The 50000 inside the name is plain text and does
// not follow it, so change both together.
BENCHMARK(OursWorld)->Name("world/50000/ostrel")->Arg(50000);
BENCHMARK(OursCompose)->Name("world/50000/ostrel-compose-only")->Arg(50000);
// The last argument is passed to OursComposeOn as the set's name; the middle one just labels the
// capture, and Name replaces that label.
BENCHMARK_CAPTURE(OursComposeOn, default, "default")->Name("world/50000/ostrel-compose-only/default")->Arg(50000);
BENCHMARK_CAPTURE(OursComposeOn, AVX, "AVX")->Name("world/50000/ostrel-compose-only/AVX")->Arg(50000);
BENCHMARK_CAPTURE(OursComposeOn, AVX512, "AVX512")->Name("world/50000/ostrel-compose-only/AVX512")->Arg(50000);
BENCHMARK(OursHierarchy)->Name("world/50000/ostrel-hierarchy-only")->Arg(50000);
BENCHMARK_TEMPLATE(PeerWorld, p::GlmWorldMatrices)->Name("world/50000/glm")->Arg(50000);
BENCHMARK_TEMPLATE(PeerWorld, pn::GlmWorldMatrices)->Name("world/50000/glm-native")->Arg(50000);
// kCalls as the period means distinct operands; the next row differs from this one in the period
// alone.
BENCHMARK_TEMPLATE(OursSlerp, float, kCalls)->Name("slerp_f/ostrel");
BENCHMARK_TEMPLATE(OursSlerp, float, kRepeat)->Name("slerp_f/ostrel-repeat1024");
BENCHMARK_TEMPLATE(OursSlerpArray, float)->Name("slerp_f/ostrel-array");
BENCHMARK_TEMPLATE(PeerSlerp, float, p::GlmSlerpFloat)->Name("slerp_f/glm");
BENCHMARK_TEMPLATE(PeerSlerp, float, pn::GlmSlerpFloat)->Name("slerp_f/glm-native");
BENCHMARK_TEMPLATE(OursSlerp, double, kCalls)->Name("slerp_d/ostrel");
BENCHMARK_TEMPLATE(OursSlerp, double, kRepeat)->Name("slerp_d/ostrel-repeat1024");
BENCHMARK_TEMPLATE(OursSlerpArray, double)->Name("slerp_d/ostrel-array");
BENCHMARK_TEMPLATE(PeerSlerp, double, p::GlmSlerpDouble)->Name("slerp_d/glm");
BENCHMARK_TEMPLATE(PeerSlerp, double, pn::GlmSlerpDouble)->Name("slerp_d/glm-native");
BENCHMARK(OursProduct)->Name("product_f/ostrel");
BENCHMARK(OursProductArray)->Name("product_f/ostrel-array");
BENCHMARK(FloorProduct)->Name("product_f/floor");
BENCHMARK_TEMPLATE(PeerProduct, p::GlmQuatProduct)->Name("product_f/glm");
BENCHMARK_TEMPLATE(PeerProduct, pn::GlmQuatProduct)->Name("product_f/glm-native");
BENCHMARK(OursRotate)->Name("rotate_f/ostrel");
BENCHMARK(OursRotateArray)->Name("rotate_f/ostrel-array");
BENCHMARK_TEMPLATE(PeerRotate, p::GlmQuatRotate)->Name("rotate_f/glm");
BENCHMARK_TEMPLATE(PeerRotate, pn::GlmQuatRotate)->Name("rotate_f/glm-native");
BENCHMARK(OursFromAxisAngle)->Name("from_axis_angle_f/ostrel");
BENCHMARK_TEMPLATE(PeerFromAxisAngle, p::GlmAngleAxis)->Name("from_axis_angle_f/glm");
BENCHMARK_TEMPLATE(PeerFromAxisAngle, pn::GlmAngleAxis)->Name("from_axis_angle_f/glm-native");
BENCHMARK(OursEnclosingSphere)->Name("enclosing_sphere/ostrel");
BENCHMARK(OursEnclosingSpheres)->Name("enclosing_sphere/ostrel-array");
BENCHMARK_TEMPLATE(PeerEnclosingSpheres, p::GlmSphereAroundBox)->Name("enclosing_sphere/glm");
BENCHMARK_TEMPLATE(PeerEnclosingSpheres, pn::GlmSphereAroundBox)->Name("enclosing_sphere/glm-native");
BENCHMARK_TEMPLATE(OursAtan2, float, kCalls)->Name("atan2_f/ostrel");
BENCHMARK_TEMPLATE(OursAtan2, float, kRepeat)->Name("atan2_f/ostrel-repeat1024");
BENCHMARK_TEMPLATE(OursAtan2Array, float)->Name("atan2_f/ostrel-array");
BENCHMARK_TEMPLATE(PeerAtan2, float, p::LibcAtan2Float)->Name("atan2_f/libc");
BENCHMARK_TEMPLATE(PeerAtan2, float, p::LibcAtan2Float, kRepeat)->Name("atan2_f/libc-repeat1024");
BENCHMARK_TEMPLATE(PeerAtan2, float, pn::LibcAtan2Float)->Name("atan2_f/libc-native");
BENCHMARK_TEMPLATE(OursAtan2, double, kCalls)->Name("atan2_d/ostrel");
BENCHMARK_TEMPLATE(OursAtan2, double, kRepeat)->Name("atan2_d/ostrel-repeat1024");
BENCHMARK_TEMPLATE(OursAtan2Array, double)->Name("atan2_d/ostrel-array");
BENCHMARK_TEMPLATE(PeerAtan2, double, p::LibcAtan2Double)->Name("atan2_d/libc");
BENCHMARK_TEMPLATE(PeerAtan2, double, p::LibcAtan2Double, kRepeat)->Name("atan2_d/libc-repeat1024");
BENCHMARK_TEMPLATE(PeerAtan2, double, pn::LibcAtan2Double)->Name("atan2_d/libc-native");
// Writes the six rows of one function and type, so that they cannot drift apart between functions.
// name must be a string literal, because the suffixes are joined to it by the preprocessor's
// neighbour: "asin_f" "/libc" becomes asin_f/libc.
#define OSTREL_UNARY_ROWS(name, T, ours, oursArray, libc, libcNative)               \
  BENCHMARK_TEMPLATE(OursUnary, T, ours, kCalls)->Name(name "/ostrel");             \
  BENCHMARK_TEMPLATE(OursUnary, T, ours, kRepeat)->Name(name "/ostrel-repeat1024"); \
  BENCHMARK_TEMPLATE(OursUnaryArray, T, oursArray)->Name(name "/ostrel-array");     \
  BENCHMARK_TEMPLATE(PeerUnary, T, libc)->Name(name "/libc");                       \
  BENCHMARK_TEMPLATE(PeerUnary, T, libc, kRepeat)->Name(name "/libc-repeat1024");   \
  BENCHMARK_TEMPLATE(PeerUnary, T, libcNative)->Name(name "/libc-native");
// No semicolon follows these lines, since the macro body already ends with one.
OSTREL_UNARY_ROWS("asin_f", float, AsinF, AsinArrayF, p::LibcAsinFloat, pn::LibcAsinFloat)
OSTREL_UNARY_ROWS("asin_d", double, AsinD, AsinArrayD, p::LibcAsinDouble, pn::LibcAsinDouble)
OSTREL_UNARY_ROWS("acos_f", float, AcosF, AcosArrayF, p::LibcAcosFloat, pn::LibcAcosFloat)
OSTREL_UNARY_ROWS("acos_d", double, AcosD, AcosArrayD, p::LibcAcosDouble, pn::LibcAcosDouble)
OSTREL_UNARY_ROWS("sin_f", float, SinF, SinArrayF, p::LibcSinFloat, pn::LibcSinFloat)
OSTREL_UNARY_ROWS("sin_d", double, SinD, SinArrayD, p::LibcSinDouble, pn::LibcSinDouble)
#undef OSTREL_UNARY_ROWS
#if OSTREL_BENCH_HAVE_LIBMVEC
namespace pv = rotation_peers_vector;
// These rows exist just where the build defines the libmvec switch. They run through the same peer
// templates and operands as the libc rows, but their loops are built with -ffast-math, so they
// compare speed under looser floating-point rules.
BENCHMARK_TEMPLATE(PeerAtan2, float, pv::LibmvecAtan2Float)->Name("atan2_f/libmvec");
BENCHMARK_TEMPLATE(PeerAtan2, double, pv::LibmvecAtan2Double)->Name("atan2_d/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, float, pv::LibmvecAsinFloat)->Name("asin_f/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, double, pv::LibmvecAsinDouble)->Name("asin_d/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, float, pv::LibmvecAcosFloat)->Name("acos_f/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, double, pv::LibmvecAcosDouble)->Name("acos_d/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, float, pv::LibmvecSinFloat)->Name("sin_f/libmvec");
BENCHMARK_TEMPLATE(PeerUnary, double, pv::LibmvecSinDouble)->Name("sin_d/libmvec");
#endif
// Unlike most groups here, this one has no array row; ours is timed per call against a whole glm
// loop.
BENCHMARK(OursDecompose)->Name("decompose_f/ostrel");
BENCHMARK_TEMPLATE(PeerDecompose, p::GlmDecompose)->Name("decompose_f/glm");
BENCHMARK_TEMPLATE(PeerDecompose, pn::GlmDecompose)->Name("decompose_f/glm-native");

}  // namespace

// Kernels are selected before any row runs, so the ordinary rows use the processor's set and
// OursComposeOn finds that set as the one to put back.
int main(int argc, char** argv) {
  QTR::vStreamedActivation::EnableStreamedVersion();  // as a user would: the kernels the processor allows
  // A false result ends the program with status 1 before anything is timed.
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

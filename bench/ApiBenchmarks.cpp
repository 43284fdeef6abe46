// The peers' API beside glm, per call over arrays of 1024 operands, in one
// program so that both sides run interleaved on the same machine state
// (ApiPeers.h): quaternion length, the angle between two orientations,
// axis-angle, Lerp (glm::mix), Distance, M * v4, the off-centre and
// left-handed builders, plane distance and transform, and the strided point
// transform over interleaved vertices. The empty exported call with a scalar
// result is the floor of a call into the library. Ours is calls into the
// library, built as a user builds (-O3 -DNDEBUG); glm at -O3 -DNDEBUG (`glm`)
// and with -march=native (`glm-native`). Ratios are read from one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ApiPeers.h"
#include "EmptyCalls.h"
#include "OstrelMath/OstrelMath.h"
#include "RunContext.h"

namespace {

using namespace QTR;

// Sizes the operand arrays and sets the item count per iteration, so one timed iteration stands
// for 1024 calls on both sides.
constexpr std::size_t kCalls = 1024;

// One vertex of an interleaved buffer: position, normal, texture coordinate.
struct Vertex {
  // The glm side steps through these vertices in whole floats, sizeof(Vertex) / sizeof(float), so
  // the size must stay a multiple of a float. With three-float points and vectors the step is 3 +
  // 3 + 2 = 8.
  vPoint3f position;
  vVector3f normal;
  float uv[2];
};

// Inputs and outputs for every row. Both sides work on the same memory: ours through the typed
// elements, glm through a pointer to the first float. The element types must therefore stay
// tightly packed floats in the layout ApiPeers.h describes.
struct Operands {
  std::vector<vQuatf> a, b;
  std::vector<vPoint3f> p, q, pointsOut;
  std::vector<vVec4f> v4, v4Out;
  std::vector<vPlanef> planes, planesOut;
  std::vector<vMatrix44f> matrices, matricesOut;
  // scalars is an output shared by several benchmarks, each overwriting what the last one left.
  // bounds holds four floats per call, and fov one.
  std::vector<float> scalars, bounds, fov;
  std::vector<vVector3f> axes;
  std::vector<Vertex> vertices, verticesOut;
  // One matrix serves both the vec4 and the strided rows. It is affine, so a transformed point
  // keeps w = 1 and needs no divide.
  vMatrix44f M = vMatrix44f::Translation(1, 2, 3) * vMatrix44f::RotationY(0.3f);
  Operands()
      : a(kCalls),
        b(kCalls),
        p(kCalls),
        q(kCalls),
        pointsOut(kCalls),
        v4(kCalls),
        v4Out(kCalls),
        planes(kCalls),
        planesOut(kCalls),
        matrices(kCalls),
        matricesOut(kCalls),
        scalars(kCalls),
        bounds(4 * kCalls),
        fov(kCalls),
        axes(kCalls),
        vertices(kCalls),
        verticesOut(kCalls) {
    // The fixed seed repeats the operands from run to run of one build. The order in which
    // function arguments are evaluated is unspecified, so another compiler may assign the draws
    // differently; both sides still see the same values.
    std::mt19937_64 engine(11);
    std::uniform_real_distribution<float> u(-1, 1), positive(0.5f, 2);
    for (std::size_t i = 0; i < kCalls; ++i) {
      // The constant 2 keeps the axis away from zero length, whatever the two random components
      // are.
      a[i] = vQuatf::FromAxisAngle(vVector3f(u(engine), u(engine), 2), u(engine) * 3);
      // Here the 2 sits on y instead of z. With the other components at most 1 in size, the axes
      // of a[i] and b[i] can never be parallel, so the angle rows measure a general turn.
      b[i] = vQuatf::FromAxisAngle(vVector3f(u(engine), 2, u(engine)), u(engine) * 3);
      p[i] = vPoint3f(u(engine) * 10, u(engine) * 10, u(engine) * 10);
      // The shift by 30 puts q's z in 20 to 40 while p's stays in -10 to 10. As eye and target
      // they are at least 10 apart along z, so the view direction is never zero nor parallel to
      // the up vector (0, 1, 0).
      q[i] = vPoint3f(u(engine) * 10, u(engine) * 10, u(engine) * 10 + 30);
      v4[i] = vVec4f(u(engine), u(engine), u(engine), 1);
      // The 1 on z keeps the vector given to Normalized from being zero. The plane is built
      // through p[i], the same point the signed-distance rows measure, so those results lie near
      // zero.
      planes[i] = vPlanef::FromPointNormal(p[i], Normalized(vVector3f(u(engine), u(engine), 1)));
      // Uses a[i], which must already be set for this i. Scale factors of at least 0.5 keep the
      // matrix invertible, as the inverse transpose in the plane rows requires.
      matrices[i] = vMatrix44f::FromTRS(vVector3f(u(engine), u(engine), u(engine)), a[i],
                                        vVector3f(positive(engine), positive(engine), positive(engine)));
      // Each pair straddles zero with a width of at least 0.1, so the division by the width in the
      // frustum builders is well defined. Draws of 1 give -0.1 and 0.1; with the near distance 0.1
      // that is a 90 degree opening.
      bounds[4 * i] = -positive(engine) * 0.1f, bounds[4 * i + 1] = positive(engine) * 0.1f;
      bounds[4 * i + 2] = -positive(engine) * 0.1f, bounds[4 * i + 3] = positive(engine) * 0.1f;
      // Between 0.5 and 2 radians, about 29 to 115 degrees: well below pi, where the tangent of
      // the half angle blows up.
      fov[i] = positive(engine);
      vertices[i] = {p[i], vVector3f(0, 0, 1), {0, 0}};
    }
  }
};

// Built on the first call, which comes from a benchmark body and so after main has enabled the
// streamed kernels. Later benchmarks get the same object back, and none of them writes to the
// inputs, so their order does not change the operands.
Operands& Shared() {
  static Operands operands;
  return operands;
}

// Times a body that performs kCalls operations. Taking the body as a template parameter lets the
// compiler inline the lambda, so the harness adds no indirect call.
template <typename Body>
void Run(benchmark::State& state, Body body) {
  for (auto _ : state) {
    body();
    // Makes the compiler treat the output arrays as read here, so the stores of one pass cannot be
    // dropped because the next pass overwrites them. It runs once per 1024 calls, not once per
    // call.
    benchmark::ClobberMemory();
  }
  // Makes the item rate a rate of single calls. The time column still covers a whole pass: 2048 ns
  // there means 2 ns per call.
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// ---- ours ---------------------------------------------------------------------

void OursFloor(benchmark::State& state) {
  // Fetched before Run, so that building the operands on first use stays outside the timed loop.
  // The other benchmarks do the same.
  Operands& o = Shared();
  Run(state, [&] {
    // Has the same loop and the same store into scalars as the rows below, so the floor includes
    // that overhead as well as the call itself.
    for (std::size_t i = 0; i < kCalls; ++i) o.scalars[i] = ostrel_bench_floor::EmptyClassify(&o.a[i], &o.b[i]);
  });
}
void OursQuatLength(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i) o.scalars[i] = Length(o.a[i]);
  });
}
void OursQuatAngle(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // The glm row spells this as the angle of b * inverse(a), so its time includes an inverse and
    // a product per pair.
    for (std::size_t i = 0; i < kCalls; ++i) o.scalars[i] = Angle(o.a[i], o.b[i]);
  });
}
void OursAxisAngle(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // Writes two results per call, the axis and the angle, into separate arrays; the glm row fills
    // the same two.
    for (std::size_t i = 0; i < kCalls; ++i) ToAxisAngle(o.a[i], o.axes[i], o.scalars[i]);
  });
}
void OursLerp(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // The weight 0.3f is repeated in the glm Lerp row and must change together with it.
    for (std::size_t i = 0; i < kCalls; ++i) o.pointsOut[i] = Lerp(o.p[i], o.q[i], 0.3f);
  });
}
void OursDistance(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i) o.scalars[i] = Distance(o.p[i], o.q[i]);
  });
}
void OursMatrixVec4(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // The matrix is passed afresh on each call, while the glm loop loads it once before its first
    // product.
    for (std::size_t i = 0; i < kCalls; ++i) o.v4Out[i] = o.M * o.v4[i];
  });
}
void OursFrustum(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i) {
      // Four consecutive bounds belong to each call: i = 2 reads elements 8 to 11.
      const float* b = &o.bounds[4 * i];
      // The distances 0.1 and 100 and the -1 to 1 depth range match glm::frustum as ApiPeers.cpp
      // calls it. Changing them on one side alone would compare different matrices.
      o.matricesOut[i] = vMatrix44f::PerspectiveOffCenter(b[0], b[1], b[2], b[3], 0.1f, 100.0f, eMinusOneToOne);
    }
  });
}
void OursLookAtLH(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i)
      o.matricesOut[i] = vMatrix44f::LookAtLH(o.p[i], o.q[i], vVector3f(0, 1, 0));
  });
}
void OursPerspectiveLH(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // The aspect ratio, distances and zero-to-one depth must agree with the perspectiveLH_ZO call
    // on the glm side.
    for (std::size_t i = 0; i < kCalls; ++i)
      o.matricesOut[i] = vMatrix44f::PerspectiveLH(o.fov[i], 16.0f / 9.0f, 0.1f, 100.0f, eZeroToOne);
  });
}
// The right-handed builders the left-handed ones turn, for the breakdown.
void OursLookAtRH(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // Takes the same eyes, targets and up vector as OursLookAtLH, so the gap between the two rows
    // is the cost of the handedness.
    for (std::size_t i = 0; i < kCalls; ++i) o.matricesOut[i] = vMatrix44f::LookAt(o.p[i], o.q[i], vVector3f(0, 1, 0));
  });
}
void OursPerspectiveRH(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i)
      o.matricesOut[i] = vMatrix44f::Perspective(o.fov[i], 16.0f / 9.0f, 0.1f, 100.0f, eZeroToOne);
  });
}
void OursSignedDistance(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    for (std::size_t i = 0; i < kCalls; ++i) o.scalars[i] = SignedDistance(o.planes[i], o.p[i]);
  });
}
void OursTransformPlane(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // The plane goes to planesOut and the call also returns a value; passing that value to
    // DoNotOptimize keeps it in use.
    for (std::size_t i = 0; i < kCalls; ++i)
      benchmark::DoNotOptimize(Transform(o.planesOut[i], o.planes[i], o.matrices[i]));
  });
}
void OursStrided(benchmark::State& state) {
  Operands& o = Shared();
  Run(state, [&] {
    // A single library call covers all 1024 vertices, so the call overhead is spread over them,
    // unlike in the per-operand rows. The strides are in bytes here, but in floats on the glm
    // side.
    TransformPoints(o.M, &o.vertices[0].position, sizeof(Vertex), &o.verticesOut[0].position, sizeof(Vertex), kCalls);
  });
}

// ---- glm ------------------------------------------------------------------------

#define OSTREL_API_PEER_BENCHMARKS(space)                                                                          \
  void space##QuatLength(benchmark::State& state) {                                                                \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::QuatLength(o.scalars.data(), &o.a[0].x, kCalls); });                                   \
  }                                                                                                                \
  void space##QuatAngle(benchmark::State& state) {                                                                 \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::QuatAngle(o.scalars.data(), &o.a[0].x, &o.b[0].x, kCalls); });                         \
  }                                                                                                                \
  void space##AxisAngle(benchmark::State& state) {                                                                 \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::QuatAxisAngle(&o.axes[0].x, o.scalars.data(), &o.a[0].x, kCalls); });                  \
  }                                                                                                                \
  void space##Lerp(benchmark::State& state) {                                                                      \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::Mix(&o.pointsOut[0].x, &o.p[0].x, &o.q[0].x, 0.3f, kCalls); });                        \
  }                                                                                                                \
  void space##Distance(benchmark::State& state) {                                                                  \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::Distance(o.scalars.data(), &o.p[0].x, &o.q[0].x, kCalls); });                          \
  }                                                                                                                \
  void space##MatrixVec4(benchmark::State& state) {                                                                \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::MatrixVec4(&o.v4Out[0].x, o.M.m, &o.v4[0].x, kCalls); });                              \
  }                                                                                                                \
  void space##Frustum(benchmark::State& state) {                                                                   \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::Frustum(o.matricesOut[0].m, o.bounds.data(), kCalls); });                              \
  }                                                                                                                \
  void space##LookAtLH(benchmark::State& state) {                                                                  \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::LookAtLH(o.matricesOut[0].m, &o.p[0].x, &o.q[0].x, kCalls); });                        \
  }                                                                                                                \
  void space##PerspectiveLH(benchmark::State& state) {                                                             \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::PerspectiveLH(o.matricesOut[0].m, o.fov.data(), kCalls); });                           \
  }                                                                                                                \
  void space##SignedDistance(benchmark::State& state) {                                                            \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] { space::SignedDistance(o.scalars.data(), &o.planes[0].normal.x, &o.p[0].x, kCalls); });        \
  }                                                                                                                \
  void space##TransformPlane(benchmark::State& state) {                                                            \
    Operands& o = Shared();                                                                                        \
    Run(state,                                                                                                     \
        [&] { space::TransformPlane(&o.planesOut[0].normal.x, &o.planes[0].normal.x, o.matrices[0].m, kCalls); }); \
  }                                                                                                                \
  void space##Strided(benchmark::State& state) {                                                                   \
    Operands& o = Shared();                                                                                        \
    Run(state, [&] {                                                                                               \
      space::TransformInterleaved(o.M.m, &o.vertices[0].position.x, &o.verticesOut[0].position.x,                  \
                                  sizeof(Vertex) / sizeof(float), kCalls);                                         \
    });                                                                                                            \
  }

// Each expansion defines twelve benchmark functions by pasting the namespace name onto the
// operation, such as api_peersQuatLength, so the argument must be a plain identifier. The loop
// over the operands runs inside the glm function, which is called once per pass.
OSTREL_API_PEER_BENCHMARKS(api_peers)
OSTREL_API_PEER_BENCHMARKS(api_peers_native)

#define OSTREL_API_ROW(name, function)               \
  BENCHMARK(Ours##function)->Name(name "/ostrel");   \
  BENCHMARK(api_peers##function)->Name(name "/glm"); \
  BENCHMARK(api_peers_native##function)->Name(name "/glm-native");

BENCHMARK(OursFloor)->Name("floor/ostrel");
// Registers three rows under one prefix, here quat_length/ostrel, /glm and /glm-native. The
// function argument must name a benchmark that exists in all three forms.
OSTREL_API_ROW("quat_length", QuatLength)
OSTREL_API_ROW("quat_angle", QuatAngle)
OSTREL_API_ROW("axis_angle", AxisAngle)
OSTREL_API_ROW("lerp_point", Lerp)
OSTREL_API_ROW("distance_point", Distance)
OSTREL_API_ROW("matrix_vec4", MatrixVec4)
OSTREL_API_ROW("perspective_off_center", Frustum)
OSTREL_API_ROW("look_at_lh", LookAtLH)
BENCHMARK(OursLookAtRH)->Name("look_at_lh/ostrel-right-handed-look-at");
// With the right-handed row that follows, four rows share the perspective_lh prefix; that extra
// row has no glm counterpart.
OSTREL_API_ROW("perspective_lh", PerspectiveLH)
BENCHMARK(OursPerspectiveRH)->Name("perspective_lh/ostrel-right-handed-perspective");
// The glm plane transform inverts and transposes a full 4x4 matrix for every plane, which is what
// its row times.
OSTREL_API_ROW("signed_distance", SignedDistance)
OSTREL_API_ROW("transform_plane", TransformPlane)
OSTREL_API_ROW("strided_points", Strided)

}  // namespace

int main(int argc, char** argv) {
  QTR::vStreamedActivation::EnableStreamedVersion();  // as a user would: the kernels the processor allows
  // A failed initialization ends the program with status 1 before any benchmark has run.
  if (!ostrel_bench::Initialize(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// One viewer frame of a 50 000-node scene, with this library and with glm,
// in one program so that both run interleaved on the same machine state and
// on the same scene (ViewerPeers.h). A frame is, in order:
//   animate    the rotation of every node by slerp between its two keyframes
//   compose    local matrices from translation, rotation and scale
//   hierarchy  world matrices, parents first
//   normals    the normal matrix of every world matrix
//   boxes      every node's box moved by its world matrix
//   spheres    a sphere around every world box
//   cull       the boxes not outside the view frustum, as indices
//   pick       the nearest visible box under one pixel
// Rows frame/50000/<side> time the whole frame, <stage>/50000/<side> one
// stage on the state the frame left. Ours uses the array forms of slerp and
// of the enclosing spheres where the library has them (rows ostrel-calls
// then time the loop of per-call functions beside them). Ours is calls into the library with the
// kernels the processor allows, built as a user builds (-O3 -DNDEBUG); the
// peer at -O3 -DNDEBUG (`glm`) and with -march=native (`glm-native`). Before
// timing, the program runs a frame on each side and stops unless the results
// agree (Agreement below): the rows compare the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/StreamedActivation.h"
#include "RunContext.h"
#include "ViewerPeers.h"

namespace {

using namespace QTR;

constexpr std::size_t kNodes = 50000;
constexpr float kTime = 0.37f;                  // the frame's point between the two keyframes
constexpr EDepthRange kDepth = eMinusOneToOne;  // glm's default clip space

// ---- the scene, as plain arrays both sides start from -----------------------

struct SceneData {
  std::size_t n;
  std::vector<float> keyA, keyB, translation, scale, boxCenter, boxExtent;
  std::vector<std::int32_t> parent;
  vMatrix44f root, viewProjection;
  vViewport viewport = {0, 0, 1920, 1080};
  float pickX = 0, pickY = 0;

  // A fifth of the nodes are roots spread over a 160 x 160 floor; every other
  // node hangs off a random earlier node, up to 10 away from it, scaled by
  // 0.8 to 1.25 per axis (so the normal matrices are not the rotations).
  // Keyframe B is A turned by up to 1 radian, its sign flipped for half the
  // nodes (slerp then takes the other side). A camera above the floor looking
  // at its centre sees about half of it.
  explicit SceneData(std::size_t count)
      : n(count),
        keyA(4 * n),
        keyB(4 * n),
        translation(3 * n),
        scale(3 * n),
        boxCenter(3 * n),
        boxExtent(3 * n),
        parent(n) {
    std::mt19937_64 engine(27);
    std::uniform_real_distribution<float> unit(-1, 1), positive(0, 1);
    auto axis = [&] { return vVector3f(unit(engine), unit(engine), unit(engine) + 0.5f); };
    for (std::size_t i = 0; i < n; ++i) {
      const bool isRoot = i == 0 || engine() % 5 == 0;
      parent[i] = isRoot ? -1 : static_cast<std::int32_t>(engine() % i);
      const float spread = isRoot ? 80.0f : 10.0f;
      const float lift = isRoot ? 2.0f : 10.0f;
      const float t[3] = {unit(engine) * spread, unit(engine) * lift, unit(engine) * spread};
      const vQuatf a = vQuatf::FromAxisAngle(axis(), unit(engine) * 3.14159f);
      vQuatf b = a * vQuatf::FromAxisAngle(axis(), unit(engine));
      if (engine() % 2) b = vQuatf(-b.x, -b.y, -b.z, -b.w);
      const float q[2][4] = {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}};
      for (int k = 0; k < 4; ++k) keyA[4 * i + k] = q[0][k], keyB[4 * i + k] = q[1][k];
      for (int k = 0; k < 3; ++k) {
        translation[3 * i + k] = t[k];
        scale[3 * i + k] = 0.8f + 0.45f * positive(engine);
        boxCenter[3 * i + k] = 0.5f * unit(engine);
        boxExtent[3 * i + k] = 0.2f + 1.3f * positive(engine);
      }
    }
    root = vMatrix44f::Translation(0.0f, -5.0f, 0.0f);
    vMatrix44f::MultiplyAB(viewProjection, vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 1.0f, 500.0f, kDepth),
                           vMatrix44f::LookAt(vPoint3f(0, 30, 50), vPoint3f(0, 0, -30), vVector3f(0, 1, 0)));
  }

  viewer_frame::SceneInput Input() const {
    return {n,
            keyA.data(),
            keyB.data(),
            translation.data(),
            scale.data(),
            parent.data(),
            boxCenter.data(),
            boxExtent.data(),
            root.m,
            viewProjection.m,
            {viewport.x, viewport.y, viewport.width, viewport.height},
            pickX,
            pickY};
  }
};

// ---- ours ----------------------------------------------------------------------

// The array forms where the library has them (SlerpArray, ComputeEnclosing-
// Spheres), else a loop of the per-call functions: the first overload of
// each pair drops out of overload resolution when its call does not compile.
// They return whether the array form ran.
template <class Q>
auto SlerpAll(const Q* a, const Q* b, float t, Q* out, std::size_t n, int)
    -> decltype(Q::SlerpArray(a, b, t, out, n), true) {
  Q::SlerpArray(a, b, t, out, n);
  return true;
}
template <class Q>
bool SlerpAll(const Q* a, const Q* b, float t, Q* out, std::size_t n, long) {
  for (std::size_t i = 0; i < n; ++i) out[i] = Q::Slerp(a[i], b[i], t);
  return false;
}
template <class Box>
auto EnclosingSpheres(const Box* boxes, vSpheref* out, std::size_t n, int)
    -> decltype(Box::ComputeEnclosingSpheres(boxes, out, n), true) {
  Box::ComputeEnclosingSpheres(boxes, out, n);
  return true;
}
template <class Box>
bool EnclosingSpheres(const Box* boxes, vSpheref* out, std::size_t n, long) {
  for (std::size_t i = 0; i < n; ++i) boxes[i].ComputeEnclosingSphere(out[i]);
  return false;
}

struct OursScene {
  std::size_t n;
  std::vector<vQuatf> keyA, keyB, rotation;
  std::vector<vVector3f> translation, scale;
  std::vector<std::int32_t> parent;
  std::vector<vMatrix44f> local, world, normal;
  std::vector<vBoxVolume> modelBox, worldBox;
  std::vector<vSpheref> sphere;
  std::vector<std::uint32_t> visible;
  std::vector<std::uint8_t> containment;
  std::size_t visibleCount = 0;
  vMatrix44f root, viewProjection;
  vViewport viewport;
  float pickX, pickY;
  bool picked = false;
  vTRayHit<float> hit = {0, 0, 0, 0};

  explicit OursScene(const SceneData& d)
      : n(d.n),
        keyA(n),
        keyB(n),
        rotation(n),
        translation(n),
        scale(n),
        parent(d.parent),
        local(n),
        world(n),
        normal(n),
        modelBox(n),
        worldBox(n),
        sphere(n),
        visible(n),
        containment(n),
        root(d.root),
        viewProjection(d.viewProjection),
        viewport(d.viewport),
        pickX(d.pickX),
        pickY(d.pickY) {
    for (std::size_t i = 0; i < n; ++i) {
      const float* a = &d.keyA[4 * i];
      const float* b = &d.keyB[4 * i];
      keyA[i] = vQuatf(a[0], a[1], a[2], a[3]);
      keyB[i] = vQuatf(b[0], b[1], b[2], b[3]);
      translation[i] = vVector3f(d.translation[3 * i], d.translation[3 * i + 1], d.translation[3 * i + 2]);
      scale[i] = vVector3f(d.scale[3 * i], d.scale[3 * i + 1], d.scale[3 * i + 2]);
      modelBox[i] = vBoxVolume(vPoint3f(d.boxCenter[3 * i], d.boxCenter[3 * i + 1], d.boxCenter[3 * i + 2]),
                               vPoint3f(d.boxExtent[3 * i], d.boxExtent[3 * i + 1], d.boxExtent[3 * i + 2]));
    }
  }

  bool Animate(float t) { return SlerpAll(keyA.data(), keyB.data(), t, rotation.data(), n, 0); }
  // One call per node, for the breakdown of Animate where it is an array form.
  void AnimateByCalls(float t) {
    for (std::size_t i = 0; i < n; ++i) rotation[i] = vQuatf::Slerp(keyA[i], keyB[i], t);
  }
  void Compose() { vMatrix44f::ComposeTRS(local.data(), translation.data(), rotation.data(), scale.data(), n); }
  void Hierarchy() {
    if (!vMatrix44f::UpdateHierarchy(world.data(), local.data(), parent.data(), n, root)) std::abort();
  }
  void Normals() { vMatrix44f::ComputeNormalMatrices(normal.data(), world.data(), n); }
  void Boxes() { vBoxVolume::TransformArray(worldBox.data(), modelBox.data(), n, world.data()); }
  bool Spheres() { return EnclosingSpheres(worldBox.data(), sphere.data(), n, 0); }
  // One call per box, for the breakdown of Spheres where it is an array form.
  void SpheresByCalls() {
    for (std::size_t i = 0; i < n; ++i) worldBox[i].ComputeEnclosingSphere(sphere[i]);
  }
  std::size_t Cull() {
    const vFrustum frustum = vFrustum::FromViewProjection(viewProjection, kDepth);
    visibleCount = frustum.CollectVisible(worldBox.data(), n, visible.data());
    return visibleCount;
  }
  // Classification alone (one byte per box), for the breakdown of Cull.
  void Classify() {
    vFrustum::FromViewProjection(viewProjection, kDepth).ClassifyBoxes(worldBox.data(), n, containment.data());
  }
  bool Pick() {
    vRayf ray;
    picked = PickRay(ray, pickX, pickY, viewProjection, viewport, kDepth) &&
             ClosestBox(ray, worldBox.data(), visible.data(), visibleCount, 0.0f,
                        std::numeric_limits<float>::infinity(), hit);
    return picked;
  }
  void Frame(float t) {
    Animate(t);
    Compose();
    Hierarchy();
    Normals();
    Boxes();
    Spheres();
    Cull();
    Pick();
  }
};

// The pixel picked every frame: under the centre of a visible box near the
// middle of the list, so that the pick hits.
void ChoosePickPixel(SceneData& d, const OursScene& ours) {
  const vPoint3f& c = ours.worldBox[ours.visible[ours.visibleCount / 2]].center;
  const float* m = d.viewProjection.m;
  float clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = m[r] * c.x + m[4 + r] * c.y + m[8 + r] * c.z + m[12 + r];
  d.pickX = d.viewport.x + (clip[0] / clip[3] + 1) * 0.5f * d.viewport.width;
  d.pickY = d.viewport.y + (1 - clip[1] / clip[3]) * 0.5f * d.viewport.height;
}

// ---- agreement ---------------------------------------------------------------------

// Largest |a - b| over `count` floats, relative to max(1, largest |a|).
double RelativeDifference(const float* a, const float* b, std::size_t count) {
  double scale = 1, difference = 0;
  for (std::size_t k = 0; k < count; ++k) {
    scale = std::max(scale, std::fabs(double(a[k])));
    difference = std::max(difference, std::fabs(double(a[k]) - double(b[k])));
  }
  return difference / scale;
}

// How far the box lies outside the frustum of the view-projection taken in
// double (the largest -(n.c + d + |n|.|h|) over the six unit-normal planes),
// relative to the box's size and place: a margin case is near 0.
double OutsideBy(const vMatrix44f& vp, const vBoxVolume& box) {
  double worst = -std::numeric_limits<double>::infinity();
  for (int plane = 0; plane < 6; ++plane) {
    const int row = plane / 2;
    const double sign = plane % 2 ? -1 : 1;
    double p[4];
    for (int k = 0; k < 4; ++k) p[k] = double(vp.m[4 * k + 3]) + sign * double(vp.m[4 * k + row]);
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double c[3] = {box.center.x, box.center.y, box.center.z};
    const double h[3] = {box.dimensions.x, box.dimensions.y, box.dimensions.z};
    double s = p[3] / length, e = 0;
    for (int k = 0; k < 3; ++k) s += p[k] / length * c[k], e += std::fabs(p[k] / length) * h[k];
    worst = std::max(worst, -(s + e));
  }
  const double size = 1 + std::fabs(box.center.x) + std::fabs(box.center.y) + std::fabs(box.center.z) +
                      box.dimensions.x + box.dimensions.y + box.dimensions.z;
  return worst / size;
}

// Our frame and a peer's agree when, relative to each matrix's (box's,
// sphere's) largest magnitude, the world matrices, normal matrices, world
// boxes and spheres differ by at most kTolerance (slerp, products and
// inverses rounded in different orders, contracted to fused multiply-adds
// in the native build); the visible sets differ only in boxes within
// kTolerance of a plane; and the picks name the same box or two boxes at
// the same distance within kTolerance.
constexpr double kTolerance = 1.0 / 16384;

struct Agreement {
  double world = 0, normal = 0, box = 0, sphere = 0, worstMargin = 0;
  std::size_t onlyOurs = 0, onlyPeer = 0, marginCases = 0;
  bool pickSame = false, pickAgrees = false;
  bool Holds() const {
    return world <= kTolerance && normal <= kTolerance && box <= kTolerance && sphere <= kTolerance &&
           onlyOurs + onlyPeer == marginCases && pickAgrees;
  }
};

Agreement Compare(const OursScene& ours, const viewer_frame::FrameView& peer) {
  Agreement a;
  for (std::size_t i = 0; i < ours.n; ++i) {
    a.world = std::max(a.world, RelativeDifference(ours.world[i].m, peer.world + 16 * i, 16));
    a.normal = std::max(a.normal, RelativeDifference(ours.normal[i].m, peer.normal + 16 * i, 16));
    const vBoxVolume& b = ours.worldBox[i];
    const float box[6] = {b.center.x, b.center.y, b.center.z, b.dimensions.x, b.dimensions.y, b.dimensions.z};
    a.box = std::max(a.box, RelativeDifference(box, peer.box + peer.boxStride * i, 6));
    const vSpheref& s = ours.sphere[i];
    const float sphere[4] = {s.center.x, s.center.y, s.center.z, s.radius};
    a.sphere = std::max(a.sphere, RelativeDifference(sphere, peer.sphere + peer.sphereStride * i, 4));
  }
  std::vector<std::uint32_t> onlyOurs, onlyPeer;
  std::set_difference(ours.visible.begin(), ours.visible.begin() + ours.visibleCount, peer.visible,
                      peer.visible + peer.visibleCount, std::back_inserter(onlyOurs));
  std::set_difference(peer.visible, peer.visible + peer.visibleCount, ours.visible.begin(),
                      ours.visible.begin() + ours.visibleCount, std::back_inserter(onlyPeer));
  a.onlyOurs = onlyOurs.size(), a.onlyPeer = onlyPeer.size();
  for (const std::vector<std::uint32_t>* list : {&onlyOurs, &onlyPeer})
    for (std::uint32_t i : *list) {
      const double margin = std::fabs(OutsideBy(ours.viewProjection, ours.worldBox[i]));
      a.worstMargin = std::max(a.worstMargin, margin);
      if (margin <= kTolerance) ++a.marginCases;
    }
  a.pickSame = ours.picked == peer.pick.hit && (!ours.picked || ours.hit.index == peer.pick.index);
  a.pickAgrees = a.pickSame || (ours.picked && peer.pick.hit &&
                                std::fabs(double(ours.hit.t) - double(peer.pick.t)) <=
                                    kTolerance * (1 + std::fabs(double(ours.hit.t))));
  return a;
}

// ---- the rows -------------------------------------------------------------------

OursScene* gOurs = nullptr;

template <class F>
void Row(const std::string& name, F body) {
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kNodes));
  })->Unit(benchmark::kMicrosecond);
}

std::string RowName(const char* stage, const char* side) {
  return std::string(stage) + "/" + std::to_string(kNodes) + "/" + side;
}

void RegisterOurs(OursScene* s) {
  Row(RowName("frame", "ostrel"), [s] { s->Frame(kTime); });
  Row(RowName("animate", "ostrel"), [s] { s->Animate(kTime); });
  if (s->Animate(kTime)) Row(RowName("animate", "ostrel-calls"), [s] { s->AnimateByCalls(kTime); });
  Row(RowName("compose", "ostrel"), [s] { s->Compose(); });
  Row(RowName("hierarchy", "ostrel"), [s] { s->Hierarchy(); });
  Row(RowName("normals", "ostrel"), [s] { s->Normals(); });
  Row(RowName("boxes", "ostrel"), [s] { s->Boxes(); });
  Row(RowName("spheres", "ostrel"), [s] { s->Spheres(); });
  if (s->Spheres()) Row(RowName("spheres", "ostrel-calls"), [s] { s->SpheresByCalls(); });
  Row(RowName("cull", "ostrel"), [s] { benchmark::DoNotOptimize(s->Cull()); });
  Row(RowName("cull", "ostrel-classify-only"), [s] { s->Classify(); });
  Row(RowName("pick", "ostrel"), [s] { benchmark::DoNotOptimize(s->Pick()); });
}

// The peer's functions of one build, registered under its name.
#define OSTREL_REGISTER_VIEWER_PEER(ns, side, scene)                                  \
  do {                                                                                \
    ns::Scene* s = scene;                                                             \
    Row(RowName("frame", side), [s] { ns::Frame(s, kTime); });                        \
    Row(RowName("animate", side), [s] { ns::Animate(s, kTime); });                    \
    Row(RowName("compose", side), [s] { ns::ComposeLocals(s); });                     \
    Row(RowName("hierarchy", side), [s] { ns::UpdateHierarchy(s); });                 \
    Row(RowName("normals", side), [s] { ns::NormalMatrices(s); });                    \
    Row(RowName("boxes", side), [s] { ns::WorldBoxes(s); });                          \
    Row(RowName("spheres", side), [s] { ns::EnclosingSpheres(s); });                  \
    Row(RowName("cull", side), [s] { benchmark::DoNotOptimize(ns::Cull(s)); });       \
    Row(RowName("pick", side), [s] { benchmark::DoNotOptimize(ns::Pick(s).index); }); \
  } while (0)

bool Report(const char* side, const Agreement& a, std::size_t visible) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%s: world %.2e, normal %.2e, box %.2e, sphere %.2e (tolerance %.2e); visible %zu, only ours %zu, "
                "only peer %zu, margin cases %zu (worst %.2e); pick %s",
                side, a.world, a.normal, a.box, a.sphere, kTolerance, visible, a.onlyOurs, a.onlyPeer, a.marginCases,
                a.worstMargin,
                a.pickSame     ? "the same box"
                : a.pickAgrees ? "boxes at the same t"
                               : "DIFFERS");
  benchmark::AddCustomContext(std::string("viewer_agreement_") + side, text);
  std::fprintf(stderr, "agreement with %s\n", text);
  return a.Holds();
}

}  // namespace

int main(int argc, char** argv) {
  QTR::vStreamedActivation::EnableStreamedVersion();  // as a user would: the kernels the processor allows
  if (!ostrel_bench::Initialize(argc, argv)) return 1;

  SceneData data(kNodes);
  gOurs = new OursScene(data);
  gOurs->Frame(kTime);
  ChoosePickPixel(data, *gOurs);
  gOurs->pickX = data.pickX, gOurs->pickY = data.pickY;
  gOurs->Frame(kTime);

  viewer_peers::Scene* glm = viewer_peers::CreateScene(data.Input());
  viewer_peers::Frame(glm, kTime);
  bool agree = Report("glm", Compare(*gOurs, viewer_peers::View(glm)), gOurs->visibleCount);
  viewer_peers_native::Scene* glmNative = nullptr;
  if (viewer_peers_native::Runs()) {
    glmNative = viewer_peers_native::CreateScene(data.Input());
    viewer_peers_native::Frame(glmNative, kTime);
    agree &= Report("glm-native", Compare(*gOurs, viewer_peers_native::View(glmNative)), gOurs->visibleCount);
  } else {
    benchmark::AddCustomContext("viewer_agreement_glm-native", "not run: the processor lacks its instructions");
    std::fprintf(stderr, "glm-native skipped: this processor lacks instructions -march=native chose at build time\n");
  }
  if (!agree) {
    std::fprintf(stderr, "the frames differ beyond the tolerance: not timing different work\n");
    return 1;
  }

  const char* set = vStreamedActivation::KernelSetName();
  benchmark::AddCustomContext("ostrel_kernel_set", set ? set : "mixed");
  benchmark::AddCustomContext("viewer_ostrel_animate", gOurs->Animate(kTime) ? "SlerpArray" : "Slerp per node");
  benchmark::AddCustomContext("viewer_ostrel_spheres",
                              gOurs->Spheres() ? "ComputeEnclosingSpheres" : "ComputeEnclosingSphere per box");
  RegisterOurs(gOurs);
  OSTREL_REGISTER_VIEWER_PEER(viewer_peers, "glm", glm);
  if (glmNative) OSTREL_REGISTER_VIEWER_PEER(viewer_peers_native, "glm-native", glmNative);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  viewer_peers::DestroyScene(glm);
  if (glmNative) viewer_peers_native::DestroyScene(glmNative);
  delete gOurs;
  return 0;
}

// Differential fuzzer of the frustum classification. Per input: a frustum
// (from a camera the input describes, with a finite or an infinite far
// plane, or six raw planes), boxes and spheres
// read from the input plus generated ones on and near the planes; then
//  - the per-object calls, every batch kernel the processor runs
//    (ClassifyBoxes, ClassifySpheres, CollectVisible, and the first and last
//    over arrays of centres and extents) and the plain
//    reference of the stated steps must give the same answers;
//  - for finite volumes, no answer may contradict exact arithmetic:
//    eOutside only when a plane's exact maximum over the volume is negative,
//    eInside only when every plane's exact minimum is positive.
// The library runs under the floating-point environment the input asks for
// (rounding mode, flush-to-zero, denormals-are-zero); the exact checks run
// in the default one. Each input is 1024 cases (512 boxes, 512 spheres).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "OstrelMath/Frustum.h"
#include "reference/FrustumReference.h"
#include "support/CameraMatrices.h"
#include "support/FrustumCases.h"
#include "support/ProcessorFeatures.h"

namespace ostrel_test {
namespace {

using namespace QTR;
using ostrel_test::Finding;

constexpr std::size_t kVolumes = 512;  // boxes; as many spheres
constexpr std::size_t kReadVolumes = 24;

double Clamp(double x, double lo, double hi) { return std::isfinite(x) ? (x < lo ? lo : (x > hi ? hi : x)) : lo; }

vFrustum ReadFrustum(ostrel_test::InputReader& in) {
  const std::uint8_t how = in.Byte();
  if (how & 1u) {  // six raw planes
    vFrustum f;
    for (auto& p : f.planes) {
      const float x = in.Value<float>(), y = in.Value<float>(), z = in.Value<float>(), d = in.Value<float>();
      p = vTPlane<float>(vTVector3<float>(x, y, z), d);
    }
    return f;
  }
  ostrel_test::Camera c;
  c.eye = {Clamp(in.Value<float>(), -1e4, 1e4), Clamp(in.Value<float>(), -1e4, 1e4),
           Clamp(in.Value<float>(), -1e4, 1e4)};
  ostrel_test::Vec3d look = {Clamp(in.Value<float>(), -1, 1), Clamp(in.Value<float>(), -1, 1),
                             Clamp(in.Value<float>(), -1, 1)};
  if (ostrel_test::Dot(look, look) < 1e-6) look = {0, 0, -1};
  c.target = ostrel_test::Add(c.eye, look);
  c.up = std::fabs(look.y) > 0.9 * std::sqrt(ostrel_test::Dot(look, look)) ? ostrel_test::Vec3d{1, 0, 0}
                                                                           : ostrel_test::Vec3d{0, 1, 0};
  c.fovY = Clamp(in.Value<float>(), 0.05, 3.0);
  c.aspect = Clamp(in.Value<float>(), 0.1, 10.0);
  c.zNear = Clamp(std::fabs(in.Value<float>()), 1e-3, 10.0);
  c.zFar = c.zNear * Clamp(std::fabs(in.Value<float>()), 2.0, 1e5);
  c.range = static_cast<EDepthRange>(how / 2 % 3);
  vTMatrix44<double, false> vp = ostrel_test::ViewProjection(c);
  if (how & 16u) {  // the far plane at infinity, by the library's builder
    vTMatrix44<double, false>::MultiplyAB(
        vp, vTMatrix44<double, false>::PerspectiveInfinite(c.fovY, c.aspect, c.zNear, c.range), ostrel_test::LookAt(c));
  }
  return (how & 8u) ? vFrustum::FromViewProjection(ostrel_test::ToFloat(vp), c.range)
                    : vFrustum::FromViewProjection(vp, c.range);
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

void CheckExactBox(const vFrustum& f, const vBoxVolume& b, int got) {
  const float v[6] = {b.center.x, b.center.y, b.center.z, b.dimensions.x, b.dimensions.y, b.dimensions.z};
  if (!Finite(v, 6) || got == eIntersecting) return;
  for (const auto& p : f.planes)
    if (!Finite(&p.normal.x, 4)) return;
  bool someMaxNegative = false, allMinPositive = true;
  for (const auto& p : f.planes) {
    someMaxNegative |= ostrel_test::ExactBoxPlaneSign(p, v[0], v[1], v[2], v[3], v[4], v[5], true) < 0;
    allMinPositive &= ostrel_test::ExactBoxPlaneSign(p, v[0], v[1], v[2], v[3], v[4], v[5], false) > 0;
  }
  if ((got == eOutside && !someMaxNegative) || (got == eInside && !allMinPositive)) {
    std::fprintf(stderr, "box %a %a %a | %a %a %a: %d\n", v[0], v[1], v[2], v[3], v[4], v[5], got);
    for (const auto& p : f.planes)
      std::fprintf(stderr, "  plane %a %a %a %a\n", p.normal.x, p.normal.y, p.normal.z, p.d);
  }
  if (got == eOutside && !someMaxNegative) Finding("a box with a point inside every plane classified eOutside");
  if (got == eInside && !allMinPositive) Finding("a box with a point outside a plane classified eInside");
}

void CheckExactSphere(const vFrustum& f, const vTSphere<float>& s, int got) {
  if (!Finite(&s.center.x, 4) || got == eIntersecting) return;
  for (const auto& p : f.planes) {
    if (!Finite(&p.normal.x, 4)) return;
    // The sphere test reads e = |r| for |r| * |n|: it holds for unit normals.
    const double length =
        std::sqrt(double(p.normal.x) * p.normal.x + double(p.normal.y) * p.normal.y + double(p.normal.z) * p.normal.z);
    if (std::fabs(length - 1.0) > 0x1p-22) return;
  }
  bool out = false, in = true;
  for (const auto& p : f.planes) {
    out |= ostrel_test::ExactSpherePlaneSign(p, s, true) == -1;
    in &= ostrel_test::ExactSpherePlaneSign(p, s, false) == 1;
  }
  if (got == eOutside && !out) Finding("a sphere with a point inside every plane classified eOutside");
  if (got == eInside && !in) Finding("a sphere with a point outside a plane classified eInside");
}

}  // namespace
}  // namespace ostrel_test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel_test;
  // The sets this processor runs, asked once; and every vFrustum pointer of
  // the table must be one this fuzzer calls below, so that a new culling
  // family fails here until it is fuzzed too.
  static const std::vector<const QTR::kernels::KernelSet*> sets = [] {
    const char* const fuzzed[] = {"_ClassifyBoxes", "_ClassifySpheres", "_CollectVisible", "_ClassifyBoxArrays",
                                  "_CollectVisibleArrays"};
    QTR::kernels::ForEachBinding([&](const char* owner, const char* pointer, auto, auto&) {
      if (std::strcmp(owner, "vFrustum") != 0) return;
      for (const char* name : fuzzed)
        if (std::strcmp(name, pointer) == 0) return;
      std::fprintf(stderr, "the frustum fuzzer does not call vFrustum::%s: add it\n", pointer);
      std::abort();
    });
    std::vector<const QTR::kernels::KernelSet*> running;
    for (const QTR::kernels::KernelSet* set : QTR::kernels::kKernelSets)
      if (ostrel_test::ProcessorRuns(*set)) running.push_back(set);
    return running;
  }();

  ostrel_test::InputReader in(data, size);
  const std::uint8_t environment = in.Byte();
  vFrustum f;
  {
    ostrel_test::ScopedFloatEnvironment scoped(environment);
    f = ReadFrustum(in);
  }

  std::uint32_t seed = 2166136261u;  // FNV-1a of the input
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  ostrel_test::FrustumCases cases(f, seed);
  std::vector<vBoxVolume> boxes(kVolumes);
  std::vector<vTSphere<float>> spheres(kVolumes);
  for (std::size_t i = 0; i < kVolumes; ++i) {
    if (i < kReadVolumes) {
      float v[6];
      for (float& x : v) x = in.Value<float>();
      boxes[i] = vBoxVolume(vTPoint3<float>(v[0], v[1], v[2]), vTPoint3<float>(v[3], v[4], v[5]));
      spheres[i] = vTSphere<float>(vTPoint3<float>(v[0], v[1], v[2]), v[3]);
    } else {
      boxes[i] = cases.Box();
      spheres[i] = cases.Sphere();
    }
  }
  // Start somewhere in the arrays, so that heads and tails vary.
  const std::size_t first = seed % 9, n = kVolumes - first - (seed >> 8) % 9;

  // The same boxes as six arrays.
  std::vector<float> coordinates[6];
  for (std::size_t i = first; i < first + n; ++i) {
    const vBoxVolume& b = boxes[i];
    const float v[6] = {b.center.x, b.center.y, b.center.z, b.dimensions.x, b.dimensions.y, b.dimensions.z};
    for (int k = 0; k < 6; ++k) coordinates[k].push_back(v[k]);
  }
  const vBoxArrays boxArrays = {coordinates[0].data(), coordinates[1].data(), coordinates[2].data(),
                                coordinates[3].data(), coordinates[4].data(), coordinates[5].data()};

  std::vector<std::uint8_t> perObjectBoxes(n), perObjectSpheres(n), batch(n);
  std::vector<std::uint32_t> visible(n);
  {
    ostrel_test::ScopedFloatEnvironment scoped(environment);
    std::size_t expectedVisible = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const vBoxVolume& b = boxes[first + i];
      const vTSphere<float>& s = spheres[first + i];
      perObjectBoxes[i] = static_cast<std::uint8_t>(f.Classify(b));
      perObjectSpheres[i] = static_cast<std::uint8_t>(f.Classify(s));
      if (perObjectBoxes[i] != ostrel_test::ReferenceContainment(f.planes, b.center.x, b.center.y, b.center.z,
                                                                 b.dimensions.x, b.dimensions.y, b.dimensions.z,
                                                                 false)) {
        std::fprintf(stderr, "box %a %a %a | %a %a %a: %d\n", b.center.x, b.center.y, b.center.z, b.dimensions.x,
                     b.dimensions.y, b.dimensions.z, perObjectBoxes[i]);
        for (const auto& p : f.planes)
          std::fprintf(stderr, "  plane %a %a %a %a\n", p.normal.x, p.normal.y, p.normal.z, p.d);
        Finding("Classify(box) differs from the stated steps");
      }
      if (perObjectSpheres[i] !=
          ostrel_test::ReferenceContainment(f.planes, s.center.x, s.center.y, s.center.z, s.radius, 0, 0, true))
        Finding("Classify(sphere) differs from the stated steps");
      expectedVisible += perObjectBoxes[i] != eOutside;
    }
    for (const QTR::kernels::KernelSet* set : sets) {
      set->classifyBoxes(f, boxes.data() + first, n, batch.data());
      for (std::size_t i = 0; i < n; ++i)
        if (batch[i] != perObjectBoxes[i]) {
          std::fprintf(stderr, "%s kernel, box %zu: %d, per object %d\n", set->name, i, batch[i], perObjectBoxes[i]);
          Finding("ClassifyBoxes differs from Classify");
        }
      set->classifySpheres(f, spheres.data() + first, n, batch.data());
      for (std::size_t i = 0; i < n; ++i)
        if (batch[i] != perObjectSpheres[i]) {
          std::fprintf(stderr, "%s kernel, sphere %zu: %d, per object %d\n", set->name, i, batch[i],
                       perObjectSpheres[i]);
          Finding("ClassifySpheres differs from Classify");
        }
      for (int arrays = 0; arrays < 2; ++arrays) {
        const std::size_t count = arrays ? set->collectVisibleArrays(f, boxArrays, n, visible.data())
                                         : set->collectVisible(f, boxes.data() + first, n, visible.data());
        if (count != expectedVisible) Finding("CollectVisible counts differently");
        std::size_t j = 0;
        for (std::size_t i = 0; i < n; ++i)
          if (perObjectBoxes[i] != eOutside && visible[j++] != i) Finding("CollectVisible lists other indices");
      }
      set->classifyBoxArrays(f, boxArrays, n, batch.data());
      for (std::size_t i = 0; i < n; ++i)
        if (batch[i] != perObjectBoxes[i]) {
          std::fprintf(stderr, "%s kernel, box %zu of the arrays: %d, per object %d\n", set->name, i, batch[i],
                       perObjectBoxes[i]);
          Finding("ClassifyBoxes over arrays differs from Classify");
        }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    CheckExactBox(f, boxes[first + i], perObjectBoxes[i]);
    CheckExactSphere(f, spheres[first + i], perObjectSpheres[i]);
  }
  return 0;
}

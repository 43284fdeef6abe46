// ClassifyBoxes of 65 536 boxes (the scene of BatchBenchmarks.cpp) through
// the kernel table's load-time set, timed: the same source built natively
// (x86-64: the default SSE2 set) and for WebAssembly (the SIMD128 set, run
// under node), so that scripts/bench-wasm.sh compares the two on one
// machine. A plain timing loop, not Google Benchmark: there is no Google
// Benchmark for Emscripten to link. Prints one line, the median over the
// repetitions of the nanoseconds per box, the fastest repetition, and a
// checksum of the answers (the same on both: the same bits).
//
//   ostrel_classify_timing [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"

namespace {

using namespace QTR;

constexpr std::size_t kCount = 65536;

vFrustum BenchFrustum() {
  // Perspective (fov 60 degrees, aspect 1.5, near 1, far 200, depth 0..1)
  // looking down -z from the origin: about half of the boxes are visible.
  const double g = 1.0 / 0.5773502691896258, n = 1.0, f = 200.0;
  vTMatrix44<double, false> m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  m(0, 0) = g / 1.5;
  m(1, 1) = g;
  m(2, 2) = f / (n - f);
  m(2, 3) = f * n / (n - f);
  m(3, 2) = -1;
  return vFrustum::FromViewProjection(m, eZeroToOne);
}

// lo + (hi - lo) * u for u in [0, 1) from 24 bits of the engine: the same
// boxes with every C++ library (the standard distributions are not).
float Uniform(std::mt19937& engine, float lo, float hi) {
  return lo + (hi - lo) * (static_cast<float>(engine() >> 8) * 0x1p-24f);
}

std::vector<vBoxVolume> Boxes() {
  std::vector<vBoxVolume> boxes(kCount);
  std::mt19937 engine(5);
  for (vBoxVolume& box : boxes) {
    const float cx = Uniform(engine, -150, 150), cy = Uniform(engine, -150, 150), cz = Uniform(engine, -220, 20);
    const float ex = Uniform(engine, 0.1f, 3), ey = Uniform(engine, 0.1f, 3), ez = Uniform(engine, 0.1f, 3);
    box = vBoxVolume(vTPoint3<float>(cx, cy, cz), vTPoint3<float>(ex, ey, ez));
  }
  return boxes;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const vFrustum frustum = BenchFrustum();
  const std::vector<vBoxVolume> boxes = Boxes();
  std::vector<std::uint8_t> out(kCount);
  using Clock = std::chrono::steady_clock;
  // Enough calls per repetition for some tens of milliseconds.
  constexpr int kCalls = 100;
  for (int warm = 0; warm < kCalls; ++warm) frustum.ClassifyBoxes(boxes.data(), kCount, out.data());
  std::vector<double> perBox;
  for (int r = 0; r < repetitions; ++r) {
    const Clock::time_point start = Clock::now();
    for (int call = 0; call < kCalls; ++call) frustum.ClassifyBoxes(boxes.data(), kCount, out.data());
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    perBox.push_back(ns / (double(kCalls) * kCount));
  }
  std::sort(perBox.begin(), perBox.end());
  unsigned sum = 0;
  for (std::uint8_t c : out) sum = sum * 31 + c;
  std::printf("%.4f ns/box (median of %d; fastest %.4f), answers %08x\n", perBox[perBox.size() / 2], repetitions,
              perBox[0], sum);
  return 0;
}

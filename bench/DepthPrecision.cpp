// Depth resolution in float, measured: for a perspective with near plane 0.1
// in each depth range, far plane 10^5 or at infinity, the length along the
// view axis, just beyond distance d, of the run of distances that share one
// float depth from ProjectPoint (the matrix in float, every step rounded in
// float as the library computes it). Prints a Markdown table, the source of
// docs/depth-precision.md.
//
//   build/default/bench/ostrel_depth_precision
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"

namespace {

using namespace QTR;

float DepthAt(const vMatrix44f& projection, float distance) {
  return ProjectPoint(projection, vTPoint3<float>(0.0f, 0.0f, -distance)).z;
}

float Step(float x, std::uint32_t ulps) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits += ulps;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y;
}

// The least distance d' > d (in float steps) whose depth differs from d's:
// doubling, then bisection over the count of float steps.
float NextChange(const vMatrix44f& projection, float d) {
  const float depth = DepthAt(projection, d);
  std::uint32_t high = 1;
  while (DepthAt(projection, Step(d, high)) == depth) {
    if (high >= (1u << 30)) return INFINITY;
    high *= 2;
  }
  std::uint32_t low = high / 2;  // depth unchanged at low (or low = 0)
  while (high - low > 1) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (DepthAt(projection, Step(d, mid)) == depth)
      low = mid;
    else
      high = mid;
  }
  return Step(d, high);
}

// The width of the run of distances that share one float depth, for the
// first whole run beyond d: from one change of depth to the next.
double Resolution(const vMatrix44f& projection, float d) {
  const float first = NextChange(projection, d);
  return double(NextChange(projection, first)) - double(first);
}

}  // namespace

int main() {
  const float zNear = 0.1f, zFar = 1e5f;
  const float distances[] = {1.0f, 10.0f, 100.0f, 1000.0f, 1e4f, 1e5f};
  const struct {
    const char* name;
    EDepthRange range;
  } ranges[] = {{"[-1, 1]", eMinusOneToOne}, {"[0, 1]", eZeroToOne}, {"[1, 0] reversed", eOneToZero}};
  std::printf("| depth range | far plane |");
  for (float d : distances) std::printf(" d = %g |", double(d));
  std::printf("\n|---|---|");
  for (std::size_t i = 0; i < sizeof distances / sizeof *distances; ++i) std::printf("---|");
  std::printf("\n");
  for (const auto& r : ranges) {
    for (int infinite = 0; infinite < 2; ++infinite) {
      const vMatrix44f projection = infinite ? vMatrix44f::PerspectiveInfinite(1.0f, 1.0f, zNear, r.range)
                                             : vMatrix44f::Perspective(1.0f, 1.0f, zNear, zFar, r.range);
      std::printf("| %s | %s |", r.name, infinite ? "infinite" : "1e5");
      for (float d : distances) std::printf(" %.2g |", Resolution(projection, d));
      std::printf("\n");
    }
  }
  std::printf("\nFloat's own step at each distance (the coordinate's resolution):");
  for (float d : distances) std::printf(" %g: %.2g;", double(d), double(Step(d, 1)) - double(d));
  std::printf("\n");
  return 0;
}

// Differential fuzzer of the culling decisions (OstrelMath/Culling.h)
// against exact dyadic arithmetic: the input seeds a generator of cameras,
// boxes, spheres, triangle clusters and oriented boxes, and every claim of
// every answer is checked exactly by the oracles of support/CullingOracle.h:
//  - screen rectangles of boxes and spheres hold every point in front of the
//    near plane, at a depth never nearer; the batch form gives the same bits;
//  - no cluster with a front-facing triangle is reported back-facing;
//  - an oriented box is eOutside only beyond a plane, eInside only inside
//    all six; a ray misses or hits an oriented box only outside the margin;
//  - oriented boxes reported apart are separated exactly (nearly parallel
//    edges and touching boxes among the cases);
//  - spheres, oriented boxes and boxes from points, merged spheres and boxes
//    and transformed oriented boxes hold what they enclose, exactly.
// The counts per family are printed at exit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "support/CullingOracle.h"

namespace ostrel_test {
namespace {

using namespace culling_oracle;

Tally gTally;

struct Report {
  ~Report() {
    const Tally& t = gTally;
    std::fprintf(stderr,
                 "culling fuzzer, exact-checked decisions, 0 wrong: screen boxes %llu, screen spheres %llu, cones %llu "
                 "(%llu back-facing), oriented classify %llu (%llu outside, %llu inside), oriented rays %llu (%llu "
                 "misses), overlaps %llu (%llu apart, %llu sharing a point), enclosing volumes %llu\n",
                 t.screenBoxes, t.screenSpheres, t.cones, t.backFacing, t.orientedClassify, t.outside, t.inside,
                 t.orientedRays, t.rayMisses, t.overlaps, t.apart, t.touching, t.enclosing);
  }
} gReport;

void Run(const char* (*check)(Generator&, Tally&), Generator& g, int cases) {
  for (int i = 0; i < cases; ++i)
    if (const char* wrong = check(g, gTally)) {
      std::fprintf(stderr, "culling fuzzer: %s\n", wrong);
      std::abort();
    }
}

}  // namespace
}  // namespace ostrel_test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel_test;
  InputReader in(data, size);
  Generator g{std::mt19937_64(in.Payload(8))};
  Run(CheckScreenBox, g, 16);
  Run(CheckScreenSphere, g, 16);
  Run(CheckCones, g, 2);
  Run(CheckOrientedClassify, g, 16);
  Run(CheckOrientedRay, g, 16);
  Run(CheckOverlaps, g, 16);
  Run(CheckEnclosing, g, 2);
  return 0;
}

// The peer loops of the culling benchmarks (CullingPeers.cpp, built twice:
// -O3 -DNDEBUG into namespace culling_peers, and -O3 -DNDEBUG -march=native
// into culling_peers_native), over raw arrays only. An oriented box is 15
// floats as users keep one for these tests: centre (3), half extents (3) and
// the three unit axes (9, axis by axis); a plane is four floats (n, d).
#pragma once

#include <cstddef>
#include <cstdint>

#define OSTREL_CULLING_PEER_DECLARATIONS                                                                        \
  /* Each box's centre and axes against each of the six planes, the usual                                       \
     projected-radius test: out[i] = 0 outside, 1 intersecting, 2 inside. */                                    \
  void PlainClassifyOrientedBoxes(const float* planes, const float* boxes, std::size_t n, std::uint8_t* out);   \
  /* The textbook separating-axis test of two oriented boxes over the 15 axes,                                  \
     with its epsilon added to the rotation's absolute values: pairs[2i] and                                    \
     pairs[2i + 1]; returns the number of overlapping pairs. */                                                 \
  std::size_t TextbookOverlaps(const float* boxes, const std::uint32_t* pairs, std::size_t n);                  \
  /* The box corners through the view-projection matrix (column-major 16                                        \
     floats), divided by w, their min and max in window pixels: min x, y,                                       \
     max x, y per box (boxes as centre and half extents, six floats). */                                        \
  void PlainProjectBoxes(const float* viewProjection, const float* viewport, const float* boxes, std::size_t n, \
                         float* rects);

namespace culling_peers {
OSTREL_CULLING_PEER_DECLARATIONS
}
namespace culling_peers_native {
OSTREL_CULLING_PEER_DECLARATIONS
}

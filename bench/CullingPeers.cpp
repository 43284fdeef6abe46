// The peers' loops of the culling benchmarks, compiled as their users
// compile them (CullingPeers.h); CULLING_PEERS_NAMESPACE says which build.
#include "CullingPeers.h"

#include <algorithm>
#include <cmath>

namespace CULLING_PEERS_NAMESPACE {

// Scaling a plane by a positive factor scales d and r alike, so the plane normals need not be unit
// length.
void PlainClassifyOrientedBoxes(const float* planes, const float* boxes, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* b = boxes + 15 * i;
    // Starts as inside; a plane can only lower the result.
    std::uint8_t result = 2;
    for (int p = 0; p < 6; ++p) {
      const float* q = planes + 4 * p;
      const float d = q[0] * b[0] + q[1] * b[1] + q[2] * b[2] + q[3];
      // Half the box's extent along the normal. With normal (1, 0, 0), axes along x, y, z and half
      // extents (1, 2, 3), r is 1: d = -2 gives 0, d = 0.5 gives 1, and d = 1 leaves 2.
      const float r = b[3] * std::fabs(q[0] * b[6] + q[1] * b[7] + q[2] * b[8]) +
                      b[4] * std::fabs(q[0] * b[9] + q[1] * b[10] + q[2] * b[11]) +
                      b[5] * std::fabs(q[0] * b[12] + q[1] * b[13] + q[2] * b[14]);
      // Being wholly behind one plane settles the box, so the remaining planes are skipped.
      if (d < -r) {
        result = 0;
        break;
      }
      // No break here: a later plane may still put the box outside.
      if (d < r) result = 1;
    }
    out[i] = result;
  }
}

namespace {

// The textbook test: a's frame, R = a's axes . b's axes, AbsR with an
// epsilon against nearly parallel edges, then the 15 axes in order.
bool TestOBBOBB(const float* a, const float* b) {
  // For parallel edges the cross product vanishes and both sides of the test are near zero, where
  // rounding alone could report a gap. The epsilon widens the radii, so doubtful cases count as
  // overlapping.
  constexpr float kEpsilon = 1e-6f;
  const float* ca = a;
  const float* ea = a + 3;
  const float* ua = a + 6;
  const float* cb = b;
  const float* eb = b + 3;
  const float* ub = b + 6;
  float R[3][3], AbsR[3][3];
  // Column j of R is b's axis j expressed in a's frame.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R[i][j] = ua[3 * i] * ub[3 * j] + ua[3 * i + 1] * ub[3 * j + 1] + ua[3 * i + 2] * ub[3 * j + 2];
  const float d[3] = {cb[0] - ca[0], cb[1] - ca[1], cb[2] - ca[2]};
  float t[3];
  for (int i = 0; i < 3; ++i) t[i] = d[0] * ua[3 * i] + d[1] * ua[3 * i + 1] + d[2] * ua[3 * i + 2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) AbsR[i][j] = std::fabs(R[i][j]) + kEpsilon;
  float ra, rb;
  // a's own axes: its radius there is simply its half extent.
  for (int i = 0; i < 3; ++i) {
    ra = ea[i];
    rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  // b's axes: the roles swap, and t is projected onto column i of R.
  for (int i = 0; i < 3; ++i) {
    ra = ea[0] * AbsR[0][i] + ea[1] * AbsR[1][i] + ea[2] * AbsR[2][i];
    rb = eb[i];
    if (std::fabs(t[0] * R[0][i] + t[1] * R[1][i] + t[2] * R[2][i]) > ra + rb) return false;
  }
  // From here the axes are cross products, first a's axis 0 with each of b's. In a's frame, axis 0
  // x b's axis 0 is (0, -R[2][0], R[1][0]), hence the two terms in t. The crossed axes' own
  // extents drop out, being perpendicular to it. The axis is not normalized, since its length
  // scales both sides equally.
  ra = ea[1] * AbsR[2][0] + ea[2] * AbsR[1][0];
  rb = eb[1] * AbsR[0][2] + eb[2] * AbsR[0][1];
  if (std::fabs(t[2] * R[1][0] - t[1] * R[2][0]) > ra + rb) return false;
  ra = ea[1] * AbsR[2][1] + ea[2] * AbsR[1][1];
  rb = eb[0] * AbsR[0][2] + eb[2] * AbsR[0][0];
  if (std::fabs(t[2] * R[1][1] - t[1] * R[2][1]) > ra + rb) return false;
  ra = ea[1] * AbsR[2][2] + ea[2] * AbsR[1][2];
  rb = eb[0] * AbsR[0][1] + eb[1] * AbsR[0][0];
  if (std::fabs(t[2] * R[1][2] - t[1] * R[2][2]) > ra + rb) return false;
  ra = ea[0] * AbsR[2][0] + ea[2] * AbsR[0][0];
  rb = eb[1] * AbsR[1][2] + eb[2] * AbsR[1][1];
  if (std::fabs(t[0] * R[2][0] - t[2] * R[0][0]) > ra + rb) return false;
  ra = ea[0] * AbsR[2][1] + ea[2] * AbsR[0][1];
  rb = eb[0] * AbsR[1][2] + eb[2] * AbsR[1][0];
  if (std::fabs(t[0] * R[2][1] - t[2] * R[0][1]) > ra + rb) return false;
  ra = ea[0] * AbsR[2][2] + ea[2] * AbsR[0][2];
  rb = eb[0] * AbsR[1][1] + eb[1] * AbsR[1][0];
  if (std::fabs(t[0] * R[2][2] - t[2] * R[0][2]) > ra + rb) return false;
  ra = ea[0] * AbsR[1][0] + ea[1] * AbsR[0][0];
  rb = eb[1] * AbsR[2][2] + eb[2] * AbsR[2][1];
  if (std::fabs(t[1] * R[0][0] - t[0] * R[1][0]) > ra + rb) return false;
  ra = ea[0] * AbsR[1][1] + ea[1] * AbsR[0][1];
  rb = eb[0] * AbsR[2][2] + eb[2] * AbsR[2][0];
  if (std::fabs(t[1] * R[0][1] - t[0] * R[1][1]) > ra + rb) return false;
  ra = ea[0] * AbsR[1][2] + ea[1] * AbsR[0][2];
  rb = eb[0] * AbsR[2][1] + eb[1] * AbsR[2][0];
  if (std::fabs(t[1] * R[0][2] - t[0] * R[1][2]) > ra + rb) return false;
  // The comparisons are strict, so boxes that just touch count as overlapping.
  return true;
}

}  // namespace

std::size_t TextbookOverlaps(const float* boxes, const std::uint32_t* pairs, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += TestOBBOBB(boxes + 15 * pairs[2 * i], boxes + 15 * pairs[2 * i + 1]);
  return count;
}

void PlainProjectBoxes(const float* m, const float* viewport, const float* boxes, std::size_t n, float* rects) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* b = boxes + 6 * i;
    // Inverted infinite bounds let the first corner set both ends.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of corner pick the signs: 5 is binary 101, giving +x, -y, +z.
      const float x = b[0] + ((corner & 4) ? b[3] : -b[3]), y = b[1] + ((corner & 2) ? b[4] : -b[4]),
                  z = b[2] + ((corner & 1) ? b[5] : -b[5]);
      const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
      const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
      const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
      // Maps [-1, 1] onto the viewport's width: with origin 0 and width 800, 0.5 lands at 600.
      const float sx = viewport[0] + (cx / cw + 1) * 0.5f * viewport[2];
      // Window y runs downwards, so the sign flips: with origin 0 and height 600, 0.5 lands at
      // 150.
      const float sy = viewport[1] + (1 - cy / cw) * 0.5f * viewport[3];
      lo[0] = std::min(lo[0], sx), lo[1] = std::min(lo[1], sy), hi[0] = std::max(hi[0], sx),
      hi[1] = std::max(hi[1], sy);
    }
    rects[4 * i] = lo[0], rects[4 * i + 1] = lo[1], rects[4 * i + 2] = hi[0], rects[4 * i + 3] = hi[1];
  }
}

}  // namespace CULLING_PEERS_NAMESPACE

// ClassifyCones, ProjectBounds over boxes and the box of transformed points
// on every kernel set against the plain references of their stated steps, bit for bit, over edge values (NaN,
// infinities, -0, subnormals, squares that overflow), every count up to a few groups and every alignment of the array.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "OstrelMath/Culling.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

using namespace QTR;
namespace kernels = QTR::kernels;

// The stated steps, one float operation at a time.
std::uint8_t Reference(const vPoint3f& eye, const vNormalCone& c) {
  // volatile makes every intermediate a stored float, so the compiler cannot fuse a product with a
  // sum or carry extra precision; either would change bits that the kernels must match.
  volatile float wx = c.apex.x - eye.x, wy = c.apex.y - eye.y, wz = c.apex.z - eye.z;
  volatile float p0 = wx * c.axis.x, p1 = wy * c.axis.y, p2 = wz * c.axis.z;
  volatile float s01 = p0 + p1, along = s01 + p2;
  volatile float a01 = std::fabs(wx) + std::fabs(wy), l1 = a01 + std::fabs(wz);
  // The margin grows with the size of apex - eye: for w = (0, 0, 5) it is 5 * 2^-18, about 1.9e-5.
  // The added 2^-100 keeps it above zero when the eye sits on the apex.
  volatile float scaled = 0x1p-18f * l1, margin = scaled + 0x1p-100f;
  volatile float excess = along - margin;
  volatile float q0 = wx * wx, q1 = wy * wy, q2 = wz * wz, q01 = q0 + q1, length2 = q01 + q2;
  volatile float c2 = c.cutoff * c.cutoff, bound = c2 * length2, e2 = excess * excess;
  // Compares along / |w| with the cutoff in squared form, without a root or a division. Squaring
  // drops the sign, hence the separate test of excess. For w = (0, 0, 5), axis (0, 0, 1) and
  // cutoff 0.5, 6.25 < about 25 gives 1. NaN fails the comparisons, and an overflowed length2
  // makes bound infinite or NaN, so both give 0.
  return (0.0f < excess && bound < e2) ? 1 : 0;
}

class CullingKernels : public KernelSetTest {};

TEST_P(CullingKernels, ClassifyConesGivesTheStatedStepsBits) {
  const float edges[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         1e-40f,
                         -1e-40f,
                         1e30f,
                         -1e30f,
                         3e38f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         0.5f,
                         1e-20f};
  std::mt19937_64 engine(3);
  std::uniform_real_distribution<float> u(-10, 10), unit(0, 1);
  auto value = [&](bool edgy) { return edgy ? edges[engine() % (sizeof edges / sizeof edges[0])] : u(engine); };
  std::vector<vNormalCone> storage(80);
  for (int round = 0; round < 200; ++round) {
    const bool edgy = round % 3 == 0;
    for (vNormalCone& c : storage) {
      c.apex = vPoint3f(value(edgy && engine() % 4 == 0), u(engine), u(engine));
      const float ax = u(engine), ay = u(engine), az = u(engine), l = std::sqrt(ax * ax + ay * ay + az * az);
      c.axis = vVector3f(ax / l, ay / l, edgy && engine() % 5 == 0 ? value(true) : az / l);
      c.cutoff = edgy && engine() % 5 == 0 ? value(true) : unit(engine);
    }
    const vPoint3f eye(value(edgy && engine() % 6 == 0), u(engine), u(engine));
    // Offsets of 0 to 28 bytes step through the float-aligned positions in a 32-byte block; n from
    // 0 to 39 covers the empty run and tails that fill no whole group.
    const std::size_t offset = 4 * (engine() % 8), n = engine() % 40;
    // A run of cones at any float alignment: copied to an offset of a buffer.
    std::vector<unsigned char> bytes((n + 2) * sizeof(vNormalCone) + 32);
    std::memcpy(bytes.data() + offset, storage.data(), n * sizeof(vNormalCone));
    const vNormalCone* cones = reinterpret_cast<const vNormalCone*>(bytes.data() + offset);
    // 7 is neither of the two answers, so an entry left unwritten fails the comparison, and the
    // extra last one catches a write beyond n.
    std::vector<std::uint8_t> out(n + 1, 7);
    Set().classifyCones(eye, cones, n, out.data());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], Reference(eye, storage[i])) << "cone " << i << " of " << n;
    ASSERT_EQ(out[n], 7) << "wrote past the end";
  }
}

// ProjectBounds of a box by its stated steps, one float operation at a time
// (the kernels' order; minps/maxps take the second operand on NaN).
float Min(float a, float b) { return a < b ? a : b; }
// On equal operands, too, the second comes back: Max(0, -0) is -0. The order of arguments in the
// calls below is therefore part of the expected bits.
float Max(float a, float b) { return a > b ? a : b; }

// Returns 0 with a widened rectangle and nearest depth, or 1 with the whole viewport when some
// corner's w is not clearly positive, as for a box behind the eye. Dimensions act as half extents,
// and a negative one counts by its magnitude.
std::uint8_t ReferenceBox(const vBoxVolume& box, const vMatrix44f& M, const vViewport& vp, EDepthRange range,
                          vScreenBounds& out) {
  const float c[3] = {box.center.x, box.center.y, box.center.z};
  const float h[3] = {std::fabs(box.dimensions.x), std::fabs(box.dimensions.y), std::fabs(box.dimensions.z)};
  float corner[4][8], error[4];
  for (unsigned r = 0; r < 4; ++r) {
    const float p0 = M(r, 0) * c[0], p1 = M(r, 1) * c[1], p2 = M(r, 2) * c[2];
    const float centre = ((p0 + p1) + p2) + M(r, 3);
    const float e0 = M(r, 0) * h[0], e1 = M(r, 1) * h[1], e2 = M(r, 2) * h[2];
    // The bound uses the magnitudes of the terms and not their sum, since large terms that cancel
    // leave a small corner with a large error.
    const float size = (((std::fabs(p0) + std::fabs(p1)) + std::fabs(p2)) + std::fabs(M(r, 3))) +
                       ((std::fabs(e0) + std::fabs(e1)) + std::fabs(e2));
    error[r] = 0x1p-19f * size + 0x1p-100f;
    // Bits 4, 2 and 1 of k choose the signs of e0, e1 and e2: corner 5 is centre + e0 - e1 + e2.
    for (int k = 0; k < 8; ++k) {
      const float a = (k & 4) ? centre + e0 : centre - e0;
      const float b = (k & 2) ? a + e1 : a - e1;
      corner[r][k] = (k & 1) ? b + e2 : b - e2;
    }
  }
  // An infinite or NaN viewport makes this false and sends every box to the fallback.
  bool front = std::fabs(vp.x) + std::fabs(vp.y) + (std::fabs(vp.width) + std::fabs(vp.height)) <
               std::numeric_limits<float>::infinity();
  float least = corner[3][0], inverse[8];
  for (int k = 0; k < 8; ++k) {
    // With each w above nine times its error, low stays above about eight times that error and is
    // a positive divisor. NaN fails the test.
    front = front && 9.0f * error[3] < corner[3][k];
    least = Min(least, corner[3][k]);
    // Multiplying by a reciprocal rounds differently from dividing directly, so the two are not
    // interchangeable here. A w of 0 gives infinity, but then front is false and the fallback
    // reads none of it.
    inverse[k] = 1.0f / corner[3][k];
  }
  const float low = least - error[3];
  float lo[3], hi[3];
  for (int r = 0; r < 3; ++r) {
    float a = corner[r][0] * inverse[0], b = a;
    for (int k = 1; k < 8; ++k) {
      const float q = corner[r][k] * inverse[k];
      a = Min(a, q);
      b = Max(b, q);
    }
    const float K = Max(std::fabs(a), std::fabs(b));
    // A quotient x / w is off by about (error of x + |x / w| * error of w) / w. K stands for the
    // largest quotient and low for the smallest w, so one value serves all eight corners.
    const float E = ((error[r] + K * error[3]) / low) * 1.25f + 0x1p-21f * K + 0x1p-100f;
    const float grow = E + 0x1p-20f * (K + 1.0f);
    lo[r] = a - grow;
    hi[r] = b + grow;
  }
  // Maps -1..1 to the viewport with y flipped, so the top edge comes from hi[1]: at height 1080,
  // hi[1] = 0.5 gives vp.y + 270.
  const float xa = vp.x + ((lo[0] + 1.0f) * 0.5f) * vp.width, xb = vp.x + ((hi[0] + 1.0f) * 0.5f) * vp.width;
  const float ya = vp.y + ((1.0f - hi[1]) * 0.5f) * vp.height, yb = vp.y + ((1.0f - lo[1]) * 0.5f) * vp.height;
  const float kx = Max(std::fabs(lo[0]), std::fabs(hi[0])) + 1.0f, ky = Max(std::fabs(lo[1]), std::fabs(hi[1])) + 1.0f;
  // A second margin, for the rounding of that mapping: with vp.x = 0, width 1920 and edges at -1
  // and 1 it is about 0.0037.
  const float ex = 0x1p-20f * (std::fabs(vp.x) + kx * std::fabs(vp.width)) + 0x1p-100f;
  const float ey = 0x1p-20f * (std::fabs(vp.y) + ky * std::fabs(vp.height)) + 0x1p-100f;
  const float ez = 0x1p-20f * (Max(std::fabs(lo[2]), std::fabs(hi[2])) + 1.0f);
  if (front) {
    out.x0 = Min(xa, xb) - ex, out.y0 = Min(ya, yb) - ey, out.x1 = Max(xa, xb) + ex, out.y1 = Max(ya, yb) + ey;
    // The depth kept is the nearest one, moved further towards the near end. With eOneToZero near
    // is 1, so the largest value counts; otherwise the smallest does. For eMinusOneToOne a low of
    // 0 becomes 0.5 before the margin.
    if (range == eOneToZero)
      out.depth = Min(hi[2] + ez, 1.0f);
    else
      out.depth = Max((range == eMinusOneToOne ? lo[2] * 0.5f + 0.5f : lo[2]) - ez, 0.0f);
    return 0;
  }
  const float wex = 0x1p-22f * (std::fabs(vp.x) + std::fabs(vp.width));
  const float wey = 0x1p-22f * (std::fabs(vp.y) + std::fabs(vp.height));
  out.x0 = Min(vp.x, vp.x + vp.width) - wex, out.x1 = Max(vp.x, vp.x + vp.width) + wex;
  out.y0 = Min(vp.y, vp.y + vp.height) - wey, out.y1 = Max(vp.y, vp.y + vp.height) + wey;
  out.depth = range == eOneToZero ? 1.0f : 0.0f;
  return 1;
}

// a != a holds for NaN alone, so any NaN matches any other; memcmp tells -0 from 0, which == would
// not.
bool SameFloat(float a, float b) { return (a != a && b != b) || std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(CullingKernels, ProjectBoxesGivesTheStatedStepsBits) {
  std::mt19937_64 engine(4);
  std::uniform_real_distribution<float> u(-30, 30), e(0, 4);
  const float edges[] = {0.0f,
                         -0.0f,
                         1e-40f,
                         1e30f,
                         -3e38f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (int round = 0; round < 300; ++round) {
    const EDepthRange range = static_cast<EDepthRange>(round % 3);
    vMatrix44f M;
    vMatrix44f::MultiplyAB(
        M, vMatrix44f::Perspective(1.0f, 1.5f, 0.1f, 100.0f, range),
        vMatrix44f::LookAt(vPoint3f(u(engine), u(engine), 40), vPoint3f(0, 0, 0), vVector3f(0, 1, 0)));
    // Every seventeenth round the height is an edge value: infinity and NaN drive all boxes into
    // the fallback, and 0 leaves a rectangle only as high as its margins.
    const vViewport vp{0, 0, 1920, round % 17 == 0 ? edges[engine() % 7] : 1080};
    const std::size_t n = engine() % 30;
    std::vector<vBoxVolume> boxes(n);
    for (vBoxVolume& b : boxes) {
      b = vBoxVolume(vPoint3f(u(engine), u(engine), u(engine)), vPoint3f(e(engine), -e(engine), e(engine)));
      if (engine() % 6 == 0) b.center.y = edges[engine() % 7];
      if (engine() % 9 == 0) b.dimensions.z = edges[engine() % 7];
    }
    std::vector<vScreenBounds> out(n + 1);
    std::vector<std::uint8_t> reaches(n + 1, 7);
    Set().projectBoxes(boxes.data(), n, M, vp, range, out.data(), reaches.data());
    for (std::size_t i = 0; i < n; ++i) {
      vScreenBounds expected;
      ASSERT_EQ(reaches[i], ReferenceBox(boxes[i], M, vp, range, expected)) << i;
      ASSERT_TRUE(SameFloat(out[i].x0, expected.x0) && SameFloat(out[i].y0, expected.y0) &&
                  SameFloat(out[i].x1, expected.x1) && SameFloat(out[i].y1, expected.y1) &&
                  SameFloat(out[i].depth, expected.depth))
          << "box " << i << " of " << n << ": " << out[i].x0 << " " << expected.x0;
    }
    ASSERT_EQ(reaches[n], 7) << "wrote past the end";
    // Without the flags.
    Set().projectBoxes(boxes.data(), n, M, vp, range, out.data(), nullptr);
  }
}

// Every set against the default set, bit for bit, with edge values among
// the boxes (the exact oracle of CullingExactTest checks the answers).
TEST_P(CullingKernels, ClassifyOrientedBoxesAgreesWithTheDefaultSet) {
  std::mt19937_64 engine(6);
  std::uniform_real_distribution<float> u(-60, 60), e(0, 5), q(-1, 1);
  const float edges[] = {0.0f,
                         -0.0f,
                         1e-40f,
                         1e-20f,
                         3e38f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  const vFrustum frustum =
      vFrustum::FromViewProjection(vMatrix44f::Perspective(1.0f, 1.5f, 0.1f, 100.0f, eZeroToOne), eZeroToOne);
  for (int round = 0; round < 100; ++round) {
    const std::size_t n = engine() % 40;
    std::vector<vOrientedBox> boxes(n);
    for (vOrientedBox& b : boxes) {
      // The quaternions are not normalised and one extent is zero or negative, so the sets must
      // agree on such input too.
      b = {vPoint3f(u(engine), u(engine), -std::fabs(u(engine))), vVector3f(e(engine), -e(engine), e(engine)),
           vQuatf(q(engine), q(engine), q(engine), q(engine))};
      if (engine() % 5 == 0) b.rotation.w = edges[engine() % 7];
      if (engine() % 7 == 0) b.center.x = edges[engine() % 7];
    }
    std::vector<std::uint8_t> got(n + 1, 7), expected(n + 1, 7);
    Set().classifyOrientedBoxes(frustum, boxes.data(), n, got.data());
    kernels::kDefaultSet.classifyOrientedBoxes(frustum, boxes.data(), n, expected.data());
    ASSERT_EQ(got, expected);
    // Ties the batch answers to the single-box call, which also gives the default set something
    // other than itself to agree with.
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], static_cast<std::uint8_t>(frustum.Classify(boxes[i])));
  }
}

// vBoxVolume::FromPoints with a matrix by its stated steps.
vBoxVolume ReferenceBoxOfPoints(const vMatrix44f& M, const std::vector<vPoint3f>& points) {
  vBoxVolume out;
  // Without points the answer is the default-constructed box, not one built from the infinite
  // starting limits.
  if (points.empty()) return out;
  for (unsigned r = 0; r < 3; ++r) {
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    bool nan = false;
    for (const vPoint3f& p : points) {
      const float a = M(r, 0) * p.x, b = M(r, 1) * p.y, c = M(r, 2) * p.z;
      const float v = ((a + b) + c) + M(r, 3);
      const float e = 0x1p-19f * (((std::fabs(a) + std::fabs(b)) + std::fabs(c)) + std::fabs(M(r, 3))) + 0x1p-100f;
      // Min and Max below return lo and hi when v is NaN, so without this flag a NaN point would
      // vanish from the box.
      nan = nan || v != v;
      lo = Min(v - e, lo);
      hi = Max(v + e, hi);
    }
    // Halving before adding keeps the centre finite where lo + hi would overflow, as with both at
    // 3e38.
    const float c = lo * 0.5f + hi * 0.5f;
    // The centre is rounded, so the distances to the two ends can differ; the larger is taken and
    // moved up one float to cover the rounding of the subtraction.
    const float h = std::nextafter(Max(hi - c, c - lo), std::numeric_limits<float>::infinity());
    out.center[r] = nan ? std::numeric_limits<float>::quiet_NaN() : c;
    out.dimensions[r] = nan ? std::numeric_limits<float>::quiet_NaN() : h;
  }
  return out;
}

TEST_P(CullingKernels, BoxOfPointsGivesTheStatedStepsBits) {
  std::mt19937_64 engine(8);
  std::uniform_real_distribution<float> u(-100, 100);
  const float edges[] = {
      0.0f, -0.0f, 1e-40f, 3e38f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (int round = 0; round < 300; ++round) {
    // The fourth row stays 0, 0, 0, 1. About a quarter of the other entries become 0, which
    // matters because 0 times an infinite coordinate is NaN.
    vMatrix44f M = vMatrix44f::kIdentity;
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 4; ++c) M(r, c) = engine() % 4 == 0 ? 0.0f : u(engine) * 0.05f;
    std::vector<vPoint3f> points(engine() % 40);
    for (vPoint3f& p : points) {
      p = vPoint3f(u(engine), u(engine), u(engine));
      if (round % 4 == 0 && engine() % 8 == 0) p.y = edges[engine() % 6];
    }
    vBoxVolume got;
    Set().boxOfPoints(got, M, points.data(), points.size());
    const vBoxVolume expected = ReferenceBoxOfPoints(M, points);
    for (unsigned k = 0; k < 3; ++k) {
      ASSERT_TRUE(SameFloat(got.center[k], expected.center[k])) << round << " axis " << k;
      ASSERT_TRUE(SameFloat(got.dimensions[k], expected.dimensions[k])) << round << " axis " << k;
    }
  }
}

// The TEST_P bodies above run only through an instantiation such as this one.
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(CullingKernels);

}  // namespace
}  // namespace ostrel_test

// ClassifyCones on every kernel set against the plain reference of its
// stated steps, bit for bit, over edge values (NaN, infinities, -0,
// subnormals, squares that overflow), every count up to a few groups and
// every alignment of the array.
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

// The stated steps, one float operation at a time.
std::uint8_t Reference(const vPoint3f& eye, const vNormalCone& c) {
  volatile float wx = c.apex.x - eye.x, wy = c.apex.y - eye.y, wz = c.apex.z - eye.z;
  volatile float p0 = wx * c.axis.x, p1 = wy * c.axis.y, p2 = wz * c.axis.z;
  volatile float s01 = p0 + p1, along = s01 + p2;
  volatile float a01 = std::fabs(wx) + std::fabs(wy), l1 = a01 + std::fabs(wz);
  volatile float scaled = 0x1p-18f * l1, margin = scaled + 0x1p-100f;
  volatile float excess = along - margin;
  volatile float q0 = wx * wx, q1 = wy * wy, q2 = wz * wz, q01 = q0 + q1, length2 = q01 + q2;
  volatile float c2 = c.cutoff * c.cutoff, bound = c2 * length2, e2 = excess * excess;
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
    const std::size_t offset = 4 * (engine() % 8), n = engine() % 40;
    // A run of cones at any float alignment: copied to an offset of a buffer.
    std::vector<unsigned char> bytes((n + 2) * sizeof(vNormalCone) + 32);
    std::memcpy(bytes.data() + offset, storage.data(), n * sizeof(vNormalCone));
    const vNormalCone* cones = reinterpret_cast<const vNormalCone*>(bytes.data() + offset);
    std::vector<std::uint8_t> out(n + 1, 7);
    Set().classifyCones(eye, cones, n, out.data());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], Reference(eye, storage[i])) << "cone " << i << " of " << n;
    ASSERT_EQ(out[n], 7) << "wrote past the end";
  }
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(CullingKernels);

}  // namespace
}  // namespace ostrel_test

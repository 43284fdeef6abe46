// The strided point transform and the indexed nearest box on every kernel
// set: per-element bits of the single calls over interleaved vertices, every
// chunk boundary, in place; the subset's nearest box against a loop of single
// Intersect calls, with ties inside and across the gathered chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/Transforms.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr float kInf = std::numeric_limits<float>::infinity();
const std::size_t kCounts[] = {0, 1, 5, 31, 32, 33, 63, 64, 65, 130};

// An interleaved vertex: a tag before the position, a normal and a texture
// coordinate after it, so that a write outside the position shows.
template <typename T>
struct Vertex {
  std::uint32_t tag;
  T position[3];
  T normal[3];
  float uv[2];
};

template <typename T, bool A>
void CheckStrided(std::uint32_t seed) {
  RandomOperands<T> random(seed);
  vTMatrix44<T, A> M;
  for (unsigned i = 0; i < 16; ++i) M.m[i] = random.Mixed(20);
  M.m[3] = M.m[7] = M.m[11] = 0;
  M.m[15] = 1;
  for (std::size_t n : kCounts) {
    std::vector<Vertex<T>> in(n + 1), out(n + 1);
    std::vector<vTPoint3<T>> packed(n);
    for (std::size_t i = 0; i <= n; ++i) {
      in[i].tag = static_cast<std::uint32_t>(i);
      for (int k = 0; k < 3; ++k) in[i].position[k] = random.Mixed(20), in[i].normal[k] = T(k);
      in[i].uv[0] = in[i].uv[1] = 0.5f;
      out[i] = {0xabcdefu, {9, 9, 9}, {7, 7, 7}, {3, 3}};
    }
    TransformPoints(M, &in[0].position, sizeof(Vertex<T>), &out[0].position, sizeof(Vertex<T>), n);
    for (std::size_t i = 0; i < n; ++i) {
      const vTPoint3<T> expected =
          TransformPoint(M, vTPoint3<T>(in[i].position[0], in[i].position[1], in[i].position[2]));
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameResult(out[i].position[k], expected[k])) << "n " << n << " i " << i;
      ASSERT_EQ(out[i].tag, 0xabcdefu) << "only the positions are written";
      ASSERT_EQ(out[i].normal[2], T(7));
      packed[i] = expected;
    }
    ASSERT_EQ(out[n].position[0], T(9)) << "nothing past n";
    // In place, with the same stride.
    TransformPoints(M, &in[0].position, sizeof(Vertex<T>), &in[0].position, sizeof(Vertex<T>), n);
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameResult(in[i].position[k], packed[i][k]));
    // Packed to interleaved: a stride of exactly one point.
    std::vector<Vertex<T>> scattered(n + 1);
    TransformPoints(M, &in[0].position, sizeof(Vertex<T>), &scattered[0].position, sizeof(Vertex<T>), n);
    std::vector<vTPoint3<T>> gathered(n);
    TransformPoints(M, packed.data(), sizeof(vTPoint3<T>), gathered.data(), sizeof(vTPoint3<T>), n);
    std::vector<vTPoint3<T>> array(n);
    TransformPoints(M, packed.data(), array.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameResult(gathered[i][k], array[i][k]));
  }
}

class GatheredForms : public KernelSetTest {};

TEST_P(GatheredForms, StridedTransformPointsGivesTheSingleCallsBits) {
  const ScopedKernelSet scoped(Set());
  CheckStrided<float, false>(1);
  CheckStrided<float, true>(2);
  CheckStrided<double, false>(3);
  CheckStrided<double, true>(4);
}

// Boxes along the x axis, many with equal entry t (copies and boxes with the
// same near face), a few with specials.
std::vector<vBoxVolume> Boxes(std::size_t n, std::uint32_t seed) {
  RandomOperands<float> random(seed);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> offset(-2, 2), size(0.5f, 2);
  std::vector<vBoxVolume> boxes;
  for (std::size_t i = 0; i < n; ++i) {
    vPoint3f c(float(engine() % 40), offset(engine), offset(engine)), h(size(engine), size(engine), size(engine));
    if (engine() % 4 == 0) h.x = 1, c.x = float(engine() % 8) + 1;  // equal near faces: ties
    if (engine() % 10 == 0) c[engine() % 3] = random.Special();
    boxes.emplace_back(c, h);
  }
  return boxes;
}

TEST_P(GatheredForms, IndexedClosestBoxIsTheNearestOfTheSubsetFirstListedOnTies) {
  const ScopedKernelSet scoped(Set());
  const std::vector<vBoxVolume> boxes = Boxes(400, 5);
  std::mt19937 engine(6);
  const vRayf rays[] = {{{-5, 0, 0}, {1, 0, 0}},
                        {{-5, 0.5f, -0.5f}, {1, 0.01f, 0.02f}},
                        {{50, 0, 0}, {-1, 0, 0}},
                        {{-5, 0, 0}, {0, 0, 1}},
                        {{-5, 0, 0}, {1, -0.0f, 0}}};
  int ties = 0, hits = 0;
  for (const vRayf& ray : rays)
    for (std::size_t n : kCounts)
      for (int trial = 0; trial < 4; ++trial) {
        std::vector<std::uint32_t> indices(n);
        for (auto& i : indices) i = static_cast<std::uint32_t>(engine() % boxes.size());
        if (trial == 3) std::sort(indices.begin(), indices.end());
        bool expectedFound = false;
        vTRayHit<float> expected{0, 0, 0, 0};
        for (std::size_t k = 0; k < n; ++k) {
          float t;
          if (!Intersect(ray, boxes[indices[k]], 0.0f, kInf, t)) continue;
          ties += expectedFound && t == expected.t && indices[k] != expected.index;
          if (!expectedFound || t < expected.t) expected = {indices[k], t, 0, 0};
          expectedFound = true;
        }
        vTRayHit<float> hit{99999, 99, 99, 99};
        ASSERT_EQ(ClosestBox(ray, boxes.data(), indices.data(), n, 0.0f, kInf, hit), expectedFound) << "n " << n;
        if (!expectedFound) {
          ASSERT_EQ(hit.index, 99999u) << "written on a miss";
          continue;
        }
        ++hits;
        ASSERT_EQ(hit.index, expected.index) << "n " << n << " trial " << trial;
        ASSERT_EQ(bits::Bits(hit.t), bits::Bits(expected.t));
        ASSERT_EQ(hit.u, 0.0f);
        // The whole array gives the same t for the same set of boxes.
        if (trial == 3 && n != 0) {
          vTRayHit<float> whole;
          std::vector<vBoxVolume> subset;
          for (std::uint32_t i : indices) subset.push_back(boxes[i]);
          ASSERT_TRUE(ClosestBox(ray, subset.data(), n, 0.0f, kInf, whole));
          ASSERT_EQ(bits::Bits(whole.t), bits::Bits(hit.t));
        }
      }
  EXPECT_GT(hits, 20);
  EXPECT_GT(ties, 0) << "the boxes should include equal hits";
  // A tie across two chunks: the box listed first wins, whatever its index.
  std::vector<std::uint32_t> twins(40, 0);
  std::vector<vBoxVolume> pair = {vBoxVolume(vPoint3f(5, 0, 0), vPoint3f(1, 1, 1)),
                                  vBoxVolume(vPoint3f(5, 0, 0), vPoint3f(1, 1, 1)),
                                  vBoxVolume(vPoint3f(100, 0, 0), vPoint3f(1, 1, 1))};
  for (auto& i : twins) i = 2;
  twins[3] = 1;
  twins[35] = 0;
  vTRayHit<float> hit;
  ASSERT_TRUE(ClosestBox(rays[0], pair.data(), twins.data(), twins.size(), 0.0f, kInf, hit));
  EXPECT_EQ(hit.index, 1u);
  std::swap(twins[3], twins[35]);
  ASSERT_TRUE(ClosestBox(rays[0], pair.data(), twins.data(), twins.size(), 0.0f, kInf, hit));
  EXPECT_EQ(hit.index, 0u) << "box 0 is now listed first";
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(GatheredForms);

}  // namespace
}  // namespace ostrel_test

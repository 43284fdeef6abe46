// Batch calls from many threads, each on its own range of shared arrays, the
// way the README and docs/behaviour.md split work: classification, visible lists, box transforms
// and array products read shared input and write disjoint parts of shared
// output. The result must be that of one thread over the whole arrays.
// Once per kernel set. The preset tsan runs this suite under
// ThreadSanitizer, which reports any race; the set is installed before the
// threads start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "OstrelMath/Frustum.h"
#include "reference/RandomOperands.h"
#include "support/CameraMatrices.h"
#include "support/FrustumCases.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr unsigned kThreads = 8;
constexpr std::size_t kCount = 4099;  // not a multiple of the threads or of the lanes

struct Outputs {
  std::vector<std::uint8_t> boxes, spheres;
  std::vector<std::uint32_t> visible;  // per range, concatenated after the call
  std::vector<vBoxVolume> transformed;
  std::vector<vMatrix44d> products;
  std::vector<vMatrix44f> productsF;
};

class BatchConcurrency : public KernelSetTest {
 protected:
  void SetUp() override {
    KernelSetTest::SetUp();
    if (IsSkipped()) return;
    m_Installed = std::make_unique<ScopedKernelSet>(Set());  // before any thread starts
    const ostrel_test::Camera c{{1, 2, 3}, {0, 0, -20}, {0, 1, 0}, 1.1, 1.3, 0.5, 80.0, eMinusOneToOne};
    m_Frustum = vFrustum::FromViewProjection(ostrel_test::ViewProjection(c), c.range);
    ostrel_test::FrustumCases cases(m_Frustum, 77);
    ostrel_test::RandomOperands<double> random(78);
    ostrel_test::RandomOperands<float> randomF(79);
    m_Boxes.resize(kCount);
    m_Spheres.resize(kCount);
    m_Matrices.resize(kCount);
    m_A.resize(kCount);
    m_B.resize(kCount);
    m_AF.resize(kCount);
    m_BF.resize(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
      m_Boxes[i] = cases.Box();
      m_Spheres[i] = cases.Sphere();
      randomF.Matrix(m_Matrices[i].m);
      random.Matrix(m_A[i].m);
      random.Matrix(m_B[i].m);
      randomF.Matrix(m_AF[i].m);
      randomF.Matrix(m_BF[i].m);
    }
  }
  // Every batch call over [begin, end).
  void Run(Outputs& o, std::size_t begin, std::size_t end, std::vector<std::uint32_t>& visible) const {
    const std::size_t n = end - begin;
    m_Frustum.ClassifyBoxes(m_Boxes.data() + begin, n, o.boxes.data() + begin);
    m_Frustum.ClassifySpheres(m_Spheres.data() + begin, n, o.spheres.data() + begin);
    visible.resize(n);
    visible.resize(m_Frustum.CollectVisible(m_Boxes.data() + begin, n, visible.data()));
    for (std::uint32_t& index : visible) index += static_cast<std::uint32_t>(begin);
    vBoxVolume::TransformArray(o.transformed.data() + begin, m_Boxes.data() + begin, n, m_Matrices.data() + begin);
    vBoxVolume::TransformArray(o.transformed.data() + begin, o.transformed.data() + begin, n, m_Matrices[0]);
    vMatrix44d::MultiplyArray(o.products.data() + begin, m_A.data() + begin, m_B.data() + begin, n);
    vMatrix44f::MultiplyArray(o.productsF.data() + begin, m_AF.data() + begin, m_BF.data() + begin, n);
  }

  Outputs Fresh() const {
    Outputs o;
    o.boxes.assign(kCount, 0xFF);
    o.spheres.assign(kCount, 0xFF);
    o.transformed.assign(kCount, vBoxVolume());
    o.products.resize(kCount);
    o.productsF.resize(kCount);
    return o;
  }

  std::unique_ptr<ScopedKernelSet> m_Installed;
  vFrustum m_Frustum;
  std::vector<vBoxVolume> m_Boxes;
  std::vector<vTSphere<float>> m_Spheres;
  std::vector<vMatrix44f> m_Matrices;
  std::vector<vMatrix44d> m_A, m_B;
  std::vector<vMatrix44f> m_AF, m_BF;
};

TEST_P(BatchConcurrency, ThreadsOnDisjointRangesGiveTheSingleThreadResult) {
  Outputs single = Fresh();
  Run(single, 0, kCount, single.visible);

  for (int round = 0; round < 5; ++round) {
    Outputs shared = Fresh();
    std::vector<std::vector<std::uint32_t>> visible(kThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t) {
      const std::size_t begin = kCount * t / kThreads, end = kCount * (t + 1) / kThreads;
      threads.emplace_back([&, t, begin, end] { Run(shared, begin, end, visible[t]); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const auto& part : visible) shared.visible.insert(shared.visible.end(), part.begin(), part.end());

    EXPECT_EQ(shared.boxes, single.boxes);
    EXPECT_EQ(shared.spheres, single.spheres);
    EXPECT_EQ(shared.visible, single.visible);
    for (std::size_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(std::memcmp(&shared.transformed[i].center, &single.transformed[i].center, 24), 0) << i;
      ASSERT_TRUE(vMatrix44d::BitwiseEqual(shared.products[i], single.products[i])) << i;
      ASSERT_TRUE(vMatrix44f::BitwiseEqual(shared.productsF[i], single.productsF[i])) << i;
    }
  }
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(BatchConcurrency);

}  // namespace
}  // namespace ostrel_test

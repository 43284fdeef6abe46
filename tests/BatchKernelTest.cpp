// Batch kernels of every kernel set against the per-object operations, bit
// for bit (transforms, products) and answer for answer (classification):
// every n of the tails, heads at every offset, n = 0, aliasing, no write
// past the end; and their bindings through the kernel table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "OstrelMath/Frustum.h"
#include "OstrelMath/StreamedActivation.h"
#include "kernels/KernelSets.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/CameraMatrices.h"
#include "support/FrustumCases.h"
#include "support/KernelSetTest.h"
#include "support/ProcessorFeatures.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vFrustum;
using QTR::vTSphere;
using QTR::kernels::KernelSet;

// Counts that cover empty, every tail of 4 and 8 lanes, and longer runs.
const std::size_t kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 17, 23, 31, 32, 33, 64, 100, 257};
// A head moves the start of the input by that many elements, so the same data is read from other
// addresses and cut into other tails. The farthest reach is 7 + 257 = 264 elements, plus two more
// in the transform test, so inputs of 300 are enough; longer heads or counts need larger inputs.
const std::size_t kHeads[] = {0, 1, 2, 3, 5, 7};
// Fills the answer bytes before a call, so a kernel that stores a whole group of answers at the
// tail shows up as a changed byte past n.
constexpr std::uint8_t kCanary = 0xA5;

// Set() gives the kernel set under test. The helpers build their results from fixed values and
// seeds alone, so every set faces the same data.
class BatchKernels : public KernelSetTest {
 protected:
  // The range handed to FromViewProjection is read from the camera itself, so it cannot drift from
  // the one the camera carries.
  static vFrustum Frustum() {
    const ostrel_test::Camera c{{3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, 1.0, 16.0 / 9, 0.1, 500.0, QTR::eZeroToOne};
    return vFrustum::FromViewProjection(ostrel_test::ViewProjection(c), c.range);
  }
  // The cases are generated from f, so pass the same frustum that the boxes are later classified
  // against.
  static std::vector<vBoxVolume> Boxes(const vFrustum& f, std::size_t n, std::uint32_t seed) {
    ostrel_test::FrustumCases cases(f, seed);
    std::vector<vBoxVolume> boxes;
    for (std::size_t i = 0; i < n; ++i) boxes.push_back(cases.Box());
    return boxes;
  }
};

TEST_P(BatchKernels, ClassifyBoxesGivesThePerObjectAnswers) {
  const vFrustum f = Frustum();
  const std::vector<vBoxVolume> boxes = Boxes(f, 300, 11);
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      // Sixteen spare bytes follow the n answers. They also keep the vector non-empty at n = 0,
      // where all sixteen must stay as they were.
      std::vector<std::uint8_t> out(n + 16, kCanary);
      Set().classifyBoxes(f, boxes.data() + head, n, out.data());
      // The kernel was given a pointer already moved by head, so out[i] belongs to boxes[head +
      // i]: with head 3, out[0] answers for boxes[3].
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], f.Classify(boxes[head + i])) << "head " << head << " n " << n << " box " << i;
      for (std::size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], kCanary) << "written past n = " << n;
    }
}

TEST_P(BatchKernels, ClassifySpheresGivesThePerObjectAnswers) {
  const vFrustum f = Frustum();
  ostrel_test::FrustumCases cases(f, 12);
  std::vector<vTSphere<float>> spheres;
  for (int i = 0; i < 300; ++i) spheres.push_back(cases.Sphere());
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      std::vector<std::uint8_t> out(n + 16, kCanary);
      Set().classifySpheres(f, spheres.data() + head, n, out.data());
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], f.Classify(spheres[head + i])) << "head " << head << " n " << n << " sphere " << i;
      for (std::size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], kCanary) << "written past n = " << n;
    }
}

// The batch kernels skip the margin's clamp for a group whose volumes are all
// small enough for the frustum's margin scale, a bound that moves with the
// size of the normals: planes scaled by powers of two from tiny to past the
// float range (and one not finite) give the per-object answers, over groups
// that take either path (ordinary boxes, huge ones, infinities and NaN).
TEST_P(BatchKernels, ClassificationKeepsThePerObjectAnswersAtEveryScaleOfThePlanes) {
  const float kScales[] = {0x1p-90f, 0x1p-30f, 1.0f, 0x1p20f, 0x1p60f, 0x1p100f, 0x1p120f, 0x1p127f};
  const vFrustum base = Frustum();
  for (int variant = 0; variant < 9; ++variant) {
    vFrustum f = base;
    for (int p = 0; p < 6; ++p) {
      const float s = variant < 8 ? kScales[variant] : 1.0f;
      f.planes[p].normal.x *= s, f.planes[p].normal.y *= s, f.planes[p].normal.z *= s;
      f.planes[p].d *= s;
    }
    if (variant == 8) f.planes[3].normal.y = __builtin_inff();
    std::vector<vBoxVolume> boxes = Boxes(f, 200, 40 + variant);
    std::vector<vTSphere<float>> spheres;
    ostrel_test::FrustumCases cases(f, 60 + variant);
    for (int i = 0; i < 200; ++i) spheres.push_back(cases.Sphere());
    for (int i = 0; i < 200; i += 9) {  // volumes at the edge of the clamp's bound
      const float e = std::ldexp(1.0f, 90 + i % 40);
      boxes[i] = vBoxVolume(QTR::vTPoint3<float>(e, -1, 2), QTR::vTPoint3<float>(1, e, 3));
      spheres[i] = vTSphere<float>(QTR::vTPoint3<float>(-e, 1, 2), e);
    }
    std::vector<std::uint8_t> out(200);
    Set().classifyBoxes(f, boxes.data(), boxes.size(), out.data());
    for (std::size_t i = 0; i < boxes.size(); ++i) ASSERT_EQ(out[i], f.Classify(boxes[i])) << variant << " box " << i;
    Set().classifySpheres(f, spheres.data(), spheres.size(), out.data());
    for (std::size_t i = 0; i < spheres.size(); ++i)
      ASSERT_EQ(out[i], f.Classify(spheres[i])) << variant << " sphere " << i;
  }
}

TEST_P(BatchKernels, CollectVisibleListsTheBoxesNotOutsideInOrder) {
  const vFrustum f = Frustum();
  const std::vector<vBoxVolume> boxes = Boxes(f, 300, 13);
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      std::vector<std::uint32_t> expected;
      // Indices count from the pointer given to the kernel, not from the start of the vector, so i
      // is stored without head. Any answer but eOutside puts the box on the list.
      for (std::size_t i = 0; i < n; ++i)
        if (f.Classify(boxes[head + i]) != QTR::eOutside) expected.push_back(static_cast<std::uint32_t>(i));
      std::vector<std::uint32_t> indices(n + 4, 0xDEADBEEFu);
      const std::size_t count = Set().collectVisible(f, boxes.data() + head, n, indices.data());
      // This has to be fatal and come first: the next loop reads expected up to count.
      ASSERT_EQ(count, expected.size()) << "head " << head << " n " << n;
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(indices[i], expected[i]);
      // The check starts at n, not at count, which leaves the kernel free to write the slots
      // between them. With n = 8 and 3 visible boxes, indices[3] to indices[7] may hold anything,
      // while indices[8] to indices[11] must keep their fill.
      for (std::size_t i = n; i < indices.size(); ++i) ASSERT_EQ(indices[i], 0xDEADBEEFu) << "written past n";
    }
}

// The same boxes as six arrays (each with its own head offset, so that the
// arrays' alignments differ from one another).
struct BoxArrays {
  std::vector<float> cx, cy, cz, hx, hy, hz;
  explicit BoxArrays(const std::vector<vBoxVolume>& boxes) {
    for (const vBoxVolume& b : boxes) {
      cx.push_back(b.center.x), cy.push_back(b.center.y), cz.push_back(b.center.z);
      hx.push_back(b.dimensions.x), hy.push_back(b.dimensions.y), hz.push_back(b.dimensions.z);
    }
  }
  QTR::vBoxArrays From(std::size_t head) const {
    return {cx.data() + head, cy.data() + head, cz.data() + head, hx.data() + head, hy.data() + head, hz.data() + head};
  }
};

TEST_P(BatchKernels, ClassifyBoxArraysGivesTheObjectAnswers) {
  const vFrustum f = Frustum();
  const std::vector<vBoxVolume> boxes = Boxes(f, 300, 14);
  const BoxArrays arrays(boxes);
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      std::vector<std::uint8_t> out(n + 16, kCanary);
      Set().classifyBoxArrays(f, arrays.From(head), n, out.data());
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[i], f.Classify(boxes[head + i])) << "head " << head << " n " << n << " box " << i;
      for (std::size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], kCanary) << "written past n = " << n;
    }
}

TEST_P(BatchKernels, CollectVisibleOverArraysListsWhatTheObjectFormLists) {
  const vFrustum f = Frustum();
  const std::vector<vBoxVolume> boxes = Boxes(f, 300, 15);
  const BoxArrays arrays(boxes);
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      std::vector<std::uint32_t> expected(n + 4, 0xDEADBEEFu), indices(n + 4, 0xDEADBEEFu);
      const std::size_t expectedCount = Set().collectVisible(f, boxes.data() + head, n, expected.data());
      const std::size_t count = Set().collectVisibleArrays(f, arrays.From(head), n, indices.data());
      ASSERT_EQ(count, expectedCount) << "head " << head << " n " << n;
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(indices[i], expected[i]);
      for (std::size_t i = n; i < indices.size(); ++i) ASSERT_EQ(indices[i], 0xDEADBEEFu) << "written past n";
    }
}

// Random matrices with specials, and boxes with specials: the bits of
// operator*= in all six values (any NaN for a NaN, as everywhere: which NaN
// comes out of an operation with two is not fixed), the vtable pointer
// untouched.
TEST_P(BatchKernels, TransformArrayGivesTheBitsOfTheBoxProduct) {
  ostrel_test::RandomOperands<float> random(21);
  ostrel_test::RandomFloats floats(22);
  std::vector<vBoxVolume> in(300);
  for (auto& b : in)
    b = vBoxVolume(QTR::vTPoint3<float>(floats.Any(), floats.Any(), floats.Any()),
                   QTR::vTPoint3<float>(floats.Any(), floats.Any(), floats.Any()));
  std::vector<QTR::vTMatrix44<float, false>> matrices(300);
  for (auto& m : matrices) random.Matrix(m.m);
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts) {
      // One flag chooses a matrix per box or one matrix for all, the other whether the target is
      // the source itself; all four pairings run for each head and count.
      for (bool each : {false, true})
        for (bool inPlace : {false, true}) {
          std::vector<vBoxVolume> out(n + 2, vBoxVolume(QTR::vTPoint3<float>(7, 7, 7), QTR::vTPoint3<float>(7, 7, 7)));
          // A fresh copy for each run: an in-place call overwrites source, while the expected
          // values still come from the unchanged in. The copied boxes beyond n let the in-place
          // run be checked past its end too.
          std::vector<vBoxVolume> source(in.begin() + head, in.begin() + head + n + 2);
          vBoxVolume* target = inPlace ? source.data() : out.data();
          if (each)
            Set().transformBoxesEach(target, source.data(), n, matrices.data() + head);
          else
            Set().transformBoxes(target, source.data(), n, matrices[head]);
          for (std::size_t i = 0; i < n; ++i) {
            vBoxVolume expected = in[head + i];
            expected *= each ? matrices[head + i] : matrices[head];
            // Reads six floats in a row from center.x, so it relies on dimensions following center
            // without a gap.
            ASSERT_EQ(ostrel_test::FirstMismatch(&target[i].center.x, &expected.center.x, 6), -1)
                << "head " << head << " n " << n << " box " << i << (each ? " each" : "")
                << (inPlace ? " in place" : "");
            ASSERT_EQ(target[i].GetBVType(), vBoxVolume::eBox);
          }
          const vBoxVolume& after = target[n];  // the first box past n is untouched
          // One arm is an element and the other a temporary, so the conditional yields a temporary
          // copy; binding it to a const reference keeps it alive for the comparison below.
          const vBoxVolume& before =
              inPlace ? in[head + n] : vBoxVolume(QTR::vTPoint3<float>(7, 7, 7), QTR::vTPoint3<float>(7, 7, 7));
          // The 24 bytes are the six floats of centre and half extents. Comparing bytes matters
          // here, since a NaN in the box would not compare equal to itself.
          ASSERT_EQ(std::memcmp(&after.center, &before.center, 24), 0) << "written past n = " << n;
        }
    }
}

// MultiplyArray of every matrix type against the reference product.
template <typename M>
void ExpectMultiplyArray(typename M::MultiplyArrayFunction kernel) {
  using T = typename M::value_type;
  ostrel_test::RandomOperands<T> random(31);
  std::vector<M> A(300), B(300);
  for (std::size_t i = 0; i < A.size(); ++i) {
    random.Matrix(A[i].m);
    random.Matrix(B[i].m);
  }
  for (std::size_t head : kHeads)
    for (std::size_t n : kCounts)
      for (int alias = 0; alias < 4; ++alias) {  // out distinct, out = A, out = B, out = A = B
        std::vector<M> a(A.begin() + head, A.begin() + head + n + 1), b(B.begin() + head, B.begin() + head + n + 1);
        // In case 3 the kernel gets one array as both operands, so b takes a's values first and
        // the expected product becomes a[i] times a[i].
        if (alias == 3) b = a;
        std::vector<M> expected(n + 1), out(n + 1);
        // Computed before the kernel runs, because in cases 1 to 3 the kernel overwrites an
        // operand.
        for (std::size_t i = 0; i < n; ++i) ostrel_test::ReferenceProduct(a[i].m, b[i].m, expected[i].m);
        for (auto& m : out) std::memset(m.m, 0x5A, sizeof m.m);
        // Taken after the fill and before the call: this is the element just past n in whichever
        // array is about to be written.
        const M past = alias == 0 ? out[n] : (alias == 2 ? b[n] : a[n]);
        M* target = alias == 0 ? out.data() : (alias == 2 ? b.data() : a.data());
        kernel(target, a.data(), alias == 3 ? a.data() : b.data(), n);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_EQ(ostrel_test::FirstMismatch(target[i].m, expected[i].m), -1)
              << "head " << head << " n " << n << " element " << i << " alias " << alias;
        ASSERT_TRUE(M::BitwiseEqual(target[n], past)) << "written past n = " << n;
      }
}

TEST_P(BatchKernels, MultiplyArrayGivesTheBitsOfTheProduct) {
  // M has to be named, as it cannot be deduced from the type of the kernel pointer. A fatal
  // failure inside the helper leaves only the helper, so the other matrix types are still tried.
  ExpectMultiplyArray<QTR::vMatrix44f>(Set().productArrayF);
  ExpectMultiplyArray<QTR::vMatrix44fA>(Set().productArrayFA);
  ExpectMultiplyArray<QTR::vMatrix44d>(Set().productArrayD);
  ExpectMultiplyArray<QTR::vMatrix44dA>(Set().productArrayDA);
}

// The unaligned types at every offset their alignment allows.
TEST_P(BatchKernels, MultiplyArrayTakesAnyAlignmentOfTheUnalignedTypes) {
  ostrel_test::RandomOperands<float> random(41);
  alignas(64) unsigned char bufferA[64 * 20], bufferB[64 * 20], bufferOut[64 * 20];
  // The buffers start on a 64-byte boundary, so offset is the address modulo 64, and steps of 4
  // give 16 positions. At the last one 60 + 13 * 64 = 892 of the 1280 bytes are in use.
  for (std::size_t offset = 0; offset < 64; offset += 4) {
    auto* a = reinterpret_cast<QTR::vMatrix44f*>(bufferA + offset);
    auto* b = reinterpret_cast<QTR::vMatrix44f*>(bufferB + offset);
    auto* out = reinterpret_cast<QTR::vMatrix44f*>(bufferOut + offset);
    // 13 is odd and leaves a remainder after groups of 2, 4 or 8 matrices.
    const std::size_t n = 13;
    for (std::size_t i = 0; i < n; ++i) {
      random.Matrix(a[i].m);
      random.Matrix(b[i].m);
    }
    Set().productArrayF(out, a, b, n);
    for (std::size_t i = 0; i < n; ++i) {
      QTR::vMatrix44f expected;
      ostrel_test::ReferenceProduct(a[i].m, b[i].m, expected.m);
      ASSERT_EQ(ostrel_test::FirstMismatch(out[i].m, expected.m), -1) << "offset " << offset;
    }
  }
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(BatchKernels);

// The member calls go through the table: whichever set is installed, the
// answers are the same. (Which kernel each set puts behind each pointer is
// checked with every other pointer in KernelTableTest.cpp.)
TEST(BatchKernelTable, MemberCallsGiveTheSameAnswersWithEverySet) {
  const vFrustum f = vFrustum::FromViewProjection(
      ostrel_test::ViewProjection({{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1.2, 1.5, 0.5, 50.0, QTR::eMinusOneToOne}),
      QTR::eMinusOneToOne);
  ostrel_test::FrustumCases cases(f, 51);
  std::vector<vBoxVolume> boxes;
  for (int i = 0; i < 101; ++i) boxes.push_back(cases.Box());
  std::vector<std::uint8_t> byDefault(boxes.size());
  {
    const ostrel_test::ScopedKernelSet scope(QTR::kernels::kDefaultSet);
    f.ClassifyBoxes(boxes.data(), boxes.size(), byDefault.data());
  }
  for (const KernelSet* set : QTR::kernels::kKernelSets) {
    if (!ostrel_test::ProcessorRuns(*set)) continue;
    const ostrel_test::ScopedKernelSet scope(*set);
    std::vector<std::uint8_t> answers(boxes.size());
    f.ClassifyBoxes(boxes.data(), boxes.size(), answers.data());
    EXPECT_EQ(answers, byDefault) << set->name;
    std::vector<std::uint8_t> fromArrays(boxes.size());
    f.ClassifyBoxes(BoxArrays(boxes).From(0), boxes.size(), fromArrays.data());
    EXPECT_EQ(fromArrays, byDefault) << set->name << ", arrays";
  }
}

}  // namespace
}  // namespace ostrel_test

// The batch normal matrix on every kernel set: each element of
// ComputeNormalMatrices holds exactly the bits of ComputeNormalMatrix on the
// same operand (and of the plain reference), refused elements stay as they
// were where the answers land in invertible and become all NaN without it, and nothing outside [0, n) is
// touched; for every length that reaches the kernels' pairs and tails, at
// every array start the type allows, with out = M and with or without the
// answers.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/NormalMatrixReference.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/MatrixTestTypes.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

// `count` matrices starting `offset` bytes past a 64-byte boundary, so that
// the unaligned types are tried at every start their alignment allows.
template <typename M>
class MatrixArray {
 public:
  MatrixArray(std::size_t count, std::size_t offset)
      : m_Raw(static_cast<unsigned char*>(::operator new(count * sizeof(M) + 64, std::align_val_t(64)))),
        m_First(reinterpret_cast<M*>(m_Raw + offset)) {}
  ~MatrixArray() { ::operator delete(m_Raw, std::align_val_t(64)); }
  MatrixArray(const MatrixArray&) = delete;
  MatrixArray& operator=(const MatrixArray&) = delete;
  M* data() { return m_First; }
  M& operator[](std::size_t i) { return m_First[i]; }

 private:
  unsigned char* m_Raw;
  M* m_First;
};

// A pattern no kernel writes.
template <typename M>
M Sentinel(std::size_t i) {
  M m;
  for (int k = 0; k < 16; ++k) m.m[k] = static_cast<typename M::value_type>(1000 + 17 * k + static_cast<int>(i % 7));
  return m;
}

// Operands by kind, mixed in random order so that refused matrices land
// anywhere in a pair or a tail: random elements with specials (infinities,
// NaN, -0, subnormals), small integers (singular blocks, exact
// cancellations, signed zeros), subnormal and tiny elements throughout, a
// clean block with a special translation, and rows orthogonal.
template <typename T>
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : m_Random(seed), m_Engine(seed ^ 0xBA7Cull) {}
  void Next(T* out) {
    switch (std::uniform_int_distribution<int>(0, 4)(m_Engine)) {
      case 0:
        m_Random.Matrix(out);
        break;
      case 1:
        for (int k = 0; k < 16; ++k) out[k] = T(std::uniform_int_distribution<int>(-2, 2)(m_Engine));
        break;
      case 2:
        for (int k = 0; k < 16; ++k) {
          const T tiny = std::numeric_limits<T>::min() * T(std::uniform_int_distribution<int>(1, 64)(m_Engine));
          const int pick = std::uniform_int_distribution<int>(0, 2)(m_Engine);
          out[k] = pick == 0 ? m_Random.Special() : pick == 1 ? tiny : m_Random.Ordinary(3);
        }
        break;
      case 3:
        for (int k = 0; k < 16; ++k) out[k] = k >= 12 || k % 4 == 3 ? m_Random.Mixed(50) : m_Random.Ordinary(8);
        break;
      default:
        m_Random.OrthogonalAffine(out, T(0.001), T(1000));
        break;
    }
  }

 private:
  RandomOperands<T> m_Random;
  std::mt19937_64 m_Engine;
};

struct BatchCase {
  std::size_t n;
  bool inPlace;     // out = M
  bool answers;     // invertible not null
  unsigned starts;  // array starts tried: 0, 1, ... element sizes past 64 bytes (unaligned types)
};

// Lengths around every width's groups, their halves and the tails (29 =
// 16 + 8 + 4 + 1 floats, 14 = 8 + 4 + 2 doubles at 512 bits); a long one for
// many operands per call.
const BatchCase kCases[] = {
    {1, false, true, 4},    {1, true, false, 4},   {2, false, true, 4},    {3, false, true, 4},    {3, true, true, 4},
    {4, false, false, 4},   {5, true, true, 4},    {7, false, true, 4},    {8, true, false, 2},    {14, true, true, 4},
    {17, false, true, 4},   {17, true, true, 4},   {29, false, true, 4},   {64, false, false, 2},  {64, true, true, 2},
    {1001, false, true, 2}, {1001, true, true, 2}, {4096, false, true, 1}, {4096, true, false, 1},
};

class NormalMatricesBatch : public KernelSetTest {
 protected:
  // One call of ComputeNormalMatrices on n operands at array start `start`,
  // against ComputeNormalMatrix on each, with two guard elements after the
  // arrays and one bool after the answers.
  template <typename M>
  static void Check(const BatchCase& c, unsigned start, std::uint64_t seed) {
    using T = typename M::value_type;
    const std::size_t offset = alignof(M) > sizeof(T) ? 0 : start * sizeof(T);
    const std::size_t n = c.n, guards = 2;
    MatrixArray<M> in(n + guards, offset), out(n + guards, offset);
    std::vector<M> expected(n);
    // Plain bool storage: std::vector<bool> has no bool*.
    std::unique_ptr<bool[]> answers(new bool[n + 1]);
    std::vector<bool> expectedAnswers(n);
    Operands<T> operands(seed);
    for (std::size_t i = 0; i < n + guards; ++i) {
      if (i < n)
        operands.Next(in[i].m);
      else
        in[i] = Sentinel<M>(i);
      out[i] = Sentinel<M>(i + 3);
    }
    for (std::size_t i = 0; i < n; ++i) {
      expected[i] = c.inPlace ? in[i] : out[i];
      expectedAnswers[i] = M::ComputeNormalMatrix(expected[i], in[i]);
      M reference = c.inPlace ? in[i] : out[i];
      ASSERT_EQ(ReferenceNormalMatrix(in[i].m, reference.m), expectedAnswers[i]) << "operand " << i;
      ASSERT_EQ(FirstMismatch(reference.m, expected[i].m), -1)
          << "per-object kernel against the reference, operand " << i;
      answers[i] = !expectedAnswers[i];  // so that an answer never written shows
      // Without the answers a refusal must show in out itself.
      if (!c.answers && !expectedAnswers[i])
        for (T& e : expected[i].m) e = std::numeric_limits<T>::quiet_NaN();
    }
    answers[n] = true;

    M* target = c.inPlace ? in.data() : out.data();
    M::ComputeNormalMatrices(target, in.data(), n, c.answers ? answers.get() : nullptr);

    for (std::size_t i = 0; i < n; ++i) {
      const int index = FirstMismatch(target[i].m, expected[i].m);
      ASSERT_EQ(index, -1) << "element " << i << " of " << n << ", start " << start << (c.inPlace ? ", out = M" : "")
                           << ": m[" << index << "] got " << target[i].m[index] << " expected " << expected[i].m[index];
      if (c.answers) {
        ASSERT_EQ(answers[i], expectedAnswers[i]) << "invertible[" << i << "] of " << n;
      }
    }
    for (std::size_t i = n; i < n + guards; ++i) {
      ASSERT_EQ(FirstMismatch(in[i].m, Sentinel<M>(i).m), -1) << "M written past n";
      ASSERT_EQ(FirstMismatch(out[i].m, Sentinel<M>(i + 3).m), -1) << "out written past n";
    }
    ASSERT_TRUE(answers[n]) << "invertible written past n";
    if (!c.answers) {
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(answers[i], !expectedAnswers[i]) << "answers written";
    }
  }
};

TEST_P(NormalMatricesBatch, EveryElementHasThePerObjectBits) {
  ScopedKernelSet scoped(Set());
  ForEachMatrixType([&](auto tag) {
    using M = typename decltype(tag)::type;
    std::uint64_t seed = 20261224;
    for (const BatchCase& c : kCases) {
      for (unsigned start = 0; start < c.starts; ++start) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << (c.inPlace ? ", out = M" : "")
                                        << (c.answers ? ", invertible" : ", no invertible") << ", start " << start);
        Check<M>(c, start, ++seed);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  });
}

// The answers must be well mixed for the comparison to mean much: over the
// long case, at least one in eight of each, in both positions of a
// pair.
TEST(NormalMatricesBatchOperands, MixAcceptedAndRefused) {
  Operands<double> operands(20261224);
  std::size_t accepted[2] = {0, 0};
  for (std::size_t i = 0; i < 4096; ++i) {
    QTR::vMatrix44d in, out;
    operands.Next(in.m);
    accepted[i % 2] += ReferenceNormalMatrix(in.m, out.m);
  }
  for (std::size_t count : accepted) {
    EXPECT_GT(count, 2048u / 8);
    EXPECT_LT(count, 2048u * 7 / 8);
  }
}

TEST_P(NormalMatricesBatch, ZeroElementsTouchNothing) {
  ScopedKernelSet scoped(Set());
  ForEachMatrixType([&](auto tag) {
    using M = typename decltype(tag)::type;
    M::ComputeNormalMatrices(nullptr, nullptr, 0);
    M::ComputeNormalMatrices(nullptr, nullptr, 0, nullptr);
    M in = Sentinel<M>(0), out = Sentinel<M>(1);
    bool answer = true;
    M::ComputeNormalMatrices(&out, &in, 0, &answer);
    EXPECT_EQ(FirstMismatch(out.m, Sentinel<M>(1).m), -1);
    EXPECT_EQ(FirstMismatch(in.m, Sentinel<M>(0).m), -1);
    EXPECT_TRUE(answer);
  });
}

// A quiet NaN in one matrix of a group reaches its determinant: the group's
// test must refuse it without raising the invalid flag (an ordered
// signalling compare would), wherever in a group or a tail it sits, and the
// matrix's answer is the refusal.
TEST_P(NormalMatricesBatch, AQuietNaNIsRefusedWithoutRaisingInvalid) {
  ScopedKernelSet scoped(Set());
  ForEachMatrixType([&](auto tag) {
    using M = typename decltype(tag)::type;
    using T = typename M::value_type;
    for (std::size_t n : {2u, 3u, 4u, 8u, 16u, 31u}) {
      for (std::size_t nanAt = 0; nanAt < n; nanAt += 3) {
        std::vector<M> in(n), out(n);
        std::unique_ptr<bool[]> answers(new bool[n]);
        for (M& m : in) m = M::RotationZ(T(0.5)) * M::Translation(T(1), T(2), T(3));
        in[nanAt].m[5] = std::numeric_limits<T>::quiet_NaN();
        std::feclearexcept(FE_ALL_EXCEPT);
        M::ComputeNormalMatrices(out.data(), in.data(), n, answers.get());
#if defined(FE_INVALID)  // WebAssembly has no floating-point flags: the answers alone there
        const int raised = std::fetestexcept(FE_INVALID);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(raised, 0) << "n = " << n << ", NaN in " << nanAt;
#endif
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(answers[i], i != nanAt) << "n = " << n << ", element " << i;
      }
    }
  });
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(NormalMatricesBatch);

}  // namespace
}  // namespace ostrel_test

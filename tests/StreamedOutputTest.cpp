// The streamed path of MultiplyArray (outputs past the threshold in
// kernels/StreamedOutput.h, written with non-temporal stores) against the
// cached path, bit for bit, on every kernel set: one call over an array past
// the threshold against the same kernel called over pieces of it below the
// threshold, and in place. Operands carry infinities, NaNs, signed zeros and
// subnormals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "kernels/KernelSets.h"
#include "kernels/StreamedOutput.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

// Pieces of this many elements stay far below the threshold.
constexpr std::size_t kPiece = 1000;

// Past the threshold by an odd amount, so that the last chunk is partial.
template <typename Element>
std::size_t LargeCount() {
  return QTR::streaming::kThresholdBytes / sizeof(Element) + 37;
}

template <typename M>
std::vector<M> RandomMatrices(std::size_t n, std::uint64_t seed) {
  RandomOperands<typename M::value_type> random(seed);
  std::vector<M> v(n);
  for (M& m : v) random.Matrix(m.m);
  return v;
}

// Equal bits, element by element (a NaN must be the same NaN).
template <typename T>
void ExpectSameBits(const std::vector<T>& a, const std::vector<T>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0) << what << ": element " << i;
}

class StreamedOutput : public KernelSetTest {};

template <typename M>
void CheckProducts(typename M::MultiplyArrayFunction multiply) {
  const std::size_t n = LargeCount<M>();
  const std::vector<M> A = RandomMatrices<M>(n, 1), B = RandomMatrices<M>(n, 2);
#if defined(__SSE2__)
  ASSERT_TRUE(QTR::streaming::Streams(A.data(), n, sizeof(M)));  // the path under test
#else
  ASSERT_FALSE(QTR::streaming::Streams(A.data(), n, sizeof(M)));  // no streamed path here: both are the cached one
#endif
  std::vector<M> streamed(n), cached(n);
  multiply(streamed.data(), A.data(), B.data(), n);
  for (std::size_t i = 0; i < n; i += kPiece)
    multiply(cached.data() + i, A.data() + i, B.data() + i, n - i < kPiece ? n - i : kPiece);
  ExpectSameBits(streamed, cached, "MultiplyArray");
  // out = A, as the header allows.
  std::vector<M> inPlace = A;
  multiply(inPlace.data(), inPlace.data(), B.data(), n);
  ExpectSameBits(inPlace, cached, "MultiplyArray in place");
}

TEST_P(StreamedOutput, MultiplyArrayGivesTheBitsOfTheCachedPath) {
  CheckProducts<QTR::vMatrix44f>(Set().productArrayF);
  CheckProducts<QTR::vMatrix44fA>(Set().productArrayFA);
  CheckProducts<QTR::vMatrix44d>(Set().productArrayD);
  CheckProducts<QTR::vMatrix44dA>(Set().productArrayDA);
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(StreamedOutput);

}  // namespace
}  // namespace ostrel_test

// Lane helpers of the baseline SSE code (the default kernels, the box
// volume, and the box-transform tail of a unit in avx/ through
// ProductBodies.h). Internal linkage and always inlined.
#pragma once

#include <emmintrin.h>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace sse {
namespace {

/// Lane k of v in all four lanes. pshufd writes a fresh register, so v
/// needs no copy first (shufps would overwrite its first operand).
template <int k>
OSTREL_ALWAYS_INLINE __m128 Broadcast(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(k, k, k, k)));
}

}  // namespace
}  // namespace sse
}  // namespace QTR

// Lane helpers of the baseline SSE code (the default kernels, the box
// volume). Never included by a unit in avx/.
#pragma once

#include <emmintrin.h>

namespace QTR {
namespace sse {

/// Lane k of v in all four lanes. pshufd writes a fresh register, so v
/// needs no copy first (shufps would overwrite its first operand).
template <int k>
inline __m128 Broadcast(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(k, k, k, k)));
}

}  // namespace sse
}  // namespace QTR

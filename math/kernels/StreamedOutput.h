// Streaming stores for the large outputs of the batch kernels (the array
// products; the normal matrices and the point transform measured no gain,
// bench/README.md). An output that
// does not fit in the caches is written past them: the kernel computes a
// chunk into an aligned buffer on the stack (it stays in L1) and copies it to
// the output with non-temporal stores, so the output's lines are neither
// read for ownership nor left to evict the operands. The values are the
// kernel's own, computed by the same body in the same order: the bits are
// those of the cached path, only the stores differ. Below the threshold, or
// where the output is not 16-byte aligned, nothing changes.
//
// Included by the units in avx/ too, which is safe only because everything here
// has internal linkage and is always inlined. Keep it so: intrinsics,
// constants and anonymous-namespace always_inline functions only; no
// standard-library call (the fixed-width integer types only).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace streaming {
namespace {

/// Outputs of at least this many bytes are streamed. Chosen from the
/// measured cost growth of MultiplyArray over n (bench/README.md): below it
/// the output still fits in a last-level cache of the processors we measure
/// (16-32 MiB) and caching it wins; above it streaming gains. A constant,
/// the same on every machine.
constexpr std::size_t kThresholdBytes = std::size_t(16) << 20;

/// The staging buffer: small enough to stay in L1 beside the operands (1 KiB
/// measured faster than 512 bytes and than 4 or 16 KiB).
constexpr std::size_t kChunkBytes = 1024;

#if defined(__SSE2__)
// Raw intrinsics, not the lane vocabulary: this moves bytes (a 4-byte tail too) under a fence, and only x86 streams.
// Copies `bytes` (a multiple of 4) from the 16-byte aligned `from` to the
// 16-byte aligned `to` with non-temporal stores: 16 bytes at a time, the last
// few 4 at a time. Intrinsics only, so that no copy loop becomes a call.
OSTREL_ALWAYS_INLINE void StreamCopy(unsigned char* to, const unsigned char* from, std::size_t bytes) {
  std::size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    const __m128 a = _mm_load_ps(reinterpret_cast<const float*>(from + i));
    const __m128 b = _mm_load_ps(reinterpret_cast<const float*>(from + i + 16));
    const __m128 c = _mm_load_ps(reinterpret_cast<const float*>(from + i + 32));
    const __m128 d = _mm_load_ps(reinterpret_cast<const float*>(from + i + 48));
    _mm_stream_ps(reinterpret_cast<float*>(to + i), a);
    _mm_stream_ps(reinterpret_cast<float*>(to + i + 16), b);
    _mm_stream_ps(reinterpret_cast<float*>(to + i + 32), c);
    _mm_stream_ps(reinterpret_cast<float*>(to + i + 48), d);
  }
  for (; i + 16 <= bytes; i += 16)
    _mm_stream_ps(reinterpret_cast<float*>(to + i), _mm_load_ps(reinterpret_cast<const float*>(from + i)));
  for (; i < bytes; i += 4)
    _mm_stream_si32(reinterpret_cast<int*>(to + i),
                    _mm_cvtsi128_si32(_mm_castps_si128(_mm_load_ss(reinterpret_cast<const float*>(from + i)))));
}

#endif

/// True when an output of n elements of `elementBytes` at `out` is streamed.
OSTREL_ALWAYS_INLINE bool Streams(const void* out, std::size_t n, std::size_t elementBytes) {
#if defined(__SSE2__)
  return n >= kThresholdBytes / elementBytes && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;
#else
  // No streaming stores here yet (AArch64): every output takes the cached path.
  return (void)out, (void)n, (void)elementBytes, false;
#endif
}

/// Runs body(to, first, count), which writes elements first .. first +
/// count - 1 of the output to `to` (Scalars elements of type S each): into
/// out itself when the output is not streamed, else chunk by chunk into the
/// staging buffer, streamed to out, with a store fence at the end so that
/// the output is ordered before anything the caller does next. Each chunk
/// is computed whole before it is copied: where the kernel allows out to be
/// an operand, it still may. The body is called from one place, so both
/// paths run one copy of its code (which NaN comes out of two may differ
/// between copies of the same arithmetic).
template <typename S, std::size_t Scalars, typename Body>
OSTREL_ALWAYS_INLINE void Write(S* out, std::size_t n, Body body) {
  constexpr std::size_t elementBytes = Scalars * sizeof(S);
  // Whole elements, and a multiple of 16 bytes, per chunk.
  constexpr std::size_t chunk = (kChunkBytes / elementBytes) / 4 * 4;
  static_assert(chunk > 0 && chunk * elementBytes % 16 == 0, "whole elements in 16-byte units");
  const bool stream = Streams(out, n, elementBytes);
  const std::size_t step = stream ? chunk : n;
  alignas(64) S staged[chunk * Scalars];
  for (std::size_t first = 0; first < n; first += step) {
    const std::size_t count = n - first < step ? n - first : step;
    body(stream ? staged : out + first * Scalars, first, count);
#if defined(__SSE2__)
    if (stream)
      StreamCopy(reinterpret_cast<unsigned char*>(out + first * Scalars),
                 reinterpret_cast<const unsigned char*>(staged), count * elementBytes);
#endif
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();
#endif
}

}  // namespace
}  // namespace streaming
}  // namespace QTR

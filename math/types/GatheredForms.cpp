// The strided point transform and the indexed nearest box: both gather a few
// dozen elements into a buffer on the stack and run the existing batch
// kernel over it, so they give exactly its bits and keep its speed.
#include <cstdint>
#include <cstring>
#include <new>

#include "OstrelMath/Ray.h"
#include "OstrelMath/Transforms.h"

namespace QTR {
namespace {

constexpr std::size_t kPointChunk = 64;
constexpr std::size_t kBoxChunk = 32;

// The boxes of one call's chunks. vBoxVolume is polymorphic, so the buffer
// holds real objects: built once per call (as many as the first chunk
// needs), then only their corners are assigned chunk after chunk.
class BoxBuffer {
 public:
  explicit BoxBuffer(std::size_t count) : count_(count) {
    for (std::size_t i = 0; i < count_; ++i) new (Box(i)) vBoxVolume();
  }
  ~BoxBuffer() {
    for (std::size_t i = 0; i < count_; ++i) Box(i)->~vBoxVolume();
  }
  BoxBuffer(const BoxBuffer&) = delete;
  BoxBuffer& operator=(const BoxBuffer&) = delete;
  vBoxVolume* Box(std::size_t i) {
    return std::launder(reinterpret_cast<vBoxVolume*>(storage_ + i * sizeof(vBoxVolume)));
  }

 private:
  alignas(vBoxVolume) unsigned char storage_[kBoxChunk * sizeof(vBoxVolume)];
  std::size_t count_;
};

}  // namespace

template <typename T, bool A>
void TransformPoints(const vTMatrix44<T, A>& M, const void* in, std::size_t inStride, void* out, std::size_t outStride,
                     std::size_t n) {
  const unsigned char* source = static_cast<const unsigned char*>(in);
  unsigned char* target = static_cast<unsigned char*>(out);
  vTPoint3<T> buffer[kPointChunk];
  for (std::size_t start = 0; start < n; start += kPointChunk) {
    const std::size_t count = n - start < kPointChunk ? n - start : kPointChunk;
    for (std::size_t i = 0; i < count; ++i) std::memcpy(&buffer[i], source + (start + i) * inStride, sizeof buffer[i]);
    TransformPoints(M, buffer, buffer, count);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(target + (start + i) * outStride, &buffer[i], sizeof buffer[i]);
  }
}

bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, const std::uint32_t* indices, std::size_t n, float tMin,
                float tMax, vTRayHit<float>& hit) {
  if (n == 0) return false;
  BoxBuffer buffer(n < kBoxChunk ? n : kBoxChunk);
  bool found = false;
  vTRayHit<float> best{};
  for (std::size_t start = 0; start < n; start += kBoxChunk) {
    const std::size_t count = n - start < kBoxChunk ? n - start : kBoxChunk;
    for (std::size_t i = 0; i < count; ++i) {
      const vBoxVolume& box = boxes[indices[start + i]];
      buffer.Box(i)->center = box.center;
      buffer.Box(i)->dimensions = box.dimensions;
    }
    // Once a box is found, later chunks look no further than its t: a box at
    // the same t still hits there (the range is closed) and loses the tie,
    // and a box's t does not depend on tMax.
    vTRayHit<float> chunkHit;
    if (vRayKernels::_ClosestBox(ray, buffer.Box(0), count, tMin, found ? best.t : tMax, chunkHit) &&
        (!found || chunkHit.t < best.t)) {
      best = chunkHit;
      best.index = indices[start + chunkHit.index];
      found = true;
    }
  }
  if (found) hit = best;
  return found;
}

#define OSTREL_STRIDED_POINTS(T, A) \
  template void TransformPoints(const vTMatrix44<T, A>&, const void*, std::size_t, void*, std::size_t, std::size_t);

OSTREL_STRIDED_POINTS(float, false)
OSTREL_STRIDED_POINTS(float, true)
OSTREL_STRIDED_POINTS(double, false)
OSTREL_STRIDED_POINTS(double, true)

#undef OSTREL_STRIDED_POINTS

}  // namespace QTR

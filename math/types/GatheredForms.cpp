// The strided point transform and the indexed nearest box: both gather a few
// dozen elements into a buffer on the stack and run the existing batch
// kernel over it, so they give exactly its bits and keep its speed.
#include <cstdint>
#include <cstring>

#include "OstrelMath/Ray.h"
#include "OstrelMath/Transforms.h"

namespace QTR {
namespace {

constexpr std::size_t kPointChunk = 64;
constexpr std::size_t kBoxChunk = 32;

// The float point batch kernel behind TransformPoints, reached as
// math/types/VectorTransforms.cpp reaches it (a data load, not a call
// through the PLT); double runs TransformPoint's sums here, in its order.
template <typename M>
struct BatchAccess : M {
  using M::_TransformPoints;
};

template <bool A>
inline void PointsThrough(const vTMatrix44<float, A>& M, const vTPoint3<float>* in, vTPoint3<float>* out,
                          std::size_t n) {
  BatchAccess<vTMatrix44<float, A>>::_TransformPoints(M, in, out, n);
}
template <bool A>
inline void PointsThrough(const vTMatrix44<double, A>& M, const vTPoint3<double>* in, vTPoint3<double>* out,
                          std::size_t n) {
  const double* m = M.m;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = in[i].x, y = in[i].y, z = in[i].z;
    double r[3];
    for (unsigned row = 0; row < 3; ++row) r[row] = ((m[row] * x + m[4 + row] * y) + m[8 + row] * z) + m[12 + row];
    out[i] = vTPoint3<double>(r[0], r[1], r[2]);
  }
}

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
    PointsThrough(M, buffer, buffer, count);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(target + (start + i) * outStride, &buffer[i], sizeof buffer[i]);
  }
}

bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, const std::uint32_t* indices, std::size_t n, float tMin,
                float tMax, vTRayHit<float>& hit) {
  // The chunk holds byte copies of the listed boxes, vtable pointer and
  // corners, in storage aligned as the boxes: the kernel reads only their
  // corners, through the pointer it is given. No constructor runs (it would
  // be a call through the PLT per box) and nothing needs destroying.
  alignas(vBoxVolume) unsigned char chunk[kBoxChunk * sizeof(vBoxVolume)];
  const vBoxVolume* gathered = reinterpret_cast<const vBoxVolume*>(chunk);
  bool found = false;
  vTRayHit<float> best{};
  for (std::size_t start = 0; start < n; start += kBoxChunk) {
    const std::size_t count = n - start < kBoxChunk ? n - start : kBoxChunk;
    for (std::size_t i = 0; i < count; ++i)
      std::memcpy(chunk + i * sizeof(vBoxVolume), static_cast<const void*>(&boxes[indices[start + i]]),
                  sizeof(vBoxVolume));
    // Once a box is found, later chunks look no further than its t: a box at
    // the same t still hits there (the range is closed) and loses the tie,
    // and a box's t does not depend on tMax.
    vTRayHit<float> chunkHit;
    if (vRayKernels::_ClosestBox(ray, gathered, count, tMin, found ? best.t : tMax, chunkHit) &&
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

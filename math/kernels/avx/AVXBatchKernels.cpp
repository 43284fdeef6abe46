// AVX batch kernels, a unit in avx/: built with -mavx and under the rules of
// every unit there: intrinsics, the kernel definitions, file-local helpers
// and shared bodies of internal linkage, always inlined (AlwaysInline.h);
// no standard-library call, no inline or template function with external
// linkage, no global data, no dynamic initialiser.
//
// Each lane performs exactly the steps of the default kernels, so the bits
// and classifications are theirs. Box transforms and float products take
// two boxes or two columns per vector. A tail repeats its last volume in the spare lanes and stores
// only its own results: no access leaves the arrays.
#include <immintrin.h>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/HierarchyBody.h"
#include "kernels/ProductBodies.h"
#include "kernels/StreamedOutput.h"
#include "kernels/avx/ProductBodies256.h"

namespace QTR {
namespace {

OSTREL_ALWAYS_INLINE __m256 Abs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }

// Two 16-byte blocks, `lo` in lanes 0-3 and `hi` in lanes 4-7.
OSTREL_ALWAYS_INLINE __m256 LoadPair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// ---- box transform ----------------------------------------------------------------

// Two boxes at once (lanes 0-3 the first, 4-7 the second), in the steps of
// operator*= (product::TransformBox), with each lane's matrix columns in
// c0..c3. Its own sequence because two boxes share each register: the
// broadcasts are vpermilps within each half (AVX has no 256-bit pshufd).
// An odd last box goes through product::TransformBox itself.
OSTREL_ALWAYS_INLINE void TransformPair(float* to0, float* to1, const float* from0, const float* from1, __m256 c0,
                                        __m256 c1, __m256 c2, __m256 c3) {
  const __m256 r = LoadPair(from0, from1);          // cx cy cz hx
  const __m256 q = LoadPair(from0 + 2, from1 + 2);  // cz hx hy hz
  const __m256 cxy =
      _mm256_add_ps(_mm256_mul_ps(c0, _mm256_permute_ps(r, 0x00)), _mm256_mul_ps(c1, _mm256_permute_ps(r, 0x55)));
  const __m256 czt = _mm256_add_ps(_mm256_mul_ps(c2, _mm256_permute_ps(q, 0x00)), c3);
  const __m256 c = _mm256_add_ps(cxy, czt);
  __m256 h = _mm256_add_ps(_mm256_mul_ps(Abs8(c0), _mm256_permute_ps(q, 0x55)),
                           _mm256_mul_ps(Abs8(c1), _mm256_permute_ps(q, 0xAA)));
  h = _mm256_add_ps(h, _mm256_mul_ps(Abs8(c2), _mm256_permute_ps(q, 0xFF)));
  const __m256 zx = _mm256_shuffle_ps(c, h, _MM_SHUFFLE(0, 0, 2, 2));
  const __m256 o = _mm256_shuffle_ps(zx, h, _MM_SHUFFLE(2, 1, 2, 0));  // cz hx hy hz
  _mm_storel_pi(reinterpret_cast<__m64*>(to0), _mm256_castps256_ps128(c));
  _mm_storeu_ps(to0 + 2, _mm256_castps256_ps128(o));
  _mm_storel_pi(reinterpret_cast<__m64*>(to1), _mm256_extractf128_ps(c, 1));
  _mm_storeu_ps(to1 + 2, _mm256_extractf128_ps(o, 1));
}

// n products of matrices 16 scalars apart; a large output is streamed
// (kernels/StreamedOutput.h), the same products.
template <typename T>
OSTREL_ALWAYS_INLINE void Products(T* out, const T* A, const T* B, std::size_t n) {
  streaming::Write<T, 16>(out, n, [&](T* to, std::size_t first, std::size_t count) OSTREL_ALWAYS_INLINE_LAMBDA {
    for (std::size_t j = 0; j < count; ++j)
      product256::Product(to + 16 * j, A + 16 * (first + j), B + 16 * (first + j));
  });
}

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vBoxVolume::_TransformArrayAVX(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                    const vTMatrix44<float, false>& M) {
  const __m128 m0 = _mm_loadu_ps(M.m), m1 = _mm_loadu_ps(M.m + 4), m2 = _mm_loadu_ps(M.m + 8),
               m3 = _mm_loadu_ps(M.m + 12);
  const __m256 c0 = _mm256_set_m128(m0, m0), c1 = _mm256_set_m128(m1, m1), c2 = _mm256_set_m128(m2, m2),
               c3 = _mm256_set_m128(m3, m3);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2)
    TransformPair(&out[i].center.x, &out[i + 1].center.x, &in[i].center.x, &in[i + 1].center.x, c0, c1, c2, c3);
  if (i < n) product::TransformBox(&out[i].center.x, &in[i].center.x, m0, m1, m2, m3);
}

void vBoxVolume::_TransformArrayEachAVX(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                        const vTMatrix44<float, false>* M) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const float* a = M[i].m;
    const float* b = M[i + 1].m;
    TransformPair(&out[i].center.x, &out[i + 1].center.x, &in[i].center.x, &in[i + 1].center.x, LoadPair(a, b),
                  LoadPair(a + 4, b + 4), LoadPair(a + 8, b + 8), LoadPair(a + 12, b + 12));
  }
  if (i < n) {
    const float* a = M[i].m;
    product::TransformBox(&out[i].center.x, &in[i].center.x, _mm_loadu_ps(a), _mm_loadu_ps(a + 4), _mm_loadu_ps(a + 8),
                          _mm_loadu_ps(a + 12));
  }
}

template <>
void vTMatrix44<float, false>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                 std::size_t n) {
  if (n != 0) Products(out->m, A->m, B->m, n);
}
template <>
void vTMatrix44<float, true>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                std::size_t n) {
  if (n != 0) Products(out->m, A->m, B->m, n);
}
template <>
void vTMatrix44<double, false>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                  std::size_t n) {
  if (n != 0) Products(out->m, A->m, B->m, n);
}
template <>
void vTMatrix44<double, true>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                 std::size_t n) {
  if (n != 0) Products(out->m, A->m, B->m, n);
}

#define OSTREL_HIERARCHY_AVX(T, A)                                                                                   \
  template <>                                                                                                        \
  bool vTMatrix44<T, A>::_UpdateHierarchyAVX(vTMatrix44* world, const vTMatrix44* local, const std::int32_t* parent, \
                                             std::size_t n, const vTMatrix44& rootWorld) {                           \
    return HierarchyLoop(world, local, parent, n, rootWorld,                                                         \
                         [](T* out, const T* a, const T* b) { product256::Product(out, a, b); });                    \
  }
OSTREL_HIERARCHY_AVX(float, false)
OSTREL_HIERARCHY_AVX(float, true)
OSTREL_HIERARCHY_AVX(double, false)
OSTREL_HIERARCHY_AVX(double, true)
#undef OSTREL_HIERARCHY_AVX

}  // namespace QTR

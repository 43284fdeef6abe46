// AVX batch kernels, a unit in avx/: built with -mavx and under the rules of
// every unit there: intrinsics, the kernel definitions and file-local always_inline
// helpers only; no standard-library call, no shared inline or template
// function, no global data, no dynamic initialiser.
//
// Each lane performs exactly the steps of the default kernels, so the bits
// and classifications are theirs. Frustum kernels take eight volumes per
// vector (four per 128-bit half, loaded with 16-byte loads inside each
// object), in the bodies the default kernels compile at four
// (kernels/FrustumBody.h); box transforms and float products take two boxes or two columns
// per vector. A tail repeats its last volume in the spare lanes and stores
// only its own results: no access leaves the arrays.
#include <immintrin.h>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/FrustumBody.h"
#include "kernels/StreamedOutput.h"

#define OSTREL_AVX_INLINE __attribute__((always_inline)) inline

namespace QTR {
namespace {

OSTREL_AVX_INLINE __m256 Abs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }
OSTREL_AVX_INLINE __m128 Abs4(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// Two 16-byte blocks, `lo` in lanes 0-3 and `hi` in lanes 4-7.
OSTREL_AVX_INLINE __m256 LoadPair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// ---- box transform ----------------------------------------------------------------

// Two boxes at once (lanes 0-3 the first, 4-7 the second), in the steps of
// operator*=, with each lane's matrix columns in c0..c3.
OSTREL_AVX_INLINE void TransformPair(float* to0, float* to1, const float* from0, const float* from1, __m256 c0,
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

OSTREL_AVX_INLINE void TransformOne(float* to, const float* from, __m128 c0, __m128 c1, __m128 c2, __m128 c3) {
  const __m128 r = _mm_loadu_ps(from), q = _mm_loadu_ps(from + 2);
  const __m128 cxy = _mm_add_ps(_mm_mul_ps(c0, _mm_permute_ps(r, 0x00)), _mm_mul_ps(c1, _mm_permute_ps(r, 0x55)));
  const __m128 c = _mm_add_ps(cxy, _mm_add_ps(_mm_mul_ps(c2, _mm_permute_ps(q, 0x00)), c3));
  __m128 h = _mm_add_ps(_mm_mul_ps(Abs4(c0), _mm_permute_ps(q, 0x55)), _mm_mul_ps(Abs4(c1), _mm_permute_ps(q, 0xAA)));
  h = _mm_add_ps(h, _mm_mul_ps(Abs4(c2), _mm_permute_ps(q, 0xFF)));
  const __m128 zx = _mm_shuffle_ps(c, h, _MM_SHUFFLE(0, 0, 2, 2));
  _mm_storel_pi(reinterpret_cast<__m64*>(to), c);
  _mm_storeu_ps(to + 2, _mm_shuffle_ps(zx, h, _MM_SHUFFLE(2, 1, 2, 0)));
}

// ---- matrix products ----------------------------------------------------------------

// float: columns c and c + 1 of A*B in one vector; A's columns in both
// halves, B's elements broadcast within each half.
OSTREL_AVX_INLINE __m256 ProductColumnPair(__m256 a0, __m256 a1, __m256 a2, __m256 a3, __m256 b) {
  const __m256 s01 =
      _mm256_add_ps(_mm256_mul_ps(a0, _mm256_permute_ps(b, 0x00)), _mm256_mul_ps(a1, _mm256_permute_ps(b, 0x55)));
  return _mm256_add_ps(_mm256_add_ps(s01, _mm256_mul_ps(a2, _mm256_permute_ps(b, 0xAA))),
                       _mm256_mul_ps(a3, _mm256_permute_ps(b, 0xFF)));
}

OSTREL_AVX_INLINE void Product(float* out, const float* A, const float* B) {
  const __m256 a0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A)),
               a1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 4)),
               a2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 8)),
               a3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(A + 12));
  const __m256 b01 = _mm256_loadu_ps(B), b23 = _mm256_loadu_ps(B + 8);
  const __m256 c01 = ProductColumnPair(a0, a1, a2, a3, b01), c23 = ProductColumnPair(a0, a1, a2, a3, b23);
  // Every read of A and B is above: out may be A or B.
  _mm256_storeu_ps(out, c01);
  _mm256_storeu_ps(out + 8, c23);
}

OSTREL_AVX_INLINE __m256d ProductColumnDouble(__m256d a0, __m256d a1, __m256d a2, __m256d a3, const double* b) {
  const __m256d s01 =
      _mm256_add_pd(_mm256_mul_pd(_mm256_broadcast_sd(b), a0), _mm256_mul_pd(_mm256_broadcast_sd(b + 1), a1));
  return _mm256_add_pd(_mm256_add_pd(s01, _mm256_mul_pd(_mm256_broadcast_sd(b + 2), a2)),
                       _mm256_mul_pd(_mm256_broadcast_sd(b + 3), a3));
}

OSTREL_AVX_INLINE void Product(double* out, const double* A, const double* B) {
  const __m256d a0 = _mm256_loadu_pd(A), a1 = _mm256_loadu_pd(A + 4), a2 = _mm256_loadu_pd(A + 8),
                a3 = _mm256_loadu_pd(A + 12);
  const __m256d c0 = ProductColumnDouble(a0, a1, a2, a3, B), c1 = ProductColumnDouble(a0, a1, a2, a3, B + 4),
                c2 = ProductColumnDouble(a0, a1, a2, a3, B + 8), c3 = ProductColumnDouble(a0, a1, a2, a3, B + 12);
  _mm256_storeu_pd(out, c0);
  _mm256_storeu_pd(out + 4, c1);
  _mm256_storeu_pd(out + 8, c2);
  _mm256_storeu_pd(out + 12, c3);
}

// n products of matrices 16 scalars apart; a large output is streamed
// (kernels/StreamedOutput.h), the same products.
template <typename T>
OSTREL_AVX_INLINE void Products(T* out, const T* A, const T* B, std::size_t n) {
  streaming::Write<T, 16>(
      out, n, [&](T * to, std::size_t first, std::size_t count) __attribute__((always_inline)) {
        for (std::size_t j = 0; j < count; ++j) Product(to + 16 * j, A + 16 * (first + j), B + 16 * (first + j));
      });
}

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vFrustum::_ClassifyBoxesAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) {
  frustum::Kernels<frustum::Width8>::Boxes(frustum, boxes, n, out);
}

void vFrustum::_ClassifySpheresAVX(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                   std::uint8_t* out) {
  frustum::Kernels<frustum::Width8>::Spheres(frustum, spheres, n, out);
}

std::size_t vFrustum::_CollectVisibleAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                         std::uint32_t* indices) {
  return frustum::Kernels<frustum::Width8>::Visible(frustum, boxes, n, indices);
}

void vFrustum::_ClassifyBoxArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                     std::uint8_t* out) {
  frustum::Kernels<frustum::Width8>::BoxArrays(frustum, boxes, n, out);
}

std::size_t vFrustum::_CollectVisibleArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                               std::uint32_t* indices) {
  return frustum::Kernels<frustum::Width8>::VisibleArrays(frustum, boxes, n, indices);
}

void vBoxVolume::_TransformArrayAVX(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                    const vTMatrix44<float, false>& M) {
  const __m128 m0 = _mm_loadu_ps(M.m), m1 = _mm_loadu_ps(M.m + 4), m2 = _mm_loadu_ps(M.m + 8),
               m3 = _mm_loadu_ps(M.m + 12);
  const __m256 c0 = _mm256_set_m128(m0, m0), c1 = _mm256_set_m128(m1, m1), c2 = _mm256_set_m128(m2, m2),
               c3 = _mm256_set_m128(m3, m3);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2)
    TransformPair(&out[i].center.x, &out[i + 1].center.x, &in[i].center.x, &in[i + 1].center.x, c0, c1, c2, c3);
  if (i < n) TransformOne(&out[i].center.x, &in[i].center.x, m0, m1, m2, m3);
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
    TransformOne(&out[i].center.x, &in[i].center.x, _mm_loadu_ps(a), _mm_loadu_ps(a + 4), _mm_loadu_ps(a + 8),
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

}  // namespace QTR

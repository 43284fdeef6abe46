// The eye-relative model-view matrices, AVX kernel, under the rules of the
// AVX units (intrinsics and file-local always_inline helpers only): a column
// of view * world per 256-bit vector, ((v0*w0 + v1*w1) + v2*w2) + v3*w3 lane
// for lane as the default kernel sums it, rounded to float by vcvtpd2ps.
// The same bits as the default kernel.
#include <immintrin.h>

#include "OstrelMath/EyeRelative.h"
#include "kernels/AlwaysInline.h"

namespace QTR {
namespace {

OSTREL_ALWAYS_INLINE __m128 RoundedColumn(__m256d v0, __m256d v1, __m256d v2, __m256d v3, const double* w) {
  const __m256d s01 =
      _mm256_add_pd(_mm256_mul_pd(v0, _mm256_broadcast_sd(w)), _mm256_mul_pd(v1, _mm256_broadcast_sd(w + 1)));
  const __m256d s = _mm256_add_pd(_mm256_add_pd(s01, _mm256_mul_pd(v2, _mm256_broadcast_sd(w + 2))),
                                  _mm256_mul_pd(v3, _mm256_broadcast_sd(w + 3)));
  return _mm256_cvtpd_ps(s);
}

}  // namespace

void vEyeRelativeKernels::_ComputeEyeRelativeArrayAVX(vTMatrix44<float, false>* modelView,
                                                      const vTMatrix44<double, false>* world, std::size_t n,
                                                      const vTMatrix44<double, false>& view) {
  const __m256d v0 = _mm256_loadu_pd(view.m), v1 = _mm256_loadu_pd(view.m + 4), v2 = _mm256_loadu_pd(view.m + 8),
                v3 = _mm256_loadu_pd(view.m + 12);
  for (std::size_t i = 0; i < n; ++i) {
    const double* w = world[i].m;
    float* out = modelView[i].m;
    _mm_storeu_ps(out, RoundedColumn(v0, v1, v2, v3, w));
    _mm_storeu_ps(out + 4, RoundedColumn(v0, v1, v2, v3, w + 4));
    _mm_storeu_ps(out + 8, RoundedColumn(v0, v1, v2, v3, w + 8));
    _mm_storeu_ps(out + 12, RoundedColumn(v0, v1, v2, v3, w + 12));
  }
}

}  // namespace QTR

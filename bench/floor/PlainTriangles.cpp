// See PlainTriangles.h.
#include "PlainTriangles.h"

#include <immintrin.h>

#include <cmath>
#include <limits>

namespace plain_triangles {
namespace {

// x, y, z of the eight vertices vertices[index[j]], each read as the 16 bytes
// ending at its z, transposed in registers.
inline void Load(const float* vertices, const std::uint32_t* index, __m256& x, __m256& y, __m256& z) {
  // Lane j of the result belongs to triangle j: the low half of r[j] holds triangle j, the high
  // half triangle j + 4. The stride of 3 in index steps from one triangle to the next at the same
  // corner.
  __m256 r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(vertices + 3 * index[3 * j] - 1)),
                                _mm_loadu_ps(vertices + 3 * index[3 * (j + 4)] - 1), 1);
  // Each 16-byte read is (previous float, x, y, z), so the low unpack yields the unwanted float
  // and x, the high one y and z.
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 u0 = _mm256_unpackhi_ps(r[0], r[1]), u1 = _mm256_unpackhi_ps(r[2], r[3]);
  x = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
  y = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 0, 1, 0));
  z = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 2, 3, 2));
}

template <int KX, int KY, int KZ>
std::size_t Closest(const float* o, const float* d, const float* vertices, const std::uint32_t* indices, std::size_t n,
                    float* tOut) {
  // KZ is the direction's largest component, which keeps |sx| and |sy| at most about 1.
  const float sz = 1.0f / d[KZ], sx = d[KX] * sz, sy = d[KY] * sz;
  const __m256 ox = _mm256_set1_ps(o[KX]), oy = _mm256_set1_ps(o[KY]), oz = _mm256_set1_ps(o[KZ]);
  const __m256 vsx = _mm256_set1_ps(sx), vsy = _mm256_set1_ps(sy), vsz = _mm256_set1_ps(sz);
  const __m256 zero = _mm256_setzero_ps();
  float best = std::numeric_limits<float>::infinity();
  std::size_t bestIndex = n;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    __m256 px[3], py[3], pz[3];
    for (int c = 0; c < 3; ++c) {
      __m256 p[3];
      Load(vertices, indices + 3 * i + c, p[0], p[1], p[2]);
      const __m256 qx = _mm256_sub_ps(p[KX], ox), qy = _mm256_sub_ps(p[KY], oy), qz = _mm256_sub_ps(p[KZ], oz);
      // The shear puts the ray on the z axis, where pz is t. For d = (1, 0, 2), sx = sz = 0.5, so
      // the point o + d gets px = 1 - 0.5 * 2 = 0 and pz = 0.5 * 2 = 1.
      px[c] = _mm256_sub_ps(qx, _mm256_mul_ps(vsx, qz));
      py[c] = _mm256_sub_ps(qy, _mm256_mul_ps(vsy, qz));
      pz[c] = _mm256_mul_ps(vsz, qz);
    }
    const __m256 U = _mm256_sub_ps(_mm256_mul_ps(px[2], py[1]), _mm256_mul_ps(py[2], px[1]));
    const __m256 V = _mm256_sub_ps(_mm256_mul_ps(px[0], py[2]), _mm256_mul_ps(py[0], px[2]));
    const __m256 W = _mm256_sub_ps(_mm256_mul_ps(px[1], py[0]), _mm256_mul_ps(py[1], px[0]));
    // Only mixed signs reject a triangle: both windings count as hits, and a zero, a ray through
    // an edge, agrees with either sign.
    const __m256 negative =
        _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(U, zero, _CMP_LT_OQ), _mm256_cmp_ps(V, zero, _CMP_LT_OQ)),
                     _mm256_cmp_ps(W, zero, _CMP_LT_OQ));
    const __m256 positive =
        _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(U, zero, _CMP_GT_OQ), _mm256_cmp_ps(V, zero, _CMP_GT_OQ)),
                     _mm256_cmp_ps(W, zero, _CMP_GT_OQ));
    const __m256 det = _mm256_add_ps(_mm256_add_ps(U, V), W);
    const __m256 depth =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(U, pz[0]), _mm256_mul_ps(V, pz[1])), _mm256_mul_ps(W, pz[2]));
    // When U, V and W are all zero this is 0/0, a NaN, which fails the ordered comparisons below.
    const __m256 t = _mm256_div_ps(depth, det);
    const __m256 ok =
        _mm256_and_ps(_mm256_cmp_ps(t, zero, _CMP_GE_OQ), _mm256_cmp_ps(t, _mm256_set1_ps(best), _CMP_LT_OQ));
    const int mask = _mm256_movemask_ps(_mm256_andnot_ps(_mm256_and_ps(negative, positive), ok));
    if (mask != 0) {
      alignas(32) float lanes[8];
      _mm256_store_ps(lanes, t);
      // The mask used the best from before this block, so several lanes may pass. With t = 4 in
      // lane 3 and 2 in lane 5, both are taken in turn and lane 5 stays. The strict comparison
      // keeps the lowest index on a tie.
      for (int j = 0; j < 8; ++j)
        if ((mask >> j & 1) && lanes[j] < best) {
          best = lanes[j];
          bestIndex = i + static_cast<std::size_t>(j);
        }
    }
  }
  *tOut = best;
  return bestIndex;
}

}  // namespace

std::size_t ClosestTriangle(const float* origin, const float* direction, const float* vertices,
                            const std::uint32_t* indices, std::size_t n, float* t) {
  const float ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
  // Ties go to the later axis: (1, 1, 1) gives 2.
  const int kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  const bool swap = direction[kz] < 0;
  // Direction (0, -3, 1) has kz = 1 and swap = 1, hence case 3. A negative main axis exchanges KX
  // and KY, which preserves the winding.
  switch (kz * 2 + swap) {
    case 0:
      return Closest<1, 2, 0>(origin, direction, vertices, indices, n, t);
    case 1:
      return Closest<2, 1, 0>(origin, direction, vertices, indices, n, t);
    case 2:
      return Closest<2, 0, 1>(origin, direction, vertices, indices, n, t);
    case 3:
      return Closest<0, 2, 1>(origin, direction, vertices, indices, n, t);
    case 4:
      return Closest<0, 1, 2>(origin, direction, vertices, indices, n, t);
    default:
      return Closest<1, 0, 2>(origin, direction, vertices, indices, n, t);
  }
}

}  // namespace plain_triangles

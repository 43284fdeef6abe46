// Plain AVX culling loops with the classification's stated arithmetic: full
// groups of eight, the planes broadcast once, one 8-byte store per group, a
// scalar tail. Nothing of the library: the floor its kernels must match.
#include "PlainCulling.h"

#include <immintrin.h>

#include <cmath>

namespace plain_culling {
namespace {

// Classifies boxes or spheres against six planes, writing one byte per volume: 0 if outside some
// plane, 2 if inside all of them, 1 if undecided or crossing. Prepare expands the planes once per
// call, then Classify takes eight volumes at a time and hands the remainder to Scalar. Both paths
// group their arithmetic alike and widen each test by a rounding margin, so a doubtful volume gets
// 1. ReadAll stands apart and sums an array of floats.
struct Planes {
  __m256 nx[6], ny[6], nz[6], d[6], ax[6], ay[6], az[6], margin[6];
  __m256 scale;
  // Copies of scale and margin for the scalar tail.
  float scalarScale, scalarMargin[6];
};

// P: the smallest power of two at least every |normal component| and 2^-100.
void Prepare(const float* planes, Planes& p) {
  float largest = 0;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k) largest = std::fmax(largest, std::fabs(planes[4 * i + k]));
  // Doubling stops at the first power not below largest: 0.6 gives 1, and exactly 1 also gives 1.
  // An infinite component ends the loop too, once power overflows to infinity.
  float power = 0x1p-100f;
  while (power < largest) power *= 2;
  p.scalarScale = 0x1p-20f * power;
  p.scale = _mm256_set1_ps(p.scalarScale);
  // Keeps every margin above zero: a zero-size volume at the origin, against a plane with d = 0,
  // has s = 0 and gets 1 rather than 0 or 2.
  const float floorTerm = 0x1p-100f + 0x1p-120f * power;
  for (int i = 0; i < 6; ++i) {
    const float* q = planes + 4 * i;
    float m = 0x1p-20f * std::fabs(q[3]) + floorTerm;
    // Written as a negated comparison so that NaN is caught as well. An infinite margin makes the
    // reach infinite, so this plane can neither reject a volume nor let it count as inside.
    if (!(m < 0x1p100f)) m = INFINITY;
    p.scalarMargin[i] = m;
    p.nx[i] = _mm256_set1_ps(q[0]), p.ny[i] = _mm256_set1_ps(q[1]), p.nz[i] = _mm256_set1_ps(q[2]);
    p.d[i] = _mm256_set1_ps(q[3]);
    p.ax[i] = _mm256_set1_ps(std::fabs(q[0])), p.ay[i] = _mm256_set1_ps(std::fabs(q[1]));
    p.az[i] = _mm256_set1_ps(std::fabs(q[2]));
    p.margin[i] = _mm256_set1_ps(m);
  }
}

// Clears the sign bit, the only bit set in -0.0f.
__m256 Abs(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }

// 16 bytes at each of a and b, in the low and high half.
__m256 Pair(const float* a, const float* b) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

std::uint8_t Scalar(const Planes& p, const float* planes, const float* v, bool sphere) {
  // A sphere has four floats, so v[4] and v[5] must not be read for it. Negative radii and extents
  // count as their absolute values.
  const float hx = std::fabs(v[3]), hy = sphere ? 0 : std::fabs(v[4]), hz = sphere ? 0 : std::fabs(v[5]);
  // The sum of magnitudes bounds the size of the terms below, so the rounding slack grows with the
  // volume's coordinates.
  float a = ((std::fabs(v[0]) + std::fabs(v[1])) + std::fabs(v[2])) + hx;
  if (!sphere) a = (a + hy) + hz;
  float tb = p.scalarScale * a;
  // NaN or huge input fails the test and gets infinite slack, which ends in result 1.
  if (!(a < 0x1p126f && tb < 0x1p100f)) tb = INFINITY;
  bool inside = true;
  for (int i = 0; i < 6; ++i) {
    const float* q = planes + 4 * i;
    const float s = ((v[0] * q[0] + v[1] * q[1]) + v[2] * q[2]) + q[3];
    // The radius is not scaled by the normal's length, so spheres need unit normals; boxes scale
    // along with the plane.
    const float e = sphere ? hx : (hx * std::fabs(q[0]) + hy * std::fabs(q[1])) + hz * std::fabs(q[2]);
    // For centre x = 3, hx = 1, the rest zero, and plane (1, 0, 0, -1) with P = 1: s = 2, and
    // reach is 1 plus about 2^-18 + 2^-20, so the box is inside this plane.
    const float reach = e + (tb + p.scalarMargin[i]);
    if (s < -reach) return 0;
    inside = inside && reach < s;
  }
  return inside ? 2 : 1;
}

// stride counts floats from one volume to the next, planes holds 24 floats, and out receives n
// bytes.
template <bool Sphere>
void Classify(const float* first, std::size_t stride, std::size_t n, const float* planes, std::uint8_t* out) {
  Planes p;
  Prepare(planes, p);
  const __m256 sign = _mm256_set1_ps(-0.0f), one = _mm256_set1_ps(1.0f);
  std::size_t i = 0;
  // Only full groups enter, so neither loads nor the 8-byte store pass the end: n = 19 does two
  // groups and leaves three volumes to the tail.
  for (; i + 8 <= n; i += 8) {
    const float* b = first + i * stride;
    __m256 cx, cy, cz, hx, hy = _mm256_setzero_ps(), hz = hy;
    if (Sphere) {
      // AVX shuffles stay within 128-bit halves, so volumes 0 to 3 go in the low halves and 4 to 7
      // in the high ones. The transpose then yields lanes in order 0 to 7 with no cross-half
      // permute.
      const __m256 q0 = Pair(b, b + 4 * stride), q1 = Pair(b + stride, b + 5 * stride),
                   q2 = Pair(b + 2 * stride, b + 6 * stride), q3 = Pair(b + 3 * stride, b + 7 * stride);
      const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);
      const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);
      cx = _mm256_shuffle_ps(u0, u1, 0x44), cy = _mm256_shuffle_ps(u0, u1, 0xEE);
      cz = _mm256_shuffle_ps(u2, u3, 0x44), hx = Abs(_mm256_shuffle_ps(u2, u3, 0xEE));
    } else {
      const __m256 r0 = Pair(b, b + 4 * stride), r1 = Pair(b + stride, b + 5 * stride),
                   r2 = Pair(b + 2 * stride, b + 6 * stride), r3 = Pair(b + 3 * stride, b + 7 * stride);
      // The second load starts at float 2 and overlaps the first, so it ends exactly at the box's
      // sixth float; starting at 4 would read two floats past the last box.
      const __m256 q0 = Pair(b + 2, b + 4 * stride + 2), q1 = Pair(b + stride + 2, b + 5 * stride + 2),
                   q2 = Pair(b + 2 * stride + 2, b + 6 * stride + 2), q3 = Pair(b + 3 * stride + 2, b + 7 * stride + 2);
      const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
      const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);
      const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);
      cx = _mm256_shuffle_ps(t0, t1, 0x44), cy = _mm256_shuffle_ps(t0, t1, 0xEE);
      cz = _mm256_shuffle_ps(u0, u1, 0x44), hx = Abs(_mm256_shuffle_ps(u0, u1, 0xEE));
      hy = Abs(_mm256_shuffle_ps(u2, u3, 0x44)), hz = Abs(_mm256_shuffle_ps(u2, u3, 0xEE));
    }
    __m256 a = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(Abs(cx), Abs(cy)), Abs(cz)), hx);
    if (!Sphere) a = _mm256_add_ps(_mm256_add_ps(a, hy), hz);
    __m256 tb = _mm256_mul_ps(p.scale, a);
    // Ordered comparisons are false for NaN, so such lanes get infinity below, as in Scalar.
    const __m256 usable = _mm256_and_ps(_mm256_cmp_ps(a, _mm256_set1_ps(0x1p126f), _CMP_LT_OQ),
                                        _mm256_cmp_ps(tb, _mm256_set1_ps(0x1p100f), _CMP_LT_OQ));
    // Select by masks, not blendv: GCC 12 turns a blendv with a constant
    // operand into a branch per lane, which made this floor slower than the
    // kernels it bounds.
    tb = _mm256_or_ps(_mm256_and_ps(usable, tb), _mm256_andnot_ps(usable, _mm256_set1_ps(INFINITY)));
    // All six planes are always tested, since lanes may differ in outcome; outside gathers by OR
    // from zero, inside by AND from all ones.
    __m256 outside = _mm256_setzero_ps(), inside = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int k = 0; k < 6; ++k) {
      __m256 s = _mm256_add_ps(_mm256_mul_ps(cx, p.nx[k]), _mm256_mul_ps(cy, p.ny[k]));
      s = _mm256_add_ps(_mm256_add_ps(s, _mm256_mul_ps(cz, p.nz[k])), p.d[k]);
      const __m256 e = Sphere ? hx
                              : _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(hx, p.ax[k]), _mm256_mul_ps(hy, p.ay[k])),
                                              _mm256_mul_ps(hz, p.az[k]));
      const __m256 reach = _mm256_add_ps(e, _mm256_add_ps(tb, p.margin[k]));
      // Flipping the sign bit negates reach.
      outside = _mm256_or_ps(outside, _mm256_cmp_ps(s, _mm256_xor_ps(reach, sign), _CMP_LT_OQ));
      inside = _mm256_and_ps(inside, _mm256_cmp_ps(reach, s, _CMP_LT_OQ));
    }
    // A lane starts at 1, gains 1 if inside, and is cleared if outside, which gives exactly 0, 1
    // or 2 and makes the integer conversion exact.
    const __m256 value = _mm256_andnot_ps(outside, _mm256_add_ps(one, _mm256_and_ps(inside, one)));
    const __m256i words = _mm256_cvttps_epi32(value);
    // Splitting into 128-bit halves keeps this within AVX, which has no 256-bit integer pack. The
    // packs narrow 32 bits to 16 and then 8 in lane order, and the low eight bytes are stored.
    const __m128i halves = _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extractf128_si256(words, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(halves, halves));
  }
  for (; i < n; ++i) out[i] = Scalar(p, planes, first + i * stride, Sphere);
}

}  // namespace

void ClassifyBoxes(const float* first, std::size_t stride, std::size_t n, const float* planes, std::uint8_t* out) {
  Classify<false>(first, stride, n, planes, out);
}

void ClassifySpheres(const float* first, std::size_t stride, std::size_t n, const float* planes, std::uint8_t* out) {
  Classify<true>(first, stride, n, planes, out);
}

// count must be a multiple of 64, because each round loads 64 floats; zero returns 0. Eight
// separate sums keep one addition from waiting on the previous one, and returning the total gives
// the loads a result that depends on them.
float ReadAll(const float* data, std::size_t count) {
  __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  for (std::size_t i = 0; i < count; i += 64) {
    s0 = _mm256_add_ps(s0, _mm256_loadu_ps(data + i));
    s1 = _mm256_add_ps(s1, _mm256_loadu_ps(data + i + 8));
    s2 = _mm256_add_ps(s2, _mm256_loadu_ps(data + i + 16));
    s3 = _mm256_add_ps(s3, _mm256_loadu_ps(data + i + 24));
    s4 = _mm256_add_ps(s4, _mm256_loadu_ps(data + i + 32));
    s5 = _mm256_add_ps(s5, _mm256_loadu_ps(data + i + 40));
    s6 = _mm256_add_ps(s6, _mm256_loadu_ps(data + i + 48));
    s7 = _mm256_add_ps(s7, _mm256_loadu_ps(data + i + 56));
  }
  const __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3)),
                                 _mm256_add_ps(_mm256_add_ps(s4, s5), _mm256_add_ps(s6, s7)));
  float lanes[8];
  _mm256_storeu_ps(lanes, s);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
}

}  // namespace plain_culling

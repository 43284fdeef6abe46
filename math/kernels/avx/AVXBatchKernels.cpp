// AVX batch kernels, a unit in avx/: built with -mavx and under the rules of
// every unit there: intrinsics, the kernel definitions, file-local helpers
// and shared bodies of internal linkage, always inlined (AlwaysInline.h);
// no standard-library call, no inline or template function with external
// linkage, no global data, no dynamic initialiser.
//
// Each lane performs exactly the steps of the default kernels, so the bits
// and classifications are theirs. Frustum kernels take eight volumes per
// vector (four per 128-bit half, loaded with 16-byte loads inside each
// object); box transforms and float products take two boxes or two columns
// per vector. A tail repeats its last volume in the spare lanes and stores
// only its own results: no access leaves the arrays.
#include <immintrin.h>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/HierarchyBody.h"
#include "kernels/PreparedPlanes.h"
#include "kernels/ProductBodies.h"
#include "kernels/avx/ProductBodies256.h"

// The frustum kernels' name for the one spelling.
#define OSTREL_AVX_INLINE OSTREL_ALWAYS_INLINE

namespace QTR {
namespace {

typedef unsigned long long Bits64;

OSTREL_AVX_INLINE __m256 Abs8(__m256 v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }

// Two 16-byte blocks, `lo` in lanes 0-3 and `hi` in lanes 4-7.
OSTREL_AVX_INLINE __m256 LoadPair(const float* lo, const float* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

// ---- frustum -----------------------------------------------------------------

struct Lanes8 {
  __m256 cx, cy, cz, ex, ey, ez;
};

// Eight boxes from their centres; lanes 0-3 boxes 0-3, lanes 4-7 boxes 4-7.
OSTREL_AVX_INLINE Lanes8 LoadBoxes(const float* const* b) {
  const __m256 r0 = LoadPair(b[0], b[4]), r1 = LoadPair(b[1], b[5]), r2 = LoadPair(b[2], b[6]),
               r3 = LoadPair(b[3], b[7]);
  const __m256 q0 = LoadPair(b[0] + 2, b[4] + 2), q1 = LoadPair(b[1] + 2, b[5] + 2), q2 = LoadPair(b[2] + 2, b[6] + 2),
               q3 = LoadPair(b[3] + 2, b[7] + 2);
  const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);  // cx cx cy cy
  const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);  // cz cz hx hx
  const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);  // hy hy hz hz
  Lanes8 v;
  v.cx = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
  v.cy = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
  v.cz = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 0, 1, 0));
  v.ex = Abs8(_mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 2, 3, 2)));
  v.ey = Abs8(_mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(1, 0, 1, 0)));
  v.ez = Abs8(_mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(3, 2, 3, 2)));
  return v;
}

OSTREL_AVX_INLINE Lanes8 LoadSpheres(const float* const* s) {
  const __m256 q0 = LoadPair(s[0], s[4]), q1 = LoadPair(s[1], s[5]), q2 = LoadPair(s[2], s[6]),
               q3 = LoadPair(s[3], s[7]);
  const __m256 u0 = _mm256_unpacklo_ps(q0, q1), u1 = _mm256_unpacklo_ps(q2, q3);  // cx cx cy cy
  const __m256 u2 = _mm256_unpackhi_ps(q0, q1), u3 = _mm256_unpackhi_ps(q2, q3);  // cz cz r r
  Lanes8 v;
  v.cx = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 0, 1, 0));
  v.cy = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 2, 3, 2));
  v.cz = _mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(1, 0, 1, 0));
  v.ex = Abs8(_mm256_shuffle_ps(u2, u3, _MM_SHUFFLE(3, 2, 3, 2)));
  v.ey = _mm256_setzero_ps();
  v.ez = v.ey;
  return v;
}

struct Masks8 {
  __m256 outside, inside;
};

// The planes broadcast once per call, taken as memory operands in the loop.
struct PlaneVectors8 {
  __m256 nx, ny, nz, d, ax, ay, az, marginD;
};

OSTREL_AVX_INLINE void BroadcastPlanes(const frustum::PreparedPlanes& p, PlaneVectors8* v) {
  for (int i = 0; i < 6; ++i) {
    v[i].nx = _mm256_broadcast_ss(&p.nx[i]);
    v[i].ny = _mm256_broadcast_ss(&p.ny[i]);
    v[i].nz = _mm256_broadcast_ss(&p.nz[i]);
    v[i].d = _mm256_broadcast_ss(&p.d[i]);
    v[i].ax = _mm256_broadcast_ss(&p.ax[i]);
    v[i].ay = _mm256_broadcast_ss(&p.ay[i]);
    v[i].az = _mm256_broadcast_ss(&p.az[i]);
    v[i].marginD = _mm256_broadcast_ss(&p.marginD[i]);
  }
}

OSTREL_AVX_INLINE Masks8 ClassifyLanes(const frustum::PreparedPlanes& p, const PlaneVectors8* planes, const Lanes8& v,
                                       bool sphere, bool wantInside) {
  __m256 a = _mm256_add_ps(_mm256_add_ps(Abs8(v.cx), Abs8(v.cy)), Abs8(v.cz));
  a = _mm256_add_ps(a, v.ex);
  if (!sphere) a = _mm256_add_ps(_mm256_add_ps(a, v.ey), v.ez);
  __m256 tb = _mm256_mul_ps(_mm256_broadcast_ss(&p.marginScale), a);
  const __m256 usable = _mm256_and_ps(_mm256_cmp_ps(a, _mm256_set1_ps(0x1p126f), _CMP_LT_OQ),
                                      _mm256_cmp_ps(tb, _mm256_set1_ps(0x1p100f), _CMP_LT_OQ));
  tb = _mm256_or_ps(_mm256_and_ps(usable, tb), _mm256_andnot_ps(usable, _mm256_set1_ps(__builtin_inff())));
  const __m256 sign = _mm256_set1_ps(-0.0f);
  __m256 outside = _mm256_setzero_ps();
  __m256 inside = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
  for (int i = 0; i < 6; ++i) {
    const PlaneVectors8& q = planes[i];
    __m256 s = _mm256_add_ps(_mm256_mul_ps(v.cx, q.nx), _mm256_mul_ps(v.cy, q.ny));
    s = _mm256_add_ps(_mm256_add_ps(s, _mm256_mul_ps(v.cz, q.nz)), q.d);
    __m256 e = v.ex;
    if (!sphere)
      e = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(v.ex, q.ax), _mm256_mul_ps(v.ey, q.ay)), _mm256_mul_ps(v.ez, q.az));
    const __m256 reach = _mm256_add_ps(e, _mm256_add_ps(tb, q.marginD));
    outside = _mm256_or_ps(outside, _mm256_cmp_ps(s, _mm256_xor_ps(reach, sign), _CMP_LT_OQ));
    if (wantInside) inside = _mm256_and_ps(inside, _mm256_cmp_ps(reach, s, _CMP_LT_OQ));
  }
  Masks8 m;
  m.outside = outside;
  m.inside = inside;
  return m;
}

// The eight containment values as bytes 0-7: 2 inside, 0 outside, 1 otherwise.
OSTREL_AVX_INLINE Bits64 ContainmentBytes(const Masks8& m) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 value = _mm256_andnot_ps(m.outside, _mm256_add_ps(one, _mm256_and_ps(m.inside, one)));
  const __m256i words = _mm256_cvttps_epi32(value);
  const __m128i halves = _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extractf128_si256(words, 1));
  return static_cast<Bits64>(_mm_cvtsi128_si64(_mm_packus_epi16(halves, halves)));
}

OSTREL_AVX_INLINE void StoreBytes(unsigned char* out, Bits64 bytes, std::size_t count) {
  if (count == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvtsi64_si128(static_cast<long long>(bytes)));
    return;
  }
  for (std::size_t j = 0; j < count; ++j) out[j] = static_cast<unsigned char>(bytes >> (8 * j));
}

// Pointers to the floats of volumes first .. first + 7, the last one
// repeated past n.
template <typename Volume>
OSTREL_AVX_INLINE std::size_t GroupPointers(const Volume* v, std::size_t first, std::size_t n, const float** p) {
  const std::size_t count = n - first < 8 ? n - first : 8;
  for (std::size_t j = 0; j < 8; ++j) p[j] = &v[first + (j < count ? j : count - 1)].center.x;
  return count;
}

// The frustum's planes prepared and broadcast once per call.
struct FrustumLanes8 {
  frustum::PreparedPlanes p;
  PlaneVectors8 planes[6];
};

OSTREL_AVX_INLINE void PrepareLanes(const vFrustum& frustum, FrustumLanes8& f) {
  frustum::Prepare(frustum, f.p);
  BroadcastPlanes(f.p, f.planes);
}

// Volumes first .. first + 7 classified into m; returns how many of them
// are real (the rest repeat the last volume).
template <typename Volume>
OSTREL_AVX_INLINE std::size_t ClassifyGroup(const FrustumLanes8& f, const Volume* v, std::size_t first, std::size_t n,
                                            bool sphere, bool wantInside, Masks8& m) {
  const float* q[8];
  const std::size_t count = GroupPointers(v, first, n, q);
  m = ClassifyLanes(f.p, f.planes, sphere ? LoadSpheres(q) : LoadBoxes(q), sphere, wantInside);
  return count;
}

// The containment value of every volume, one byte each.
template <typename Volume>
OSTREL_AVX_INLINE void ClassifyAll(const vFrustum& frustum, const Volume* v, std::size_t n, bool sphere,
                                   std::uint8_t* out) {
  if (n == 0) return;
  FrustumLanes8 f;
  PrepareLanes(frustum, f);
  for (std::size_t i = 0; i < n; i += 8) {
    Masks8 m;
    const std::size_t count = ClassifyGroup(f, v, i, n, sphere, true, m);
    StoreBytes(out + i, ContainmentBytes(m), count);
  }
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

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vFrustum::_ClassifyBoxesAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) {
  ClassifyAll(frustum, boxes, n, false, out);
}

void vFrustum::_ClassifySpheresAVX(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                   std::uint8_t* out) {
  ClassifyAll(frustum, spheres, n, true, out);
}

std::size_t vFrustum::_CollectVisibleAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                         std::uint32_t* indices) {
  if (n == 0) return 0;
  FrustumLanes8 f;
  PrepareLanes(frustum, f);
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; i += 8) {
    Masks8 m;
    const std::size_t lanes = ClassifyGroup(f, boxes, i, n, false, false, m);
    const unsigned keep = ~static_cast<unsigned>(_mm256_movemask_ps(m.outside));
    for (std::size_t j = 0; j < lanes; ++j) {
      indices[count] = static_cast<std::uint32_t>(i + j);
      count += (keep >> j) & 1u;
    }
  }
  return count;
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
  for (std::size_t i = 0; i < n; ++i) product256::Product(out[i].m, A[i].m, B[i].m);
}
template <>
void vTMatrix44<float, true>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) product256::Product(out[i].m, A[i].m, B[i].m);
}
template <>
void vTMatrix44<double, false>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                  std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) product256::Product(out[i].m, A[i].m, B[i].m);
}
template <>
void vTMatrix44<double, true>::_MultiplyArrayAVX(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                 std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) product256::Product(out[i].m, A[i].m, B[i].m);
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

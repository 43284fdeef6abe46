// Default batch kernels: SSE and SSE2 only. Every lane performs exactly the
// scalar steps of the per-object operation, so the bits (and with them the
// classifications) are those of the per-object calls and of the AVX kernels.
//
// Frustum kernels work on four volumes per vector: the volumes are loaded
// with 16-byte loads inside each object and transposed so that a register
// holds one coordinate of four volumes. A tail of fewer than four repeats
// its last volume in the spare lanes and stores only its own results; no
// load or store reaches outside the arrays.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "SseLanes.h"
#include "volumes/PreparedPlanes.h"

namespace QTR {
namespace {

using sse::Broadcast;

inline __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// ---- frustum -----------------------------------------------------------------

// One coordinate of four volumes per register.
struct Lanes {
  __m128 cx, cy, cz, ex, ey, ez;  // centre; |half extents| (a sphere: |r| in ex)
};

// Four boxes from their centres: [cx cy cz hx] at the centre and
// [cz hx hy hz] 8 bytes further, both inside the object.
inline Lanes LoadBoxes(const float* b0, const float* b1, const float* b2, const float* b3) {
  const __m128 r0 = _mm_loadu_ps(b0), r1 = _mm_loadu_ps(b1), r2 = _mm_loadu_ps(b2), r3 = _mm_loadu_ps(b3);
  const __m128 q0 = _mm_loadu_ps(b0 + 2), q1 = _mm_loadu_ps(b1 + 2), q2 = _mm_loadu_ps(b2 + 2),
               q3 = _mm_loadu_ps(b3 + 2);
  const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);  // cx cx cy cy
  const __m128 u0 = _mm_unpacklo_ps(q0, q1), u1 = _mm_unpacklo_ps(q2, q3);  // cz cz hx hx
  const __m128 u2 = _mm_unpackhi_ps(q0, q1), u3 = _mm_unpackhi_ps(q2, q3);  // hy hy hz hz
  return {_mm_movelh_ps(t0, t1),      _mm_movehl_ps(t1, t0),      _mm_movelh_ps(u0, u1),
          Abs(_mm_movehl_ps(u1, u0)), Abs(_mm_movelh_ps(u2, u3)), Abs(_mm_movehl_ps(u3, u2))};
}

// Four spheres [cx cy cz r].
inline Lanes LoadSpheres(const float* s0, const float* s1, const float* s2, const float* s3) {
  const __m128 q0 = _mm_loadu_ps(s0), q1 = _mm_loadu_ps(s1), q2 = _mm_loadu_ps(s2), q3 = _mm_loadu_ps(s3);
  const __m128 u0 = _mm_unpacklo_ps(q0, q1), u1 = _mm_unpacklo_ps(q2, q3);  // cx cx cy cy
  const __m128 u2 = _mm_unpackhi_ps(q0, q1), u3 = _mm_unpackhi_ps(q2, q3);  // cz cz r r
  const __m128 zero = _mm_setzero_ps();
  return {_mm_movelh_ps(u0, u1), _mm_movehl_ps(u1, u0), _mm_movelh_ps(u2, u3), Abs(_mm_movehl_ps(u3, u2)), zero, zero};
}

struct Masks {
  __m128 outside, inside;
};

// The planes broadcast once per call, so that the loop takes them as memory
// operands.
struct PlaneVectors {
  __m128 nx, ny, nz, d, ax, ay, az, marginD;
};

inline void Broadcast(const frustum::PreparedPlanes& p, PlaneVectors* v) {
  for (int i = 0; i < 6; ++i)
    v[i] = {_mm_set1_ps(p.nx[i]), _mm_set1_ps(p.ny[i]), _mm_set1_ps(p.nz[i]), _mm_set1_ps(p.d[i]),
            _mm_set1_ps(p.ax[i]), _mm_set1_ps(p.ay[i]), _mm_set1_ps(p.az[i]), _mm_set1_ps(p.marginD[i])};
}

// The header's steps, lane by lane. Sphere: e is |r| itself.
template <bool Sphere, bool WantInside>
inline Masks ClassifyLanes(const frustum::PreparedPlanes& p, const PlaneVectors* planes, const Lanes& v) {
  __m128 a = _mm_add_ps(_mm_add_ps(Abs(v.cx), Abs(v.cy)), Abs(v.cz));
  a = _mm_add_ps(a, v.ex);
  if (!Sphere) a = _mm_add_ps(_mm_add_ps(a, v.ey), v.ez);
  __m128 tb = _mm_mul_ps(_mm_set1_ps(p.marginScale), a);
  // tb = a < 2^126 && tb < 2^100 ? tb : inf (past that a step could overflow).
  const __m128 usable = _mm_and_ps(_mm_cmplt_ps(a, _mm_set1_ps(0x1p126f)), _mm_cmplt_ps(tb, _mm_set1_ps(0x1p100f)));
  tb = _mm_or_ps(_mm_and_ps(usable, tb), _mm_andnot_ps(usable, _mm_set1_ps(__builtin_inff())));
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 outside = _mm_setzero_ps();
  __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (int i = 0; i < 6; ++i) {
    const PlaneVectors& q = planes[i];
    __m128 s = _mm_add_ps(_mm_mul_ps(v.cx, q.nx), _mm_mul_ps(v.cy, q.ny));
    s = _mm_add_ps(_mm_add_ps(s, _mm_mul_ps(v.cz, q.nz)), q.d);
    __m128 e = v.ex;
    if (!Sphere) e = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.ex, q.ax), _mm_mul_ps(v.ey, q.ay)), _mm_mul_ps(v.ez, q.az));
    const __m128 reach = _mm_add_ps(e, _mm_add_ps(tb, q.marginD));
    outside = _mm_or_ps(outside, _mm_cmplt_ps(s, _mm_xor_ps(reach, sign)));
    if (WantInside) inside = _mm_and_ps(inside, _mm_cmplt_ps(reach, s));
  }
  return {outside, inside};
}

// The four containment values as bytes 0-3 of an int: 2 inside, 0 outside,
// 1 otherwise.
inline std::uint32_t ContainmentBytes(const Masks& m) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 value = _mm_andnot_ps(m.outside, _mm_add_ps(one, _mm_and_ps(m.inside, one)));
  const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(value), _mm_setzero_si128());
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

inline void StoreBytes(std::uint8_t* out, std::uint32_t bytes, std::size_t count) {
  if (count == 4) {
    std::memcpy(out, &bytes, 4);
    return;
  }
  for (std::size_t j = 0; j < count; ++j) out[j] = static_cast<std::uint8_t>(bytes >> (8 * j));
}

inline const float* BoxData(const vBoxVolume* boxes, std::size_t i) { return &boxes[i].center.x; }
inline const float* SphereData(const vTSphere<float>* spheres, std::size_t i) { return &spheres[i].center.x; }

// Runs `body(lanes, first, count)` over groups of four; the last group
// repeats its last volume in the spare lanes.
template <typename Volume, typename Load, typename Data, typename Body>
inline void ForEachGroup(const Volume* v, std::size_t n, Load load, Data data, Body body) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) body(load(data(v, i), data(v, i + 1), data(v, i + 2), data(v, i + 3)), i, 4);
  if (i < n) {
    const std::size_t last = n - 1;
    const std::size_t i1 = i + 1 < n ? i + 1 : last, i2 = i + 2 < n ? i + 2 : last;
    body(load(data(v, i), data(v, i1), data(v, i2), data(v, last)), i, n - i);
  }
}

// ---- box transform ----------------------------------------------------------------

// operator*= of one box: c = (col0*cx + col1*cy) + (col2*cz + col3),
// h = (|col0|*hx + |col1|*hy) + |col2|*hz, in the 8 + 16 byte widths.
inline void TransformBox(float* to, const float* from, __m128 col0, __m128 col1, __m128 col2, __m128 col3) {
  const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(from));  // cx cy
  const __m128 rest = _mm_loadu_ps(from + 2);                                              // cz hx hy hz
  const __m128 cxy = _mm_add_ps(_mm_mul_ps(col0, Broadcast<0>(xy)), _mm_mul_ps(col1, Broadcast<1>(xy)));
  const __m128 czt = _mm_add_ps(_mm_mul_ps(col2, Broadcast<0>(rest)), col3);
  const __m128 c = _mm_add_ps(cxy, czt);
  __m128 h = _mm_add_ps(_mm_mul_ps(Abs(col0), Broadcast<1>(rest)), _mm_mul_ps(Abs(col1), Broadcast<2>(rest)));
  h = _mm_add_ps(h, _mm_mul_ps(Abs(col2), Broadcast<3>(rest)));
  const __m128 zx = _mm_shuffle_ps(c, h, _MM_SHUFFLE(0, 0, 2, 2));    // cz cz hx hx
  const __m128 out = _mm_shuffle_ps(zx, h, _MM_SHUFFLE(2, 1, 2, 0));  // cz hx hy hz
  _mm_storel_pi(reinterpret_cast<__m64*>(to), c);
  _mm_storeu_ps(to + 2, out);
}

// ---- matrix product -----------------------------------------------------------------

template <bool Aligned>
inline void StoreColumn(float* p, __m128 v) {
  if (Aligned)
    _mm_store_ps(p, v);
  else
    _mm_storeu_ps(p, v);
}

template <bool Aligned>
inline void StoreHalf(double* p, __m128d v) {
  if (Aligned)
    _mm_store_pd(p, v);
  else
    _mm_storeu_pd(p, v);
}

inline __m128 ProductColumn(__m128 a0, __m128 a1, __m128 a2, __m128 a3, __m128 b) {
  const __m128 s01 = _mm_add_ps(_mm_mul_ps(a0, Broadcast<0>(b)), _mm_mul_ps(a1, Broadcast<1>(b)));
  return _mm_add_ps(_mm_add_ps(s01, _mm_mul_ps(a2, Broadcast<2>(b))), _mm_mul_ps(a3, Broadcast<3>(b)));
}

template <bool Aligned>
inline void Product(float* out, const float* A, const float* B) {
  const __m128 a0 = _mm_loadu_ps(A), a1 = _mm_loadu_ps(A + 4), a2 = _mm_loadu_ps(A + 8), a3 = _mm_loadu_ps(A + 12);
  const __m128 b0 = _mm_loadu_ps(B), b1 = _mm_loadu_ps(B + 4), b2 = _mm_loadu_ps(B + 8), b3 = _mm_loadu_ps(B + 12);
  const __m128 c0 = ProductColumn(a0, a1, a2, a3, b0), c1 = ProductColumn(a0, a1, a2, a3, b1),
               c2 = ProductColumn(a0, a1, a2, a3, b2), c3 = ProductColumn(a0, a1, a2, a3, b3);
  StoreColumn<Aligned>(out, c0);
  StoreColumn<Aligned>(out + 4, c1);
  StoreColumn<Aligned>(out + 8, c2);
  StoreColumn<Aligned>(out + 12, c3);
}

// Half a column of A*B in double (rows 0-1 or 2-3), from the matching halves
// of A's columns and the four broadcast elements of B's column.
inline __m128d ProductHalf(__m128d a0, __m128d a1, __m128d a2, __m128d a3, __m128d b0, __m128d b1, __m128d b2,
                           __m128d b3) {
  return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a0, b0), _mm_mul_pd(a1, b1)), _mm_mul_pd(a2, b2)),
                    _mm_mul_pd(a3, b3));
}

struct DoubleColumns {
  __m128d a0l, a0h, a1l, a1h, a2l, a2h, a3l, a3h;
};

// Element k of a pair in both lanes. pshufd writes a fresh register, so the
// pair needs no copy before it (movsd + unpcklpd per element cost a copy
// for each of the two multiplies and pushed the loop into a spill).
template <int k>
inline __m128d PairElement(__m128d pair) {
  return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(pair), k == 0 ? 0x44 : 0xEE));
}

// Column c of A*B, rows 0-1 and 2-3, from B's column c as two pairs.
template <bool Aligned>
inline void StoreProductColumn(double* out, const DoubleColumns& a, const double* b) {
  const __m128d b01 = _mm_loadu_pd(b), b23 = _mm_loadu_pd(b + 2);
  const __m128d b0 = PairElement<0>(b01), b1 = PairElement<1>(b01), b2 = PairElement<0>(b23), b3 = PairElement<1>(b23);
  StoreHalf<Aligned>(out, ProductHalf(a.a0l, a.a1l, a.a2l, a.a3l, b0, b1, b2, b3));
  StoreHalf<Aligned>(out + 2, ProductHalf(a.a0h, a.a1h, a.a2h, a.a3h, b0, b1, b2, b3));
}

// Each column is stored as soon as it is done, which keeps the loop in
// registers (about 10% faster in cache than holding all eight halves). out
// may be A, B or both: all of A is in registers before the first store, and
// column c's stores overwrite only column c of out, which (when out is B) is
// B's column c, read completely before them; B's later columns lie elsewhere.
template <bool Aligned>
inline void Product(double* out, const double* A, const double* B) {
  const DoubleColumns a{_mm_loadu_pd(A),     _mm_loadu_pd(A + 2),  _mm_loadu_pd(A + 4),  _mm_loadu_pd(A + 6),
                        _mm_loadu_pd(A + 8), _mm_loadu_pd(A + 10), _mm_loadu_pd(A + 12), _mm_loadu_pd(A + 14)};
  StoreProductColumn<Aligned>(out, a, B);
  StoreProductColumn<Aligned>(out + 4, a, B + 4);
  StoreProductColumn<Aligned>(out + 8, a, B + 8);
  StoreProductColumn<Aligned>(out + 12, a, B + 12);
}

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vFrustum::_ClassifyBoxesDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                     std::uint8_t* out) {
  if (n == 0) return;
  frustum::PreparedPlanes p;
  frustum::Prepare(frustum, p);
  PlaneVectors planes[6];
  Broadcast(p, planes);
  ForEachGroup(boxes, n, LoadBoxes, BoxData, [&](const Lanes& v, std::size_t first, std::size_t count) {
    StoreBytes(out + first, ContainmentBytes(ClassifyLanes<false, true>(p, planes, v)), count);
  });
}

void vFrustum::_ClassifySpheresDefault(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                       std::uint8_t* out) {
  if (n == 0) return;
  frustum::PreparedPlanes p;
  frustum::Prepare(frustum, p);
  PlaneVectors planes[6];
  Broadcast(p, planes);
  ForEachGroup(spheres, n, LoadSpheres, SphereData, [&](const Lanes& v, std::size_t first, std::size_t count) {
    StoreBytes(out + first, ContainmentBytes(ClassifyLanes<true, true>(p, planes, v)), count);
  });
}

std::size_t vFrustum::_CollectVisibleDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                             std::uint32_t* indices) {
  if (n == 0) return 0;
  frustum::PreparedPlanes p;
  frustum::Prepare(frustum, p);
  PlaneVectors planes[6];
  Broadcast(p, planes);
  std::size_t count = 0;
  ForEachGroup(boxes, n, LoadBoxes, BoxData, [&](const Lanes& v, std::size_t first, std::size_t lanes) {
    const unsigned keep = ~static_cast<unsigned>(_mm_movemask_ps(ClassifyLanes<false, false>(p, planes, v).outside));
    // Branch-free compaction: every lane writes at the current count, only
    // the kept ones advance it (so no write reaches past index first + j).
    for (std::size_t j = 0; j < lanes; ++j) {
      indices[count] = static_cast<std::uint32_t>(first + j);
      count += (keep >> j) & 1u;
    }
  });
  return count;
}

void vBoxVolume::_TransformArrayDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                        const vTMatrix44<float, false>& M) {
  const __m128 col0 = _mm_loadu_ps(M.m), col1 = _mm_loadu_ps(M.m + 4), col2 = _mm_loadu_ps(M.m + 8),
               col3 = _mm_loadu_ps(M.m + 12);
  for (std::size_t i = 0; i < n; ++i) TransformBox(&out[i].center.x, &in[i].center.x, col0, col1, col2, col3);
}

void vBoxVolume::_TransformArrayEachDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                            const vTMatrix44<float, false>* M) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = M[i].m;
    TransformBox(&out[i].center.x, &in[i].center.x, _mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8),
                 _mm_loadu_ps(m + 12));
  }
}

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyArrayDefault(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                   std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Product<Aligned>(out[i].m, A[i].m, B[i].m);
}

template void vTMatrix44<float, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);
template void vTMatrix44<float, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                             std::size_t);
template void vTMatrix44<double, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                               std::size_t);
template void vTMatrix44<double, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);

}  // namespace QTR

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
#include "kernels/HierarchyBody.h"
#include "kernels/PreparedPlanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {
namespace {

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

// Runs `body(masks, first, count)` over groups of four volumes classified
// against the frustum, the planes prepared and broadcast once per call.
// Forced inline into each kernel, as the bodies were when written there: a
// shared copy would call the loaders through pointers.
template <bool Sphere, bool WantInside, typename Volume, typename Load, typename Data, typename Body>
__attribute__((always_inline)) inline void ForEachClassified(const vFrustum& frustum, const Volume* v, std::size_t n,
                                                             Load load, Data data, Body body) {
  if (n == 0) return;
  frustum::PreparedPlanes p;
  frustum::Prepare(frustum, p);
  PlaneVectors planes[6];
  Broadcast(p, planes);
  ForEachGroup(v, n, load, data, [&](const Lanes& lanes, std::size_t first, std::size_t count) {
    body(ClassifyLanes<Sphere, WantInside>(p, planes, lanes), first, count);
  });
}

// The containment value of every volume, one byte each.
template <bool Sphere, typename Volume, typename Load, typename Data>
__attribute__((always_inline)) inline void ClassifyAll(const vFrustum& frustum, const Volume* v, std::size_t n,
                                                       Load load, Data data, std::uint8_t* out) {
  ForEachClassified<Sphere, true>(frustum, v, n, load, data, [&](const Masks& m, std::size_t first, std::size_t count) {
    StoreBytes(out + first, ContainmentBytes(m), count);
  });
}

// ---- matrix product -----------------------------------------------------------------

// The single product's body; in double storing each column when it is done.
template <bool Aligned>
inline void ArrayProduct(float* out, const float* A, const float* B) {
  product::Product<Aligned>(out, A, B);
}

template <bool Aligned>
inline void ArrayProduct(double* out, const double* A, const double* B) {
  product::ProductStoringEachColumn<Aligned>(out, A, B);
}

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vFrustum::_ClassifyBoxesDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                     std::uint8_t* out) {
  ClassifyAll<false>(frustum, boxes, n, LoadBoxes, BoxData, out);
}

void vFrustum::_ClassifySpheresDefault(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                       std::uint8_t* out) {
  ClassifyAll<true>(frustum, spheres, n, LoadSpheres, SphereData, out);
}

std::size_t vFrustum::_CollectVisibleDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                             std::uint32_t* indices) {
  std::size_t count = 0;
  ForEachClassified<false, false>(frustum, boxes, n, LoadBoxes, BoxData,
                                  [&](const Masks& m, std::size_t first, std::size_t lanes) {
                                    const unsigned keep = ~static_cast<unsigned>(_mm_movemask_ps(m.outside));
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
  for (std::size_t i = 0; i < n; ++i) product::TransformBox(&out[i].center.x, &in[i].center.x, col0, col1, col2, col3);
}

void vBoxVolume::_TransformArrayEachDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                            const vTMatrix44<float, false>* M) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = M[i].m;
    product::TransformBox(&out[i].center.x, &in[i].center.x, _mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8),
                          _mm_loadu_ps(m + 12));
  }
}

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyArrayDefault(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                   std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) ArrayProduct<Aligned>(out[i].m, A[i].m, B[i].m);
}

template <typename T, bool Aligned>
bool vTMatrix44<T, Aligned>::_UpdateHierarchyDefault(vTMatrix44* world, const vTMatrix44* local,
                                                     const std::int32_t* parent, std::size_t n,
                                                     const vTMatrix44& rootWorld) {
  return HierarchyLoop(world, local, parent, n, rootWorld,
                       [](T* out, const T* A, const T* B) { ArrayProduct<Aligned>(out, A, B); });
}

#define OSTREL_HIERARCHY_DEFAULT(T, A)                                                                         \
  template bool vTMatrix44<T, A>::_UpdateHierarchyDefault(vTMatrix44*, const vTMatrix44*, const std::int32_t*, \
                                                          std::size_t, const vTMatrix44&);
OSTREL_HIERARCHY_DEFAULT(float, false)
OSTREL_HIERARCHY_DEFAULT(float, true)
OSTREL_HIERARCHY_DEFAULT(double, false)
OSTREL_HIERARCHY_DEFAULT(double, true)
#undef OSTREL_HIERARCHY_DEFAULT

template void vTMatrix44<float, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);
template void vTMatrix44<float, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                             std::size_t);
template void vTMatrix44<double, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                               std::size_t);
template void vTMatrix44<double, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);

}  // namespace QTR

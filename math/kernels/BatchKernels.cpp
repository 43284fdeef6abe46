// Default batch kernels: SSE and SSE2 only. Every lane performs exactly the
// scalar steps of the per-object operation, so the bits (and with them the
// classifications) are those of the per-object calls and of the AVX kernels.
//
// Frustum kernels work on four volumes per vector: the volumes are loaded
// with 16-byte loads inside each object and transposed so that a register
// holds one coordinate of four volumes. A tail of fewer than four repeats
// its last volume in the spare lanes and stores only its own results; no
// load or store reaches outside the arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/HierarchyBody.h"
#include "kernels/Lanes.h"
#include "kernels/PreparedPlanes.h"
#include "kernels/ProductBodies.h"

namespace QTR {
namespace {

inline lanes::Float4 Abs(lanes::Float4 v) { return lanes::AndNot(lanes::SplatFloat(-0.0f), v); }

// ---- frustum -----------------------------------------------------------------

// One coordinate of four volumes per register.
struct Lanes {
  lanes::Float4 cx, cy, cz, ex, ey, ez;  // centre; |half extents| (a sphere: |r| in ex)
};

// Four boxes from their centres: [cx cy cz hx] at the centre and
// [cz hx hy hz] 8 bytes further, both inside the object.
inline Lanes LoadBoxes(const float* b0, const float* b1, const float* b2, const float* b3) {
  const lanes::Float4 r0 = lanes::Load(b0), r1 = lanes::Load(b1), r2 = lanes::Load(b2), r3 = lanes::Load(b3);
  const lanes::Float4 q0 = lanes::Load(b0 + 2), q1 = lanes::Load(b1 + 2), q2 = lanes::Load(b2 + 2),
                      q3 = lanes::Load(b3 + 2);
  const lanes::Float4 t0 = lanes::InterleaveLow(r0, r1), t1 = lanes::InterleaveLow(r2, r3);    // cx cx cy cy
  const lanes::Float4 u0 = lanes::InterleaveLow(q0, q1), u1 = lanes::InterleaveLow(q2, q3);    // cz cz hx hx
  const lanes::Float4 u2 = lanes::InterleaveHigh(q0, q1), u3 = lanes::InterleaveHigh(q2, q3);  // hy hy hz hz
  return {lanes::MoveLowToHigh(t0, t1),      lanes::MoveHighToLow(t1, t0),      lanes::MoveLowToHigh(u0, u1),
          Abs(lanes::MoveHighToLow(u1, u0)), Abs(lanes::MoveLowToHigh(u2, u3)), Abs(lanes::MoveHighToLow(u3, u2))};
}

// Four spheres [cx cy cz r].
inline Lanes LoadSpheres(const float* s0, const float* s1, const float* s2, const float* s3) {
  const lanes::Float4 q0 = lanes::Load(s0), q1 = lanes::Load(s1), q2 = lanes::Load(s2), q3 = lanes::Load(s3);
  const lanes::Float4 u0 = lanes::InterleaveLow(q0, q1), u1 = lanes::InterleaveLow(q2, q3);    // cx cx cy cy
  const lanes::Float4 u2 = lanes::InterleaveHigh(q0, q1), u3 = lanes::InterleaveHigh(q2, q3);  // cz cz r r
  const lanes::Float4 zero = lanes::ZeroFloats();
  return {lanes::MoveLowToHigh(u0, u1),
          lanes::MoveHighToLow(u1, u0),
          lanes::MoveLowToHigh(u2, u3),
          Abs(lanes::MoveHighToLow(u3, u2)),
          zero,
          zero};
}

struct Masks {
  lanes::Float4 outside, inside;
};

// The planes broadcast once per call, so that the loop takes them as memory
// operands.
struct PlaneVectors {
  lanes::Float4 nx, ny, nz, d, ax, ay, az, marginD;
};

inline void Broadcast(const frustum::PreparedPlanes& p, PlaneVectors* v) {
  for (int i = 0; i < 6; ++i)
    v[i] = {lanes::SplatFloat(p.nx[i]), lanes::SplatFloat(p.ny[i]),     lanes::SplatFloat(p.nz[i]),
            lanes::SplatFloat(p.d[i]),  lanes::SplatFloat(p.ax[i]),     lanes::SplatFloat(p.ay[i]),
            lanes::SplatFloat(p.az[i]), lanes::SplatFloat(p.marginD[i])};
}

// The header's steps, lane by lane. Sphere: e is |r| itself.
template <bool Sphere, bool WantInside>
inline Masks ClassifyLanes(const frustum::PreparedPlanes& p, const PlaneVectors* planes, const Lanes& v) {
  lanes::Float4 a = lanes::Add(lanes::Add(Abs(v.cx), Abs(v.cy)), Abs(v.cz));
  a = lanes::Add(a, v.ex);
  if (!Sphere) a = lanes::Add(lanes::Add(a, v.ey), v.ez);
  lanes::Float4 tb = lanes::Mul(lanes::SplatFloat(p.marginScale), a);
  // tb = a < 2^126 && tb < 2^100 ? tb : inf (past that a step could overflow).
  const lanes::Float4 usable =
      lanes::And(lanes::Less(a, lanes::SplatFloat(0x1p126f)), lanes::Less(tb, lanes::SplatFloat(0x1p100f)));
  tb = lanes::Or(lanes::And(usable, tb), lanes::AndNot(usable, lanes::SplatFloat(__builtin_inff())));
  const lanes::Float4 sign = lanes::SplatFloat(-0.0f);
  lanes::Float4 outside = lanes::ZeroFloats();
  lanes::Float4 inside = lanes::AsFloats(lanes::SplatInt(-1));
  for (int i = 0; i < 6; ++i) {
    const PlaneVectors& q = planes[i];
    lanes::Float4 s = lanes::Add(lanes::Mul(v.cx, q.nx), lanes::Mul(v.cy, q.ny));
    s = lanes::Add(lanes::Add(s, lanes::Mul(v.cz, q.nz)), q.d);
    lanes::Float4 e = v.ex;
    if (!Sphere) e = lanes::Add(lanes::Add(lanes::Mul(v.ex, q.ax), lanes::Mul(v.ey, q.ay)), lanes::Mul(v.ez, q.az));
    const lanes::Float4 reach = lanes::Add(e, lanes::Add(tb, q.marginD));
    outside = lanes::Or(outside, lanes::Less(s, lanes::Xor(reach, sign)));
    if (WantInside) inside = lanes::And(inside, lanes::Less(reach, s));
  }
  return {outside, inside};
}

// The four containment values as bytes 0-3 of an int: 2 inside, 0 outside,
// 1 otherwise.
inline std::uint32_t ContainmentBytes(const Masks& m) {
  const lanes::Float4 one = lanes::SplatFloat(1.0f);
  const lanes::Float4 value = lanes::AndNot(m.outside, lanes::Add(one, lanes::And(m.inside, one)));
  const lanes::Int4 words = lanes::PackSaturated16(lanes::TruncateToInts(value), lanes::ZeroInts());
  return static_cast<std::uint32_t>(lanes::LowInt(lanes::PackSaturatedUnsigned8(words, words)));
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
                                    const unsigned keep = ~static_cast<unsigned>(lanes::SignMask(m.outside));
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
  const lanes::Float4 col0 = lanes::Load(M.m), col1 = lanes::Load(M.m + 4), col2 = lanes::Load(M.m + 8),
                      col3 = lanes::Load(M.m + 12);
  for (std::size_t i = 0; i < n; ++i) product::TransformBox(&out[i].center.x, &in[i].center.x, col0, col1, col2, col3);
}

void vBoxVolume::_TransformArrayEachDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                            const vTMatrix44<float, false>* M) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = M[i].m;
    product::TransformBox(&out[i].center.x, &in[i].center.x, lanes::Load(m), lanes::Load(m + 4), lanes::Load(m + 8),
                          lanes::Load(m + 12));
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

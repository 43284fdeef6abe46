// Frustum classification, written once: the per-object calls (Frustum.cpp),
// the default batch kernels (four volumes per vector) and the AVX batch
// kernels (eight per vector) all compile these bodies, so their answers agree
// lane for lane by construction. Only the lane width differs, and it lives in
// a small trait (Width4 here; Width8 where the unit is built with AVX).
//
// Included by the units in avx/ too, which is safe only because everything here
// has internal linkage and is always inlined: no function of this header is
// ever emitted as a symbol that the linker could merge across units. Keep it
// so: intrinsics, constants and anonymous-namespace always_inline functions
// only; no standard-library call (the fixed-width integer types only).
//
// The loops are written as the compiler should emit them at any optimisation
// level: the six planes unrolled by hand, full groups with plain pointers and
// whole-group stores in the main loop, the tail (a partial group that repeats
// its last volume in the spare lanes) after it.
#pragma once

#if defined(__AVX__)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"
#include "kernels/PreparedPlanes.h"

namespace QTR {
namespace frustum {
namespace {

// ---- lane-width traits ------------------------------------------------------------

// Four lanes of the 128-bit lane layer (kernels/Lanes.h: SSE2 on x86-64,
// NEON with the x86 semantics on AArch64).
struct Width4 {
  typedef lanes::Float4 V;
  enum { kLanes = 4 };
  OSTREL_ALWAYS_INLINE static V Set1(float x) { return lanes::SplatFloat(x); }
  OSTREL_ALWAYS_INLINE static V Broadcast(const float* x) { return lanes::SplatFloat(*x); }
  OSTREL_ALWAYS_INLINE static V Zero() { return lanes::ZeroFloats(); }
  OSTREL_ALWAYS_INLINE static V AllOnes() { return lanes::AsFloats(lanes::SplatInt(-1)); }
  OSTREL_ALWAYS_INLINE static V Add(V a, V b) { return lanes::Add(a, b); }
  OSTREL_ALWAYS_INLINE static V Mul(V a, V b) { return lanes::Mul(a, b); }
  OSTREL_ALWAYS_INLINE static V And(V a, V b) { return lanes::And(a, b); }
  OSTREL_ALWAYS_INLINE static V Or(V a, V b) { return lanes::Or(a, b); }
  OSTREL_ALWAYS_INLINE static V AndNot(V a, V b) { return lanes::AndNot(a, b); }
  OSTREL_ALWAYS_INLINE static V Xor(V a, V b) { return lanes::Xor(a, b); }
  OSTREL_ALWAYS_INLINE static V Less(V a, V b) { return lanes::Less(a, b); }
  // The second operand where either is NaN (the lane layer's contract).
  OSTREL_ALWAYS_INLINE static V Max(V a, V b) { return lanes::Max(a, b); }
  OSTREL_ALWAYS_INLINE static unsigned Signs(V mask) { return static_cast<unsigned>(lanes::SignMask(mask)); }
  OSTREL_ALWAYS_INLINE static V Load(const float* p) { return lanes::Load(p); }
  // The 16 bytes at p[k] + offset.
  OSTREL_ALWAYS_INLINE static V Row(const float* const* p, int k, int offset) { return lanes::Load(p[k] + offset); }
  OSTREL_ALWAYS_INLINE static V UnpackLo(V a, V b) { return lanes::InterleaveLow(a, b); }
  OSTREL_ALWAYS_INLINE static V UnpackHi(V a, V b) { return lanes::InterleaveHigh(a, b); }
  // [a0 a1 b0 b1] and [a2 a3 b2 b3].
  OSTREL_ALWAYS_INLINE static V LowPairs(V a, V b) { return lanes::MoveLowToHigh(a, b); }
  OSTREL_ALWAYS_INLINE static V HighPairs(V a, V b) { return lanes::MoveHighToLow(b, a); }
  // Lane values 0, 1 or 2 as bytes 0-3.
  OSTREL_ALWAYS_INLINE static lanes::Int4 Bytes(V value) {
    const lanes::Int4 words = lanes::PackSaturated16(lanes::TruncateToInts(value), lanes::ZeroInts());
    return lanes::PackSaturatedUnsigned8(words, words);
  }
  OSTREL_ALWAYS_INLINE static void StoreGroup(std::uint8_t* out, lanes::Int4 bytes) {
    const unsigned four = static_cast<unsigned>(lanes::LowInt(bytes));
    __builtin_memcpy(out, &four, 4);  // any alignment; a plain store, no call
  }
  // Byte k of the group in bits 8k-8k+7, on either byte order.
  OSTREL_ALWAYS_INLINE static unsigned long long Low64(lanes::Int4 bytes) {
    const unsigned four = static_cast<unsigned>(lanes::LowInt(bytes));
    unsigned char b[4];
    __builtin_memcpy(b, &four, 4);
    return static_cast<unsigned long long>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24));
  }
};

#if defined(__AVX__)
// Eight lanes in an AVX register: lanes 0-3 volumes 0-3, lanes 4-7 volumes
// 4-7, each half holding what Width4 holds.
struct Width8 {
  typedef __m256 V;
  enum { kLanes = 8 };
  OSTREL_ALWAYS_INLINE static V Set1(float x) { return _mm256_set1_ps(x); }
  OSTREL_ALWAYS_INLINE static V Broadcast(const float* x) { return _mm256_broadcast_ss(x); }
  OSTREL_ALWAYS_INLINE static V Zero() { return _mm256_setzero_ps(); }
  OSTREL_ALWAYS_INLINE static V AllOnes() { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }
  OSTREL_ALWAYS_INLINE static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V And(V a, V b) { return _mm256_and_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V Or(V a, V b) { return _mm256_or_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V AndNot(V a, V b) { return _mm256_andnot_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V Xor(V a, V b) { return _mm256_xor_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  OSTREL_ALWAYS_INLINE static V Max(V a, V b) { return _mm256_max_ps(a, b); }
  OSTREL_ALWAYS_INLINE static unsigned Signs(V mask) { return static_cast<unsigned>(_mm256_movemask_ps(mask)); }
  OSTREL_ALWAYS_INLINE static V Load(const float* p) { return _mm256_loadu_ps(p); }
  OSTREL_ALWAYS_INLINE static V Row(const float* const* p, int k, int offset) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p[k] + offset)), _mm_loadu_ps(p[k + 4] + offset),
                                1);
  }
  OSTREL_ALWAYS_INLINE static V UnpackLo(V a, V b) { return _mm256_unpacklo_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V UnpackHi(V a, V b) { return _mm256_unpackhi_ps(a, b); }
  OSTREL_ALWAYS_INLINE static V LowPairs(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 1, 0)); }
  OSTREL_ALWAYS_INLINE static V HighPairs(V a, V b) { return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 3, 2)); }
  OSTREL_ALWAYS_INLINE static __m128i Bytes(V value) {
    const __m256i words = _mm256_cvttps_epi32(value);
    const __m128i halves = _mm_packs_epi32(_mm256_castsi256_si128(words), _mm256_extractf128_si256(words, 1));
    return _mm_packus_epi16(halves, halves);
  }
  OSTREL_ALWAYS_INLINE static void StoreGroup(std::uint8_t* out, __m128i bytes) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  }
  OSTREL_ALWAYS_INLINE static unsigned long long Low64(__m128i bytes) {
    return static_cast<unsigned long long>(_mm_cvtsi128_si64(bytes));
  }
};
#endif

// ---- the classification steps --------------------------------------------------

// One coordinate per register: centre and |half extents| (a sphere: |r| in
// ex, ey and ez unused).
template <typename L>
struct VolumeLanes {
  typename L::V cx, cy, cz, ex, ey, ez;
};

// One plane's values per register, with |n| and the plane's margin term.
template <typename L>
struct PlaneLanes {
  typename L::V nx, ny, nz, d, ax, ay, az, marginD;
};

template <typename L>
OSTREL_ALWAYS_INLINE typename L::V Abs(typename L::V v) {
  return L::AndNot(L::Set1(-0.0f), v);
}

// Boxes from pointers to their centres, their fields as stored (half
// extents with their signs): [cx cy cz hx] at the centre and [cz hx hy hz]
// 8 bytes further, both inside the object. The ray kernels load boxes so too.
template <typename L>
OSTREL_ALWAYS_INLINE VolumeLanes<L> LoadBoxFields(const float* const* b) {
  typedef typename L::V V;
  const V r0 = L::Row(b, 0, 0), r1 = L::Row(b, 1, 0), r2 = L::Row(b, 2, 0), r3 = L::Row(b, 3, 0);
  const V q0 = L::Row(b, 0, 2), q1 = L::Row(b, 1, 2), q2 = L::Row(b, 2, 2), q3 = L::Row(b, 3, 2);
  const V t0 = L::UnpackLo(r0, r1), t1 = L::UnpackLo(r2, r3);  // cx cx cy cy
  const V u0 = L::UnpackLo(q0, q1), u1 = L::UnpackLo(q2, q3);  // cz cz hx hx
  const V u2 = L::UnpackHi(q0, q1), u3 = L::UnpackHi(q2, q3);  // hy hy hz hz
  VolumeLanes<L> v;
  v.cx = L::LowPairs(t0, t1);
  v.cy = L::HighPairs(t0, t1);
  v.cz = L::LowPairs(u0, u1);
  v.ex = L::HighPairs(u0, u1);
  v.ey = L::LowPairs(u2, u3);
  v.ez = L::HighPairs(u2, u3);
  return v;
}

// Boxes for classification: centres and |half extents|.
template <typename L>
OSTREL_ALWAYS_INLINE VolumeLanes<L> LoadBoxes(const float* const* b) {
  VolumeLanes<L> v = LoadBoxFields<L>(b);
  v.ex = Abs<L>(v.ex);
  v.ey = Abs<L>(v.ey);
  v.ez = Abs<L>(v.ez);
  return v;
}

// Spheres [cx cy cz r].
template <typename L>
OSTREL_ALWAYS_INLINE VolumeLanes<L> LoadSpheres(const float* const* s) {
  typedef typename L::V V;
  const V q0 = L::Row(s, 0, 0), q1 = L::Row(s, 1, 0), q2 = L::Row(s, 2, 0), q3 = L::Row(s, 3, 0);
  const V u0 = L::UnpackLo(q0, q1), u1 = L::UnpackLo(q2, q3);  // cx cx cy cy
  const V u2 = L::UnpackHi(q0, q1), u3 = L::UnpackHi(q2, q3);  // cz cz r r
  VolumeLanes<L> v;
  v.cx = L::LowPairs(u0, u1);
  v.cy = L::HighPairs(u0, u1);
  v.cz = L::LowPairs(u2, u3);
  v.ex = Abs<L>(L::HighPairs(u2, u3));
  v.ey = L::Zero();
  v.ez = v.ey;
  return v;
}

// The margin's part that grows with the volume: marginScale times
// (((|cx| + |cy|) + |cz|) + ex) [+ ey + ez], infinite where the volume's
// size (2^126) or the term itself (2^100) is past what the steps can take
// without overflow (under directed rounding an overflow would stop at the
// largest float instead of infinity).
template <typename L, bool Sphere>
OSTREL_ALWAYS_INLINE typename L::V MarginBase(const VolumeLanes<L>& v, typename L::V marginScale) {
  typedef typename L::V V;
  V a = L::Add(L::Add(L::Add(Abs<L>(v.cx), Abs<L>(v.cy)), Abs<L>(v.cz)), v.ex);
  if (!Sphere) a = L::Add(L::Add(a, v.ey), v.ez);
  const V tb = L::Mul(marginScale, a);
  const V usable = L::And(L::Less(a, L::Set1(0x1p126f)), L::Less(tb, L::Set1(0x1p100f)));
  // tb where usable (then +0 <= tb < 2^100), else inf: max(tb, +0) is tb,
  // max(tb, inf) is inf, NaN included. A select the compiler cannot turn
  // into per-lane branches.
  return L::Max(tb, L::AndNot(usable, L::Set1(__builtin_inff())));
}

// The volumes' masks so far: outside of some plane, inside of every one.
template <typename L>
struct Masks {
  typename L::V outside, inside;
};

// One plane: s = ((cx*nx + cy*ny) + cz*nz) + d, e = (ex*|nx| + ey*|ny|) +
// ez*|nz| (a sphere: its |r|), reach = e + (tb + marginD); outside where s <
// -reach, inside (kept) where reach < s.
template <typename L, bool Sphere, bool WantInside>
OSTREL_ALWAYS_INLINE void AgainstPlane(const VolumeLanes<L>& v, const PlaneLanes<L>& q, typename L::V tb, Masks<L>& m) {
  typedef typename L::V V;
  V s = L::Add(L::Mul(v.cx, q.nx), L::Mul(v.cy, q.ny));
  s = L::Add(L::Add(s, L::Mul(v.cz, q.nz)), q.d);
  V e = v.ex;
  if (!Sphere) e = L::Add(L::Add(L::Mul(v.ex, q.ax), L::Mul(v.ey, q.ay)), L::Mul(v.ez, q.az));
  const V reach = L::Add(e, L::Add(tb, q.marginD));
  m.outside = L::Or(m.outside, L::Less(s, L::Xor(reach, L::Set1(-0.0f))));
  if (WantInside) m.inside = L::And(m.inside, L::Less(reach, s));
  // An empty statement that takes the masks in registers: GCC otherwise
  // interleaves all six planes and spills the AVX box kernel's registers.
  // The constraint names x86's (and AArch64's) vector registers; elsewhere
  // there is no such hint to give.
#if defined(__x86_64__) || defined(__aarch64__)
  __asm__ volatile("" : "+x"(m.outside), "+x"(m.inside));
#endif
}

// The planes of one frustum, each broadcast to every lane: once per call.
template <typename L>
struct BroadcastPlanes {
  PlaneLanes<L> plane[6];
  typename L::V marginScale;
};

template <typename L>
OSTREL_ALWAYS_INLINE void Broadcast(const PreparedPlanes& p, BroadcastPlanes<L>& b) {
  for (int i = 0; i < 6; ++i) {
    b.plane[i].nx = L::Broadcast(&p.nx[i]);
    b.plane[i].ny = L::Broadcast(&p.ny[i]);
    b.plane[i].nz = L::Broadcast(&p.nz[i]);
    b.plane[i].d = L::Broadcast(&p.d[i]);
    b.plane[i].ax = L::Broadcast(&p.ax[i]);
    b.plane[i].ay = L::Broadcast(&p.ay[i]);
    b.plane[i].az = L::Broadcast(&p.az[i]);
    b.plane[i].marginD = L::Broadcast(&p.marginD[i]);
  }
  b.marginScale = L::Broadcast(&p.marginScale);
}

// A group of volumes (one per lane) against the six planes, unrolled.
template <typename L, bool Sphere, bool WantInside>
OSTREL_ALWAYS_INLINE Masks<L> ClassifyGroup(const BroadcastPlanes<L>& b, const VolumeLanes<L>& v) {
  const typename L::V tb = MarginBase<L, Sphere>(v, b.marginScale);
  Masks<L> m = {L::Zero(), L::AllOnes()};
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[0], tb, m);
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[1], tb, m);
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[2], tb, m);
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[3], tb, m);
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[4], tb, m);
  AgainstPlane<L, Sphere, WantInside>(v, b.plane[5], tb, m);
  return m;
}

// Containment values as floats: 2 inside, 0 outside, 1 otherwise.
template <typename L>
OSTREL_ALWAYS_INLINE typename L::V ContainmentValues(const Masks<L>& m) {
  const typename L::V one = L::Set1(1.0f);
  return L::AndNot(m.outside, L::Add(one, L::And(m.inside, one)));
}

// ---- the batch drivers -------------------------------------------------------------

// Volumes as objects (boxes or spheres): pointers to the floats of each,
// the box's centre (then its extents) or the sphere's centre (then its
// radius).
template <typename L, bool Sphere, typename Volume>
struct ObjectSource {
  const Volume* v;
  OSTREL_ALWAYS_INLINE VolumeLanes<L> Lanes(const float* const* p) const {
    return Sphere ? LoadSpheres<L>(p) : LoadBoxes<L>(p);
  }
  // The full group of volumes first .. first + kLanes - 1.
  OSTREL_ALWAYS_INLINE VolumeLanes<L> Group(std::size_t first) const {
    const float* p[L::kLanes];
    for (std::size_t j = 0; j < L::kLanes; ++j) p[j] = &v[first + j].center.x;
    return Lanes(p);
  }
  // The last count < kLanes volumes from first; the spare lanes repeat the
  // last one, so that no load leaves the array.
  OSTREL_ALWAYS_INLINE VolumeLanes<L> Tail(std::size_t first, std::size_t count) const {
    const float* p[L::kLanes];
    for (std::size_t j = 0; j < L::kLanes; ++j) p[j] = &v[first + (j < count ? j : count - 1)].center.x;
    return Lanes(p);
  }
};

// Boxes as six arrays: one load per coordinate and group, no transposition.
template <typename L>
struct ArraySource {
  const vBoxArrays& a;
  OSTREL_ALWAYS_INLINE VolumeLanes<L> Group(std::size_t first) const {
    VolumeLanes<L> v;
    v.cx = L::Load(a.centerX + first);
    v.cy = L::Load(a.centerY + first);
    v.cz = L::Load(a.centerZ + first);
    v.ex = Abs<L>(L::Load(a.extentX + first));
    v.ey = Abs<L>(L::Load(a.extentY + first));
    v.ez = Abs<L>(L::Load(a.extentZ + first));
    return v;
  }
  // The tail copied into whole groups, its last box repeated.
  OSTREL_ALWAYS_INLINE VolumeLanes<L> Tail(std::size_t first, std::size_t count) const {
    float cx[L::kLanes], cy[L::kLanes], cz[L::kLanes], ex[L::kLanes], ey[L::kLanes], ez[L::kLanes];
    for (std::size_t j = 0; j < L::kLanes; ++j) {
      const std::size_t i = first + (j < count ? j : count - 1);
      cx[j] = a.centerX[i], cy[j] = a.centerY[i], cz[j] = a.centerZ[i];
      ex[j] = a.extentX[i], ey[j] = a.extentY[i], ez[j] = a.extentZ[i];
    }
    const vBoxArrays copy = {cx, cy, cz, ex, ey, ez};
    return ArraySource<L>{copy}.Group(0);
  }
};

// The planes of `frustum` prepared and broadcast: once per call.
template <typename L>
OSTREL_ALWAYS_INLINE void PrepareBroadcast(const vFrustum& frustum, BroadcastPlanes<L>& b) {
  PreparedPlanes prepared;
  Prepare(frustum, prepared);
  Broadcast(prepared, b);
}

// out[i] = the containment of volume i, one byte each.
template <typename L, bool Sphere, typename Source>
OSTREL_ALWAYS_INLINE void ClassifyAll(const vFrustum& frustum, const Source& source, std::size_t n, std::uint8_t* out) {
  if (n == 0) return;
  BroadcastPlanes<L> b;
  PrepareBroadcast(frustum, b);
  const std::size_t full = n - n % L::kLanes;
  for (std::size_t i = 0; i < full; i += L::kLanes)
    L::StoreGroup(out + i, L::Bytes(ContainmentValues(ClassifyGroup<L, Sphere, true>(b, source.Group(i)))));
  if (full < n) {
    const std::size_t count = n - full;
    const unsigned long long bytes =
        L::Low64(L::Bytes(ContainmentValues(ClassifyGroup<L, Sphere, true>(b, source.Tail(full, count)))));
    for (std::size_t j = 0; j < count; ++j) out[full + j] = static_cast<std::uint8_t>(bytes >> (8 * j));
  }
}

// Appends the indices first + j of the lanes j < lanes whose bit in `keep`
// is set. Branch-free: every lane writes at the current count and only the
// kept ones advance it, so no write reaches past index first + j.
OSTREL_ALWAYS_INLINE std::size_t Compact(unsigned keep, std::size_t first, std::size_t lanes, std::uint32_t* indices,
                                         std::size_t count) {
  for (std::size_t j = 0; j < lanes; ++j) {
    indices[count] = static_cast<std::uint32_t>(first + j);
    count += (keep >> j) & 1u;
  }
  return count;
}

// The indices of the boxes not outside, in order; returns how many.
template <typename L, typename Source>
OSTREL_ALWAYS_INLINE std::size_t CollectVisible(const vFrustum& frustum, const Source& source, std::size_t n,
                                                std::uint32_t* indices) {
  if (n == 0) return 0;
  BroadcastPlanes<L> b;
  PrepareBroadcast(frustum, b);
  const std::size_t full = n - n % L::kLanes;
  std::size_t count = 0;
  for (std::size_t i = 0; i < full; i += L::kLanes) {
    const Masks<L> m = ClassifyGroup<L, false, false>(b, source.Group(i));
    count = Compact(~L::Signs(m.outside), i, L::kLanes, indices, count);
  }
  if (full < n) {
    const Masks<L> m = ClassifyGroup<L, false, false>(b, source.Tail(full, n - full));
    count = Compact(~L::Signs(m.outside), full, n - full, indices, count);
  }
  return count;
}

// The kernels of one lane width, each one line.
template <typename L>
struct Kernels {
  OSTREL_ALWAYS_INLINE static void Boxes(const vFrustum& f, const vBoxVolume* v, std::size_t n, std::uint8_t* out) {
    ClassifyAll<L, false>(f, ObjectSource<L, false, vBoxVolume>{v}, n, out);
  }
  OSTREL_ALWAYS_INLINE static void Spheres(const vFrustum& f, const vTSphere<float>* v, std::size_t n,
                                           std::uint8_t* out) {
    ClassifyAll<L, true>(f, ObjectSource<L, true, vTSphere<float> >{v}, n, out);
  }
  OSTREL_ALWAYS_INLINE static std::size_t Visible(const vFrustum& f, const vBoxVolume* v, std::size_t n,
                                                  std::uint32_t* indices) {
    return CollectVisible<L>(f, ObjectSource<L, false, vBoxVolume>{v}, n, indices);
  }
  OSTREL_ALWAYS_INLINE static void BoxArrays(const vFrustum& f, const vBoxArrays& a, std::size_t n, std::uint8_t* out) {
    ClassifyAll<L, false>(f, ArraySource<L>{a}, n, out);
  }
  OSTREL_ALWAYS_INLINE static std::size_t VisibleArrays(const vFrustum& f, const vBoxArrays& a, std::size_t n,
                                                        std::uint32_t* indices) {
    return CollectVisible<L>(f, ArraySource<L>{a}, n, indices);
  }
};

}  // namespace
}  // namespace frustum
}  // namespace QTR

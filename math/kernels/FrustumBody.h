// Frustum classification, written once over the lane vocabulary
// (kernels/lanes/Lanes.h): the per-object calls (Frustum.cpp, four planes per
// vector) and every kernel set's batch kernels (units/FrustumKernels.cpp: 4,
// 8 or 16 volumes per vector) compile these bodies, so their answers agree
// lane for lane by construction. Only the descriptor D differs.
//
// Compiled by every kernel set's unit, which is safe only because everything
// here has internal linkage and is always inlined: no function of this header
// is ever emitted as a symbol that the linker could merge across units. Keep
// it so: the vocabulary, constants and anonymous-namespace always_inline
// functions only; no standard-library call (the fixed-width integer types
// only).
//
// The loops are written as the compiler should emit them at any optimisation
// level: the six planes unrolled by hand, full groups with plain pointers and
// whole-group stores in the main loop, the tail (a partial group that repeats
// its last volume in the spare lanes) after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "kernels/AlwaysInline.h"
#include "kernels/PreparedPlanes.h"
#include "kernels/lanes/Lanes.h"

namespace QTR {
namespace frustum {
namespace {

// ---- the classification steps --------------------------------------------------

// One coordinate per register: centre and |half extents| (a sphere: |r| in
// ex, ey and ez unused).
template <class D>
struct VolumeLanes {
  lanes::Vec<D> cx, cy, cz, ex, ey, ez;
};

// One plane's values per register, with |n| and the plane's margin term.
template <class D>
struct PlaneLanes {
  lanes::Vec<D> nx, ny, nz, d, ax, ay, az, marginD;
};

// 16 bytes of each volume of a group: block j of the result from the
// volume k + 4j, at `offset` floats from its first field.
template <class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> Row(D d, const float* const* p, int k, int offset) {
  const float* addresses[D::kBlocks];
  for (int j = 0; j < D::kBlocks; ++j) addresses[j] = p[k + 4 * j] + offset;
  return lanes::LoadBlocks(d, addresses);
}

// Boxes from pointers to their centres, their fields as stored (half
// extents with their signs): [cx cy cz hx] at the centre and [cz hx hy hz]
// 8 bytes further, both inside the object. The ray kernels load boxes so too.
template <class D>
OSTREL_ALWAYS_INLINE VolumeLanes<D> LoadBoxFields(D d, const float* const* b) {
  typedef lanes::Vec<D> V;
  const V r0 = Row(d, b, 0, 0), r1 = Row(d, b, 1, 0), r2 = Row(d, b, 2, 0), r3 = Row(d, b, 3, 0);
  const V q0 = Row(d, b, 0, 2), q1 = Row(d, b, 1, 2), q2 = Row(d, b, 2, 2), q3 = Row(d, b, 3, 2);
  const V t0 = lanes::InterleaveLow(r0, r1), t1 = lanes::InterleaveLow(r2, r3);    // cx cx cy cy
  const V u0 = lanes::InterleaveLow(q0, q1), u1 = lanes::InterleaveLow(q2, q3);    // cz cz hx hx
  const V u2 = lanes::InterleaveHigh(q0, q1), u3 = lanes::InterleaveHigh(q2, q3);  // hy hy hz hz
  VolumeLanes<D> v;
  v.cx = lanes::ConcatLowPairs(t0, t1);
  v.cy = lanes::ConcatHighPairs(t0, t1);
  v.cz = lanes::ConcatLowPairs(u0, u1);
  v.ex = lanes::ConcatHighPairs(u0, u1);
  v.ey = lanes::ConcatLowPairs(u2, u3);
  v.ez = lanes::ConcatHighPairs(u2, u3);
  return v;
}

// Boxes for classification: centres and |half extents|.
template <class D>
OSTREL_ALWAYS_INLINE VolumeLanes<D> LoadBoxes(D d, const float* const* b) {
  VolumeLanes<D> v = LoadBoxFields(d, b);
  v.ex = lanes::Abs(v.ex);
  v.ey = lanes::Abs(v.ey);
  v.ez = lanes::Abs(v.ez);
  return v;
}

// Spheres [cx cy cz r].
template <class D>
OSTREL_ALWAYS_INLINE VolumeLanes<D> LoadSpheres(D d, const float* const* s) {
  typedef lanes::Vec<D> V;
  const V q0 = Row(d, s, 0, 0), q1 = Row(d, s, 1, 0), q2 = Row(d, s, 2, 0), q3 = Row(d, s, 3, 0);
  const V u0 = lanes::InterleaveLow(q0, q1), u1 = lanes::InterleaveLow(q2, q3);    // cx cx cy cy
  const V u2 = lanes::InterleaveHigh(q0, q1), u3 = lanes::InterleaveHigh(q2, q3);  // cz cz r r
  VolumeLanes<D> v;
  v.cx = lanes::ConcatLowPairs(u0, u1);
  v.cy = lanes::ConcatHighPairs(u0, u1);
  v.cz = lanes::ConcatLowPairs(u2, u3);
  v.ex = lanes::Abs(lanes::ConcatHighPairs(u2, u3));
  v.ey = lanes::Zero(d);
  v.ez = v.ey;
  return v;
}

// The sum the margin grows with: ((|cx| + |cy|) + |cz|) + ex [+ ey + ez],
// at least +0 (or NaN).
template <class D, bool Sphere>
OSTREL_ALWAYS_INLINE lanes::Vec<D> MarginSum(const VolumeLanes<D>& v) {
  lanes::Vec<D> a = lanes::Add(lanes::Add(lanes::Add(lanes::Abs(v.cx), lanes::Abs(v.cy)), lanes::Abs(v.cz)), v.ex);
  if (!Sphere) a = lanes::Add(lanes::Add(a, v.ey), v.ez);
  return a;
}

// The margin's part that grows with the volume: marginScale times the sum a,
// infinite where the volume's size (2^126) or the term itself (2^100) is
// past what the steps can take without overflow (under directed rounding an
// overflow would stop at the largest float instead of infinity).
template <class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> ClampedMargin(D d, lanes::Vec<D> a, lanes::Vec<D> marginScale) {
  typedef lanes::Vec<D> V;
  const V tb = lanes::Mul(marginScale, a);
  const lanes::Mask<D> usable =
      lanes::And(lanes::Less(a, lanes::Set(d, 0x1p126f)), lanes::Less(tb, lanes::Set(d, 0x1p100f)));
  // tb where usable (then +0 <= tb < 2^100), else inf: max(tb, +0) is tb,
  // max(tb, inf) is inf, NaN included. A select the compiler cannot turn
  // into per-lane branches.
  return lanes::Max(tb, lanes::IfThenZeroElse(usable, lanes::Set(d, __builtin_inff())));
}

template <class D, bool Sphere>
OSTREL_ALWAYS_INLINE lanes::Vec<D> MarginBase(D d, const VolumeLanes<D>& v, lanes::Vec<D> marginScale) {
  return ClampedMargin(d, MarginSum<D, Sphere>(v), marginScale);
}

// The bound below which the sum a needs no clamp: a < UnclampedBelow(s) if
// and only if a < 2^126 and s * a < 2^100, for s = marginScale (a power of
// two in [2^-120, 2^107], or inf) and every a >= +0 or NaN. s * a is exact
// unless it underflows (then far below 2^100) or overflows (then far
// above), in every rounding mode; so is 2^100 / s, a power of two <= 2^125
// for s >= 2^-25, and 0 for inf (no a is below it). Scalar, once per call.
OSTREL_ALWAYS_INLINE float UnclampedBelow(float marginScale) {
  return marginScale < 0x1p-25f ? 0x1p126f : 0x1p100f / marginScale;
}

// The volumes' masks so far: outside of some plane, inside of every one.
template <class D>
struct Masks {
  lanes::Mask<D> outside, inside;
};

// One plane: s = ((cx*nx + cy*ny) + cz*nz) + d, e = (ex*|nx| + ey*|ny|) +
// ez*|nz| (a sphere: its |r|), reach = e + (tb + marginD); outside where s <
// -reach, inside (kept) where reach < s. The first plane starts the masks.
template <class D, bool Sphere, bool WantInside, bool First = false>
OSTREL_ALWAYS_INLINE void AgainstPlane(const VolumeLanes<D>& v, const PlaneLanes<D>& q, lanes::Vec<D> tb, Masks<D>& m) {
  typedef lanes::Vec<D> V;
  V s = lanes::Add(lanes::Mul(v.cx, q.nx), lanes::Mul(v.cy, q.ny));
  s = lanes::Add(lanes::Add(s, lanes::Mul(v.cz, q.nz)), q.d);
  V e = v.ex;
  if (!Sphere) e = lanes::Add(lanes::Add(lanes::Mul(v.ex, q.ax), lanes::Mul(v.ey, q.ay)), lanes::Mul(v.ez, q.az));
  const V reach = lanes::Add(e, lanes::Add(tb, q.marginD));
  const lanes::Mask<D> out = lanes::Less(s, lanes::Negate(reach));
  m.outside = First ? out : lanes::Or(m.outside, out);
  if (First && !WantInside) m.inside = out;  // unused, but never uninitialised
  if (WantInside) {
    const lanes::Mask<D> in = lanes::Less(reach, s);
    m.inside = First ? in : lanes::And(m.inside, in);
  }
  // An empty statement that takes the masks in registers: GCC otherwise
  // interleaves all six planes and spills the AVX box kernel's registers.
  lanes::Barrier(m.outside);
  if (WantInside) lanes::Barrier(m.inside);
}

// The planes of one frustum, each broadcast to every lane: once per call.
template <class D>
struct BroadcastPlanes {
  PlaneLanes<D> plane[6];
  lanes::Vec<D> marginScale;
  lanes::Vec<D> unclampedBelow;  ///< UnclampedBelow(marginScale)
};

template <class D>
OSTREL_ALWAYS_INLINE void Broadcast(D d, const PreparedPlanes& p, BroadcastPlanes<D>& b) {
  for (int i = 0; i < 6; ++i) {
    b.plane[i].nx = lanes::Set(d, p.nx[i]);
    b.plane[i].ny = lanes::Set(d, p.ny[i]);
    b.plane[i].nz = lanes::Set(d, p.nz[i]);
    b.plane[i].d = lanes::Set(d, p.d[i]);
    b.plane[i].ax = lanes::Set(d, p.ax[i]);
    b.plane[i].ay = lanes::Set(d, p.ay[i]);
    b.plane[i].az = lanes::Set(d, p.az[i]);
    b.plane[i].marginD = lanes::Set(d, p.marginD[i]);
  }
  b.marginScale = lanes::Set(d, p.marginScale);
  b.unclampedBelow = lanes::Set(d, UnclampedBelow(p.marginScale));
}

// A group of volumes (one per lane) against the six planes, unrolled, with
// the margin term tb.
template <class D, bool Sphere, bool WantInside>
OSTREL_ALWAYS_INLINE Masks<D> AgainstPlanes(const BroadcastPlanes<D>& b, const VolumeLanes<D>& v, lanes::Vec<D> tb) {
  Masks<D> m;
  AgainstPlane<D, Sphere, WantInside, true>(v, b.plane[0], tb, m);
  AgainstPlane<D, Sphere, WantInside>(v, b.plane[1], tb, m);
  AgainstPlane<D, Sphere, WantInside>(v, b.plane[2], tb, m);
  AgainstPlane<D, Sphere, WantInside>(v, b.plane[3], tb, m);
  AgainstPlane<D, Sphere, WantInside>(v, b.plane[4], tb, m);
  AgainstPlane<D, Sphere, WantInside>(v, b.plane[5], tb, m);
  return m;
}

// A group against the six planes. Where every lane's sum is below the
// clamp's bound, the clamp would give tb itself (max(tb, +0) with tb >= +0):
// the planes take s * a straight away, and the clamp leaves the path that
// all six planes wait on. A group with a huge, infinite or NaN volume (or a
// frustum whose normals are not finite) takes the clamped path, with the
// same steps as the per-object calls.
template <class D, bool Sphere, bool WantInside>
OSTREL_ALWAYS_INLINE Masks<D> ClassifyGroup(D d, const BroadcastPlanes<D>& b, const VolumeLanes<D>& v) {
  const lanes::Vec<D> a = MarginSum<D, Sphere>(v);
  constexpr unsigned kAll = (1u << D::kLanes) - 1u;
  if (__builtin_expect(lanes::MaskBits(lanes::Less(a, b.unclampedBelow)) == kAll, 1))
    return AgainstPlanes<D, Sphere, WantInside>(b, v, lanes::Mul(b.marginScale, a));
  return AgainstPlanes<D, Sphere, WantInside>(b, v, ClampedMargin(d, a, b.marginScale));
}

// Containment values as floats: 2 inside, 0 outside, 1 otherwise.
template <class D>
OSTREL_ALWAYS_INLINE lanes::Vec<D> ContainmentValues(D d, const Masks<D>& m) {
  const lanes::Vec<D> one = lanes::Set(d, 1.0f);
  return lanes::IfThenZeroElse(m.outside, lanes::Add(one, lanes::IfThenElseZero(m.inside, one)));
}

// ---- the batch drivers -------------------------------------------------------------

// Volumes as objects (boxes or spheres): pointers to the floats of each,
// the box's centre (then its extents) or the sphere's centre (then its
// radius).
template <class D, bool Sphere, typename Volume>
struct ObjectSource {
  const Volume* v;
  OSTREL_ALWAYS_INLINE VolumeLanes<D> Lanes(const float* const* p) const {
    return Sphere ? LoadSpheres(D(), p) : LoadBoxes(D(), p);
  }
  // The full group of volumes first .. first + kLanes - 1.
  OSTREL_ALWAYS_INLINE VolumeLanes<D> Group(std::size_t first) const {
    const float* p[D::kLanes];
    for (std::size_t j = 0; j < D::kLanes; ++j) p[j] = &v[first + j].center.x;
    return Lanes(p);
  }
  // The last count < kLanes volumes from first; the spare lanes repeat the
  // last one, so that no load leaves the array.
  OSTREL_ALWAYS_INLINE VolumeLanes<D> Tail(std::size_t first, std::size_t count) const {
    const float* p[D::kLanes];
    for (std::size_t j = 0; j < D::kLanes; ++j) p[j] = &v[first + (j < count ? j : count - 1)].center.x;
    return Lanes(p);
  }
};

// Boxes as six arrays: one load per coordinate and group, no transposition.
template <class D>
struct ArraySource {
  const vBoxArrays& a;
  OSTREL_ALWAYS_INLINE VolumeLanes<D> Group(std::size_t first) const {
    const D d;
    VolumeLanes<D> v;
    v.cx = lanes::Load(d, a.centerX + first);
    v.cy = lanes::Load(d, a.centerY + first);
    v.cz = lanes::Load(d, a.centerZ + first);
    v.ex = lanes::Abs(lanes::Load(d, a.extentX + first));
    v.ey = lanes::Abs(lanes::Load(d, a.extentY + first));
    v.ez = lanes::Abs(lanes::Load(d, a.extentZ + first));
    return v;
  }
  // The tail copied into whole groups, its last box repeated.
  OSTREL_ALWAYS_INLINE VolumeLanes<D> Tail(std::size_t first, std::size_t count) const {
    float cx[D::kLanes], cy[D::kLanes], cz[D::kLanes], ex[D::kLanes], ey[D::kLanes], ez[D::kLanes];
    for (std::size_t j = 0; j < D::kLanes; ++j) {
      const std::size_t i = first + (j < count ? j : count - 1);
      cx[j] = a.centerX[i], cy[j] = a.centerY[i], cz[j] = a.centerZ[i];
      ex[j] = a.extentX[i], ey[j] = a.extentY[i], ez[j] = a.extentZ[i];
    }
    const vBoxArrays copy = {cx, cy, cz, ex, ey, ez};
    return ArraySource<D>{copy}.Group(0);
  }
};

// The planes of `frustum` prepared and broadcast: once per call.
template <class D>
OSTREL_ALWAYS_INLINE void PrepareBroadcast(D d, const vFrustum& frustum, BroadcastPlanes<D>& b) {
  PreparedPlanes prepared;
  Prepare(frustum, prepared);
  Broadcast(d, prepared, b);
}

// out[i] = the containment of volume i, one byte each.
template <class D, bool Sphere, typename Source>
OSTREL_ALWAYS_INLINE void ClassifyAll(D d, const vFrustum& frustum, const Source& source, std::size_t n,
                                      std::uint8_t* out) {
  if (n == 0) return;
  BroadcastPlanes<D> b;
  PrepareBroadcast(d, frustum, b);
  const std::size_t full = n - n % D::kLanes;
  for (std::size_t i = 0; i < full; i += D::kLanes)
    lanes::StoreBytes(
        lanes::TruncateToInts(ContainmentValues(d, ClassifyGroup<D, Sphere, true>(d, b, source.Group(i)))), out + i);
  if (full < n) {
    const std::size_t count = n - full;
    std::uint8_t bytes[D::kLanes];
    lanes::StoreBytes(
        lanes::TruncateToInts(ContainmentValues(d, ClassifyGroup<D, Sphere, true>(d, b, source.Tail(full, count)))),
        bytes);
    for (std::size_t j = 0; j < count; ++j) out[full + j] = bytes[j];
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
template <class D, typename Source>
OSTREL_ALWAYS_INLINE std::size_t CollectVisible(D d, const vFrustum& frustum, const Source& source, std::size_t n,
                                                std::uint32_t* indices) {
  if (n == 0) return 0;
  BroadcastPlanes<D> b;
  PrepareBroadcast(d, frustum, b);
  const std::size_t full = n - n % D::kLanes;
  std::size_t count = 0;
  for (std::size_t i = 0; i < full; i += D::kLanes) {
    const Masks<D> m = ClassifyGroup<D, false, false>(d, b, source.Group(i));
    count = Compact(~lanes::MaskBits(m.outside), i, D::kLanes, indices, count);
  }
  if (full < n) {
    const Masks<D> m = ClassifyGroup<D, false, false>(d, b, source.Tail(full, n - full));
    count = Compact(~lanes::MaskBits(m.outside), full, n - full, indices, count);
  }
  return count;
}

// The kernels of one width, each one line.
template <class D>
struct Kernels {
  OSTREL_ALWAYS_INLINE static void Boxes(const vFrustum& f, const vBoxVolume* v, std::size_t n, std::uint8_t* out) {
    ClassifyAll<D, false>(D(), f, ObjectSource<D, false, vBoxVolume>{v}, n, out);
  }
  OSTREL_ALWAYS_INLINE static void Spheres(const vFrustum& f, const vTSphere<float>* v, std::size_t n,
                                           std::uint8_t* out) {
    ClassifyAll<D, true>(D(), f, ObjectSource<D, true, vTSphere<float> >{v}, n, out);
  }
  OSTREL_ALWAYS_INLINE static std::size_t Visible(const vFrustum& f, const vBoxVolume* v, std::size_t n,
                                                  std::uint32_t* indices) {
    return CollectVisible(D(), f, ObjectSource<D, false, vBoxVolume>{v}, n, indices);
  }
  OSTREL_ALWAYS_INLINE static void BoxArrays(const vFrustum& f, const vBoxArrays& a, std::size_t n, std::uint8_t* out) {
    ClassifyAll<D, false>(D(), f, ArraySource<D>{a}, n, out);
  }
  OSTREL_ALWAYS_INLINE static std::size_t VisibleArrays(const vFrustum& f, const vBoxArrays& a, std::size_t n,
                                                        std::uint32_t* indices) {
    return CollectVisible(D(), f, ArraySource<D>{a}, n, indices);
  }
};

}  // namespace
}  // namespace frustum
}  // namespace QTR

/// \file
/// Bounding volumes for culling and classification: the interface
/// vBoundingVolume, a sphere volume and an axis-aligned box volume. All in
/// single precision; plain value objects that share no state.
///
/// Build a box from points or from a centre and half extents, grow it, move
/// it with a matrix, and ask on which side of a plane it lies:
///
/// \code
/// #include <OstrelMath/BoundingVolumes.h>
/// using namespace QTR;
///
/// vBoxVolume box(vPoint3f(0, 0, 0), vPoint3f(1, 1, 1));  // centre, half extents
/// box += vPoint3f(3, 0, 0);                               // grown: centre (1, 0, 0)
/// vMatrix44f world = vMatrix44f::kIdentity;
/// world(2, 3) = 1.0f;                                     // lift by 1 along z
/// box *= world;                                           // the box around the moved box
/// const vPlanef top(vVector3f(0, 0, 1), -5.0f);           // z = 5, normal up
/// bool culled = box.ClassifyBy(top) < 0;                  // wholly below z = 5
/// vSphereVolume ball = vSpheref(vPoint3f(0, 0, 0), 2.0f); // a sphere converts
/// \endcode
///
/// Arithmetic: every product and every sum is rounded to float on its own (no
/// fused multiply-add, no wider intermediate), in the order each operation
/// states below; that order is part of the result. Comparisons with NaN are
/// false. Copies move the values bit for bit (signalling NaN, -0 included).
/// The floating-point environment is the caller's and is left untouched.
#pragma once

#include <array>
#include <cstddef>
#include <new>

#include "OstrelKernel/Memory.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

/// A region of 3D space enclosing some geometry, whatever its kind.
/// Nothing validates its values: infinities and NaN flow through the
/// arithmetic by the rules of IEEE 754.
class OSTREL_MATH_API vBoundingVolume {
 public:
  /// The kind of a volume; a 32-bit signed integer.
  enum EBVType : int { eSphere = 0, eBox = 1 };

  /// Nothing to set: the interface holds no data.
  vBoundingVolume() = default;
  /// Destroys the volume; clones are destroyed through this. The vtable slots
  /// are, in order: the destructor (two entries in the Itanium ABI),
  /// GetBVType, ComputeSphere, ClassifyBy, Clone, IsNull.
  virtual ~vBoundingVolume();
  /// Copies nothing; returns the object assigned to. Assigning through a
  /// base reference therefore changes neither the values nor the class.
  vBoundingVolume& operator=(const vBoundingVolume&);

  /// Volumes live on the kernel library's heap (OstrelKernel/Memory.h), so
  /// that whoever deletes one gives its block back where it came from, and
  /// the kernel's test seam can make the allocation fail.
  ///
  /// A block for a new volume; throws std::bad_alloc when memory runs out.
  static void* operator new(std::size_t size) {
    void* block = AllocateMemory(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  /// A block for a new volume, or null when memory runs out.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateMemory(size); }
  /// Gives a deleted volume's block back to the kernel library's heap.
  static void operator delete(void* block) noexcept { ReleaseMemory(block); }
  /// Gives the block back when the constructor of a nothrow new threw.
  static void operator delete(void* block, const std::nothrow_t&) noexcept { ReleaseMemory(block); }
  /// Placement new, as for any other type: constructs in `where`.
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  /// Placement delete: nothing to give back.
  static void operator delete(void*, void*) noexcept {}

  /// The kind of this volume.
  virtual EBVType GetBVType() const = 0;
  /// Writes a sphere derived from the volume into `sphere` (all four values):
  /// the sphere itself for a sphere; for a box one that need not enclose it
  /// (vBoxVolume::ComputeSphere says which).
  virtual void ComputeSphere(vSpheref& sphere) const = 0;
  /// A value whose sign places the volume against `plane`: negative when the
  /// whole volume lies on the side away from which the normal points.
  virtual float ClassifyBy(const vPlanef& plane) const = 0;
  /// A new heap object of the same class holding the same values, owned by
  /// the caller and deleted through this interface. Throws std::bad_alloc
  /// when memory runs out; the source is then unchanged.
  virtual vBoundingVolume* Clone() const = 0;
  /// Whether the volume has zero size.
  virtual bool IsNull() const = 0;

 protected:
  /// Copies nothing (there is no data); only derived classes copy the base.
  vBoundingVolume(const vBoundingVolume&) = default;
};

/// A volume held as one sphere.
class OSTREL_MATH_API vSphereVolume : public vBoundingVolume {
 public:
  /// The sphere: centre x, y, z, then the radius. Any radius is kept as it is.
  vSpheref sphere;

  /// Centre (0, 0, 0), radius 0 (all +0): never an undefined value.
  vSphereVolume();
  /// Copies the four values of `s`; a converting constructor, so a sphere
  /// passes where a sphere volume is expected.
  vSphereVolume(const vSpheref& s);
  /// Copies the four values of the source's sphere, bit for bit.
  vSphereVolume(const vSphereVolume& other);
  ~vSphereVolume() override;
  /// Copies the four values of the source's sphere, and nothing else;
  /// returns this volume.
  vSphereVolume& operator=(const vSphereVolume& other);

  /// Replaces the sphere by a copy of `s`.
  void Create(const vSpheref& s);

  /// eSphere.
  EBVType GetBVType() const override;
  /// Writes the sphere unchanged, bit for bit.
  void ComputeSphere(vSpheref& s) const override;
  /// The greatest value of n.p + d over the sphere, in float with every step
  /// rounded: ((((cx*nx + cy*ny) + cz*nz) + d) + r), the x and y products
  /// added first. The normal is not normalised: with a unit normal the result
  /// is the centre's signed distance plus the radius, so it is negative
  /// exactly when the whole sphere lies on the side away from which the
  /// normal points.
  float ClassifyBy(const vPlanef& plane) const override;
  /// A new vSphereVolume with the same sphere.
  vBoundingVolume* Clone() const override;
  /// True when the radius compares equal to 0 (+0 or -0); the centre is not
  /// looked at.
  bool IsNull() const override;
};

/// An axis-aligned box held as a centre and half extents: on each axis it
/// spans from center - dimensions to center + dimensions. There is no empty
/// box; every box covers at least its centre.
class OSTREL_MATH_API vBoxVolume : public vBoundingVolume {
 public:
  /// Centre x, y, z.
  vPoint3f center;
  /// Half extents along x, y, z; meant to be >= 0, kept as given.
  vPoint3f dimensions;

  /// Centre (0, 0, 0), half extents (0, 0, 0): a single point, IsNull.
  vBoxVolume();
  /// Copies centre and half extents, bit for bit.
  vBoxVolume(const vBoxVolume& other);
  /// Centre `c` and half extents `h`, stored unchanged.
  vBoxVolume(const vPoint3f& c, const vPoint3f& h);
  /// The same from three consecutive floats each (x, y, z).
  vBoxVolume(const float* c, const float* h);
  /// The smallest box around eight points: centre point 0 and half extents
  /// (0, 0, 0), then grown by points 1 to 7 in order as by operator+=. A
  /// converting constructor: eight points pass where a box is expected.
  vBoxVolume(const std::array<vPoint3f, 8>& points);
  ~vBoxVolume() override;
  /// Copies centre and half extents; returns this box.
  vBoxVolume& operator=(const vBoxVolume& other);

  /// Grows the box to include `p`. Per axis: lo = c - h, hi = c + h; p < lo
  /// gives lo = p, p > hi gives hi = p (a NaN coordinate changes neither);
  /// then h = (hi - lo) * 0.5 and c = h + lo (not (lo + hi) * 0.5), also when
  /// p was inside, which can change the last bits. `p` may be a member of
  /// this box: it is read before the box is written.
  vBoxVolume& operator+=(const vPoint3f& p);
  /// Grows the box by the eight points, in index order, each step as by the
  /// single-point growth starting from the result of the one before.
  vBoxVolume& operator+=(const std::array<vPoint3f, 8>& points);
  /// Grows the box to include `other`: per axis lo' = c' - h', hi' = c' + h',
  /// lo = c - h, hi = c + h; lo' < lo gives lo = lo', hi' > hi gives hi = hi';
  /// then h = (hi - lo) * 0.5 and c = h + lo. A box with zero half extents
  /// takes part as its centre. `other` may be this box: both are read before
  /// either is written, so the result is that of growing by a copy.
  vBoxVolume& operator+=(const vBoxVolume& other);
  /// Replaces the box by the tight axis-aligned box around its image under
  /// the affine transform `M`. With R(r, k) = M.m[4k + r] the 3x3 block and
  /// t_r = M.m[12 + r] the translation (the bottom row is taken to be
  /// (0, 0, 0, 1) and not read into the result), per row r:
  ///   c_r = (R(r,0)*cx + R(r,1)*cy) + (R(r,2)*cz + t_r)
  ///   h_r = (|R(r,0)|*hx + |R(r,1)|*hy) + |R(r,2)|*hz
  /// using the old c and h throughout. All eight transformed corners lie in
  /// the result, which touches them up to rounding.
  vBoxVolume& operator*=(const vMatrix44f& M);

  /// Kernel signature of the array transform by one matrix.
  using TransformArrayFunction = void (*)(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                          const vTMatrix44<float, false>& M);
  /// Kernel signature of the array transform by one matrix per box.
  using TransformArrayEachFunction = void (*)(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                              const vTMatrix44<float, false>* M);
  /// out[i] = in[i] *= M for i < n: the centre and half extents of every
  /// out[i] get exactly the bits operator*= gives (its vtable pointer is not
  /// touched; out[i] must be a box object). Any n (0 does nothing), any
  /// alignment. out may be in (the same array); otherwise the arrays must not
  /// overlap (Debug builds of the caller assert it). Through the kernel table.
  static void TransformArray(vBoxVolume* out, const vBoxVolume* in, std::size_t n, const vTMatrix44<float, false>& M) {
    detail::AssertInPlaceOrDisjoint(out, in, n * sizeof(vBoxVolume));
    _TransformArray(out, in, n, M);
  }
  /// The same with one matrix per box: out[i] = in[i] *= M[i]. out may be
  /// in; M must not overlap out.
  static void TransformArray(vBoxVolume* out, const vBoxVolume* in, std::size_t n, const vTMatrix44<float, false>* M) {
    detail::AssertInPlaceOrDisjoint(out, in, n * sizeof(vBoxVolume));
    detail::AssertDisjoint(M, n * sizeof(vTMatrix44<float, false>), out, n * sizeof(vBoxVolume));
    _TransformArrayEach(out, in, n, M);
  }
  /// SSE2 kernel of TransformArray by one matrix; callers use TransformArray.
  static void _TransformArrayDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                     const vTMatrix44<float, false>& M);
  /// AVX kernel of TransformArray by one matrix: two boxes per vector, the
  /// same bits. Runs only on a processor with AVX.
  static void _TransformArrayAVX(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                 const vTMatrix44<float, false>& M);
  /// SSE2 kernel of TransformArray with one matrix per box.
  static void _TransformArrayEachDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                         const vTMatrix44<float, false>* M);
  /// AVX kernel of TransformArray with one matrix per box, the same bits.
  /// Runs only on a processor with AVX.
  static void _TransformArrayEachAVX(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                     const vTMatrix44<float, false>* M);

  /// The box with lower corner `lo` and upper corner `hi`, holding both: per
  /// axis the steps of the growth, h = (hi - lo) * 0.5, then c = h + lo, and
  /// where those roundings left lo or hi outside [c - h, c + h] (by exact
  /// arithmetic), h raised to the least float that holds them. Where hi - lo
  /// overflows for finite corners, h = hi * 0.5 - lo * 0.5 instead, so
  /// finite corners always give a finite box that holds them. lo should not
  /// exceed hi; where it does, that half extent is the growth's, negative.
  static vBoxVolume FromMinMax(const vTPoint3<float>& lo, const vTPoint3<float>& hi);
  /// The smallest box around points[0] to points[n - 1]: FromMinMax of their
  /// component-wise minimum and maximum (each by p < lo and p > hi, so a NaN
  /// coordinate is ignored). One rounding step instead of one per point, so
  /// it can differ in the last bits from growing point by point as the
  /// eight-point constructor does. n = 0 gives the default box; an axis on
  /// which every coordinate is NaN gets NaN as centre and half extent.
  static vBoxVolume FromPoints(const vTPoint3<float>* points, std::size_t n);
  /// A sphere that encloses the box (use it to cull by a sphere; the
  /// override ComputeSphere does not enclose it): the smallest sphere about
  /// the centre that holds the whole box. The radius is the distance from the centre to the farther of the exact
  /// box's corners (the half diagonal sqrt(hx^2 + hy^2 + hz^2)) and the
  /// rounded corners GetCorners gives (c - h and c + h in float), computed
  /// in double and rounded up to float, so that every corner of both is
  /// inside by exact arithmetic and the radius is at most 2 ulp above the
  /// exact distance. A NaN half extent or an infinite centre coordinate
  /// gives a NaN radius, an infinite half extent an infinite radius. A
  /// rounded corner that lies beyond the largest float (finite c and h) is
  /// replaced by the exact one, so a finite box has a finite radius unless
  /// its half diagonal exceeds the largest float, where the radius is
  /// +infinity (still holding it). Culling by this sphere never drops a
  /// visible box.
  void ComputeEnclosingSphere(vTSphere<float>& sphere) const;
  /// out[i] = the sphere boxes[i].ComputeEnclosingSphere gives, bit for
  /// bit, for any n (0 touches nothing); out must not overlap boxes (Debug
  /// builds of the library assert it).
  static void ComputeEnclosingSpheres(const vBoxVolume* boxes, vTSphere<float>* out, std::size_t n);

  /// The eight corners: corner i takes c + h on an axis whose bit of i is set
  /// (x: 4, y: 2, z: 1) and c - h where it is clear; corner 0 is (lo, lo, lo),
  /// corner 1 (lo, lo, hi), ..., corner 7 (hi, hi, hi).
  std::array<vPoint3f, 8> GetCorners() const;
  /// A copy of the centre.
  vPoint3f getCenter() const;
  /// A copy of the half extents.
  vPoint3f getDimensions() const;

  /// eBox.
  EBVType GetBVType() const override;
  /// A sphere that does NOT enclose the box: the box's centre and its
  /// largest half extent as the radius (not the half diagonal, so the
  /// corners lie outside, up to sqrt(3) times the radius from the centre):
  /// hx > hy ? (hx > hz ? hx : hz) : (hy > hz ? hy : hz). Culling by it can
  /// drop a visible box; ComputeEnclosingSphere gives one that encloses it.
  void ComputeSphere(vSpheref& s) const override;
  /// The greatest value of n.p + d over the box, like the sphere's: with
  ///   s = ((cx*nx + cy*ny) + cz*nz) + d
  ///   e = (|nx|*hx + |ny|*hy) + |nz|*hz
  /// the result is s + e. It is negative exactly when the whole box lies on
  /// the side away from which the normal points (up to rounding), and equals
  /// the value at the box's farthest corner in the normal's direction up to
  /// rounding. The normal is not normalised.
  float ClassifyBy(const vPlanef& plane) const override;
  /// A new vBoxVolume with the same centre and half extents.
  vBoundingVolume* Clone() const override;
  /// True when all three half extents compare equal to 0 (+0 or -0); the
  /// centre is not looked at. A negative or NaN half extent gives false.
  bool IsNull() const override;

 protected:
  /// The kernel table's pointer of TransformArray by one matrix.
  static TransformArrayFunction _TransformArray;
  /// The kernel table's pointer of TransformArray with one matrix per box.
  static TransformArrayEachFunction _TransformArrayEach;
};

}  // namespace QTR

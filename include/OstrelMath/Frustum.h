/// \file
/// vFrustum: the six planes of a view volume, and classification of boxes and
/// spheres against it, one at a time or whole arrays in one call.
///
/// \code
/// vMatrix44f viewProjection;
/// vMatrix44f::MultiplyAB(viewProjection, vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 100.0f, eZeroToOne),
///                        vMatrix44f::LookAt(vPoint3f(0, 2, 10), vPoint3f(0, 0, 0), vVector3f(0, 1, 0)));
/// const vFrustum frustum = vFrustum::FromViewProjection(viewProjection, eZeroToOne);
/// std::vector<std::uint32_t> visible(boxes.size());
/// visible.resize(frustum.CollectVisible(boxes.data(), boxes.size(), visible.data()));  // the boxes not outside
///
/// // Bounds kept as arrays of centres and half extents (no objects):
/// const vBoxArrays arrays = {cx.data(), cy.data(), cz.data(), hx.data(), hy.data(), hz.data()};
/// frustum.ClassifyBoxes(arrays, cx.size(), containment.data());
///
/// // Reversed depth with the far plane at infinity, and a refusal instead of
/// // a frustum that culls nothing when the camera is degenerate:
/// vMatrix44f reversed;
/// vMatrix44f::MultiplyAB(reversed, vMatrix44f::PerspectiveInfinite(1.0f, 16.0f / 9.0f, 0.1f, eOneToZero), view);
/// vFrustum checked;
/// if (!vFrustum::FromViewProjection(checked, reversed, eOneToZero)) { /* report the camera */ }
/// \endcode
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

struct vOrientedBox;

/// Where a volume lies against a frustum. The values are those the batch
/// calls write, one byte per volume.
enum EContainment {
  eOutside = 0,       ///< wholly outside (beyond at least one plane)
  eIntersecting = 1,  ///< neither of the others could be shown
  eInside = 2         ///< wholly inside every plane
};

/// Boxes held as six float arrays (structure of arrays): box i has centre
/// (centerX[i], centerY[i], centerZ[i]) and half extents (extentX[i],
/// extentY[i], extentZ[i]), read as their absolute values, exactly what a
/// vBoxVolume holds. Centre and extent rather than min and max, so that the
/// classification uses the same values as the object form (a centre from
/// min and max would be rounded) and gives the same answers for the same
/// boxes. The arrays need no alignment and are only read.
struct vBoxArrays {
  const float* centerX;  ///< centres, x
  const float* centerY;  ///< centres, y
  const float* centerZ;  ///< centres, z
  const float* extentX;  ///< half extents, x
  const float* extentY;  ///< half extents, y
  const float* extentZ;  ///< half extents, z
};
static_assert(sizeof(vBoxArrays) == 6 * sizeof(const float*), "six pointers");

/// Six planes with inward, unit normals: a point p is inside when
/// n . p + d >= 0 for all six.
///
/// Conservative margin. Classification works in float with every step
/// rounded on its own. With P the smallest power of two at least as large
/// as every |component| of the six normals and as 2^-100 (1 for unit
/// normals), a box
/// (centre c, half extents h, read as |h|) or a sphere (centre c, radius read
/// as |r|) gives, per volume,
///   A  = ((((|cx| + |cy|) + |cz|) + |hx|) + |hy|) + |hz|   (sphere: ((|cx| + |cy|) + |cz|) + |r|)
///   tb = 2^-20 * P * A, or +infinity when A >= 2^126 or tb >= 2^100
/// and against each plane (n, d)
///   s = ((cx*nx + cy*ny) + cz*nz) + d
///   e = (|hx|*|nx| + |hy|*|ny|) + |hz|*|nz|          (sphere: e = |r|)
///   t = tb + m, m = 2^-20 * |d| + (2^-100 + 2^-120 * P) (+infinity when m >= 2^100)
///   reach = e + t.
/// The volume is eOutside when s < -reach for some plane, eInside when
/// reach < s for every plane, eIntersecting otherwise (also whenever a value
/// is NaN). The rounding error of s and e is at most 5 * 2^-24 * (P * A + |d|)
/// (twice that under directed rounding) plus underflow (2^-126 per step,
/// also under flush-to-zero; 2^-126 * P per operand read as zero under
/// denormals-are-zero, 2^-126 * A per normal component), and t exceeds it by more than
/// 2^-22 * (P * A + |d|); the infinities keep every step away from overflow,
/// which under directed rounding stops at the largest float. So, for the
/// planes as stored: a volume with a point strictly inside the frustum is
/// never eOutside, and one with a point strictly outside is never eInside,
/// whatever the rounding. Boxes: for any normals. Spheres: for normals no
/// longer than 1 + 2^-22 (all of FromViewProjection's, its zero normals
/// included), since e = |r| stands for |r| * |n|. Only volumes within about
/// t of a plane can come out eIntersecting where exact arithmetic would
/// decide.
///
/// Every kernel (default SSE2, AVX) and the per-object calls compute exactly
/// these steps, so they give the same classification for every input.
///
/// Batch calls go through the kernel table (default kernels from load; AVX
/// after vStreamedActivation::EnableStreamedVersion on a processor with it).
/// They are re-entrant and keep no state: threads may classify disjoint or
/// shared read-only arrays at once, each writing its own part of the output.
class OSTREL_MATH_API vFrustum {
 public:
  /// Kernel signature of ClassifyBoxes.
  using ClassifyBoxesFunction = void (*)(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                         std::uint8_t* out);
  /// Kernel signature of ClassifySpheres.
  using ClassifySpheresFunction = void (*)(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                           std::uint8_t* out);
  /// Kernel signature of CollectVisible.
  using CollectVisibleFunction = std::size_t (*)(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                                 std::uint32_t* indices);
  /// Kernel signature of ClassifyBoxes over arrays.
  using ClassifyBoxArraysFunction = void (*)(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                             std::uint8_t* out);
  /// Kernel signature of CollectVisible over arrays.
  using CollectVisibleArraysFunction = std::size_t (*)(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                                       std::uint32_t* indices);

  /// Left, right, bottom, top, near, far; inward, unit normals.
  vTPlane<float> planes[6];

  ///@{
  /// The frustum of a view-projection matrix acting on column vectors
  /// (clip = viewProjection * (x, y, z, 1)): with row_k the rows of the
  /// matrix, left = row3 + row0, right = row3 - row0, bottom = row3 + row1,
  /// top = row3 - row1, and near / far = row3 + row2 / row3 - row2
  /// (eMinusOneToOne), row2 / row3 - row2 (eZeroToOne), row3 - row2 / row2
  /// (eOneToZero). Each plane is computed in double and divided by the length
  /// of its normal (correctly rounded square root and division, so the same
  /// bits on every machine), then rounded to float; a combination whose
  /// largest normal component lies outside [2^-500, 2^500] is scaled by a
  /// power of two first, and two rows with an entry at or above 2^1023 are
  /// halved before they are combined, so that any positive multiple of a
  /// matrix, up to the largest finite ones, gives its planes (the very bits
  /// for a power-of-two multiple).
  ///
  /// Infinite far plane (PerspectiveInfinite, or Perspective with zFar =
  /// +infinity, times a view matrix): the far combination has a zero normal
  /// and d >= 0. It is stored as normal (0, 0, 0) and d = 2^100: every
  /// finite point is inside it, so it culls nothing and a box inside the
  /// other five planes is still eInside. Any other plane whose normal is
  /// zero keeps its d and the zero normal.
  ///
  /// The value form never refuses: a matrix with a NaN or infinity gives
  /// NaN planes, a degenerate one zero normals, and then every volume is
  /// eIntersecting (nothing is culled). The checked form reports these.
  static vFrustum FromViewProjection(const vTMatrix44<float, false>& viewProjection, EDepthRange range);
  static vFrustum FromViewProjection(const vTMatrix44<double, false>& viewProjection, EDepthRange range);
  ///@}
  ///@{
  /// The value form's frustum into out, returning true; returns false and
  /// leaves out untouched when an entry of the matrix is not finite, a
  /// plane's normal is NaN or zero (but for the infinite far plane above),
  /// or the planes bound no volume: the matrix is singular (its determinant,
  /// after scaling its largest entry near 1, is 0 in double), or no corner
  /// of the clip volume comes from a point in front (w > 0), as for a
  /// negated projection.
  static bool FromViewProjection(vFrustum& out, const vTMatrix44<float, false>& viewProjection, EDepthRange range);
  static bool FromViewProjection(vFrustum& out, const vTMatrix44<double, false>& viewProjection, EDepthRange range);
  ///@}

  /// Where `box` lies (see the margin above).
  EContainment Classify(const vBoxVolume& box) const;
  /// Where `sphere` lies (see the margin above).
  EContainment Classify(const vTSphere<float>& sphere) const;
  /// Where an oriented box (Culling.h) lies, in float with every step
  /// rounded on its own: the axes a_i of the box's quaternion q as
  /// s = 2 / |q|^2, a_0 = (1 - (yy + zz), xy + wz, xz - wy), ... (each
  /// product such as xy = (x * y) * s); per plane (n, d),
  /// side = ((cx nx + cy ny) + cz nz) + d, reach = (h0 |n.a_0| + h1 |n.a_1|)
  /// + h2 |n.a_2| (h read as |h|), t = 2^-16 (A P + |d|) + 2^-100 with
  /// A = ((|cx| + |cy|) + |cz|) + ((h0 + h1) + h2) and P the largest of
  /// |nx|, |ny|, |nz|. eOutside when side + reach < -t for some plane,
  /// eInside when t < side - reach for all, eIntersecting otherwise, and
  /// always when |q|^2 is not in (2^-100, 2^127) or a value is NaN. The
  /// margin is over twice the rounding error under any rounding mode: a box
  /// with a point inside is never eOutside, one with a point outside never
  /// eInside (fuzzed against exact arithmetic). Runs the kernel table's
  /// ClassifyOrientedBoxes with one box.
  EContainment Classify(const vOrientedBox& box) const;

  /// out[i] = Classify(boxes[i]) for i < n, one byte each. Any n (0 does
  /// nothing), any alignment. out must not overlap the boxes (asserted in
  /// Debug builds of the caller, as for the other two batch calls).
  void ClassifyBoxes(const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) const {
    detail::AssertDisjoint(out, n, boxes, n * sizeof(vBoxVolume));
    _ClassifyBoxes(*this, boxes, n, out);
  }
  /// out[i] = Classify(spheres[i]) for i < n, one byte each. Any n, any
  /// alignment; out must not overlap the spheres.
  void ClassifySpheres(const vTSphere<float>* spheres, std::size_t n, std::uint8_t* out) const {
    detail::AssertDisjoint(out, n, spheres, n * sizeof(vTSphere<float>));
    _ClassifySpheres(*this, spheres, n, out);
  }
  /// Writes the indices of the boxes that are not eOutside, in increasing
  /// order, to indices[0 .. count) and returns count. indices needs room for
  /// n entries; the call writes only inside indices[0 .. n), and what stands
  /// at and after indices[count] is unspecified afterwards. n at most 2^32;
  /// indices must not overlap the boxes.
  std::size_t CollectVisible(const vBoxVolume* boxes, std::size_t n, std::uint32_t* indices) const {
    detail::AssertDisjoint(indices, n * sizeof(std::uint32_t), boxes, n * sizeof(vBoxVolume));
    return _CollectVisible(*this, boxes, n, indices);
  }
  /// out[i] = the classification of box i of the arrays, the same answer
  /// Classify gives for a vBoxVolume with that centre and those extents.
  /// Any n, any alignment; out must not overlap the arrays. Faster than the
  /// object form: no transposition, 24 bytes read per box instead of 32.
  void ClassifyBoxes(const vBoxArrays& boxes, std::size_t n, std::uint8_t* out) const {
    for (const float* array :
         {boxes.centerX, boxes.centerY, boxes.centerZ, boxes.extentX, boxes.extentY, boxes.extentZ})
      detail::AssertDisjoint(out, n, array, n * sizeof(float));
    _ClassifyBoxArrays(*this, boxes, n, out);
  }
  /// CollectVisible over arrays: the indices of the boxes not eOutside, in
  /// increasing order, with the object form's rules for indices and n;
  /// indices must not overlap the arrays.
  std::size_t CollectVisible(const vBoxArrays& boxes, std::size_t n, std::uint32_t* indices) const {
    for (const float* array :
         {boxes.centerX, boxes.centerY, boxes.centerZ, boxes.extentX, boxes.extentY, boxes.extentZ})
      detail::AssertDisjoint(indices, n * sizeof(std::uint32_t), array, n * sizeof(float));
    return _CollectVisibleArrays(*this, boxes, n, indices);
  }

  /// SSE2 kernel of ClassifyBoxes; callers go through the member call.
  static void _ClassifyBoxesDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out);
  /// AVX kernel of ClassifyBoxes: eight boxes per vector, the same answers.
  /// Runs only on a processor with AVX.
  static void _ClassifyBoxesAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out);
  /// SSE2 kernel of ClassifySpheres.
  static void _ClassifySpheresDefault(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                      std::uint8_t* out);
  /// AVX kernel of ClassifySpheres: eight spheres per vector, the same
  /// answers. Runs only on a processor with AVX.
  static void _ClassifySpheresAVX(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                  std::uint8_t* out);
  /// SSE2 kernel of CollectVisible.
  static std::size_t _CollectVisibleDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                            std::uint32_t* indices);
  /// AVX kernel of CollectVisible, the same indices. Runs only on a
  /// processor with AVX.
  static std::size_t _CollectVisibleAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                        std::uint32_t* indices);
  /// SSE2 kernel of ClassifyBoxes over arrays.
  static void _ClassifyBoxArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                        std::uint8_t* out);
  /// AVX kernel of ClassifyBoxes over arrays, the same answers. Runs only on
  /// a processor with AVX.
  static void _ClassifyBoxArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n, std::uint8_t* out);
  /// SSE2 kernel of CollectVisible over arrays.
  static std::size_t _CollectVisibleArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                                  std::uint32_t* indices);
  /// AVX kernel of CollectVisible over arrays, the same indices. Runs only
  /// on a processor with AVX.
  static std::size_t _CollectVisibleArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                              std::uint32_t* indices);

 protected:
  /// The kernel table's pointer of ClassifyBoxes (switched with the others).
  static ClassifyBoxesFunction _ClassifyBoxes;
  /// The kernel table's pointer of ClassifySpheres.
  static ClassifySpheresFunction _ClassifySpheres;
  /// The kernel table's pointer of CollectVisible.
  static CollectVisibleFunction _CollectVisible;
  /// The kernel table's pointer of ClassifyBoxes over arrays.
  static ClassifyBoxArraysFunction _ClassifyBoxArrays;
  /// The kernel table's pointer of CollectVisible over arrays.
  static CollectVisibleArraysFunction _CollectVisibleArrays;
};

static_assert(sizeof(vFrustum) == 6 * 4 * sizeof(float) && alignof(vFrustum) == alignof(float), "layout");

}  // namespace QTR

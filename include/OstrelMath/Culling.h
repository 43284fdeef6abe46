/// \file
/// Culling that never drops a visible object: screen rectangles and LOD size
/// of spheres and boxes, normal cones of triangle clusters, oriented boxes
/// (from points, moved, against a frustum, a ray and each other), enclosing
/// spheres and boxes with guaranteed containment, frustum corners and shadow
/// cascades.
///
/// \code
/// #include <OstrelMath/Culling.h>
/// using namespace QTR;
///
/// vScreenBounds rect;
/// if (ProjectBounds(box, viewProjection, viewport, eZeroToOne, rect)) {
///   // test [rect.x0, rect.x1] x [rect.y0, rect.y1] at rect.depth against a depth pyramid
/// }
/// const float pixels = ScreenDiameter(sphere, projection, view, viewport);  // choose the LOD
/// vNormalCone cone;
/// if (FromTriangles(cone, vertices, indices, triangleCount)) {
///   std::uint8_t back;
///   ClassifyCones(eye, &cone, 1, &back);  // 1: every triangle of the cluster faces away
/// }
/// vOrientedBox obb;
/// FromPoints(obb, points, n);                        // every point inside
/// const EContainment c = frustum.Classify(obb);     // never eOutside while a point is inside
/// \endcode
///
/// Conservative margins. Every decision here is computed inside the library
/// in double from the float operands, and then widened by a stated relative
/// margin, kCullingMargin = 2^-20 of the magnitudes it is built from, before
/// it is rounded outward to float; the double rounding error is below 2^-40
/// of the same magnitudes, so the margin dominates it on every machine and
/// under any rounding mode. Hence:
///  - a claim of exclusion (eOutside, back-facing, "apart", a ray's miss) is
///    made only when exact arithmetic shows it with room to spare;
///  - a claim of containment (a rectangle, a depth, an enclosing box or
///    sphere, eInside) holds by exact arithmetic;
///  - NaN operands are never culled and never claim containment: they give
///    eIntersecting, not back-facing, "overlapping", the whole viewport, or a
///    NaN volume (which the frustum classifies eIntersecting).
/// Each decision is fuzzed against exact integer arithmetic (fuzz/).
///
/// The batch forms give exactly the per-object results, element by element,
/// for any n and any alignment. None keeps state; all are re-entrant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Ray.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

/// The relative margin of every decision of this header (see the file
/// comment): 2^-20 of the magnitudes a decision is built from.
inline constexpr double kCullingMargin = 1.0 / 1048576.0;

// ---- screen bounds and LOD size -------------------------------------------------

/// A rectangle in window coordinates (pixels, origin at the viewport's
/// top-left, y down, as PickRay takes them) and the nearest window depth of
/// a volume.
struct vScreenBounds {
  float x0;     ///< Left edge, pixels.
  float y0;     ///< Top edge, pixels.
  float x1;     ///< Right edge, pixels (x1 >= x0).
  float y1;     ///< Bottom edge, pixels (y1 >= y0).
  float depth;  ///< No nearer than any point of the volume in front of the near plane.
};
static_assert(sizeof(vScreenBounds) == 5 * sizeof(float), "five floats");

/// The screen rectangle of a sphere (centre, radius read as |r|) under the
/// view-projection matrix (column vectors): the exact bounding rectangle of
/// the ball's projection (from its tangent planes), widened by
/// kCullingMargin of the normalised-device magnitudes, then mapped to the
/// viewport and rounded outward. Every point of the ball projects inside
/// [x0, x1] x [y0, y1]; depth is the window depth of range (0 near, 1 far;
/// reversed for eOneToZero) of the ball's nearest point, rounded toward the
/// near plane and never nearer than the near plane's own depth. Not clipped
/// to the viewport: a rectangle wholly off screen is off screen.
/// Returns false, with the whole viewport and the near plane's depth, when
/// the ball reaches the eye plane (w <= 0 somewhere, within 2^-24 relative),
/// or an operand is NaN or infinite.
OSTREL_MATH_API bool ProjectBounds(const vTSphere<float>& sphere, const vMatrix44f& viewProjection,
                                   const vViewport& viewport, EDepthRange range, vScreenBounds& out);
/// The same for a box (half extents read as |h|): the rectangle of its eight
/// corners, in float with every step rounded on its own. Each clip
/// coordinate of a corner, ((C +- E_0) +- E_1) +- E_2 with C the row applied
/// to the centre and E_k = m_k |h_k|, carries the error bound
/// e = 2^-19 S + 2^-100 (S the sum of the magnitudes of its terms); the
/// quotients v * (1 / w) are widened by their propagated bound (from e and
/// the least w) and then by 2^-20 of their magnitude plus one, and the
/// window mapping by 2^-20 of its magnitudes. A box that crosses the near plane but not
/// the eye plane keeps its corners behind the near plane: larger, still
/// holding every point. False, with the whole viewport (grown by 2^-22 of
/// its magnitudes) and the near plane's depth, when a corner's w is below
/// nine times its error bound, or an operand is NaN or infinite. Runs the
/// kernel table's ProjectBounds over boxes with one box.
OSTREL_MATH_API bool ProjectBounds(const vBoxVolume& box, const vMatrix44f& viewProjection, const vViewport& viewport,
                                   EDepthRange range, vScreenBounds& out);
/// out[i] = ProjectBounds(boxes[i], ...) and reachesEye[i] = 1 where it
/// returned false, 0 where true (reachesEye may be null). Any n, any
/// alignment; the outputs must not overlap the inputs. Through the kernel
/// table: every set gives these bits.
OSTREL_MATH_API void ProjectBounds(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection,
                                   const vViewport& viewport, EDepthRange range, vScreenBounds* out,
                                   std::uint8_t* reachesEye);
/// The same over spheres.
OSTREL_MATH_API void ProjectBounds(const vTSphere<float>* spheres, std::size_t n, const vMatrix44f& viewProjection,
                                   const vViewport& viewport, EDepthRange range, vScreenBounds* out,
                                   std::uint8_t* reachesEye);

/// The length in pixels of the longest chord of the sphere's projection (the
/// major axis of its ellipse), never below the true one: for a perspective
/// projection of the usual form (x' = a x + b z, y' = c y + e z, w = -k z,
/// k > 0) 2 f R sqrt(|p|^2 - R^2) / (p_z^2 - R^2), with p the eye-space
/// centre and f = max(|a| width, |c| height) / (2k); for an orthographic
/// one (x' = a x + t, y' = c y + t', w = k) 2 f R. Computed in double and
/// rounded up after growing by kCullingMargin. Any other projection gives
/// the diagonal of ProjectBounds' rectangle of the float product
/// projection * view (an upper bound). +infinity when the sphere reaches
/// the eye plane (within 2^-20 relative) or an operand is NaN or infinite.
OSTREL_MATH_API float ScreenDiameter(const vTSphere<float>& sphere, const vMatrix44f& projection,
                                     const vMatrix44f& view, const vViewport& viewport);

// ---- normal cones -----------------------------------------------------------------

/// A cone that holds the unit normals of a cluster's triangles (front faces
/// counter-clockwise: normal (b - a) x (c - a)): every normal n has
/// n . axis >= sqrt(1 - cutoff^2), and apex lies behind every triangle's
/// plane. So from an eye e with (apex - e) . axis >= cutoff * |apex - e|
/// every triangle faces away.
struct vNormalCone {
  vPoint3f apex;   ///< Behind every triangle's plane.
  vVector3f axis;  ///< Unit length (within 2^-23).
  float cutoff;    ///< The sine of the cone's half angle, rounded up.
};
static_assert(sizeof(vNormalCone) == 7 * sizeof(float), "seven floats");

/// The normal cone of triangles[t] = vertices[indices[3t]], [3t + 1],
/// [3t + 2]: axis the normalised mean of the unit normals, cutoff from the
/// widest normal (with kCullingMargin), apex the centre of the vertices'
/// box moved back along the axis until it is behind every plane (checked
/// after rounding). Degenerate (zero-area) triangles face nowhere and are
/// skipped. Returns false, leaving out untouched, when no cone narrower
/// than a half-space exists (some normal at or beyond 89 degrees from the
/// axis, or no triangle with an area), or an operand is not finite. Indices
/// are not checked.
OSTREL_MATH_API bool FromTriangles(vNormalCone& out, const vPoint3f* vertices, const std::uint32_t* indices,
                                   std::size_t triangles);
/// backFacing[i] = 1 when every triangle of cones[i]'s cluster faces away
/// from eye, 0 when one may face it. In float, each step rounded on its
/// own: w = apex - eye, along = (w.x a.x + w.y a.y) + w.z a.z,
/// m = 2^-18 ((|w.x| + |w.y|) + |w.z|) + 2^-100, e = along - m; 1 when
/// e > 0 and e * e > (cutoff * cutoff) * ((w.x w.x + w.y w.y) + w.z w.z)
/// (the cone test without a square root). NaN gives 0, and so does an
/// overflow of the squares. Any n, any alignment; backFacing must not
/// overlap the cones. Through the kernel table: every set gives these bits.
OSTREL_MATH_API void ClassifyCones(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                   std::uint8_t* backFacing);

/// The kernel table's pointers of the culling batch calls (each set's
/// kernels, compiled once per set, sit behind them); callers use the
/// functions of this header. Switched with plain stores at start-up
/// (vStreamedActivation); nobody may call through it meanwhile.
struct OSTREL_MATH_API vCullingKernels {
  /// Kernel signature of ClassifyCones.
  using ClassifyConesFunction = void (*)(const vPoint3f& eye, const vNormalCone* cones, std::size_t n,
                                         std::uint8_t* backFacing);
  /// Kernel signature of ClassifyOrientedBoxes.
  using ClassifyOrientedBoxesFunction = void (*)(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n,
                                                 std::uint8_t* out);
  /// Kernel signature of ProjectBounds over boxes.
  using ProjectBoxesFunction = void (*)(const vBoxVolume* boxes, std::size_t n, const vMatrix44f& viewProjection,
                                        const vViewport& viewport, EDepthRange range, vScreenBounds* out,
                                        std::uint8_t* reachesEye);
  /// Kernel signature of vBoxVolume::FromPoints with a matrix.
  using BoxOfPointsFunction = void (*)(vBoxVolume& out, const vTMatrix44<float, false>& M,
                                       const vTPoint3<float>* points, std::size_t n);
  static ClassifyConesFunction _ClassifyCones;                  ///< behind ClassifyCones
  static ProjectBoxesFunction _ProjectBoxes;                    ///< behind both ProjectBounds of boxes
  static ClassifyOrientedBoxesFunction _ClassifyOrientedBoxes;  ///< behind both oriented-box classifications
  static BoxOfPointsFunction _BoxOfPoints;                      ///< behind vBoxVolume::FromPoints with a matrix
};

// ---- oriented boxes -----------------------------------------------------------------

/// A box turned by a rotation: the points center + R (u, v, w) with
/// |u| <= halfExtents.x, |v| <= halfExtents.y, |w| <= halfExtents.z, R the
/// rotation of rotation / |rotation| (any non-zero length, so R is exactly
/// orthonormal whatever the rounding of the quaternion). Half extents read
/// as their absolute values. A zero or NaN quaternion gives a box that is
/// never culled.
struct vOrientedBox {
  vPoint3f center;        ///< Centre.
  vVector3f halfExtents;  ///< Half extents along the box's own axes.
  vQuatf rotation;        ///< Box axes = columns of this rotation.
};
static_assert(sizeof(vOrientedBox) == 10 * sizeof(float), "ten floats");

/// A box around points[0 .. n): axes from the principal directions of the
/// points (Jacobi on their covariance, in double), then centre and half
/// extents measured against the exact rotation of the stored quaternion, so
/// that every point is inside by exact arithmetic. Returns false, leaving
/// out untouched, when n is 0 or a coordinate is not finite.
OSTREL_MATH_API bool FromPoints(vOrientedBox& out, const vPoint3f* points, std::size_t n);
/// A box holding the image of b under the affine part of M (the bottom row
/// is ignored), non-uniform scale and shear included: axes from the
/// orthonormalised images of b's axes, half extents the projections of the
/// image's edges on them, grown by kCullingMargin and rounded up. NaN
/// operands give NaN half extents.
OSTREL_MATH_API vOrientedBox Transform(const vOrientedBox& b, const vMatrix44f& M);
/// Ray against the oriented box by slabs in the box's frame (in double):
/// a hit when the ray meets the box grown by half of kCullingMargin times S
/// (the largest magnitude among origin, centre and half extents) within
/// [tMin, tMax]; t is the entry parameter rounded down, or tMin when tMin is
/// already inside. A box the exact ray meets with more than 2^-20 S to spare
/// is a hit, one it misses by more than that a miss. NaN gives a miss.
OSTREL_MATH_API bool Intersect(const vRayf& ray, const vOrientedBox& b, float tMin, float tMax, float& t);
/// Whether two oriented boxes may share a point, by the 15 separating axes
/// (three faces each, nine edge pairs) in double: "apart" (false) only when
/// an axis separates them by more than kCullingMargin times the sum of the
/// centres' distance and all half extents. So boxes that touch, or nearly
/// parallel edges whose cross product is tiny, are never "apart". NaN gives
/// true.
OSTREL_MATH_API bool Overlaps(const vOrientedBox& a, const vOrientedBox& b);
/// The same against an axis-aligned box (its half extents read as |h|).
OSTREL_MATH_API bool Overlaps(const vOrientedBox& a, const vBoxVolume& b);
/// out[i] = frustum.Classify(boxes[i]) for i < n (the steps are given
/// there). Any n, any alignment; out must not overlap the boxes. Through the
/// kernel table: every set gives these bits.
OSTREL_MATH_API void ClassifyOrientedBoxes(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n,
                                           std::uint8_t* out);

// ---- enclosing volumes ------------------------------------------------------------------

/// A sphere around points[0 .. n): the smallest sphere in double (Welzl's
/// incremental construction, points visited in a fixed scrambled order),
/// its centre rounded to float, and the radius the largest distance from
/// that centre, computed in double and rounded up, so every point's exact
/// distance is at most the radius. Returns false, leaving out untouched,
/// when n is 0 or a coordinate is not finite.
OSTREL_MATH_API bool EnclosingSphere(vTSphere<float>& out, const vPoint3f* points, std::size_t n);
/// The smallest sphere that holds both (radii read as |r|), its radius
/// rounded up so that both are inside by exact arithmetic. A NaN operand
/// gives a NaN radius.
OSTREL_MATH_API vTSphere<float> Merge(const vTSphere<float>& a, const vTSphere<float>& b);
/// The box of both boxes: corners computed in double and rounded outward,
/// the centre their midpoint rounded to nearest and each half extent the
/// larger distance to a corner rounded up, so both are inside by exact
/// arithmetic. A
/// NaN operand gives a NaN box on that axis.
OSTREL_MATH_API vBoxVolume Merge(const vBoxVolume& a, const vBoxVolume& b);

// ---- frustum corners and cascades ------------------------------------------------------

/// The eight corners of the view volume of viewProjection (column vectors):
/// corner i has x at the right clip plane where bit 0 of i is set (left
/// where clear), y at the top where bit 1 is set, z at the far plane where
/// bit 2 is set (near where clear); unprojected in double and rounded to
/// nearest. An infinite far plane puts the far corners at infinity: each is
/// given as the limit of its ray from the matching near corner, +-infinity
/// on every axis the ray moves along and the near corner's coordinate on
/// the others (a box from the eight corners is then unbounded where the
/// view volume is). Returns false, leaving corners untouched, when the
/// matrix is singular or not finite.
OSTREL_MATH_API bool FrustumCorners(const vMatrix44f& viewProjection, EDepthRange range, vPoint3f corners[8]);
/// splits[0 .. count]: the practical split scheme, split_i = lambda * n *
/// (f / n)^(i / count) + (1 - lambda) * (n + (f - n) * i / count), in double
/// with the library's own exponential, rounded to nearest; splits[0] =
/// zNear and splits[count] = zFar exactly, and the values never decrease.
/// count 0 writes splits[0] = zNear only. lambda outside [0, 1] is clamped.
/// Needs 0 < zNear < zFar < infinity; otherwise every entry is NaN.
OSTREL_MATH_API void CascadeSplits(float zNear, float zFar, std::size_t count, float lambda, float* splits);
/// lightSpaceBoxes[i] for i < count: the box around the eight corners of the
/// slice between view depths splits[i] and splits[i + 1] (distances along
/// the view direction -z, of a symmetric perspective with vertical field of
/// view fovY and aspect width / height), taken to world space by the
/// inverse of view and to light space by lightView, in double and rounded
/// outward, so every corner is inside. Returns false, leaving the boxes
/// untouched, when view is singular, an operand is not finite, fovY is not
/// in (0, pi), aspect is not positive, or the splits are not increasing and
/// positive.
OSTREL_MATH_API bool CascadeBounds(const vMatrix44f& view, float fovY, float aspect, const float* splits,
                                   std::size_t count, const vMatrix44f& lightView, vBoxVolume* lightSpaceBoxes);

}  // namespace QTR

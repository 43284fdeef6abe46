/// \file
/// Rays and picking: a ray type, the pixel-to-ray unprojection, and
/// intersection queries of a ray with a box, a sphere, a plane and a
/// triangle, one at a time and over arrays (the nearest box, the nearest
/// triangle of a mesh).
///
/// \code
/// #include <OstrelMath/Ray.h>
/// using namespace QTR;
///
/// const vViewport viewport{0, 0, 1920, 1080};
/// const float far = std::numeric_limits<float>::infinity();
/// int mouseX = 960, mouseY = 540;  // window coordinates: pixel (i, j) spans [i, i + 1) x [j, j + 1)
/// vRayf ray;
/// if (PickRay(ray, mouseX + 0.5f, mouseY + 0.5f, viewProjection, viewport, eZeroToOne)) {  // the pixel's centre
///   vTRayHit<float> box, triangle;
///   if (ClosestBox(ray, boxes, boxCount, 0.0f, far, box))  // boxes[box.index] at box.t
///     ClosestTriangle(ray, vertices, indices, triangleCount, 0.0f, far, triangle);
/// }
/// \endcode
///
/// Conventions. A ray is origin + t * direction; t is in units of the
/// direction's length (any non-zero length). Every query looks only at
/// tMin <= t <= tMax (closed) and reports the first such t where the ray is
/// on or in the shape; a NaN anywhere in the operands never reports a hit.
/// Every query is compiled inside the library with each product and sum
/// rounded on its own, so the bits do not depend on the caller's flags, and
/// the batch queries give exactly the single queries' results on every kernel
/// set; ties (equal t) go to the lowest index.
///
/// Margins (the decisions are fuzzed against exact arithmetic): a box or
/// sphere that the exact ray meets with a depth of more than
/// kRayVolumeMargin * S (S the largest magnitude among the coordinates of
/// origin, box corners or sphere bounds) is reported a hit, one it misses by
/// more is reported a miss (fuzzed with tMin = 0, tMax = +infinity, the
/// whole case scaled by powers of two across the float range, and across the
/// double range for double spheres). The triangle test is watertight over
/// the whole float range: a ray through the shared edge or vertex of two
/// triangles of a mesh hits at least one of them. Its decision equals the
/// exact one (fuzzed with vertices, origins and directions from 2^-149 to
/// 2^127) except for rays within 2^-44 of an edge, relative to the distances
/// from the origin to the edge's ends (|det[p - o, q - o, d]| <=
/// 2^-44 |p - o| |q - o| |d| for edge pq), rays within 2^-44 of parallel to
/// the plane (|n . d| <= 2^-44 |n| |d|), and rays whose origin lies within
/// 2^-18 of the plane relative to its distance from a vertex
/// (|n . (a - o)| <= 2^-18 |n| |a - o|). Outside these, t is within
/// 2^-20 (|t*| + R) / s + 2^-149 of the exact t*, where
/// R = max_i |v_i - o|inf / |d|inf and s = |n . d| / (|n| |d|) is the sine
/// of the angle between ray and plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/DepthRange.h"
#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace QTR {

/// The relative margin of the box and sphere decisions, in units of the
/// largest magnitude among the operands (see the file comment): 2^-20.
inline constexpr double kRayVolumeMargin = 1.0 / 1048576.0;

/// A half-line origin + t * direction. The direction need not be unit
/// length; t is measured in its units.
template <typename T>
struct OSTREL_MATH_API vTRay {
  vTPoint3<T> origin;      ///< Where t = 0.
  vTVector3<T> direction;  ///< Any non-zero length.

  /// The point origin + t * direction, each component (t * d) + o, rounded
  /// twice.
  vTPoint3<T> At(T t) const;
};

using vRayf = vTRay<float>;   ///< A float ray.
using vRayd = vTRay<double>;  ///< A double ray.

/// A viewport in pixels: origin (x, y) top-left, y down, width and height.
struct vViewport {
  float x;       ///< Left edge, pixels.
  float y;       ///< Top edge, pixels (y grows downward).
  float width;   ///< Width, pixels.
  float height;  ///< Height, pixels.
};

/// What a query hit: the element's index (0 for the single queries), the
/// ray parameter t, and for triangles the barycentric weights u, v of
/// vertices 1 and 2 (vertex 0 gets 1 - u - v); u = v = 0 otherwise.
template <typename T>
struct vTRayHit {
  std::size_t index;  ///< The element hit; 0 for the single queries.
  T t;                ///< The ray parameter of the hit.
  T u;                ///< Barycentric weight of vertex 1 (triangles; 0 otherwise).
  T v;                ///< Barycentric weight of vertex 2 (triangles; 0 otherwise).
};

// ---- rays and unprojection ---------------------------------------------------

/// The ray through the affine M: origin as TransformPoint, direction as
/// TransformVector (not normalised, so t keeps its meaning: At(t) maps to
/// the transformed ray's At(t) up to rounding).
template <typename T, bool A>
OSTREL_MATH_API vTRay<T> TransformRay(const vTMatrix44<T, A>& M, const vTRay<T>& ray);

/// The world point under a window point: x, y continuous window coordinates
/// in pixels as for PickRay (y down, the
/// viewport's origin top-left), z the window depth of `range` (0 near, 1
/// far for eMinusOneToOne and eZeroToOne; 1 near, 0 far for eOneToZero).
/// Inverts viewProjection itself, in double (float matrices are widened
/// exactly), and rounds the point once to T. Returns false and leaves out
/// untouched when the matrix is singular or not finite (as
/// vTMatrix44<double>::Inverse refuses), or when the window point maps to
/// w = 0 (a point at infinity, such as the far plane of an infinite
/// projection: PickRay gives its direction). Accuracy: each component
/// within (2 eps_T + 8 kappa 2^-52) |p|max of the exact unprojection of the
/// given matrix, kappa its condition number in the infinity norm (the double
/// inverse's error, up to 4 kappa 2^-52 measured at the far plane of the
/// forward ranges; for float far below the final rounding), measured against
/// long double for every range, finite and infinite far planes.
template <typename T, bool A>
OSTREL_MATH_API bool Unproject(vTPoint3<T>& out, const vTPoint3<T>& window, const vTMatrix44<T, A>& viewProjection,
                               const vViewport& viewport, EDepthRange range);

/// The pick ray of window point (x, y): x, y are continuous window
/// coordinates in pixels (y down from the viewport's top-left corner), so
/// pixel (i, j) is the square [i, i + 1) x [j, j + 1) and its centre is
/// (i + 0.5, j + 0.5); (x + width / 2, y + height / 2) of the viewport looks
/// down the view's axis. Origin on the near plane under the point,
/// direction of unit length toward the far plane under it, so t is the
/// world distance from the near plane. An infinite far plane (w = 0 there)
/// gives the direction of the point at infinity. Computed in double and
/// rounded once to T; origin and direction within Unproject's accuracy.
/// Returns false and leaves out untouched as Unproject does for the matrix,
/// or when the near point is at infinity.
template <typename T, bool A>
OSTREL_MATH_API bool PickRay(vTRay<T>& out, T x, T y, const vTMatrix44<T, A>& viewProjection, const vViewport& viewport,
                             EDepthRange range);
/// PickRay with window coordinates of another arithmetic type (int mouse
/// positions, literals): each converted to T once.
template <typename T, bool A, typename X, typename Y,
          typename = typename std::enable_if<std::is_arithmetic<X>::value && std::is_arithmetic<Y>::value &&
                                             !(std::is_same<X, T>::value && std::is_same<Y, T>::value)>::type>
inline bool PickRay(vTRay<T>& out, X x, Y y, const vTMatrix44<T, A>& viewProjection, const vViewport& viewport,
                    EDepthRange range) {
  return PickRay<T, A>(out, static_cast<T>(x), static_cast<T>(y), viewProjection, viewport, range);
}

// ---- single queries ------------------------------------------------------------

/// Ray against the closed box [c - h, c + h] by slabs: per axis
/// lo = c - h, hi = c + h, t = (lo - o) * (1 / d) and (hi - o) * (1 / d);
/// the entry t is the largest of tMin and the three near values, the exit
/// the smallest of tMax and the far ones; a hit when entry <= exit. A
/// direction component of +-0 (or a reciprocal that overflows) with the
/// origin in that face plane counts as inside the slab, with the origin
/// outside that slab a miss. An origin inside gives t = tMin. NaN, or an
/// infinite direction component, gives a miss.
OSTREL_MATH_API bool Intersect(const vRayf& ray, const vBoxVolume& box, float tMin, float tMax, float& t);
/// The same for a double ray; the box's floats are widened exactly.
OSTREL_MATH_API bool Intersect(const vRayd& ray, const vBoxVolume& box, double tMin, double tMax, double& t);

/// Ray against the solid sphere, with the stable quadratic (the
/// discriminant from the ray's closest approach, no cancellation for far
/// spheres), in double for float. t is the entry point, or tMin when tMin
/// already lies inside the sphere (an origin inside gives tMin, as for
/// boxes). The offset and radius, and the direction, are scaled by powers of
/// two first, so that no square over- or underflows (for double data; float
/// data never comes near). A negative radius never hits; an infinite one
/// gives tMin.
template <typename T>
OSTREL_MATH_API bool Intersect(const vTRay<T>& ray, const vTSphere<T>& sphere, T tMin, T tMax, T& t);

/// Ray against the plane, either side: t = -(n . o + d) / (n . d). A ray
/// parallel to the plane (n . d = 0), in it or not, is a miss. For float,
/// where n . d comes out zero or subnormal, n . d or n . o + d not finite, or
/// t infinite, subnormal or zero for a nonzero n . o + d, both sums are
/// taken again in double (the products exact) and t rounded once, so that
/// only an exactly parallel ray reads as parallel.
template <typename T>
OSTREL_MATH_API bool Intersect(const vTRay<T>& ray, const vTPlane<T>& plane, T tMin, T tMax, T& t);

/// Ray against triangle (a, b, c), watertight: the vertices are moved to the
/// ray's frame, sheared so that the ray is the z axis, and the three edge
/// functions decide. For float they are computed in float with a bound on
/// their error (2^-19 (|p - o|1 n_q + |q - o|1 n_p) for edge pq, n the
/// 1-norm of a vertex's sheared x, y); where an edge function is not beyond
/// its bound (and
/// no two certain ones differ in sign), or where the float steps could over-
/// or underflow, the edge functions, det, depth and t are computed again in
/// double, where products of float data cannot overflow or underflow, and
/// the double results decide. A direction whose largest component is below
/// 2^-16 is first scaled by a power of two (exact). Both
/// windings hit unless cullBackFaces, which drops triangles whose vertices
/// run clockwise as seen from the origin (front faces are counter-clockwise,
/// (b - a) x (c - a) pointing back at the ray). hit.u, hit.v are the weights
/// of b and c, hit.index is 0. A degenerate triangle never hits.
template <typename T>
OSTREL_MATH_API bool IntersectTriangle(const vTRay<T>& ray, const vTPoint3<T>& a, const vTPoint3<T>& b,
                                       const vTPoint3<T>& c, T tMin, T tMax, vTRayHit<T>& hit,
                                       bool cullBackFaces = false);

// ---- batch queries ----------------------------------------------------------------

/// The nearest of n boxes the ray hits in [tMin, tMax]: each box decided and
/// its t computed exactly as the single Intersect; the smallest t, the
/// lowest index among equal t. False (hit untouched) when none is hit. Any
/// n, any alignment. Through the kernel table.
OSTREL_MATH_API bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                vTRayHit<float>& hit);
/// The nearest of a subset of boxes: boxes[indices[k]] for k < n (a broad
/// phase's candidates), each decided and its t computed as the single
/// Intersect, so the same t as ClosestBox over the whole array. hit.index
/// is the index into boxes (indices[k]), not k. Of equal t the box listed
/// first in indices wins (so the lowest index for a sorted list, as
/// ClosestBox). False (hit untouched) when none is hit. Indices are not
/// checked; repeats are allowed. Float only, as ClosestBox.
OSTREL_MATH_API bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, const std::uint32_t* indices, std::size_t n,
                                float tMin, float tMax, vTRayHit<float>& hit);
/// t[i] = the single Intersect's t for box i, or +infinity for a miss.
/// t must not overlap boxes. Through the kernel table.
OSTREL_MATH_API void IntersectBoxes(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                    float* t);
/// The nearest of nTriangles indexed triangles (vertices[indices[3i]],
/// [3i + 1], [3i + 2]) the ray hits, each decided as the single
/// IntersectTriangle; the lowest index among equal t. Indices are not
/// checked. Through the kernel table.
OSTREL_MATH_API bool ClosestTriangle(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                     std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                     bool cullBackFaces = false);
/// The same over a triangle soup: triangle i is soup[3i], soup[3i + 1],
/// soup[3i + 2].
OSTREL_MATH_API bool ClosestTriangle(const vRayf& ray, const vTPoint3<float>* soup, std::size_t nTriangles, float tMin,
                                     float tMax, vTRayHit<float>& hit, bool cullBackFaces = false);

/// The kernel table's pointers of the batch queries and their kernels;
/// callers use the functions above. The pointers are switched with plain
/// stores at start-up (vStreamedActivation); nobody may call through them
/// meanwhile.
struct OSTREL_MATH_API vRayKernels {
  /// Kernel signature of ClosestBox.
  using ClosestBoxFunction = bool (*)(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                      vTRayHit<float>& hit);
  /// Kernel signature of IntersectBoxes.
  using IntersectBoxesFunction = void (*)(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                          float tMax, float* t);
  /// Kernel signature of ClosestTriangle, indexed (indices null: a soup).
  using ClosestTriangleFunction = bool (*)(const vRayf& ray, const vTPoint3<float>* vertices,
                                           const std::uint32_t* indices, std::size_t nTriangles, float tMin, float tMax,
                                           vTRayHit<float>& hit, bool cullBackFaces);

  /// The load-time set's kernel of ClosestBox (SSE2 on x86-64, NEON on
  /// AArch64): four boxes per vector. This and the names below stay for
  /// callers that name them; the table binds every set's kernels itself.
  static bool _ClosestBoxDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 vTRayHit<float>& hit);
  /// The load-time set's kernel of IntersectBoxes: four boxes per vector.
  static void _IntersectBoxesDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     float* t);
  /// The load-time set's kernel of ClosestTriangle: four triangles per vector.
  static bool _ClosestTriangleDefault(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                      bool cullBackFaces);
  /// AVX kernel of ClosestBox: eight boxes per vector, the same result.
  /// Runs only on a processor with AVX (as do the two below).
  static bool _ClosestBoxAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                             vTRayHit<float>& hit);
  /// AVX kernel of IntersectBoxes: eight boxes per vector, the same bits.
  static void _IntersectBoxesAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 float* t);
  /// AVX kernel of ClosestTriangle: eight triangles per vector, the same result.
  static bool _ClosestTriangleAVX(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                  std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                  bool cullBackFaces);

  static ClosestBoxFunction _ClosestBox;            ///< behind ClosestBox
  static IntersectBoxesFunction _IntersectBoxes;    ///< behind IntersectBoxes
  static ClosestTriangleFunction _ClosestTriangle;  ///< behind both ClosestTriangle
};

}  // namespace QTR

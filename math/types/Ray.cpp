// Rays, unprojection and the single intersection queries; the batch entry
// points go through the kernel table (vRayKernels).
#include "OstrelMath/Ray.h"

#include <cmath>

#include "kernels/RayBodies.h"
#include "types/TransformsInternal.h"

namespace QTR {

// Turns window positions into points or rays in the space the view-projection maps from, and
// intersects rays with boxes, spheres, planes and triangles. Unproject and PickRay share one path:
// invert the matrix in double, map the pixel to device coordinates, send it through the inverse,
// and narrow to T only at the end. Hits are given as the parameter t that At takes, which is a
// distance only when the direction has unit length. The single queries and both window functions
// leave their outputs untouched when they return false; the batch queries pass their arguments
// straight to vRayKernels.
template <typename T>
vTPoint3<T> vTRay<T>::At(T t) const {
  return {t * direction.x + origin.x, t * direction.y + origin.y, t * direction.z + origin.z};
}

namespace {

// A homogeneous point in double.
struct Homogeneous {
  // w stays undivided, so a point at infinity (w = 0) can still be carried; PickRay needs that for
  // an infinite far plane.
  double x, y, z, w;
};

// The inverse of the view-projection in double; false where Inverse refuses.
template <typename T, bool A>
bool InverseInDouble(vMatrix44d& inverse, const vTMatrix44<T, A>& viewProjection) {
  // Widening to one double matrix type first lets all element types and alignments share a single
  // inversion.
  return detail::InverseOfDouble(inverse, vMatrix44d(viewProjection));
}

// Window x, y (pixels, y down) to normalised device x, y in [-1, 1], y up.
void DeviceXY(double& nx, double& ny, double x, double y, const vViewport& viewport) {
  // In an 800 x 600 viewport at (0, 0), pixel (400, 300) gives (0, 0) and pixel (0, 0) gives (-1,
  // 1). A zero width or height gives an infinity or NaN here, which the finiteness checks of both
  // callers turn into false.
  nx = (2.0 * (x - static_cast<double>(viewport.x))) / static_cast<double>(viewport.width) - 1.0;
  ny = 1.0 - (2.0 * (y - static_cast<double>(viewport.y))) / static_cast<double>(viewport.height);
}

// M times (x, y, z, 1), with m stored column by column. There is no perspective divide; that is
// left to the caller.
Homogeneous Through(const vMatrix44d& M, double x, double y, double z) {
  const double* m = M.m;
  Homogeneous h;
  h.x = ((m[0] * x + m[4] * y) + m[8] * z) + m[12];
  h.y = ((m[1] * x + m[5] * y) + m[9] * z) + m[13];
  h.z = ((m[2] * x + m[6] * y) + m[10] * z) + m[14];
  h.w = ((m[3] * x + m[7] * y) + m[11] * z) + m[15];
  return h;
}

bool Finite(double a) { return std::isfinite(a); }
template <typename V>
bool Finite(const V& v) {
  return Finite(static_cast<double>(v.x)) && Finite(static_cast<double>(v.y)) && Finite(static_cast<double>(v.z));
}

// Clip-space depth z/w of the near and far planes of a range.
double NearDepth(EDepthRange range) { return range == eMinusOneToOne ? -1.0 : (range == eOneToZero ? 1.0 : 0.0); }
double FarDepth(EDepthRange range) { return range == eOneToZero ? 0.0 : 1.0; }

}  // namespace

template <typename T, bool A>
bool Unproject(vTPoint3<T>& out, const vTPoint3<T>& window, const vTMatrix44<T, A>& viewProjection,
               const vViewport& viewport, EDepthRange range) {
  vMatrix44d inverse;
  if (!InverseInDouble(inverse, viewProjection)) return false;
  double nx, ny;
  DeviceXY(nx, ny, static_cast<double>(window.x), static_cast<double>(window.y), viewport);
  const double depth = static_cast<double>(window.z);
  // Window depth runs over [0, 1], so only the eMinusOneToOne range needs stretching: 0.25 becomes
  // -0.5. The other two ranges use the depth as it stands.
  const double nz = range == eMinusOneToOne ? 2.0 * depth - 1.0 : depth;
  const Homogeneous h = Through(inverse, nx, ny, nz);
  if (h.w == 0.0) return false;
  const vTPoint3<T> p(static_cast<T>(h.x / h.w), static_cast<T>(h.y / h.w), static_cast<T>(h.z / h.w));
  // Tested after narrowing to T, so a coordinate that fits a double but not a float is refused
  // too. It also catches a NaN w, which passes the comparison with zero.
  if (!Finite(p)) return false;
  out = p;
  return true;
}

template <typename T, bool A>
bool PickRay(vTRay<T>& out, T x, T y, const vTMatrix44<T, A>& viewProjection, const vViewport& viewport,
             EDepthRange range) {
  vMatrix44d inverse;
  if (!InverseInDouble(inverse, viewProjection)) return false;
  double nx, ny;
  DeviceXY(nx, ny, static_cast<double>(x), static_cast<double>(y), viewport);
  Homogeneous n = Through(inverse, nx, ny, NearDepth(range));
  Homogeneous f = Through(inverse, nx, ny, FarDepth(range));
  // Only the near point must be finite, since it becomes the origin; f.w may be zero.
  if (n.w == 0.0) return false;
  // Every point of the view volume has the near point's sign of w; with it
  // positive, f/wf - n/wn scaled by wn * wf is wn * f - wf * n, which stays
  // right as wf goes to 0 (an infinite far plane: f is then a direction).
  if (n.w < 0.0) {
    n = {-n.x, -n.y, -n.z, -n.w};
    f = {-f.x, -f.y, -f.z, -f.w};
  }
  // With n = (0, 0, -1, 1) and f = (0, 0, -1, 0.01), a far point at z = -100, dz is -0.99: the
  // true difference of -99 scaled by 0.01. With f.w = 0 it is -1, still the right direction.
  const double dx = n.w * f.x - f.w * n.x, dy = n.w * f.y - f.w * n.y, dz = n.w * f.z - f.w * n.z;
  const double length = std::sqrt((dx * dx + dy * dy) + dz * dz);
  const vTPoint3<T> origin(static_cast<T>(n.x / n.w), static_cast<T>(n.y / n.w), static_cast<T>(n.z / n.w));
  const vTVector3<T> direction(static_cast<T>(dx / length), static_cast<T>(dy / length), static_cast<T>(dz / length));
  // The divisions above may already have produced NaN or infinity from a zero length; nothing
  // reaches out until this test has passed. The negated comparison also refuses a NaN length.
  if (!(length > 0.0) || !Finite(length) || !Finite(origin) || !Finite(direction)) return false;
  out = {origin, direction};
  return true;
}

// ---- single queries ------------------------------------------------------------

namespace {
template <typename T>
bool BoxQuery(const vTRay<T>& ray, const vBoxVolume& box, T tMin, T tMax, T& t) {
  const T values[6] = {box.center.x, box.center.y, box.center.z, box.dimensions.x, box.dimensions.y, box.dimensions.z};
  T hitT;
  if (!ray::BoxHit(ray::PrepareBoxRay(ray), values, tMin, tMax, hitT)) return false;
  t = hitT;
  return true;
}
}  // namespace

bool Intersect(const vRayf& ray, const vBoxVolume& box, float tMin, float tMax, float& t) {
  return BoxQuery(ray, box, tMin, tMax, t);
}

bool Intersect(const vRayd& ray, const vBoxVolume& box, double tMin, double tMax, double& t) {
  return BoxQuery(ray, box, tMin, tMax, t);
}

template <typename T>
bool Intersect(const vTRay<T>& ray, const vTSphere<T>& sphere, T tMin, T tMax, T& t) {
  // f = o - c; the closest approach is at tc = -(f . d) / (d . d), at
  // l = f + tc * d from the centre; the half chord's square is
  // (r^2 - l . l) * (d . d) / (d . d)^2. q = b + sign(b) * sqrt(disc) and the
  // roots c / q, q / a avoid the cancellation of (-b +- sqrt(disc)) / a.
  // f and r are scaled by 2^-ef, d by 2^-ed (powers of two, exact), so that
  // no square over- or underflows in double; the roots are scaled back by
  // 2^(ef - ed). For float data the scaling changes no bit.
  double fx = double(ray.origin.x) - double(sphere.center.x);
  double fy = double(ray.origin.y) - double(sphere.center.y);
  double fz = double(ray.origin.z) - double(sphere.center.z);
  double dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z;
  double r = sphere.radius;
  const double lo = static_cast<double>(tMin), hi = static_cast<double>(tMax);
  if (!(r >= 0.0)) return false;
  const double fMax = ray::Max(ray::Max(std::fabs(fx), std::fabs(fy)), std::fabs(fz));
  const double dMax = ray::Max(ray::Max(std::fabs(dx), std::fabs(dy)), std::fabs(dz));
  if (!std::isfinite(fMax) || !std::isfinite(dMax) || !(dMax > 0.0)) return false;
  if (std::isinf(r)) {  // every point of the line is inside
    if (!(lo <= hi)) return false;
    t = tMin;
    return true;
  }
  int ef = 0, ed = 0;
  std::frexp(ray::Max(fMax, r), &ef);
  std::frexp(dMax, &ed);
  fx = std::ldexp(fx, -ef);
  fy = std::ldexp(fy, -ef);
  fz = std::ldexp(fz, -ef);
  r = std::ldexp(r, -ef);
  dx = std::ldexp(dx, -ed);
  dy = std::ldexp(dy, -ed);
  dz = std::ldexp(dz, -ed);
  const double a = (dx * dx + dy * dy) + dz * dz;
  const double b = -((fx * dx + fy * dy) + fz * dz);
  const double tc = b / a;
  const double lx = fx + tc * dx, ly = fy + tc * dy, lz = fz + tc * dz;
  const double disc = a * (r * r - ((lx * lx + ly * ly) + lz * lz));
  if (!(disc >= 0.0)) return false;
  const double c = ((fx * fx + fy * fy) + fz * fz) - r * r;
  const double q = b + std::copysign(std::sqrt(disc), b);
  double t0 = 0.0, t1 = 0.0;
  if (q != 0.0) {
    t0 = std::ldexp(c / q, ef - ed);
    t1 = std::ldexp(q / a, ef - ed);
  }
  const double enter = ray::Min(t0, t1), exit = ray::Max(t0, t1);
  if (!(enter <= hi && exit >= lo && lo <= hi)) return false;
  t = enter > lo ? static_cast<T>(enter) : tMin;
  return true;
}

namespace {
// t = -(n . o + d) / (n . d) in the ray's type; for float, again in double
// (the products are exact there) where the float steps lost it to under- or
// overflow: n . d zero or subnormal, n . d or n . o + d not finite, or t
// infinite, subnormal, or zero for a nonzero height.
template <typename T>
bool PlaneHit(const vTRay<T>& ray, const vTPlane<T>& plane, T tMin, T tMax, T& t) {
  const vTVector3<T>& n = plane.normal;
  const T along = (n.x * ray.direction.x + n.y * ray.direction.y) + n.z * ray.direction.z;
  const T height = ((n.x * ray.origin.x + n.y * ray.origin.y) + n.z * ray.origin.z) + plane.d;
  T hitT = along == T(0) ? T(0) : -height / along;
  if (sizeof(T) == sizeof(float)) {
    const T smallest = T(0x1p-126), largest = T(0x1p127) * T(2) * T(0.999999940395355224609375);
    const T aa = ray::Abs(along), ah = ray::Abs(height), at = ray::Abs(hitT);
    const bool lost = !(aa >= smallest && aa <= largest && ah <= largest && at <= largest) ||
                      (at < smallest && !(at == T(0) && ah == T(0)));
    if (lost) {
      const double wideAlong = (double(n.x) * double(ray.direction.x) + double(n.y) * double(ray.direction.y)) +
                               double(n.z) * double(ray.direction.z);
      const double wideHeight = ((double(n.x) * double(ray.origin.x) + double(n.y) * double(ray.origin.y)) +
                                 double(n.z) * double(ray.origin.z)) +
                                double(plane.d);
      if (wideAlong == 0.0) return false;
      hitT = static_cast<T>(-wideHeight / wideAlong);
    } else if (along == T(0)) {
      return false;
    }
  } else if (along == T(0)) {
    return false;
  }
  if (!(hitT >= tMin && hitT <= tMax)) return false;
  t = hitT;
  return true;
}
}  // namespace

template <typename T>
bool Intersect(const vTRay<T>& ray, const vTPlane<T>& plane, T tMin, T tMax, T& t) {
  return PlaneHit(ray, plane, tMin, tMax, t);
}

template <typename T>
bool IntersectTriangle(const vTRay<T>& ray, const vTPoint3<T>& a, const vTPoint3<T>& b, const vTPoint3<T>& c, T tMin,
                       T tMax, vTRayHit<T>& hit, bool cullBackFaces) {
  T t, u, v;
  if (!ray::TriangleHit(ray::PrepareTriangleRay(ray), a, b, c, tMin, tMax, cullBackFaces, t, u, v)) return false;
  hit = {0, t, u, v};
  return true;
}

// ---- batch queries -----------------------------------------------------------------

bool ClosestBox(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                vTRayHit<float>& hit) {
  // Neither n nor the pointers are checked before the call.
  return vRayKernels::_ClosestBox(ray, boxes, n, tMin, tMax, hit);
}

void IntersectBoxes(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax, float* t) {
  vRayKernels::_IntersectBoxes(ray, boxes, n, tMin, tMax, t);
}

bool ClosestTriangle(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                     std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit, bool cullBackFaces) {
  return vRayKernels::_ClosestTriangle(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}

bool ClosestTriangle(const vRayf& ray, const vTPoint3<float>* soup, std::size_t nTriangles, float tMin, float tMax,
                     vTRayHit<float>& hit, bool cullBackFaces) {
  // Null indices are all that sets this overload apart from the indexed one, which reaches the
  // same kernel call if given null indices.
  return vRayKernels::_ClosestTriangle(ray, soup, nullptr, nTriangles, tMin, tMax, hit, cullBackFaces);
}

// ---- instantiations ------------------------------------------------------------------

template struct vTRay<float>;
template struct vTRay<double>;

#define OSTREL_RAY_MATRIX_FUNCTIONS(T, A)                                                                            \
  template bool Unproject(vTPoint3<T>&, const vTPoint3<T>&, const vTMatrix44<T, A>&, const vViewport&, EDepthRange); \
  template bool PickRay(vTRay<T>&, T, T, const vTMatrix44<T, A>&, const vViewport&, EDepthRange);
// The matrix functions need one instantiation per alignment as well as per element type; the
// queries below depend on the element type alone.
OSTREL_RAY_MATRIX_FUNCTIONS(float, false)
OSTREL_RAY_MATRIX_FUNCTIONS(float, true)
OSTREL_RAY_MATRIX_FUNCTIONS(double, false)
OSTREL_RAY_MATRIX_FUNCTIONS(double, true)
#undef OSTREL_RAY_MATRIX_FUNCTIONS

#define OSTREL_RAY_QUERIES(T)                                                                                        \
  template bool Intersect(const vTRay<T>&, const vTSphere<T>&, T, T, T&);                                            \
  template bool Intersect(const vTRay<T>&, const vTPlane<T>&, T, T, T&);                                             \
  template bool IntersectTriangle(const vTRay<T>&, const vTPoint3<T>&, const vTPoint3<T>&, const vTPoint3<T>&, T, T, \
                                  vTRayHit<T>&, bool);
OSTREL_RAY_QUERIES(float)
OSTREL_RAY_QUERIES(double)
#undef OSTREL_RAY_QUERIES

}  // namespace QTR

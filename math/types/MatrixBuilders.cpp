// The matrix builders and the general inverse: compiled here under the
// library's rules, so that a matrix built by the library has the same bits
// whatever compiler and flags the caller uses and whatever C library it
// runs on (sine and cosine come from QTR::SinCos).
#include <cmath>
#include <limits>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/VectorAlgebra.h"
#include "types/RotationBodies.h"
#include "types/SinCosInternal.h"
#include "types/TransformsInternal.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace {

using detail::algebra::Absolute;
using detail::algebra::IsFinite;
using detail::rotation::Identity;

}  // namespace

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Translation(T x, T y, T z) {
  vTMatrix44 r = Identity<vTMatrix44>();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Scaling(T x, T y, T z) {
  vTMatrix44 r = Identity<vTMatrix44>();
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::RotationX(T angle) {
  return detail::rotation::AxisRotation<vTMatrix44>(0, angle);
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::RotationY(T angle) {
  return detail::rotation::AxisRotation<vTMatrix44>(1, angle);
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::RotationZ(T angle) {
  return detail::rotation::AxisRotation<vTMatrix44>(2, angle);
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::RotationAxis(const vTVector3<T>& axis, T angle) {
  bool isUnit;
  vTVector3<T> u = detail::algebra::Normalized(axis, isUnit);
  if (!isUnit)
    u = vTVector3<T>(std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::quiet_NaN(),
                     std::numeric_limits<T>::quiet_NaN());
  T s, c;
  detail::SinCosOf(angle, s, c);
  const T t = 1 - c;
  const T tx = t * u.x, ty = t * u.y;
  vTMatrix44 r = Identity<vTMatrix44>();
  r(0, 0) = tx * u.x + c;
  r(0, 1) = tx * u.y - s * u.z;
  r(0, 2) = tx * u.z + s * u.y;
  r(1, 0) = tx * u.y + s * u.z;
  r(1, 1) = ty * u.y + c;
  r(1, 2) = ty * u.z - s * u.x;
  r(2, 0) = tx * u.z - s * u.y;
  r(2, 1) = ty * u.z + s * u.x;
  r(2, 2) = (t * u.z) * u.z + c;
  return r;
}

namespace {

// The camera builders, each written once: the value form returns what the
// steps give, the checked form keeps it only where `usable` came out true.
// Both run the same steps, so an accepted matrix has the value form's bits.

template <typename M>
inline bool AllFinite(const M& r) {
  bool finite = true;
  for (unsigned i = 0; i < 16; ++i) finite = finite && IsFinite(r.m[i]);
  return finite;
}

template <typename M, typename T>
inline M LookAtSteps(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up, bool& usable) {
  bool forward, side;
  const vTVector3<T> f = detail::algebra::Normalized(target - eye, forward);
  const vTVector3<T> s = detail::algebra::Normalized(detail::algebra::Cross(f, up), side);
  const vTVector3<T> u = detail::algebra::Cross(s, f);
  const vTVector3<T> e(eye);
  M r = Identity<M>();
  r(0, 0) = s.x;
  r(0, 1) = s.y;
  r(0, 2) = s.z;
  r(1, 0) = u.x;
  r(1, 1) = u.y;
  r(1, 2) = u.z;
  r(2, 0) = -f.x;
  r(2, 1) = -f.y;
  r(2, 2) = -f.z;
  r(0, 3) = -detail::algebra::Dot(s, e);
  r(1, 3) = -detail::algebra::Dot(u, e);
  r(2, 3) = detail::algebra::Dot(f, e);
  usable = forward && side && AllFinite(r);
  return r;
}

template <typename M, typename T>
inline M PerspectiveSteps(T fovY, T aspect, T zNear, T zFar, EDepthRange range, bool& usable) {
  T s, c;
  detail::SinCosOf(fovY / 2, s, c);
  const T g = c / s;
  const T n = zNear, f = zFar;
  M r(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  r(0, 0) = g / aspect;
  r(1, 1) = g;
  r(3, 2) = -1;
  // zFar = +infinity: the limits of the finite forms as f grows, so that the
  // row holds no infinity and no NaN (f / (n - f) would be inf / -inf).
  const bool infinite = f == std::numeric_limits<T>::infinity();
  switch (range) {
    case eZeroToOne:
      r(2, 2) = infinite ? T(-1) : f / (n - f);
      r(2, 3) = infinite ? -n : (f * n) / (n - f);
      break;
    case eOneToZero:
      r(2, 2) = infinite ? T(0) : n / (f - n);
      r(2, 3) = infinite ? n : (f * n) / (f - n);
      break;
    default:
      r(2, 2) = infinite ? T(-1) : (f + n) / (n - f);
      r(2, 3) = infinite ? -(2 * n) : ((2 * f) * n) / (n - f);
      break;
  }
  // A view angle in (0, pi), a positive aspect, 0 < near < far (far may be
  // +infinity), and every element finite with non-zero scales.
  usable = IsFinite(fovY) && IsFinite(aspect) && IsFinite(n) && g > 0 && aspect > 0 && n > 0 && f > n && r(0, 0) != 0 &&
           r(2, 3) != 0 && AllFinite(r);
  return r;
}

}  // namespace

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::LookAt(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up) {
  bool usable;
  return LookAtSteps<vTMatrix44>(eye, target, up, usable);
}

template <typename T, bool A>
bool vTMatrix44<T, A>::LookAt(vTMatrix44& out, const vTPoint3<T>& eye, const vTPoint3<T>& target,
                              const vTVector3<T>& up) {
  bool usable;
  const vTMatrix44 r = LookAtSteps<vTMatrix44>(eye, target, up, usable);
  if (usable) out = r;
  return usable;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Perspective(T fovY, T aspect, T zNear, T zFar, EDepthRange range) {
  bool usable;
  return PerspectiveSteps<vTMatrix44>(fovY, aspect, zNear, zFar, range, usable);
}

template <typename T, bool A>
bool vTMatrix44<T, A>::Perspective(vTMatrix44& out, T fovY, T aspect, T zNear, T zFar, EDepthRange range) {
  bool usable;
  const vTMatrix44 r = PerspectiveSteps<vTMatrix44>(fovY, aspect, zNear, zFar, range, usable);
  if (usable) out = r;
  return usable;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveInfinite(T fovY, T aspect, T zNear, EDepthRange range) {
  return Perspective(fovY, aspect, zNear, std::numeric_limits<T>::infinity(), range);
}

namespace {

// The six elements an orthographic projection computes; the rest are the
// identity's.
template <typename T>
struct OrthographicTerms {
  T sx, sy, tx, ty, sz, tz;  // (0,0), (1,1), (0,3), (1,3), (2,2), (2,3)
};

template <typename T>
inline OrthographicTerms<T> OrthographicSteps(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range) {
  const T w = right - left, h = top - bottom, d = zFar - zNear;
  OrthographicTerms<T> e;
  e.sx = 2 / w;
  e.sy = 2 / h;
  e.tx = -(right + left) / w;
  e.ty = -(top + bottom) / h;
  switch (range) {
    case eZeroToOne:
      e.sz = -1 / d;
      e.tz = -zNear / d;
      break;
    case eOneToZero:
      e.sz = 1 / d;
      e.tz = zFar / d;
      break;
    default:
      e.sz = -2 / d;
      e.tz = -(zFar + zNear) / d;
      break;
  }
  return e;
}

// Six finite elements with non-zero scales. That also refuses every
// non-finite bound: a NaN makes an element NaN, an infinite one a span
// infinite (a zero scale) or NaN. No branches: the divisions bound the
// builder, and these compares run beside them.
template <typename T>
inline bool Usable(const OrthographicTerms<T>& e) {
  // std::fabs is one and with a mask; a NaN fails the compare.
  const T largest = std::numeric_limits<T>::max();
  unsigned usable = std::fabs(e.sx) <= largest;
  usable &= std::fabs(e.sy) <= largest;
  usable &= std::fabs(e.tx) <= largest;
  usable &= std::fabs(e.ty) <= largest;
  usable &= std::fabs(e.sz) <= largest;
  usable &= std::fabs(e.tz) <= largest;
  usable &= e.sx != 0;
  usable &= e.sy != 0;
  usable &= e.sz != 0;
  return usable != 0;
}

template <typename M, typename T>
inline void Store(M& r, const OrthographicTerms<T>& e) {
  r = Identity<M>();
  r(0, 0) = e.sx;
  r(1, 1) = e.sy;
  r(0, 3) = e.tx;
  r(1, 3) = e.ty;
  r(2, 2) = e.sz;
  r(2, 3) = e.tz;
}

}  // namespace

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Orthographic(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range) {
  vTMatrix44 r;
  Store(r, OrthographicSteps(left, right, bottom, top, zNear, zFar, range));
  return r;
}

template <typename T, bool A>
bool vTMatrix44<T, A>::Orthographic(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar,
                                    EDepthRange range) {
  const OrthographicTerms<T> e = OrthographicSteps(left, right, bottom, top, zNear, zFar, range);
  if (!Usable(e)) return false;
  Store(out, e);
  return true;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Transposed(const vTMatrix44& M) {
  vTMatrix44 r;
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column) r(row, column) = M(column, row);
  return r;
}

template <typename T, bool A>
bool vTMatrix44<T, A>::Inverse(vTMatrix44& out, const vTMatrix44& M) {
  const auto a = [&M](unsigned r, unsigned c) { return M(r, c); };
  // 2x2 minors of rows 0-1 (s) and rows 2-3 (c), by column pairs.
  const T s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
  const T s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
  const T s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
  const T s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
  const T s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
  const T s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
  const T c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
  const T c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
  const T c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
  const T c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
  const T c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
  const T c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  const T det = ((((s0 * c5 - s1 * c4) + s2 * c3) + s3 * c2) - s4 * c1) + s5 * c0;
  // A subnormal det has lost bits that every element would carry.
  if (!(Absolute(det) >= std::numeric_limits<T>::min()) || !IsFinite(det)) return false;
  // The adjugate, element (r, c) of the inverse: every read of M is here,
  // before out is written (out may be M).
  const T adj[16] = {
      // column 0: rows 0-3
      (a(1, 1) * c5 - a(1, 2) * c4) + a(1, 3) * c3,
      (-a(1, 0) * c5 + a(1, 2) * c2) - a(1, 3) * c1,
      (a(1, 0) * c4 - a(1, 1) * c2) + a(1, 3) * c0,
      (-a(1, 0) * c3 + a(1, 1) * c1) - a(1, 2) * c0,
      // column 1
      (-a(0, 1) * c5 + a(0, 2) * c4) - a(0, 3) * c3,
      (a(0, 0) * c5 - a(0, 2) * c2) + a(0, 3) * c1,
      (-a(0, 0) * c4 + a(0, 1) * c2) - a(0, 3) * c0,
      (a(0, 0) * c3 - a(0, 1) * c1) + a(0, 2) * c0,
      // column 2
      (a(3, 1) * s5 - a(3, 2) * s4) + a(3, 3) * s3,
      (-a(3, 0) * s5 + a(3, 2) * s2) - a(3, 3) * s1,
      (a(3, 0) * s4 - a(3, 1) * s2) + a(3, 3) * s0,
      (-a(3, 0) * s3 + a(3, 1) * s1) - a(3, 2) * s0,
      // column 3
      (-a(2, 1) * s5 + a(2, 2) * s4) - a(2, 3) * s3,
      (a(2, 0) * s5 - a(2, 2) * s2) + a(2, 3) * s1,
      (-a(2, 0) * s4 + a(2, 1) * s2) - a(2, 3) * s0,
      (a(2, 0) * s3 - a(2, 1) * s1) + a(2, 2) * s0,
  };
  for (unsigned i = 0; i < 16; ++i) out.m[i] = adj[i] / det;
  return true;
}

#define OSTREL_MATRIX_BUILDERS(T, A)                                                                               \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Translation(T, T, T);                                                \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Scaling(T, T, T);                                                    \
  template vTMatrix44<T, A> vTMatrix44<T, A>::RotationX(T);                                                        \
  template vTMatrix44<T, A> vTMatrix44<T, A>::RotationY(T);                                                        \
  template vTMatrix44<T, A> vTMatrix44<T, A>::RotationZ(T);                                                        \
  template vTMatrix44<T, A> vTMatrix44<T, A>::RotationAxis(const vTVector3<T>&, T);                                \
  template vTMatrix44<T, A> vTMatrix44<T, A>::LookAt(const vTPoint3<T>&, const vTPoint3<T>&, const vTVector3<T>&); \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Perspective(T, T, T, T, EDepthRange);                                \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Orthographic(T, T, T, T, T, T, EDepthRange);                         \
  template vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveInfinite(T, T, T, EDepthRange);                           \
  template bool vTMatrix44<T, A>::LookAt(vTMatrix44<T, A>&, const vTPoint3<T>&, const vTPoint3<T>&,                \
                                         const vTVector3<T>&);                                                     \
  template bool vTMatrix44<T, A>::Perspective(vTMatrix44<T, A>&, T, T, T, T, EDepthRange);                         \
  template bool vTMatrix44<T, A>::Orthographic(vTMatrix44<T, A>&, T, T, T, T, T, T, EDepthRange);                  \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Transposed(const vTMatrix44<T, A>&);                                 \
  template bool vTMatrix44<T, A>::Inverse(vTMatrix44<T, A>&, const vTMatrix44<T, A>&);

OSTREL_MATRIX_BUILDERS(float, false)
OSTREL_MATRIX_BUILDERS(float, true)
OSTREL_MATRIX_BUILDERS(double, false)
OSTREL_MATRIX_BUILDERS(double, true)

#undef OSTREL_MATRIX_BUILDERS

namespace detail {
bool InverseOfDouble(vMatrix44d& out, const vMatrix44d& M) { return vMatrix44d::Inverse(out, M); }
}  // namespace detail

}  // namespace QTR

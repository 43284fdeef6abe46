// The quaternion functions, compiled under the library's rules (every
// product and sum rounded on its own, in the order written; the library's
// own trigonometry), so a rotation has the same bits whatever the caller's
// compiler, flags or C library.
#include "OstrelMath/Quaternion.h"

#include <cstddef>
#include <limits>
#include <type_traits>

#include "OstrelMath/detail/Layout.h"
#include "types/InverseTrigonometryInternal.h"
#include "types/RotationBodies.h"
#include "types/RotationLanes.h"

namespace QTR {
namespace {

using detail::Atan2Of;
using detail::algebra::Cross;
using detail::rotation::Product;

template <typename T>
constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();

// The axes of an order, first to last, and +1 when they run cyclically
// (x y z, y z x, z x y), -1 otherwise: the sign pattern of the product.
struct OrderAxes {
  unsigned i, j, k;
  int parity;
};
inline OrderAxes AxesOf(EEulerOrder order) {
  switch (order) {
    case eXYZ:
      return {0, 1, 2, 1};
    case eXZY:
      return {0, 2, 1, -1};
    case eYXZ:
      return {1, 0, 2, -1};
    case eYZX:
      return {1, 2, 0, 1};
    case eZXY:
      return {2, 0, 1, 1};
    default:
      return {2, 1, 0, -1};
  }
}

template <typename T>
inline T Component(const vTVector3<T>& v, unsigned axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The rotation by angle about coordinate axis `axis`.
template <typename T>
inline vTQuaternion<T> AxisQuaternion(unsigned axis, T angle) {
  T s, c;
  detail::SinCosOf(angle / 2, s, c);
  return {axis == 0 ? s : T(0), axis == 1 ? s : T(0), axis == 2 ? s : T(0), c};
}

// The Euler angles of a rotation block, as Quaternion.h states EulerAngles.
template <typename T, typename Matrix>
vTVector3<T> EulerAnglesOf(const Matrix& matrix, EEulerOrder order);

template <typename T>
inline T LengthOf(const vTQuaternion<T>& q) {
  return std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
}

template <typename T>
inline vTQuaternion<T> NormalizedOf(const vTQuaternion<T>& q) {
  const T length = LengthOf(q);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

template <typename T>
vTQuaternion<T> vTQuaternion<T>::FromAxisAngle(const vTVector3<T>& axis, T angle) {
  bool isUnit;
  const vTVector3<T> u = detail::algebra::Normalized(axis, isUnit);
  if (!isUnit) return {kNaN<T>, kNaN<T>, kNaN<T>, kNaN<T>};
  T s, c;
  detail::SinCosOf(angle / 2, s, c);
  return {u.x * s, u.y * s, u.z * s, c};
}

template <typename T>
template <bool A>
vTQuaternion<T> vTQuaternion<T>::FromRotationMatrix(const vTMatrix44<T, A>& M) {
  return detail::rotation::FromBlock<T>([&](unsigned r, unsigned c) { return M(r, c); });
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::FromTo(const vTVector3<T>& from, const vTVector3<T>& to) {
  bool fromUnit, toUnit;
  const vTVector3<T> a = detail::algebra::Normalized(from, fromUnit);
  const vTVector3<T> b = detail::algebra::Normalized(to, toUnit);
  if (!fromUnit || !toUnit) return {kNaN<T>, kNaN<T>, kNaN<T>, kNaN<T>};
  const T d = detail::algebra::Dot(a, b);
  if (d < T(-0.5)) {
    // Beyond 120 degrees 1 + d cancels. With h = a + b (each component exact
    // or nearly, a and b being nearly opposite) 1 + d = |h|^2 / 2 and
    // Cross(a, b) = Cross(a, h) keep their relative precision down to the
    // last bits of a and b.
    const vTVector3<T> h(a.x + b.x, a.y + b.y, a.z + b.z);
    const T hh = detail::algebra::Dot(h, h);
    if (hh >= std::numeric_limits<T>::epsilon() * std::numeric_limits<T>::epsilon()) {
      const vTVector3<T> c = Cross(a, h);
      return NormalizedOf(vTQuaternion<T>{c.x, c.y, c.z, hh / 2});
    }
    // Opposite to within eps, where the axis would be rounding noise: half a
    // turn (within |h| < eps of the answer) about an axis perpendicular to
    // a, from the coordinate axis a is least along.
    const T ax = detail::algebra::Absolute(a.x), ay = detail::algebra::Absolute(a.y),
            az = detail::algebra::Absolute(a.z);
    const vTVector3<T> pick = ax <= ay && ax <= az ? vTVector3<T>(1, 0, 0)
                              : ay <= az           ? vTVector3<T>(0, 1, 0)
                                                   : vTVector3<T>(0, 0, 1);
    const vTVector3<T> axis = detail::algebra::Normalized(Cross(a, pick));
    return {axis.x, axis.y, axis.z, 0};
  }
  const vTVector3<T> c = Cross(a, b);
  return NormalizedOf(vTQuaternion<T>{c.x, c.y, c.z, 1 + d});
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::LookRotation(const vTVector3<T>& forward, const vTVector3<T>& up) {
  const vTVector3<T> f = detail::algebra::Normalized(forward);
  const vTVector3<T> s = detail::algebra::Normalized(Cross(f, up));
  const vTVector3<T> u = Cross(s, f);
  const T columns[3][3] = {{s.x, s.y, s.z}, {u.x, u.y, u.z}, {-f.x, -f.y, -f.z}};
  return detail::rotation::FromBlock<T>([&](unsigned r, unsigned c) { return columns[c][r]; });
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::FromEuler(const vTVector3<T>& angles, EEulerOrder order) {
  const OrderAxes o = AxesOf(order);
  return Product(Product(AxisQuaternion(o.i, Component(angles, o.i)), AxisQuaternion(o.j, Component(angles, o.j))),
                 AxisQuaternion(o.k, Component(angles, o.k)));
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::Conjugate(const vTQuaternion& q) {
  return {-q.x, -q.y, -q.z, q.w};
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::Inverse(const vTQuaternion& q) {
  const T n = Dot(q, q);
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::Normalized(const vTQuaternion& q) {
  return NormalizedOf(q);
}

template <typename T>
T vTQuaternion<T>::Dot(const vTQuaternion& a, const vTQuaternion& b) {
  return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

template <typename T>
vTVector3<T> vTQuaternion<T>::Rotate(const vTQuaternion& q, const vTVector3<T>& v) {
  return detail::rotation::RotateVector(q, v);
}

template <typename T>
vTPoint3<T> vTQuaternion<T>::Rotate(const vTQuaternion& q, const vTPoint3<T>& p) {
  return vTPoint3<T>(detail::rotation::RotateVector(q, vTVector3<T>(p)));
}

template <typename T>
vTMatrix44<T, false> vTQuaternion<T>::ToMatrix(const vTQuaternion& q) {
  return detail::rotation::RotationMatrix<vTMatrix44<T, false>>(q);
}

namespace {
// The bodies of Slerp and Nlerp, for the per-call functions and the array
// forms alike: a call of the exported member would go through the PLT.
template <typename T>
inline T DotOf(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

template <typename T>
inline vTQuaternion<T> SlerpOf(const vTQuaternion<T>& a, const vTQuaternion<T>& b, T t) {
  // The nearer of b and -b, chosen without a branch (the sign is random
  // in practice): multiplying by -1 is the exact negation.
  const T sign = DotOf(a, b) < 0 ? T(-1) : T(1);
  const vTQuaternion<T> e{b.x * sign, b.y * sign, b.z * sign, b.w * sign};
  if (t == 0) return a;
  if (t == 1) return e;
  const vTQuaternion<T> difference{a.x - e.x, a.y - e.y, a.z - e.z, a.w - e.w};
  const vTQuaternion<T> sum{a.x + e.x, a.y + e.y, a.z + e.z, a.w + e.w};
  // |a - e| and |a + e| are 2 sin(angle/2) and 2 cos(angle/2) (up to a
  // common length): the angle, its sine and its cosine without cancellation.
  const T differenceSquared = DotOf(difference, difference), sumSquared = DotOf(sum, sum);
  const T d = std::sqrt(differenceSquared), s = std::sqrt(sumSquared);
  const T angle = 2 * Atan2Of(d, s);
  T wa, wb;
  if (angle < (sizeof(T) == 4 ? T(0x1p-10) : T(0x1p-26))) {
    wa = 1 - t;
    wb = t;
  } else {
    // With r^2 = d^2 + s^2: sin h = 2ds / r^2, cos h = (s^2 - d^2) / r^2, so
    // wb = sin(t h) / sin h = q r^2 and wa = cos(t h) - cos h * wb =
    // cos(t h) - (s^2 - d^2) q for q = sin(t h) / (2ds): one division.
    T sineOfPart, cosineOfPart;
    detail::SinCosOf(t * angle, sineOfPart, cosineOfPart);
    const T q = sineOfPart / (2 * d * s);
    wb = q * (differenceSquared + sumSquared);
    wa = cosineOfPart - (sumSquared - differenceSquared) * q;
  }
  return {a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb};
}

template <typename T>
inline vTQuaternion<T> NlerpOf(const vTQuaternion<T>& a, const vTQuaternion<T>& b, T t) {
  const vTQuaternion<T> e = DotOf(a, b) < 0 ? vTQuaternion<T>{-b.x, -b.y, -b.z, -b.w} : b;
  const detail::rotation::QuaternionParts<T> q =
      detail::rotation::NlerpParts<T>({a.x, a.y, a.z, a.w}, {e.x, e.y, e.z, e.w}, t, T(1));
  return {q.x, q.y, q.z, q.w};
}

}  // namespace

template <typename T>
vTQuaternion<T> vTQuaternion<T>::Slerp(const vTQuaternion& a, const vTQuaternion& b, T t) {
  return SlerpOf(a, b, t);
}

template <typename T>
vTQuaternion<T> vTQuaternion<T>::Nlerp(const vTQuaternion& a, const vTQuaternion& b, T t) {
  return NlerpOf(a, b, t);
}

template <typename T>
vTVector3<T> vTQuaternion<T>::EulerAngles(const vTQuaternion& q, EEulerOrder order) {
  return EulerAnglesOf<T>(detail::rotation::RotationMatrix<vTMatrix44<T, false>>(q), order);
}

namespace {
template <typename T, typename Matrix>
vTVector3<T> EulerAnglesOf(const Matrix& matrix, EEulerOrder order) {
  const auto M = [&](unsigned r, unsigned c) { return matrix(r, c); };
  const OrderAxes o = AxesOf(order);
  const T p = static_cast<T>(o.parity);
  const T ii = M(o.i, o.i), ij = M(o.i, o.j);
  // The middle angle from its sine and cosine, both read off the first
  // axis's row: no cancellation near +-pi/2, where Asin alone would lose
  // half the digits.
  const T cosine = std::sqrt(ii * ii + ij * ij);
  T angle[3];
  angle[o.j] = Atan2Of(p * M(o.i, o.k), cosine);
  if (cosine > 16 * std::numeric_limits<T>::epsilon()) {
    // The first angle, then the last from the matrix with the first turned
    // back (row j of R_i(first)^T M is row j of R_k(last)), so that any
    // error in the first is absorbed by the last.
    angle[o.i] = Atan2Of(-p * M(o.j, o.k), M(o.k, o.k));
    T s, c;
    detail::SinCosOf(angle[o.i], s, c);
    angle[o.k] = Atan2Of(p * c * M(o.j, o.i) + s * M(o.k, o.i), c * M(o.j, o.j) + p * s * M(o.k, o.j));
  } else {
    // Gimbal lock: the first and last axes coincide; the first takes the turn.
    angle[o.i] = Atan2Of(p * M(o.k, o.j), M(o.j, o.j));
    angle[o.k] = 0;
  }
  return {angle[0], angle[1], angle[2]};
}
}  // namespace

template <typename T>
template <bool A>
vTVector3<T> vTQuaternion<T>::EulerAngles(const vTMatrix44<T, A>& M, EEulerOrder order) {
  return EulerAnglesOf<T>(M, order);
}

template <typename T>
vTQuaternion<T> operator*(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return Product(a, b);
}

template <typename T>
vTVector3<T> operator*(const vTQuaternion<T>& q, const vTVector3<T>& v) {
  return vTQuaternion<T>::Rotate(q, v);
}

template <typename T>
vTPoint3<T> operator*(const vTQuaternion<T>& q, const vTPoint3<T>& p) {
  return vTQuaternion<T>::Rotate(q, p);
}

// ---- over arrays: loops of the per-call bodies above, in this unit, so
// every element has their bits.

namespace {

inline std::size_t RotationGroups(const vQuatf* q, vTMatrix44<float, false>* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) detail::rotation::RotationFour(out[i].m, q + i);
  return i;
}
inline std::size_t RotationGroups(const vQuatd*, vTMatrix44<double, false>*, std::size_t) { return 0; }

// t: one value (Each false) or one per pair.
template <bool Each>
inline std::size_t NlerpGroups(const vQuatf* a, const vQuatf* b, const float* t, vQuatf* out, std::size_t n) {
  std::size_t i = 0;
  const lanes::Float4 one = lanes::SplatFloat(*t);
  for (; i + 4 <= n; i += 4) detail::rotation::NlerpFour(out + i, a + i, b + i, Each ? lanes::Load(t + i) : one);
  return i;
}
template <bool Each>
inline std::size_t NlerpGroups(const vQuatd*, const vQuatd*, const double*, vQuatd*, std::size_t) {
  return 0;
}

}  // namespace

template <typename T>
void vTQuaternion<T>::SlerpArray(const vTQuaternion* a, const vTQuaternion* b, const T* t, vTQuaternion* out,
                                 std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, a, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, b, n * sizeof *out);
  detail::AssertDisjoint(out, n * sizeof *out, t, n * sizeof *t);
  for (std::size_t i = 0; i < n; ++i) out[i] = SlerpOf(a[i], b[i], t[i]);
}

template <typename T>
void vTQuaternion<T>::SlerpArray(const vTQuaternion* a, const vTQuaternion* b, T t, vTQuaternion* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, a, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, b, n * sizeof *out);
  for (std::size_t i = 0; i < n; ++i) out[i] = SlerpOf(a[i], b[i], t);
}

template <typename T>
void vTQuaternion<T>::NlerpArray(const vTQuaternion* a, const vTQuaternion* b, const T* t, vTQuaternion* out,
                                 std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, a, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, b, n * sizeof *out);
  detail::AssertDisjoint(out, n * sizeof *out, t, n * sizeof *t);
  for (std::size_t i = n >= 4 ? NlerpGroups<true>(a, b, t, out, n) : 0; i < n; ++i) out[i] = NlerpOf(a[i], b[i], t[i]);
}

template <typename T>
void vTQuaternion<T>::NlerpArray(const vTQuaternion* a, const vTQuaternion* b, T t, vTQuaternion* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, a, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, b, n * sizeof *out);
  for (std::size_t i = NlerpGroups<false>(a, b, &t, out, n); i < n; ++i) out[i] = NlerpOf(a[i], b[i], t);
}

template <typename T>
void vTQuaternion<T>::MultiplyArray(const vTQuaternion* a, const vTQuaternion* b, vTQuaternion* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, a, n * sizeof *out);
  detail::AssertInPlaceOrDisjoint(out, b, n * sizeof *out);
  // float through the kernel table (a product per lane), double a loop.
  if constexpr (std::is_same<T, float>::value)
    vRotationKernels::_MultiplyArray(a, b, out, n);
  else
    for (std::size_t i = 0; i < n; ++i) out[i] = Product(a[i], b[i]);
}

template <typename T>
void vTQuaternion<T>::RotateArray(const vTQuaternion* q, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *out);
  detail::AssertDisjoint(out, n * sizeof *out, q, n * sizeof *q);
  if constexpr (std::is_same<T, float>::value)
    vRotationKernels::_RotateVectors(q, in, out, n);
  else
    for (std::size_t i = 0; i < n; ++i) out[i] = detail::rotation::RotateVector(q[i], in[i]);
}

template <typename T>
void vTQuaternion<T>::RotateArray(const vTQuaternion* q, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *out);
  detail::AssertDisjoint(out, n * sizeof *out, q, n * sizeof *q);
  if constexpr (std::is_same<T, float>::value)
    vRotationKernels::_RotatePoints(q, in, out, n);
  else
    for (std::size_t i = 0; i < n; ++i) out[i] = vTPoint3<T>(detail::rotation::RotateVector(q[i], vTVector3<T>(in[i])));
}

template <typename T>
void vTQuaternion<T>::ToMatrixArray(const vTQuaternion* q, vTMatrix44<T, false>* out, std::size_t n) {
  detail::AssertDisjoint(out, n * sizeof *out, q, n * sizeof *q);
  for (std::size_t i = RotationGroups(q, out, n); i < n; ++i)
    out[i] = detail::rotation::RotationMatrix<vTMatrix44<T, false>>(q[i]);
}

// Member by member, as the matrix builders are instantiated.
#define OSTREL_QUATERNION_FUNCTIONS(T)                                                                                 \
  template vTQuaternion<T> vTQuaternion<T>::FromAxisAngle(const vTVector3<T>&, T);                                     \
  template vTQuaternion<T> vTQuaternion<T>::FromRotationMatrix(const vTMatrix44<T, false>&);                           \
  template vTQuaternion<T> vTQuaternion<T>::FromRotationMatrix(const vTMatrix44<T, true>&);                            \
  template vTQuaternion<T> vTQuaternion<T>::FromTo(const vTVector3<T>&, const vTVector3<T>&);                          \
  template vTQuaternion<T> vTQuaternion<T>::LookRotation(const vTVector3<T>&, const vTVector3<T>&);                    \
  template vTQuaternion<T> vTQuaternion<T>::FromEuler(const vTVector3<T>&, EEulerOrder);                               \
  template vTQuaternion<T> vTQuaternion<T>::Conjugate(const vTQuaternion<T>&);                                         \
  template vTQuaternion<T> vTQuaternion<T>::Inverse(const vTQuaternion<T>&);                                           \
  template vTQuaternion<T> vTQuaternion<T>::Normalized(const vTQuaternion<T>&);                                        \
  template T vTQuaternion<T>::Dot(const vTQuaternion<T>&, const vTQuaternion<T>&);                                     \
  template vTVector3<T> vTQuaternion<T>::Rotate(const vTQuaternion<T>&, const vTVector3<T>&);                          \
  template vTPoint3<T> vTQuaternion<T>::Rotate(const vTQuaternion<T>&, const vTPoint3<T>&);                            \
  template vTMatrix44<T, false> vTQuaternion<T>::ToMatrix(const vTQuaternion<T>&);                                     \
  template vTQuaternion<T> vTQuaternion<T>::Slerp(const vTQuaternion<T>&, const vTQuaternion<T>&, T);                  \
  template vTQuaternion<T> vTQuaternion<T>::Nlerp(const vTQuaternion<T>&, const vTQuaternion<T>&, T);                  \
  template vTVector3<T> vTQuaternion<T>::EulerAngles(const vTQuaternion<T>&, EEulerOrder);                             \
  template vTVector3<T> vTQuaternion<T>::EulerAngles(const vTMatrix44<T, false>&, EEulerOrder);                        \
  template vTVector3<T> vTQuaternion<T>::EulerAngles(const vTMatrix44<T, true>&, EEulerOrder);                         \
  template vTQuaternion<T> operator*(const vTQuaternion<T>&, const vTQuaternion<T>&);                                  \
  template vTVector3<T> operator*(const vTQuaternion<T>&, const vTVector3<T>&);                                        \
  template vTPoint3<T> operator*(const vTQuaternion<T>&, const vTPoint3<T>&);                                          \
  template void vTQuaternion<T>::SlerpArray(const vTQuaternion<T>*, const vTQuaternion<T>*, const T*,                  \
                                            vTQuaternion<T>*, std::size_t);                                            \
  template void vTQuaternion<T>::SlerpArray(const vTQuaternion<T>*, const vTQuaternion<T>*, T, vTQuaternion<T>*,       \
                                            std::size_t);                                                              \
  template void vTQuaternion<T>::NlerpArray(const vTQuaternion<T>*, const vTQuaternion<T>*, const T*,                  \
                                            vTQuaternion<T>*, std::size_t);                                            \
  template void vTQuaternion<T>::NlerpArray(const vTQuaternion<T>*, const vTQuaternion<T>*, T, vTQuaternion<T>*,       \
                                            std::size_t);                                                              \
  template void vTQuaternion<T>::MultiplyArray(const vTQuaternion<T>*, const vTQuaternion<T>*, vTQuaternion<T>*,       \
                                               std::size_t);                                                           \
  template void vTQuaternion<T>::RotateArray(const vTQuaternion<T>*, const vTVector3<T>*, vTVector3<T>*, std::size_t); \
  template void vTQuaternion<T>::RotateArray(const vTQuaternion<T>*, const vTPoint3<T>*, vTPoint3<T>*, std::size_t);   \
  template void vTQuaternion<T>::ToMatrixArray(const vTQuaternion<T>*, vTMatrix44<T, false>*, std::size_t);

OSTREL_QUATERNION_FUNCTIONS(float)
OSTREL_QUATERNION_FUNCTIONS(double)

#undef OSTREL_QUATERNION_FUNCTIONS

}  // namespace QTR

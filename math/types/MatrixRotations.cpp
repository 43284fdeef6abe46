// vTMatrix44's rotation members: the matrix of a quaternion, one-call TRS
// composition and its inverse, and Euler angles.
// Compiled under the library's rules, so the bits do not depend on the
// caller's compiler or flags.
#include <limits>
#include <type_traits>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "types/RotationBodies.h"

namespace QTR {
namespace {

using detail::rotation::AxisRotation;

// Builds 4x4 matrices from rotations, translations and scales, and takes such a matrix apart
// again. Rotation, FromTRS and ComposeTRS hand over to shared bodies in detail::rotation, while
// FromEuler multiplies three single-axis rotations. Decompose goes the other way: it first refuses
// what no TRS could have produced, then divides the scale out of the columns and reads the
// quaternion from what is left. The templates are defined in this unit, so other units can link
// only to the combinations instantiated at the end.
template <typename T>
inline T Component(const vTVector3<T>& v, unsigned axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The first, middle and last axes of an order.
inline void AxesOf(EEulerOrder order, unsigned& i, unsigned& j, unsigned& k) {
  // Rows are picked by the enumerator's numeric value, so the table has to follow the order of
  // EEulerOrder.
  static constexpr unsigned kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  // An out-of-range value falls back to row 5 (z, y, x), as the default case of AxesOf in
  // Quaternion.cpp does.
  const unsigned o = static_cast<unsigned>(order) < 6 ? static_cast<unsigned>(order) : 5;
  i = kAxes[o][0], j = kAxes[o][1], k = kAxes[o][2];
}

}  // namespace

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::Rotation(const vTQuaternion<T>& q) {
  return detail::rotation::RotationMatrix<vTMatrix44>(q);
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::FromTRS(const vTVector3<T>& t, const vTQuaternion<T>& r, const vTVector3<T>& s) {
  vTMatrix44 out;
  detail::rotation::ComposeInto(out, t, r, s);
  return out;
}

template <typename T, bool A>
void vTMatrix44<T, A>::ComposeTRS(vTMatrix44* out, const vTVector3<T>* t, const vTQuaternion<T>* r,
                                  const vTVector3<T>* s, std::size_t n) {
  // The float types through the kernel table (a node per lane); double
  // node by node.
  if constexpr (std::is_same<T, float>::value && A)
    vRotationKernels::_ComposeTRSAligned(out, t, r, s, n);
  else if constexpr (std::is_same<T, float>::value)
    vRotationKernels::_ComposeTRS(out, t, r, s, n);
  else
    for (std::size_t i = 0; i < n; ++i) detail::rotation::ComposeInto(out[i], t[i], r[i], s[i]);
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::FromEuler(const vTVector3<T>& angles, EEulerOrder order) {
  unsigned i, j, k;
  AxesOf(order, i, j, k);
  // Angles are looked up by axis, not by place in the order: angles.y is the turn about y whatever
  // the order. The product grows on the right, R_i * R_j * R_k, as in vTQuaternion::FromEuler.
  vTMatrix44 first = AxisRotation<vTMatrix44>(i, Component(angles, i));
  MultiplyAB(first, first, AxisRotation<vTMatrix44>(j, Component(angles, j)));
  MultiplyAB(first, first, AxisRotation<vTMatrix44>(k, Component(angles, k)));
  return first;
}

template <typename T, bool A>
bool vTMatrix44<T, A>::Decompose(const vTMatrix44& M, vTVector3<T>& t, vTQuaternion<T>& r, vTVector3<T>& s) {
  for (unsigned e = 0; e < 16; ++e)
    if (!detail::algebra::IsFinite(M.m[e])) return false;
  if (M(3, 0) != 0 || M(3, 1) != 0 || M(3, 2) != 0 || M(3, 3) != 1) return false;
  vTVector3<T> column[3];
  T length[3];
  for (unsigned c = 0; c < 3; ++c) {
    T v[3] = {M(0, c), M(1, c), M(2, c)};
    length[c] = detail::algebra::LengthOf(v);
    // A length beyond the largest T is refused with the subnormal ones: s
    // could not hold it, and the column divided by it is no direction.
    if (!(length[c] >= std::numeric_limits<T>::min() && length[c] <= std::numeric_limits<T>::max())) return false;
    column[c] = vTVector3<T>(M(0, c) / length[c], M(1, c) / length[c], M(2, c) / length[c]);
  }
  // One tolerance for both types: a double matrix widened from float data
  // carries float rounding (dots near 2^-24), and is taken apart whenever
  // the float matrix would be.
  const T tolerance = T(0x1p-12);
  using detail::algebra::Absolute;
  using detail::algebra::Dot;
  if (Absolute(Dot(column[0], column[1])) > tolerance || Absolute(Dot(column[0], column[2])) > tolerance ||
      Absolute(Dot(column[1], column[2])) > tolerance)
    return false;
  // A mirror: x takes the negative scale, so the block left is a rotation.
  if (Dot(column[0], detail::algebra::Cross(column[1], column[2])) < 0) {
    length[0] = -length[0];
    column[0] = vTVector3<T>(-column[0].x, -column[0].y, -column[0].z);
  }
  r = detail::rotation::FromBlock<T>([&](unsigned row, unsigned c) {
    return row == 0 ? column[c].x : row == 1 ? column[c].y : column[c].z;
  });
  t = vTVector3<T>(M(0, 3), M(1, 3), M(2, 3));
  s = vTVector3<T>(length[0], length[1], length[2]);
  return true;
}

#define OSTREL_MATRIX_ROTATIONS(T, A)                                                                        \
  template vTMatrix44<T, A> vTMatrix44<T, A>::Rotation(const vTQuaternion<T>&);                              \
  template vTMatrix44<T, A> vTMatrix44<T, A>::FromTRS(const vTVector3<T>&, const vTQuaternion<T>&,           \
                                                      const vTVector3<T>&);                                  \
  template void vTMatrix44<T, A>::ComposeTRS(vTMatrix44<T, A>*, const vTVector3<T>*, const vTQuaternion<T>*, \
                                             const vTVector3<T>*, std::size_t);                              \
  template vTMatrix44<T, A> vTMatrix44<T, A>::FromEuler(const vTVector3<T>&, EEulerOrder);                   \
  template bool vTMatrix44<T, A>::Decompose(const vTMatrix44<T, A>&, vTVector3<T>&, vTQuaternion<T>&, vTVector3<T>&);

OSTREL_MATRIX_ROTATIONS(float, false)
OSTREL_MATRIX_ROTATIONS(float, true)
OSTREL_MATRIX_ROTATIONS(double, false)
OSTREL_MATRIX_ROTATIONS(double, true)

#undef OSTREL_MATRIX_ROTATIONS

}  // namespace QTR

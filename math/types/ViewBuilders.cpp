// The off-centre perspective and the left-handed camera builders, compiled
// under the library's rules. The
// left-handed forms are the right-handed ones with the z axis turned: the
// turn is a negation, exact, so they carry the same bits as their own
// formulas would; written 0 - x so that a zero stays +0.
#include <limits>

#include "OstrelMath/Matrix44.h"
#include "types/TransformsInternal.h"
#include "types/VectorAlgebraBodies.h"

namespace QTR {
namespace {

using detail::algebra::IsFinite;

// Reads all sixteen entries with no early exit, so a single NaN or infinity anywhere, in whatever
// row a division put it, makes the result false.
template <typename M>
inline bool AllFinite(const M& r) {
  bool finite = true;
  for (unsigned i = 0; i < 16; ++i) finite = finite && IsFinite(r.m[i]);
  return finite;
}

// The value form skips the checks (Checked false): they would cost as much
// as the six divisions.
template <bool Checked, typename M, typename T>
inline M PerspectiveOffCenterSteps(T left, T right, T bottom, T top, T zNear, T zFar, EDepthRange range, bool& usable) {
  const T n = zNear, f = zFar;
  const T width = right - left, height = top - bottom;
  // Entries not assigned below stay zero, r(3, 3) among them: the bottom row becomes 0, 0, -1, 0,
  // so w is -z, positive for points ahead of a camera that looks down -z.
  M r(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // With left -1, right 3 and n 2, width is 4, so r(0, 0) is 1 and r(0, 2) is 0.5. On the near
  // plane z = -2, w = 2: x = 3 gives (3 - 1) / 2 = 1 and x = -1 gives (-1 - 1) / 2 = -1.
  r(0, 0) = (2 * n) / width;
  r(1, 1) = (2 * n) / height;
  r(0, 2) = (right + left) / width;
  r(1, 2) = (top + bottom) / height;
  r(3, 2) = -1;
  // The depth row of Perspective, its infinite far plane included.
  const bool infinite = f == std::numeric_limits<T>::infinity();
  // For n = 1 and f = 3, eZeroToOne gives -1.5 and -1.5: depth 0 / 1 = 0 at z = -1 and 3 / 3 = 1
  // at z = -3. eOneToZero gives 0.5 and 1.5, hence 1 and 0; the default gives -2 and -3, hence -1
  // and 1. An infinite f takes the limits instead, since the quotient for r(2, 3) would be
  // infinity over infinity, a NaN.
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
  if (!Checked) return r;
  // f is left out of the IsFinite tests because infinity is allowed; f > n already rejects a NaN.
  // The tests against zero catch what AllFinite cannot: a scale or depth offset that underflowed,
  // or a finite width that overflowed to infinity and made 2n / width zero. An empty width or
  // height divides by zero and fails in AllFinite. Reversed edges, right < left, pass and mirror
  // the image.
  usable = IsFinite(left) && IsFinite(right) && IsFinite(bottom) && IsFinite(top) && IsFinite(n) && n > 0 && f > n &&
           r(0, 0) != 0 && r(1, 1) != 0 && r(2, 3) != 0 && AllFinite(r);
  return r;
}

// z -> -z on the side of the view space: column 2 of a projection.
template <typename M>
inline M TurnColumn2(M r) {
  for (unsigned row = 0; row < 4; ++row) r(row, 2) = 0 - r(row, 2);
  return r;
}

// The left-handed view: rows 0 (s) and 2 (f) of the right-handed one turned.
template <typename M>
inline M TurnRows0And2(M r) {
  // All four columns are turned, so the translation in column 3 changes sign along with the axes.
  // Negating two rows keeps the determinant's sign; negating one alone would mirror the view.
  for (unsigned column = 0; column < 4; ++column) {
    r(0, column) = 0 - r(0, column);
    r(2, column) = 0 - r(2, column);
  }
  return r;
}

}  // namespace

// Nothing is validated here: left == right yields infinities or NaN in the matrix. The flag is
// only a placeholder that the unchecked steps never write, so it must not be read.
template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveOffCenter(T left, T right, T bottom, T top, T zNear, T zFar,
                                                        EDepthRange range) {
  bool usable;
  return PerspectiveOffCenterSteps<false, vTMatrix44>(left, right, bottom, top, zNear, zFar, range, usable);
}

// Built in a local first, so on false out keeps its former value.
template <typename T, bool A>
bool vTMatrix44<T, A>::PerspectiveOffCenter(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar,
                                            EDepthRange range) {
  bool usable;
  const vTMatrix44 r =
      PerspectiveOffCenterSteps<true, vTMatrix44>(left, right, bottom, top, zNear, zFar, range, usable);
  if (usable) out = r;
  return usable;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::LookAtLH(const vTPoint3<T>& eye, const vTPoint3<T>& target, const vTVector3<T>& up) {
  return TurnRows0And2(detail::LookAtOf<vTMatrix44>(eye, target, up));
}

// The turn runs only once the right-handed builder has accepted its input; on false out is
// untouched.
template <typename T, bool A>
bool vTMatrix44<T, A>::LookAtLH(vTMatrix44& out, const vTPoint3<T>& eye, const vTPoint3<T>& target,
                                const vTVector3<T>& up) {
  vTMatrix44 r;
  if (!detail::LookAtOf(r, eye, target, up)) return false;
  out = TurnRows0And2(r);
  return true;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveLH(T fovY, T aspect, T zNear, T zFar, EDepthRange range) {
  return TurnColumn2(detail::PerspectiveOf<vTMatrix44>(fovY, aspect, zNear, zFar, range));
}

// Acceptance is decided on the right-handed matrix; turning a column afterwards cannot make a
// finite entry infinite or a nonzero one zero.
template <typename T, bool A>
bool vTMatrix44<T, A>::PerspectiveLH(vTMatrix44& out, T fovY, T aspect, T zNear, T zFar, EDepthRange range) {
  vTMatrix44 r;
  if (!detail::PerspectiveOf(r, fovY, aspect, zNear, zFar, range)) return false;
  out = TurnColumn2(r);
  return true;
}

template <typename T, bool A>
vTMatrix44<T, A> vTMatrix44<T, A>::OrthographicLH(T left, T right, T bottom, T top, T zNear, T zFar,
                                                  EDepthRange range) {
  return TurnColumn2(detail::OrthographicOf<vTMatrix44>(left, right, bottom, top, zNear, zFar, range));
}

// Only column 2 is turned, so the offsets in column 3 stay those of the right-handed form.
template <typename T, bool A>
bool vTMatrix44<T, A>::OrthographicLH(vTMatrix44& out, T left, T right, T bottom, T top, T zNear, T zFar,
                                      EDepthRange range) {
  vTMatrix44 r;
  if (!detail::OrthographicOf(r, left, right, bottom, top, zNear, zFar, range)) return false;
  out = TurnColumn2(r);
  return true;
}

// The template bodies exist only in this unit, so callers elsewhere link against these explicit
// instantiations. A new builder, or a changed signature, needs its matching line here.
#define OSTREL_VIEW_BUILDERS(T, A)                                                                                   \
  template vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveOffCenter(T, T, T, T, T, T, EDepthRange);                   \
  template bool vTMatrix44<T, A>::PerspectiveOffCenter(vTMatrix44<T, A>&, T, T, T, T, T, T, EDepthRange);            \
  template vTMatrix44<T, A> vTMatrix44<T, A>::LookAtLH(const vTPoint3<T>&, const vTPoint3<T>&, const vTVector3<T>&); \
  template bool vTMatrix44<T, A>::LookAtLH(vTMatrix44<T, A>&, const vTPoint3<T>&, const vTPoint3<T>&,                \
                                           const vTVector3<T>&);                                                     \
  template vTMatrix44<T, A> vTMatrix44<T, A>::PerspectiveLH(T, T, T, T, EDepthRange);                                \
  template bool vTMatrix44<T, A>::PerspectiveLH(vTMatrix44<T, A>&, T, T, T, T, EDepthRange);                         \
  template vTMatrix44<T, A> vTMatrix44<T, A>::OrthographicLH(T, T, T, T, T, T, EDepthRange);                         \
  template bool vTMatrix44<T, A>::OrthographicLH(vTMatrix44<T, A>&, T, T, T, T, T, T, EDepthRange);

OSTREL_VIEW_BUILDERS(float, false)
OSTREL_VIEW_BUILDERS(float, true)
OSTREL_VIEW_BUILDERS(double, false)
OSTREL_VIEW_BUILDERS(double, true)

#undef OSTREL_VIEW_BUILDERS

}  // namespace QTR

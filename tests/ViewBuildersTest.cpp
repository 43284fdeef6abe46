// The off-centre perspective and the left-handed builders: elements against
// the plain formulas in their order, the depth row against Perspective's for
// every range and an infinite far plane, where the corners of the view
// volume land, and the checked forms' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "support/ElementTypes.h"
#include "support/SameResults.h"

namespace ostrel_test {
namespace {

using namespace QTR;

// Holds no state; it lets the tests below run once per element type.
template <typename T>
class ViewBuilders : public ::testing::Test {};
TYPED_TEST_SUITE(ViewBuilders, Elements, ElementNames);

// The first two ranges grow from near to far; the last is reversed, with 1 at the near plane and 0
// at the far one.
constexpr EDepthRange kRanges[] = {eMinusOneToOne, eZeroToOne, eOneToZero};

// Clip-space depth z/w of the view-space point p.
template <typename T, bool A>
T DepthOf(const vTMatrix44<T, A>& M, const vTPoint3<T>& p) {
  // The w of 1 makes the translation column count. Dividing by clip.w is needed for perspective
  // matrices, where w depends on z; for orthographic ones it stays 1.
  const vTVec4<T, false> clip = M * vTVec4<T, false>(p.x, p.y, p.z, 1);
  return clip.z / clip.w;
}

template <typename T>
T NearDepth(EDepthRange range) {
  // The depth expected at the near plane: -1, 0 or 1 in the order of kRanges.
  return range == eMinusOneToOne ? T(-1) : range == eZeroToOne ? T(0) : T(1);
}
template <typename T>
T FarDepth(EDepthRange range) {
  // Just the reversed range ends at 0; the other two share 1 at the far plane.
  return range == eOneToZero ? T(0) : T(1);
}

TYPED_TEST(ViewBuilders, PerspectiveOffCenterIsThePlainFrustum) {
  using T = TypeParam;
  using M4 = vTMatrix44<T, false>;
  const T inf = std::numeric_limits<T>::infinity();
  // Left, right, bottom, top: a symmetric volume, one shifted but still around the axis, and one
  // that lies wholly to one side of it.
  const T bounds[][4] = {{-1, 1, -1, 1}, {T(-0.3), T(0.7), T(-0.2), T(0.45)}, {T(0.1), T(0.9), T(-1.5), T(-0.5)}};
  const T planes[][2] = {{T(0.1), 100}, {T(1), T(3)}, {T(0.25), inf}};
  for (const auto& b : bounds)
    for (const auto& z : planes)
      for (EDepthRange range : kRanges) {
        const T l = b[0], r = b[1], bottom = b[2], top = b[3], n = z[0], f = z[1];
        const auto M = M4::PerspectiveOffCenter(l, r, bottom, top, n, f, range);
        // The elements must match the formulas as grouped here. For l = -0.3, r = 0.7 and n = 0.1,
        // element (0, 0) is 0.2 / 1 and element (0, 2) is 0.4 / 1, up to rounding.
        EXPECT_TRUE(SameResult(M(0, 0), (2 * n) / (r - l)));
        EXPECT_TRUE(SameResult(M(1, 1), (2 * n) / (top - bottom)));
        EXPECT_TRUE(SameResult(M(0, 2), (r + l) / (r - l)));
        EXPECT_TRUE(SameResult(M(1, 2), (top + bottom) / (top - bottom)));
        // The last row makes w equal to -z, so a point on the near plane z = -n gets w = n.
        EXPECT_EQ(M(3, 2), T(-1));
        EXPECT_EQ(M(3, 3), T(0));
        // The depth row is Perspective's for the same planes and range.
        const auto P = M4::Perspective(T(1), T(1), n, f, range);
        // Depth does not depend on the side bounds, so Perspective may be given arbitrary first
        // arguments here.
        EXPECT_TRUE(SameResult(M(2, 2), P(2, 2)) && SameResult(M(2, 3), P(2, 3)));
        // The near face's corners go to the corners of clip space.
        const vTVec4<T, false> corner = M * vTVec4<T, false>(r, top, -n, 1);
        EXPECT_NEAR(corner.x / corner.w, T(1), 8 * std::numeric_limits<T>::epsilon());
        EXPECT_NEAR(corner.y / corner.w, T(1), 8 * std::numeric_limits<T>::epsilon());
        EXPECT_NEAR(DepthOf(M, vTPoint3<T>(l, bottom, -n)), NearDepth<T>(range), 8 * std::numeric_limits<T>::epsilon());
        M4 checked;
        // The checked form reports success and writes to its first argument; on valid input it
        // must give the same bits as the form that returns the matrix.
        ASSERT_TRUE(M4::PerspectiveOffCenter(checked, l, r, bottom, top, n, f, range));
        EXPECT_TRUE(M4::BitwiseEqual(checked, M));
      }
}

TYPED_TEST(ViewBuilders, CheckedOffCenterRefusesDegenerateVolumes) {
  using T = TypeParam;
  using M4 = vTMatrix44<T, false>;
  using MA = vTMatrix44<T, true>;
  const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
  // Columns are left, right, bottom, top, near, far. The rows cover empty width and height, a near
  // plane at zero or behind the eye, planes swapped or equal, and NaN or infinite values; an
  // infinite far plane is refused here just because near is infinite too.
  const T refused[][6] = {
      {1, 1, -1, 1, 1, 10},     {-1, 1, 2, 2, 1, 10},   {-1, 1, -1, 1, 0, 10},  {-1, 1, -1, 1, -1, 10},
      {-1, 1, -1, 1, 10, 1},    {-1, 1, -1, 1, 2, 2},   {nan, 1, -1, 1, 1, 10}, {-1, inf, -1, 1, 1, 10},
      {-1, 1, -1, 1, inf, inf}, {-1, 1, -1, 1, 1, nan},
  };
  // A known matrix goes into out first, so a refused call that wrote part of its result would be
  // seen.
  MA out = MA::FromColumnMajor(M4::kIdentity.m);
  const MA before = out;
  for (const auto& c : refused) {
    EXPECT_FALSE(MA::PerspectiveOffCenter(out, c[0], c[1], c[2], c[3], c[4], c[5], eZeroToOne))
        << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " " << c[5];
    EXPECT_TRUE(MA::BitwiseEqual(out, before)) << "untouched";
  }
  // Mirrored bounds are a valid (flipped) volume.
  EXPECT_TRUE(MA::PerspectiveOffCenter(out, 1, -1, -1, 1, 1, 10, eZeroToOne));
  // The orthographic off-centre form is Orthographic under another name.
  const auto O = M4::OrthographicOffCenter(T(-2), T(3), T(-1), T(4), T(0.5), T(9), eOneToZero);
  // Identical arguments must give identical bits, not merely close values.
  EXPECT_TRUE(M4::BitwiseEqual(O, M4::Orthographic(T(-2), T(3), T(-1), T(4), T(0.5), T(9), eOneToZero)));
}

// Negates the z column of its own copy of the matrix, which is what feeding it -z amounts to. It
// subtracts from 0 because 0 - 0 is +0, whereas -0 would differ in the bit comparisons below.
template <typename M>
M WithColumn2Turned(M r) {
  for (unsigned row = 0; row < 4; ++row) r(row, 2) = 0 - r(row, 2);
  return r;
}

TYPED_TEST(ViewBuilders, LeftHandedProjectionsLookDownPlusZ) {
  using T = TypeParam;
  using M = vTMatrix44<T, false>;
  const T eps = std::numeric_limits<T>::epsilon();
  for (EDepthRange range : kRanges) {
    for (T f : {T(50), std::numeric_limits<T>::infinity()}) {
      const M P = M::PerspectiveLH(T(1.2), T(1.5), T(0.5), f, range);
      // The left-handed matrix is the right-handed one with the z column turned, bit for bit; the
      // remaining columns are unchanged.
      EXPECT_TRUE(M::BitwiseEqual(P, WithColumn2Turned(M::Perspective(T(1.2), T(1.5), T(0.5), f, range))));
      EXPECT_EQ(P(3, 2), T(1)) << "w' = +z";
      EXPECT_NEAR(DepthOf(P, vTPoint3<T>(0, 0, T(0.5))), NearDepth<T>(range), 8 * eps);
      // With an infinite far plane there is no finite point on it to transform, so the far depth
      // is checked for 50 alone.
      if (f == 50) {
        EXPECT_NEAR(DepthOf(P, vTPoint3<T>(1, 1, 50)), FarDepth<T>(range), 64 * eps);
      }
      M checked;
      ASSERT_TRUE(M::PerspectiveLH(checked, T(1.2), T(1.5), T(0.5), f, range));
      EXPECT_TRUE(M::BitwiseEqual(checked, P));
    }
    const M O = M::OrthographicLH(-2, 2, -1, 1, 1, 5, range);
    EXPECT_TRUE(M::BitwiseEqual(O, WithColumn2Turned(M::Orthographic(-2, 2, -1, 1, 1, 5, range))));
    EXPECT_NEAR(DepthOf(O, vTPoint3<T>(0, 0, 1)), NearDepth<T>(range), 8 * eps);
    // signbit is needed because -0 == +0 would let a negated zero pass.
    EXPECT_FALSE(std::signbit(O(0, 2)) || std::signbit(O(1, 2))) << "zeros stay +0";
    M checked;
    ASSERT_TRUE(M::OrthographicLH(checked, -2, 2, -1, 1, 1, 5, range));
    EXPECT_TRUE(M::BitwiseEqual(checked, O));
  }
  M out = M::kIdentity;
  // Here near 2 lies beyond far 1, and in the next call left equals right; after both refusals out
  // must still be the identity.
  EXPECT_FALSE(M::PerspectiveLH(out, T(1), T(1), T(2), T(1), eZeroToOne));
  EXPECT_FALSE(M::OrthographicLH(out, 1, 1, -1, 1, 1, 5, eZeroToOne));
  EXPECT_TRUE(M::BitwiseEqual(out, M::kIdentity));
}

TYPED_TEST(ViewBuilders, LookAtLHIsTheLeftHandedFormulas) {
  using T = TypeParam;
  using M = vTMatrix44<T, false>;
  // target - eye is (-3, -1.5, 6), and up is neither unit length nor perpendicular to it, so the
  // builder has to normalise and orthogonalise.
  const vTPoint3<T> eye(T(1), T(2), T(3)), target(T(-2), T(0.5), T(9));
  const vTVector3<T> up(T(0.1), T(1), T(-0.2));
  const M V = M::LookAtLH(eye, target, up);
  // Direct3D's formulas, step by step with the library's vector functions.
  const vTVector3<T> f = Normalized(target - eye);
  // The order up x f fixes the handedness: with up = +y and f = +z it gives s = +x. f and s are
  // then perpendicular unit vectors, so u needs no normalising.
  const vTVector3<T> s = Normalized(Cross(up, f));
  const vTVector3<T> u = Cross(f, s);
  const vTVector3<T> e(eye);
  const vTVector3<T> rows[3] = {s, u, f};
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) EXPECT_TRUE(SameResult(V(r, c), rows[r][c])) << r << c;
    // The last column is minus the eye's coordinate along each axis, so the eye itself lands on
    // the origin.
    EXPECT_TRUE(SameResult(V(r, 3), -Dot(rows[r], e))) << r;
  }
  // The target is straight ahead, on +z.
  const vTPoint3<T> ahead = V * target;
  const T eps = std::numeric_limits<T>::epsilon();
  EXPECT_NEAR(ahead.x, T(0), 64 * eps);
  EXPECT_NEAR(ahead.y, T(0), 64 * eps);
  // The axes have unit length, so the view transform keeps distances and z of the target is its
  // distance from the eye.
  EXPECT_NEAR(ahead.z, Distance(eye, target), 64 * eps);
  M checked = M::kIdentity;
  ASSERT_TRUE(M::LookAtLH(checked, eye, target, up));
  EXPECT_TRUE(M::BitwiseEqual(checked, V));
  // With eye and target equal there is no viewing direction to normalise.
  EXPECT_FALSE(M::LookAtLH(checked, eye, eye, up));
  // An up vector along the viewing direction leaves the side axis undefined, since the cross
  // product of parallel vectors is zero.
  EXPECT_FALSE(M::LookAtLH(checked, eye, target, target - eye));
  EXPECT_TRUE(M::BitwiseEqual(checked, V)) << "untouched";
}

}  // namespace
}  // namespace ostrel_test

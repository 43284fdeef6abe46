// Cameras for real scenes: the infinite far plane in every depth range and
// what the frustum makes of it, the checked builders' refusals against the
// value forms' documented results, the checked frustum, and finite boxes from
// finite corners however far apart.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"
#include "OstrelMath/VectorAlgebra.h"
#include "support/MatrixTestTypes.h"

namespace ostrel_test {
namespace {

using QTR::EDepthRange;
using QTR::vBoxVolume;
using QTR::vFrustum;
using QTR::vTMatrix44;
using QTR::vTPoint3;
using QTR::vTVector3;

// The order matters to the infinite far plane test, which uses the index as its row number into a
// table of expected depths: entry 2 must stay the reversed range.
const EDepthRange kRanges[3] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

// Works on the raw element array, so it serves float and double matrices alike, and stops at the
// first NaN or infinity.
template <typename M>
bool AllFinite(const M& m) {
  for (auto e : m.m)
    if (!std::isfinite(e)) return false;
  return true;
}

// Fills an output matrix with sixteen distinct values, -1000 down to -1105, that float holds
// exactly. A builder that refuses its input must leave them bit for bit, so a single element
// written before the refusal shows up in BitwiseEqual.
template <typename M>
M Sentinel() {
  M m;
  for (int k = 0; k < 16; ++k) m.m[k] = static_cast<typename M::value_type>(-1000 - 7 * k);
  return m;
}

// ---- infinite far plane ---------------------------------------------------------

// Per range: the depth row of the limit, -1 and -(2n); -1 and -n; +0 and n.
TEST(InfinitePerspective, IsTheLimitOfTheFiniteFormInEveryRange) {
  // The tag carries a matrix type and nothing else; the generic lambda recovers it through
  // decltype, so one body runs for each matrix type with its own element type T.
  ForEachMatrixType([](auto tag) {
    using M = typename decltype(tag)::type;
    using T = typename M::value_type;
    const T fov = T(1.1), aspect = T(1.5), n = T(0.1), inf = std::numeric_limits<T>::infinity();
    // Indexed by the position in kRanges, then by column: element (2, 2) first, (2, 3) second. The
    // values are computed in T from the same n the builder gets, which lets the checks below ask
    // for equality instead of a tolerance.
    const T expected[3][2] = {{T(-1), -(2 * n)}, {T(-1), -n}, {T(0), n}};
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(testing::Message() << "range " << r << ", " << sizeof(T) * 8 << "-bit");
      const M named = M::PerspectiveInfinite(fov, aspect, n, kRanges[r]);
      const M byInfinity = M::Perspective(fov, aspect, n, inf, kRanges[r]);
      // The named builder and the general one given zFar = infinity must agree in every bit, so
      // callers may use either.
      EXPECT_TRUE(M::BitwiseEqual(named, byInfinity));
      EXPECT_TRUE(AllFinite(named));
      EXPECT_EQ(named(2, 2), expected[r][0]);
      // EXPECT_EQ takes -0 and +0 for equal, so the sign of the zero needs its own check. It is
      // limited to the reversed range because the other two have -1 here, whose sign bit is
      // rightly set.
      EXPECT_FALSE(std::signbit(named(2, 2)) && r == 2) << "+0, as n / (f - n) gives";
      EXPECT_EQ(named(2, 3), expected[r][1]);
      // Everything but the depth row is the finite form's, and the finite
      // form tends to it.
      const M far = M::Perspective(fov, aspect, n, T(1e30), kRanges[r]);
      // The depth row is row 2, which sits at m[2], m[6], m[10] and m[14] because elements are
      // stored column by column. A far plane of 1e30 still fits in float and leaves n / (f - n) at
      // about 1e-31, well within the 1e-6 allowed; the other twelve elements do not depend on the
      // far plane and must be equal.
      for (unsigned i = 0; i < 16; ++i) {
        if (i % 4 == 2) {
          EXPECT_NEAR(double(far.m[i]), double(named.m[i]), 1e-6) << "m[" << i << "]";
        } else {
          EXPECT_EQ(far.m[i], named.m[i]) << "m[" << i << "]";
        }
      }
      // The checked form accepts it with the same bits.
      M checked = Sentinel<M>();
      // Starting from the sentinel proves that the matching bits were written by this call.
      EXPECT_TRUE(M::Perspective(checked, fov, aspect, n, inf, kRanges[r]));
      EXPECT_TRUE(M::BitwiseEqual(checked, named));
    }
  });
}

// A camera at (3, 2, 5) looking at (-4, 1, -7) with an infinite far plane:
// for every range and both matrix types the far plane culls nothing (boxes
// at 10^6 to 10^30 along the view axis stay eInside, far beyond every finite
// far plane), boxes behind the camera are eOutside, a box across the near
// plane is eIntersecting, and the batch kernels agree.
TEST(InfinitePerspective, GivesAFrustumWhoseFarPlaneCullsNothing) {
  // The view direction is (-7, -1, -12) before normalizing, so it lies along no axis and all three
  // coordinates take part in the plane tests.
  const vTPoint3<double> eye(3, 2, 5), target(-4, 1, -7);
  const vTVector3<double> up(0.1, 1, 0);
  const vTVector3<double> forward = QTR::Normalized(target - eye);
  // Positions are worked out in double and rounded to float once at the end, which keeps the far
  // boxes close to the view axis: at 10^30 the rounding moves them by less than 10^23, small
  // beside their half extent of 10^25. A negative distance gives a point behind the eye.
  const auto along = [&](double distance) {
    return vTPoint3<float>(float(eye.x + forward.x * distance), float(eye.y + forward.y * distance),
                           float(eye.z + forward.z * distance));
  };
  struct Case {
    const char* what;
    // The half extent applies to all three axes. The near plane is at 0.1, so a box centred at
    // distance 0.1 with half extent 0.05 straddles it, while at distance 10 the view reaches about
    // 5.5 units up and down and easily holds a box of half extent 1.
    double distance, halfExtent;
    QTR::EContainment expected;
  };
  const Case cases[] = {
      {"well inside", 10, 1, QTR::eInside},
      {"a million units away", 1e6, 100, QTR::eInside},
      {"10^20 units away", 1e20, 1e15, QTR::eInside},
      {"10^30 units away", 1e30, 1e25, QTR::eInside},
      {"across the near plane", 0.1, 0.05, QTR::eIntersecting},
      {"behind the camera", -10, 1, QTR::eOutside},
      {"far behind the camera", -1e20, 1e15, QTR::eOutside},
  };
  for (EDepthRange range : kRanges) {
    const vTMatrix44<double, false> projection =
        vTMatrix44<double, false>::PerspectiveInfinite(1.0, 16.0 / 9, 0.1, range);
    vTMatrix44<double, false> vp;
    // Projection on the left, view on the right: a world point goes through LookAt first. Swapping
    // the two would give a matrix whose planes are not in world space, where the boxes are.
    vTMatrix44<double, false>::MultiplyAB(vp, projection, vTMatrix44<double, false>::LookAt(eye, target, up));
    // Rounded from the finished double product, so both passes of the loop below describe the same
    // camera and must classify alike.
    const vTMatrix44<float, false> vpFloat(vp);
    for (int precision = 0; precision < 2; ++precision) {
      SCOPED_TRACE(testing::Message() << "range " << range << (precision ? ", float matrix" : ", double matrix"));
      const vFrustum f =
          precision ? vFrustum::FromViewProjection(vpFloat, range) : vFrustum::FromViewProjection(vp, range);
      // Plane 5 is the far plane. With a zero normal the position of a box drops out of its
      // distance and only d = 2^100 remains, a large positive value, so even the box at 10^30
      // cannot fall outside it.
      EXPECT_EQ(f.planes[5].normal.x, 0.0f);
      EXPECT_EQ(f.planes[5].normal.y, 0.0f);
      EXPECT_EQ(f.planes[5].normal.z, 0.0f);
      EXPECT_EQ(f.planes[5].d, 0x1p100f);
      vFrustum checked;
      // ASSERT rather than EXPECT, since comparing the planes of a refused frustum would mean
      // nothing.
      ASSERT_TRUE(precision ? vFrustum::FromViewProjection(checked, vpFloat, range)
                            : vFrustum::FromViewProjection(checked, vp, range));
      EXPECT_EQ(std::memcmp(checked.planes, f.planes, sizeof f.planes), 0);
      std::vector<vBoxVolume> boxes;
      for (const Case& c : cases) {
        const float h = float(c.halfExtent);
        const vBoxVolume box(along(c.distance), vTPoint3<float>(h, h, h));
        EXPECT_EQ(f.Classify(box), c.expected) << c.what;
        // Boxes are collected in the order of the cases, so that entry i of the batch result below
        // answers for cases[i].
        boxes.push_back(box);
      }
      std::vector<std::uint8_t> batch(boxes.size());
      // Writes one byte per box, so the output must have room for as many entries as there are
      // boxes.
      f.ClassifyBoxes(boxes.data(), boxes.size(), batch.data());
      for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(batch[i], cases[i].expected) << cases[i].what;
    }
  }
}

// Reversed infinite depth in float keeps points 10^-3 apart at 10^4 units
// from a 0.1 near plane apart; the standard range with the same far plane
// cannot (its depths there are 1 - n / z, a float ulp near 1 stands for
// about 60 units).
TEST(InfinitePerspective, ReversedKeepsDistinctDepthsFarAway) {
  const vTMatrix44<float, false> reversed =
      vTMatrix44<float, false>::PerspectiveInfinite(1.0f, 1.0f, 0.1f, QTR::eOneToZero);
  const vTMatrix44<float, false> standard =
      vTMatrix44<float, false>::PerspectiveInfinite(1.0f, 1.0f, 0.1f, QTR::eZeroToOne);
  // Floats near 10^4 are 2^-10, about 0.00098, apart, so the sum rounds to the very next float.
  // The assertion makes sure the two distances did not collapse into one before any depth is
  // compared.
  const float nearer = 1e4f, farther = 1e4f + 1e-3f;
  ASSERT_GT(farther, nearer);
  // The camera looks down -z, hence the negated distance. ProjectPoint divides by w, so z is the
  // final depth.
  const auto depth = [](const vTMatrix44<float, false>& m, float distance) {
    return QTR::ProjectPoint(m, vTPoint3<float>(0.5f, -0.25f, -distance)).z;
  };
  // At 10^4 the reversed depth is about 1e-5, where floats are about 9.1e-13 apart. One step in
  // distance changes the depth by about 9.8e-13, just enough to keep the two apart.
  EXPECT_GT(depth(reversed, nearer), depth(reversed, farther)) << "reversed: nearer is deeper (larger)";
  // The same change of about 1e-12 is lost next to 1, where floats are about 6e-8 apart, so both
  // distances give the same depth.
  EXPECT_EQ(depth(standard, nearer), depth(standard, farther));
  // And the depth is what the limit form says, n / z, to a float rounding.
  EXPECT_NEAR(depth(reversed, nearer), 0.1 / 1e4, 1e-5 * 0x1p-22);
}

// ---- checked builders -----------------------------------------------------------

struct PerspectiveCase {
  const char* what;
  double fovY, aspect, zNear, zFar;
  // One verdict for all depth ranges and both precisions, so a case belongs here only if it still
  // holds after its numbers are rounded to float.
  bool accepted;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// For 45 the half angle is 22.5 radians, 0.51 past 7 pi, with a tangent of about +0.56; for -4 it
// is -2, with a tangent of about +2.19. The subnormal aspect is refused for a different reason in
// each precision: in double 1.83 / 1e-320 overflows, in float the aspect itself rounds to zero.
const PerspectiveCase kPerspectiveCases[] = {
    {"ordinary", 1.0, 1.5, 0.1, 100, true},
    {"infinite far", 1.0, 1.5, 0.1, kInf, true},
    {"wide", 3.0, 1.0, 1.0, 2.0, true},
    {"near = far", 1.0, 1.5, 1.0, 1.0, false},
    {"near > far", 1.0, 1.5, 10.0, 1.0, false},
    {"near = 0", 1.0, 1.5, 0.0, 100, false},
    {"near < 0", 1.0, 1.5, -1.0, 100, false},
    {"zero field of view", 0.0, 1.5, 0.1, 100, false},
    {"negative field of view", -1.0, 1.5, 0.1, 100, false},
    {"field of view of pi and more", 3.5, 1.5, 0.1, 100, false},
    // Degrees passed for radians: each has a positive cotangent of half the
    // angle, so only a check of the angle itself refuses them.
    {"45 (degrees)", 45.0, 1.5, 0.1, 100, false},
    {"90 (degrees)", 90.0, 1.5, 0.1, 100, false},
    {"7 (beyond 2 pi)", 7.0, 1.5, 0.1, 100, false},
    {"-4 (a negative angle of positive cotangent)", -4.0, 1.5, 0.1, 100, false},
    {"just below pi", 3.14, 1.5, 0.1, 100, true},
    {"zero aspect", 1.0, 0.0, 0.1, 100, false},
    {"negative aspect", 1.0, -1.0, 0.1, 100, false},
    {"NaN far", 1.0, 1.5, 0.1, kNaN, false},
    {"-infinity far", 1.0, 1.5, 0.1, -kInf, false},
    {"infinite near", 1.0, 1.5, kInf, kInf, false},
    {"NaN field of view", kNaN, 1.5, 0.1, 100, false},
    {"infinite aspect", 1.0, kInf, 0.1, 100, false},
    {"subnormal aspect overflows (0,0)", 1.0, 1e-320, 0.1, 100, false},
};

TEST(CheckedBuilders, PerspectiveRefusesEachDegenerateCase) {
  ForEachMatrixType([](auto tag) {
    using M = typename decltype(tag)::type;
    using T = typename M::value_type;
    for (const PerspectiveCase& c : kPerspectiveCases) {
      for (EDepthRange range : kRanges) {
        SCOPED_TRACE(testing::Message() << c.what << ", range " << range << ", " << sizeof(T) * 8 << "-bit");
        const T fov = T(c.fovY), aspect = T(c.aspect), n = T(c.zNear), f = T(c.zFar);
        // Made anew for each call, so a matrix written by an accepted case cannot pass for the
        // sentinel in the next.
        M out = Sentinel<M>();
        const bool accepted = M::Perspective(out, fov, aspect, n, f, range);
        EXPECT_EQ(accepted, c.accepted);
        // Accepted input must give the bits of the value form, refused input must leave the output
        // alone. The choice follows the returned flag, not the table, so a wrong verdict is
        // reported by the line above and this one still checks that flag and output agree.
        EXPECT_TRUE(M::BitwiseEqual(out, accepted ? M::Perspective(fov, aspect, n, f, range) : Sentinel<M>()));
      }
    }
  });
}

// The value forms keep their results for degenerate input: what the header
// says they give.
TEST(CheckedBuilders, ValueFormsGiveWhatTheHeaderSays) {
  using M = QTR::vMatrix44d;
  // Equal near and far planes put a zero in the divisor of the depth terms, so (2, 2) is infinite.
  // The next two do the same with the tangent of a zero angle at (1, 1) and with the aspect at (0,
  // 0).
  const M sameNearFar = M::Perspective(1.0, 1.5, 1.0, 1.0, QTR::eZeroToOne);
  EXPECT_TRUE(std::isinf(sameNearFar(2, 2)));
  EXPECT_TRUE(std::isinf(M::Perspective(0.0, 1.5, 0.1, 100, QTR::eZeroToOne)(1, 1)));
  EXPECT_TRUE(std::isinf(M::Perspective(1.0, 0.0, 0.1, 100, QTR::eZeroToOne)(0, 0)));
  const M eyeOnTarget = M::LookAt(vTPoint3<double>(1, 2, 3), vTPoint3<double>(1, 2, 3), vTVector3<double>(0, 1, 0));
  // The view direction is +y and so is up, so their cross product is zero and the side and up rows
  // vanish with it. The third row is the negated direction, (0, -1, 0), and survives.
  const M upAlongView = M::LookAt(vTPoint3<double>(0, 0, 0), vTPoint3<double>(0, 5, 0), vTVector3<double>(0, 1, 0));
  // Looks at the 3 by 3 rotation part only; the translation column is not compared.
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      EXPECT_EQ(eyeOnTarget(r, c), 0.0) << r << ", " << c;
      EXPECT_EQ(upAlongView(r, c), r == 2 && c == 1 ? -1.0 : 0.0) << r << ", " << c;  // only the -f row
    }
  }
  EXPECT_TRUE(std::isinf(M::Orthographic(1, 1, -1, 1, 0.1, 10, QTR::eZeroToOne)(0, 0)));
  // Both bounds are 0 here and not 1 as above, because the offset term is the sum over the
  // difference: 2 / 0 would be infinite, 0 / 0 is NaN.
  EXPECT_TRUE(std::isnan(M::Orthographic(0, 0, -1, 1, 0.1, 10, QTR::eZeroToOne)(0, 3)));  // 0 / 0
}

struct LookAtCase {
  const char* what;
  vTPoint3<double> eye, target;
  vTVector3<double> up;
  bool accepted;
};

// The second case marks the limit of refusal: up is off the view direction by just 1e-6, yet the
// cross product is not zero, so it must be accepted. In the last case both points are finite in
// double but their difference, 3.4e308, is not; in float the coordinates themselves are already
// out of range.
const LookAtCase kLookAtCases[] = {
    {"ordinary", {3, 2, 5}, {-4, 1, -7}, {0.1, 1, 0}, true},
    {"up nearly along the view", {0, 0, 0}, {0, 1, 0}, {1e-6, 1, 0}, true},
    {"eye = target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, false},
    {"up along the view", {0, 0, 0}, {0, 5, 0}, {0, 1, 0}, false},
    {"up against the view", {0, 0, 0}, {0, 5, 0}, {0, -3, 0}, false},
    {"zero up", {0, 0, 0}, {0, 0, -1}, {0, 0, 0}, false},
    {"NaN eye", {kNaN, 0, 0}, {0, 0, -1}, {0, 1, 0}, false},
    {"infinite target", {0, 0, 0}, {0, 0, -kInf}, {0, 1, 0}, false},
    {"NaN up", {0, 0, 0}, {0, 0, -1}, {0, kNaN, 0}, false},
    {"target - eye overflows", {0, 0, -1.7e308}, {0, 0, 1.7e308}, {0, 1, 0}, false},
};

TEST(CheckedBuilders, LookAtRefusesEachDegenerateCase) {
  ForEachMatrixType([](auto tag) {
    using M = typename decltype(tag)::type;
    using T = typename M::value_type;
    for (const LookAtCase& c : kLookAtCases) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << sizeof(T) * 8 << "-bit");
      // Narrowing happens before the call, so the float builder judges the rounded values, not the
      // table's doubles.
      const vTPoint3<T> eye(T(c.eye.x), T(c.eye.y), T(c.eye.z)), target(T(c.target.x), T(c.target.y), T(c.target.z));
      const vTVector3<T> up(T(c.up.x), T(c.up.y), T(c.up.z));
      M out = Sentinel<M>();
      const bool accepted = M::LookAt(out, eye, target, up);
      EXPECT_EQ(accepted, c.accepted);
      EXPECT_TRUE(M::BitwiseEqual(out, accepted ? M::LookAt(eye, target, up) : Sentinel<M>()));
    }
  });
}

struct OrthographicCase {
  const char* what;
  double left, right, bottom, top, zNear, zFar;
  bool accepted;
};

// Bounds may be swapped and near and far may be negative, since an orthographic volume needs only
// nonzero finite spans. In the last case each bound is finite but right - left is 3.4e308, beyond
// double.
const OrthographicCase kOrthographicCases[] = {
    {"ordinary", -2, 2, -1, 1, 0.1, 100, true},
    {"mirrored", 2, -2, 1, -1, 100, 0.1, true},
    {"behind the camera", -2, 2, -1, 1, -10, -1, true},
    {"left = right", 1, 1, -1, 1, 0.1, 100, false},
    {"bottom = top", -1, 1, 2, 2, 0.1, 100, false},
    {"near = far", -1, 1, -1, 1, 5, 5, false},
    {"NaN bound", kNaN, 1, -1, 1, 0.1, 100, false},
    {"infinite bound", -1, 1, -kInf, 1, 0.1, 100, false},
    {"span overflows", -1.7e308, 1.7e308, -1, 1, 0.1, 100, false},
};

TEST(CheckedBuilders, OrthographicRefusesEachDegenerateCase) {
  ForEachMatrixType([](auto tag) {
    using M = typename decltype(tag)::type;
    using T = typename M::value_type;
    for (const OrthographicCase& c : kOrthographicCases) {
      for (EDepthRange range : kRanges) {
        SCOPED_TRACE(testing::Message() << c.what << ", range " << range << ", " << sizeof(T) * 8 << "-bit");
        // Kept in the parameter order of Orthographic: left, right, bottom, top, near, far.
        const T b[6] = {T(c.left), T(c.right), T(c.bottom), T(c.top), T(c.zNear), T(c.zFar)};
        M out = Sentinel<M>();
        const bool accepted = M::Orthographic(out, b[0], b[1], b[2], b[3], b[4], b[5], range);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_TRUE(M::BitwiseEqual(
            out, accepted ? M::Orthographic(b[0], b[1], b[2], b[3], b[4], b[5], range) : Sentinel<M>()));
      }
    }
  });
}

// ---- checked frustum -------------------------------------------------------------

QTR::vMatrix44d ViewProjection(EDepthRange range, double zFar) {
  // The eye, target and up of the infinite far plane test, with aspect 1.5. Passing kInf as zFar
  // gives the infinite projection.
  QTR::vMatrix44d vp;
  QTR::vMatrix44d::MultiplyAB(
      vp, QTR::vMatrix44d::Perspective(1.0, 1.5, 0.1, zFar, range),
      QTR::vMatrix44d::LookAt(vTPoint3<double>(3, 2, 5), vTPoint3<double>(-4, 1, -7), vTVector3<double>(0.1, 1, 0)));
  return vp;
}

TEST(CheckedFrustum, RefusesWhatBoundsNoVolume) {
  struct Case {
    const char* what;
    // A plain function pointer, which the lambdas convert to because they capture nothing; kNaN
    // and kInf are reachable since they live at namespace scope. The matrix is built anew for each
    // depth range, so edits made in a case do not carry over.
    QTR::vMatrix44d (*make)(EDepthRange);
    bool accepted;
  };
  const Case cases[] = {
      {"perspective", [](EDepthRange r) { return ViewProjection(r, 100); }, true},
      {"infinite perspective", [](EDepthRange r) { return ViewProjection(r, kInf); }, true},
      {"orthographic", [](EDepthRange r) { return QTR::vMatrix44d::Orthographic(-2, 3, -1, 1, 0.5, 50, r); }, true},
      {"a NaN entry",
       [](EDepthRange r) {
         QTR::vMatrix44d m = ViewProjection(r, 100);
         m(1, 2) = kNaN;
         return m;
       },
       false},
      {"an infinite entry",
       [](EDepthRange r) {
         QTR::vMatrix44d m = ViewProjection(r, 100);
         m(3, 3) = kInf;
         return m;
       },
       false},
      {"all zeros", [](EDepthRange) { return QTR::vMatrix44d(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }, false},
      {"zero x row: left and right normals zero",
       [](EDepthRange r) {
         QTR::vMatrix44d m = QTR::vMatrix44d::Perspective(1.0, 1.5, 0.1, 100, r);
         m(0, 0) = 0;
         return m;
       },
       false},
      {"view with a zero block (eye = target)",
       [](EDepthRange r) {
         // With eye = target the view's rotation block is zero, so the first three columns of the
         // product are zero as well and no plane has a normal.
         QTR::vMatrix44d vp;
         QTR::vMatrix44d::MultiplyAB(
             vp, QTR::vMatrix44d::Perspective(1.0, 1.5, 0.1, 100, r),
             QTR::vMatrix44d::LookAt(vTPoint3<double>(1, 1, 1), vTPoint3<double>(1, 1, 1), vTVector3<double>(0, 1, 0)));
         return vp;
       },
       false},
      {"negated perspective: every corner behind",
       [](EDepthRange r) {
         QTR::vMatrix44d m = ViewProjection(r, 100);
         // Negating every element leaves x / w, y / w and z / w as they were, so the projected
         // points look right. Only the sign of w, and with it the side each plane faces, tells
         // this matrix from the accepted one.
         for (double& e : m.m) e = -e;
         return m;
       },
       false},
      {"negated orthographic",
       [](EDepthRange r) {
         QTR::vMatrix44d m = QTR::vMatrix44d::Orthographic(-2, 3, -1, 1, 0.5, 50, r);
         // An orthographic matrix has w = 1 everywhere; negated, it has w = -1 everywhere, again
         // with unchanged projected points.
         for (double& e : m.m) e = -e;
         return m;
       },
       false},
      {"singular: a zero bottom row, w = 0 everywhere",
       [](EDepthRange r) {
         QTR::vMatrix44d m = ViewProjection(r, 100);
         // The side planes are row 3 plus or minus another row. Without row 3 the left and right
         // planes are exact opposites of each other, and so are bottom and top, which leaves no
         // volume between them.
         for (unsigned c = 0; c < 4; ++c) m(3, c) = 0;
         return m;
       },
       false},
  };
  for (const Case& c : cases) {
    for (EDepthRange range : kRanges) {
      SCOPED_TRACE(testing::Message() << c.what << ", range " << range);
      const QTR::vMatrix44d m = c.make(range);
      vFrustum out;
      // Fills the planes with a recognizable value, the counterpart of Sentinel, so that a refusal
      // which had already written some planes is caught.
      for (auto& p : out.planes) p = QTR::vTPlane<float>(QTR::vTVector3<float>(7, 7, 7), 7);
      const vFrustum before = out;
      const bool accepted = vFrustum::FromViewProjection(out, m, range);
      EXPECT_EQ(accepted, c.accepted);
      const vFrustum expected = accepted ? vFrustum::FromViewProjection(m, range) : before;
      // Compares bytes, which also tells +0 from -0 and treats equal NaN patterns as equal.
      EXPECT_EQ(std::memcmp(out.planes, expected.planes, sizeof out.planes), 0);
      // The float form decides alike.
      vFrustum fromFloat;
      // NaN, infinity and zero survive narrowing to float, so the verdict must be the same. Just
      // the verdict is compared, not the planes.
      EXPECT_EQ(vFrustum::FromViewProjection(fromFloat, QTR::vMatrix44f(m), range), c.accepted);
    }
  }
}

// What the value form gives for what the checked form refuses, as its
// header says: NaN planes for a NaN entry, zero normals for a zero matrix,
// and either way nothing is culled.
TEST(CheckedFrustum, ValueFormCullsNothingWhereTheCheckedFormRefuses) {
  QTR::vMatrix44d withNaN = ViewProjection(QTR::eZeroToOne, 100);
  // The NaN sits in column 1, yet the check below looks at normal.x: the whole normal must become
  // NaN, not just its y.
  withNaN(0, 1) = kNaN;
  const QTR::vMatrix44d zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const vFrustum fromNaN = vFrustum::FromViewProjection(withNaN, QTR::eZeroToOne);
  const vFrustum fromZero = vFrustum::FromViewProjection(zero, QTR::eZeroToOne);
  EXPECT_TRUE(std::isnan(fromNaN.planes[0].normal.x));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fromZero.planes[i].normal.z, 0.0f) << i;
  // The camera is at (3, 2, 5) and looks towards -z, so the second box is far behind it and an
  // intact frustum would cull it. Getting eIntersecting for it shows that no remaining plane
  // rejects a box once an entry is NaN.
  const vBoxVolume boxes[] = {vBoxVolume(vTPoint3<float>(0, 0, -10), vTPoint3<float>(1, 1, 1)),
                              vBoxVolume(vTPoint3<float>(0, 0, 1e6f), vTPoint3<float>(1, 1, 1))};
  for (const vFrustum& f : {fromNaN, fromZero})
    for (const vBoxVolume& box : boxes) EXPECT_EQ(f.Classify(box), QTR::eIntersecting);
}

// Scaled up to the largest finite matrices, the planes stay those of the
// unscaled matrix (before, row3 + row0 overflowed near 2^1023 into NaN).
TEST(CheckedFrustum, PlanesHoldUpToTheLargestFiniteMatrices) {
  for (EDepthRange range : kRanges) {
    for (double zFar : {100.0, kInf}) {
      const QTR::vMatrix44d vp = ViewProjection(range, zFar);
      const vFrustum reference = vFrustum::FromViewProjection(vp, range);
      double largest = 0;
      for (double e : vp.m) largest = std::fmax(largest, std::fabs(e));
      // The largest element is about 5.96, from the eye's offset along the view in the w row.
      // ilogb gives 2, so top is 1021 and the scaled element is about 1.49 * 2^1023, where the sum
      // of two such elements no longer fits in double.
      const int top = 1023 - std::ilogb(largest);  // the largest entry in [2^1023, 2^1024)
      for (int exponent : {top - 1, top}) {
        QTR::vMatrix44d scaled = vp;
        // Scaling by a power of two changes the exponents and not the digits, so after normalizing
        // the planes can be required to match the unscaled ones byte for byte.
        for (double& e : scaled.m) e = std::ldexp(e, exponent);
        vFrustum checked;
        ASSERT_TRUE(vFrustum::FromViewProjection(checked, scaled, range)) << "2^" << exponent;
        const vFrustum f = vFrustum::FromViewProjection(scaled, range);
        EXPECT_EQ(std::memcmp(f.planes, reference.planes, sizeof f.planes), 0) << "2^" << exponent;
        EXPECT_EQ(std::memcmp(checked.planes, reference.planes, sizeof f.planes), 0) << "2^" << exponent;
      }
    }
  }
}

// ---- finite in, finite out ----------------------------------------------------------

// True when [c - h, c + h] holds [lo, hi] by exact arithmetic (in long
// double, where a float's sums and differences are exact).
bool Holds(const vBoxVolume& box, const vTPoint3<float>& lo, const vTPoint3<float>& hi) {
  for (unsigned k = 0; k < 3; ++k) {
    const long double c = box.center[k], h = box.dimensions[k];
    // Written as a negated condition so that a NaN centre or half extent counts as not holding:
    // comparisons with NaN are false, and the negation turns that into a failure.
    if (!(c - h <= lo[k] && hi[k] <= c + h)) return false;
  }
  return true;
}

TEST(FiniteBoxes, FromCornersAsFarApartAsFloatAllows) {
  // On the first case hi - lo is 6e38, beyond float, although the half extent of 3e38 fits, so
  // halving after the subtraction would be too late. In the third, FLT_MAX + 1e30 rounds back to
  // FLT_MAX; half of that reaches only to 0, and the box must grow to hold the upper corner.
  const float big = FLT_MAX;
  const struct {
    const char* what;
    vTPoint3<float> lo, hi;
  } cases[] = {
      {"+-3e38 on x", {-3e38f, -1, -1}, {3e38f, 1, 1}},
      {"+-FLT_MAX on every axis", {-big, -big, -big}, {big, big, big}},
      {"from -FLT_MAX to a little above 0", {-big, 0, 0}, {1e30f, 1, 1}},
      {"asymmetric", {-2e38f, -3e38f, 5}, {3e38f, 2e38f, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vBoxVolume box = vBoxVolume::FromMinMax(c.lo, c.hi);
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_TRUE(std::isfinite(box.center[k]) && std::isfinite(box.dimensions[k])) << "axis " << k;
      EXPECT_GE(box.dimensions[k], 0.0f);
    }
    EXPECT_TRUE(Holds(box, c.lo, c.hi));
    QTR::vTSphere<float> sphere;
    box.ComputeEnclosingSphere(sphere);
    // Finite where the half diagonal fits in float; +infinity (holding the
    // box) where it does not.
    const long double halfDiagonal =
        std::sqrt((long double)box.dimensions.x * box.dimensions.x + (long double)box.dimensions.y * box.dimensions.y +
                  (long double)box.dimensions.z * box.dimensions.z);
    // Half extents of 3e38, 1 and 1 have a half diagonal that fits. The asymmetric case has 2.5e38
    // on two axes, giving about 3.54e38, just above FLT_MAX, so its radius must be infinite.
    if (halfDiagonal <= FLT_MAX) {
      EXPECT_TRUE(std::isfinite(sphere.radius));
      // The radius may be rounded up but not down, or the corners of the box would stick out of
      // the sphere.
      EXPECT_GE((long double)sphere.radius, halfDiagonal);
    } else {
      EXPECT_EQ(sphere.radius, std::numeric_limits<float>::infinity());
    }
  }
  // From points +-2e38 apart on every axis, in any order.
  const vTPoint3<float> points[] = {{2e38f, -1, 0}, {-2e38f, 1, 3e38f}, {0, -3e38f, -3e38f}, {1, 3e38f, 0}};
  // No point holds all the extremes: the x bounds come from the first two points, the y bounds
  // from the last two and the z bounds from the middle two.
  const vBoxVolume box = vBoxVolume::FromPoints(points, 4);
  EXPECT_TRUE(Holds(box, vTPoint3<float>(-2e38f, -3e38f, -3e38f), vTPoint3<float>(2e38f, 3e38f, 3e38f)));
  for (unsigned k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(box.dimensions[k]));
}

// Where the span fits, nothing changed: the growth's steps exactly.
TEST(FiniteBoxes, SpansThatFitKeepTheGrowthsBits) {
  // The x span is 3e38, just under FLT_MAX, so the direct subtraction is still finite and its
  // exact bits can be demanded.
  const vTPoint3<float> lo(-1.5e38f, -3, 1e-30f), hi(1.5e38f, 7, 2e-30f);
  const vBoxVolume box = vBoxVolume::FromMinMax(lo, hi);
  EXPECT_EQ(box.dimensions.x, (hi.x - lo.x) * 0.5f);
  // The centre is the half extent added to the lower corner, not the mean of the corners; the two
  // can round differently. On y this is (7 + 3) / 2 = 5 and then 5 - 3 = 2.
  EXPECT_EQ(box.center.x, box.dimensions.x + lo.x);
  EXPECT_EQ(box.dimensions.y, 5.0f);
  EXPECT_EQ(box.center.y, 2.0f);
}

}  // namespace
}  // namespace ostrel_test

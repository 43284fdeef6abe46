// The array forms of the per-call rotation, trigonometry and sphere
// functions: every element has exactly the bits of the per-call function on
// that element (NaN where it gives NaN), over the edges that separate the
// per-call branches (+-0, infinities, NaN, subnormals, +-1/2 and +-1 for the
// inverse functions, pi/4 and 2^20 for the reduction, the small-angle switch
// of Slerp, t = 0 and 1) and over random operands, at an odd count, from an
// address that is not a multiple of the vector width, and in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Trigonometry.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"
#include "support/SameResults.h"

namespace {

using namespace QTR;
using ostrel_test::SameResult;

// The arguments that sit on the per-call functions' branch edges, both signs.
template <typename T>
std::vector<T> EdgeArguments() {
  using Limits = std::numeric_limits<T>;
  const T edges[] = {T(0),
                     Limits::denorm_min(),
                     Limits::min(),
                     Limits::epsilon(),
                     T(0.5),
                     std::nextafter(T(0.5), T(0)),
                     std::nextafter(T(0.5), T(1)),
                     T(1),
                     std::nextafter(T(1), T(0)),
                     std::nextafter(T(1), T(2)),
                     T(0.78539816339744830962),
                     std::nextafter(T(0.78539816339744830962), T(1)),
                     T(1.5707963267948966),
                     T(3.14159265358979323846),
                     T(0x1p20),
                     std::nextafter(T(0x1p20), T(0)),
                     T(1e30),
                     Limits::max(),
                     Limits::infinity(),
                     Limits::quiet_NaN()};
  std::vector<T> out;
  for (const T e : edges) {
    out.push_back(e);
    out.push_back(-e);
  }
  return out;
}

// Edges first, then random values: ordinary ones of every size, specials,
// and many in [-1.25, 1.25] where the inverse functions branch.
template <typename T>
std::vector<T> Arguments(std::uint64_t seed, std::size_t randomCount) {
  std::vector<T> out = EdgeArguments<T>();
  ostrel_test::RandomOperands<T> random(seed);
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<T> unitish(T(-1.25), T(1.25));
  for (std::size_t i = 0; i < randomCount; ++i) {
    switch (i % 4) {
      case 0:
        out.push_back(random.Ordinary(40));
        break;
      case 1:
        out.push_back(random.Special());
        break;
      default:
        out.push_back(unitish(engine));
        break;
    }
  }
  return out;
}

template <typename T>
class TrigonometryArrays : public ::testing::Test {};
using Precisions = ::testing::Types<float, double>;
struct PrecisionNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};
TYPED_TEST_SUITE(TrigonometryArrays, Precisions, PrecisionNames);

// Each unary array function against its per-call function, from a start one
// element past an aligned one, at an odd count, then in place.
TYPED_TEST(TrigonometryArrays, EveryElementHasThePerCallBits) {
  using T = TypeParam;
  const std::vector<T> args = Arguments<T>(11, 2001);
  const std::size_t n = args.size() - 1;
  struct Case {
    const char* name;
    void (*array)(const T*, T*, std::size_t);
    T (*single)(T);
  };
  const Case cases[] = {
      {"Sin", &Sin, &Sin}, {"Cos", &Cos, &Cos}, {"Asin", &Asin, &Asin}, {"Acos", &Acos, &Acos}, {"Atan", &Atan, &Atan}};
  for (const Case& c : cases) {
    std::vector<T> out(n, T(7));
    c.array(args.data() + 1, out.data(), n);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_TRUE(SameResult(out[i], c.single(args[i + 1]))) << c.name << " at " << args[i + 1];
    std::vector<T> inPlace(args.begin() + 1, args.end());
    c.array(inPlace.data(), inPlace.data(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(SameResult(inPlace[i], out[i])) << c.name << " in place";
  }
}

TYPED_TEST(TrigonometryArrays, SinCosAndAtan2HaveThePerCallBits) {
  using T = TypeParam;
  const std::vector<T> x = Arguments<T>(12, 1500), y = Arguments<T>(13, 1500);
  const std::size_t n = x.size();
  std::vector<T> sine(n), cosine(n), angle(n);
  SinCos(x.data(), sine.data(), cosine.data(), n);
  // Every pair of edges, and the random pairs.
  Atan2(y.data(), x.data(), angle.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    T s, c;
    SinCos(x[i], s, c);
    ASSERT_TRUE(SameResult(sine[i], s) && SameResult(cosine[i], c)) << "SinCos at " << x[i];
    ASSERT_TRUE(SameResult(angle[i], Atan2(y[i], x[i]))) << "Atan2 at " << y[i] << ", " << x[i];
  }
  const std::vector<T> edges = EdgeArguments<T>();
  std::vector<T> ey, ex;
  for (const T a : edges)
    for (const T b : edges) ey.push_back(a), ex.push_back(b);
  std::vector<T> edgeAngles(ey.size());
  Atan2(ey.data(), ex.data(), edgeAngles.data(), ey.size());
  for (std::size_t i = 0; i < ey.size(); ++i)
    ASSERT_TRUE(SameResult(edgeAngles[i], Atan2(ey[i], ex[i]))) << "Atan2 at " << ey[i] << ", " << ex[i];
  // In place over y, then over x; SinCos with the sine over x.
  std::vector<T> overY = y, overX = x;
  Atan2(overY.data(), x.data(), overY.data(), n);
  Atan2(y.data(), overX.data(), overX.data(), n);
  std::vector<T> sineOverX = x, cosineAside(n);
  SinCos(sineOverX.data(), sineOverX.data(), cosineAside.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(SameResult(overY[i], angle[i]) && SameResult(overX[i], angle[i])) << "Atan2 in place";
    ASSERT_TRUE(SameResult(sineOverX[i], sine[i]) && SameResult(cosineAside[i], cosine[i])) << "SinCos in place";
  }
}

TYPED_TEST(TrigonometryArrays, ZeroCountTouchesNothing) {
  using T = TypeParam;
  T value = T(3);
  Sin(&value, &value, 0);
  Atan2(&value, &value, &value, 0);
  SinCos(&value, &value, &value, 0);
  EXPECT_EQ(value, T(3));
}

template <typename T>
class QuaternionArrays : public ::testing::Test {};
TYPED_TEST_SUITE(QuaternionArrays, Precisions, PrecisionNames);

template <typename T>
bool SameQuaternion(const vTQuaternion<T>& a, const vTQuaternion<T>& b) {
  return SameResult(a.x, b.x) && SameResult(a.y, b.y) && SameResult(a.z, b.z) && SameResult(a.w, b.w);
}

// Pairs that reach every branch of Slerp and Nlerp: random unit pairs, nearly
// equal and nearly opposite ones (the small-angle mix), exact copies and
// negations, zero, special components; and t at 0, 1, outside [0, 1], NaN.
template <typename T>
struct QuaternionOperands {
  std::vector<vTQuaternion<T>> a, b;
  std::vector<T> t;
};

template <typename T>
vTQuaternion<T> RandomUnit(std::mt19937_64& engine) {
  std::normal_distribution<T> normal;
  return vTQuaternion<T>::Normalized({normal(engine), normal(engine), normal(engine), normal(engine)});
}

template <typename T>
QuaternionOperands<T> MakeQuaternionOperands(std::uint64_t seed, std::size_t count) {
  QuaternionOperands<T> o;
  std::mt19937_64 engine(seed);
  ostrel_test::RandomOperands<T> random(seed);
  std::uniform_real_distribution<T> unit(T(0), T(1));
  const T ts[] = {T(0),
                  -T(0),
                  T(1),
                  T(0.5),
                  T(-0.25),
                  T(1.5),
                  std::numeric_limits<T>::quiet_NaN(),
                  std::numeric_limits<T>::infinity()};
  const T tiny = sizeof(T) == 4 ? T(1e-4) : T(1e-9);
  for (std::size_t i = 0; i < count; ++i) {
    const vTQuaternion<T> p = RandomUnit<T>(engine);
    vTQuaternion<T> q = RandomUnit<T>(engine);
    switch (i % 8) {
      case 1:  // nearly the same rotation: the linear mix
        q = vTQuaternion<T>::Normalized({p.x + tiny, p.y, p.z - tiny, p.w});
        break;
      case 2:  // nearly opposite: the same rotation through -b
        q = vTQuaternion<T>::Normalized({-p.x, -p.y + tiny, -p.z, -p.w});
        break;
      case 3:
        q = p;
        break;
      case 4:
        q = {random.Special(), q.y, q.z, random.Special()};
        break;
      case 5:
        q = {0, 0, 0, 0};
        break;
      default:
        break;
    }
    o.a.push_back(p);
    o.b.push_back(q);
    o.t.push_back(i % 3 == 0 ? ts[(i / 3) % 8] : unit(engine));
  }
  return o;
}

TYPED_TEST(QuaternionArrays, InterpolationHasThePerCallBits) {
  using T = TypeParam;
  using Q = vTQuaternion<T>;
  const QuaternionOperands<T> o = MakeQuaternionOperands<T>(21, 1201);
  const std::size_t n = o.a.size() - 1;  // from element 1: not at the vector width
  std::vector<Q> slerp(n), slerpOne(n), nlerp(n), nlerpOne(n);
  const T one = T(0.3);
  Q::SlerpArray(o.a.data() + 1, o.b.data() + 1, o.t.data() + 1, slerp.data(), n);
  Q::SlerpArray(o.a.data() + 1, o.b.data() + 1, one, slerpOne.data(), n);
  Q::NlerpArray(o.a.data() + 1, o.b.data() + 1, o.t.data() + 1, nlerp.data(), n);
  Q::NlerpArray(o.a.data() + 1, o.b.data() + 1, one, nlerpOne.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const Q& a = o.a[i + 1];
    const Q& b = o.b[i + 1];
    const T t = o.t[i + 1];
    ASSERT_TRUE(SameQuaternion(slerp[i], Q::Slerp(a, b, t))) << "Slerp, element " << i << ", t " << t;
    ASSERT_TRUE(SameQuaternion(slerpOne[i], Q::Slerp(a, b, one))) << "Slerp, one t, element " << i;
    ASSERT_TRUE(SameQuaternion(nlerp[i], Q::Nlerp(a, b, t))) << "Nlerp, element " << i << ", t " << t;
    ASSERT_TRUE(SameQuaternion(nlerpOne[i], Q::Nlerp(a, b, one))) << "Nlerp, one t, element " << i;
  }
  // In place over a and over b.
  std::vector<Q> overA(o.a.begin() + 1, o.a.end()), overB(o.b.begin() + 1, o.b.end());
  Q::SlerpArray(overA.data(), o.b.data() + 1, o.t.data() + 1, overA.data(), n);
  Q::NlerpArray(o.a.data() + 1, overB.data(), o.t.data() + 1, overB.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(SameQuaternion(overA[i], slerp[i])) << "Slerp over a, element " << i;
    ASSERT_TRUE(SameQuaternion(overB[i], nlerp[i])) << "Nlerp over b, element " << i;
  }
}

TYPED_TEST(QuaternionArrays, ProductRotationAndMatrixHaveThePerCallBits) {
  using T = TypeParam;
  using Q = vTQuaternion<T>;
  const QuaternionOperands<T> o = MakeQuaternionOperands<T>(22, 777);
  const std::size_t n = o.a.size();
  ostrel_test::RandomOperands<T> random(23);
  std::vector<vTVector3<T>> vectors;
  std::vector<vTPoint3<T>> points;
  for (std::size_t i = 0; i < n; ++i) {
    const auto value = [&] { return i % 5 == 0 ? random.Special() : random.Ordinary(20); };
    vectors.emplace_back(value(), value(), value());
    points.emplace_back(value(), value(), value());
  }
  std::vector<Q> product(n);
  std::vector<vTVector3<T>> turned(n);
  std::vector<vTPoint3<T>> turnedPoints(n);
  std::vector<vTMatrix44<T, false>> matrices(n);
  Q::MultiplyArray(o.a.data(), o.b.data(), product.data(), n);
  Q::RotateArray(o.b.data(), vectors.data(), turned.data(), n);
  Q::RotateArray(o.b.data(), points.data(), turnedPoints.data(), n);
  Q::ToMatrixArray(o.b.data(), matrices.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(SameQuaternion(product[i], o.a[i] * o.b[i])) << "product, element " << i;
    const vTVector3<T> v = Q::Rotate(o.b[i], vectors[i]);
    ASSERT_TRUE(SameResult(turned[i].x, v.x) && SameResult(turned[i].y, v.y) && SameResult(turned[i].z, v.z))
        << "Rotate, element " << i;
    const vTPoint3<T> p = Q::Rotate(o.b[i], points[i]);
    ASSERT_TRUE(SameResult(turnedPoints[i].x, p.x) && SameResult(turnedPoints[i].y, p.y) &&
                SameResult(turnedPoints[i].z, p.z))
        << "Rotate a point, element " << i;
    const vTMatrix44<T, false> M = Q::ToMatrix(o.b[i]);
    ASSERT_EQ(ostrel_test::FirstMismatch(matrices[i].m, M.m), -1) << "ToMatrix, element " << i;
  }
  // In place: the product over a and over b, the rotation over its input.
  std::vector<Q> overA = o.a, overB = o.b;
  Q::MultiplyArray(overA.data(), o.b.data(), overA.data(), n);
  Q::MultiplyArray(o.a.data(), overB.data(), overB.data(), n);
  std::vector<vTVector3<T>> overVectors = vectors;
  Q::RotateArray(o.b.data(), overVectors.data(), overVectors.data(), n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(SameQuaternion(overA[i], product[i]) && SameQuaternion(overB[i], product[i])) << "in place " << i;
    ASSERT_TRUE(SameResult(overVectors[i].x, turned[i].x) && SameResult(overVectors[i].z, turned[i].z))
        << "Rotate in place, element " << i;
  }
}

// Boxes whose spheres take every path of ComputeEnclosingSphere: ordinary
// ones, rounded corners farther than the half diagonal, corners beyond the
// largest float, NaN and infinite extents or centres, zero and subnormal
// extents.
TEST(EnclosingSpheresArray, EveryBoxHasThePerCallSphere) {
  ostrel_test::RandomOperands<float> random(31);
  const float inf = std::numeric_limits<float>::infinity(), big = std::numeric_limits<float>::max();
  std::vector<vBoxVolume> boxes = {
      vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(1, 2, 3)),
      vBoxVolume(vPoint3f(1e7f, -3e6f, 0.1f), vPoint3f(0.3f, 0.7f, 1e-3f)),
      vBoxVolume(vPoint3f(big, -big, 0), vPoint3f(big, big, 1)),
      vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(std::numeric_limits<float>::quiet_NaN(), 1, 1)),
      vBoxVolume(vPoint3f(inf, 0, 0), vPoint3f(1, 1, 1)),
      vBoxVolume(vPoint3f(0, 0, 0), vPoint3f(inf, 1, 1)),
      vBoxVolume(vPoint3f(-0.0f, 0, 0), vPoint3f(0, 0, 0)),
      vBoxVolume(vPoint3f(1, 1, 1), vPoint3f(std::numeric_limits<float>::denorm_min(), 0, 0)),
  };
  for (int i = 0; i < 500; ++i) {
    const auto value = [&] { return i % 7 == 0 ? random.Special() : random.Ordinary(30); };
    boxes.emplace_back(vPoint3f(value(), value(), value()), vPoint3f(value(), value(), value()));
  }
  std::vector<vSpheref> spheres(boxes.size());
  vBoxVolume::ComputeEnclosingSpheres(boxes.data() + 1, spheres.data(), boxes.size() - 1);
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
    vSpheref expected;
    boxes[i + 1].ComputeEnclosingSphere(expected);
    ASSERT_TRUE(SameResult(spheres[i].radius, expected.radius) && SameResult(spheres[i].center.x, expected.center.x) &&
                SameResult(spheres[i].center.y, expected.center.y) &&
                SameResult(spheres[i].center.z, expected.center.z))
        << "box " << i + 1;
  }
}

}  // namespace

namespace {

// ComposeTRS of the float types runs through the kernel table, a node per
// lane (4, 8 or 16 per step): on every set, every node, whole groups and
// every tail, with infinities, NaN, -0 and subnormals among t, r and s, is
// FromTRS's bits, and nothing outside out[0 .. n) is written.
class ComposeArrays : public ostrel_test::KernelSetTest {
 protected:
  template <typename M, typename Call>
  static void ExpectFromTRSBits(Call call) {
    using T = typename M::value_type;
    ostrel_test::RandomOperands<T> random(41);
    const auto value = [&](int i) { return i % 6 == 0 ? random.Special() : random.Ordinary(10); };
    std::vector<vTVector3<T>> t, s;
    std::vector<vTQuaternion<T>> r;
    for (int i = 0; i < 103; ++i) {
      t.emplace_back(value(i), value(i + 1), value(i + 2));
      s.emplace_back(value(i + 3), value(i), value(i + 4));
      r.push_back({value(i + 5), value(i), value(i + 1), value(i + 2)});
    }
    for (const std::size_t n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 102}) {
      std::vector<M> out(n + 2, M::Scaling(7, 7, 7));
      call(out.data() + 1, t.data() + 1, r.data() + 1, s.data() + 1, n);
      for (std::size_t i = 0; i < n; ++i) {
        const M expected = M::FromTRS(t[i + 1], r[i + 1], s[i + 1]);
        ASSERT_EQ(ostrel_test::FirstMismatch(out[i + 1].m, expected.m), -1) << "node " << i << " of " << n;
      }
      EXPECT_EQ(out[0].m[0], T(7)) << "nothing written before out";
      EXPECT_EQ(out[n + 1].m[0], T(7)) << "nothing written past n";
    }
  }
};

TEST_P(ComposeArrays, EveryNodeHasFromTRSBits) {
  ExpectFromTRSBits<vMatrix44f>(Set().composeTRSF);
  ExpectFromTRSBits<vMatrix44fA>(Set().composeTRSFA);
  // The public call and the double types, with this set installed.
  const ostrel_test::ScopedKernelSet installed(Set());
  ExpectFromTRSBits<vMatrix44f>(vMatrix44f::ComposeTRS);
  ExpectFromTRSBits<vMatrix44d>(vMatrix44d::ComposeTRS);
  ExpectFromTRSBits<vMatrix44dA>(vMatrix44dA::ComposeTRS);
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(ComposeArrays);

// The float product and rotations run through the kernel table, an object
// per lane: on every set, every count (all tails of 4, 8 and 16 lanes), from
// an element that is not at the vector width, in place too, each element has
// the per-call bits and nothing outside out[0 .. n) is written.
class QuaternionKernels : public ostrel_test::KernelSetTest {};

TEST_P(QuaternionKernels, ProductAndRotationsHaveThePerCallBits) {
  using Q = vTQuaternion<float>;
  const QuaternionOperands<float> o = MakeQuaternionOperands<float>(24, 80);
  ostrel_test::RandomOperands<float> random(25);
  std::vector<vTVector3<float>> vectors;
  std::vector<vTPoint3<float>> points;
  for (std::size_t i = 0; i < o.a.size(); ++i) {
    const auto value = [&] { return i % 5 == 0 ? random.Special() : random.Ordinary(20); };
    vectors.emplace_back(value(), value(), value());
    points.emplace_back(value(), value(), value());
  }
  const Q canary = {9, 9, 9, 9};
  const vTVector3<float> canaryVector(9, 9, 9);
  for (const std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 78}) {
    std::vector<Q> product(n + 2, canary), overA(o.a.begin() + 1, o.a.begin() + 1 + n);
    std::vector<vTVector3<float>> turned(n + 2, canaryVector),
        overVectors(vectors.begin() + 1, vectors.begin() + 1 + n);
    std::vector<vTPoint3<float>> turnedPoints(n + 2, vTPoint3<float>(9, 9, 9));
    Set().quaternionProducts(o.a.data() + 1, o.b.data() + 1, product.data() + 1, n);
    Set().rotateVectors(o.b.data() + 1, vectors.data() + 1, turned.data() + 1, n);
    Set().rotatePoints(o.b.data() + 1, points.data() + 1, turnedPoints.data() + 1, n);
    Set().quaternionProducts(overA.data(), o.b.data() + 1, overA.data(), n);
    Set().rotateVectors(o.b.data() + 1, overVectors.data(), overVectors.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const Q& a = o.a[i + 1];
      const Q& b = o.b[i + 1];
      ASSERT_TRUE(SameQuaternion(product[i + 1], a * b)) << "product, element " << i << " of " << n;
      ASSERT_TRUE(SameQuaternion(overA[i], a * b)) << "product in place, element " << i << " of " << n;
      const vTVector3<float> v = Q::Rotate(b, vectors[i + 1]);
      ASSERT_TRUE(SameResult(turned[i + 1].x, v.x) && SameResult(turned[i + 1].y, v.y) &&
                  SameResult(turned[i + 1].z, v.z))
          << "Rotate, element " << i << " of " << n;
      ASSERT_TRUE(SameResult(overVectors[i].x, v.x) && SameResult(overVectors[i].y, v.y) &&
                  SameResult(overVectors[i].z, v.z))
          << "Rotate in place, element " << i << " of " << n;
      const vTPoint3<float> p = Q::Rotate(b, points[i + 1]);
      ASSERT_TRUE(SameResult(turnedPoints[i + 1].x, p.x) && SameResult(turnedPoints[i + 1].y, p.y) &&
                  SameResult(turnedPoints[i + 1].z, p.z))
          << "Rotate a point, element " << i << " of " << n;
    }
    for (const std::size_t i : {std::size_t{0}, n + 1}) {
      ASSERT_TRUE(SameQuaternion(product[i], canary)) << "product written outside, n " << n;
      ASSERT_EQ(turned[i].x, 9.0f) << "Rotate written outside, n " << n;
      ASSERT_EQ(turnedPoints[i].z, 9.0f) << "Rotate of points written outside, n " << n;
    }
  }
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(QuaternionKernels);

}  // namespace

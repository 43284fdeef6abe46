// Bad input that the family suites leave out: operands of the unaligned
// types at every multiple of their element's alignment, rows whose squared
// length underflows, zero normals, infinite extents, and volume operands at
// every float offset. Findings of the fuzzers (fuzz/) become cases here.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "reference/MatrixReference.h"
#include "reference/RandomOperands.h"
#include "reference/VolumeReference.h"
#include "support/FloatControl.h"
#include "support/KernelSetTest.h"
#include "support/ScopedKernelSet.h"
#include "support/VolumeAssertions.h"
#include "support/VolumeTestFloats.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vSphereVolume;
using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTSphere;
using QTR::vTVector3;
using QTR::kernels::KernelSet;
using Point = QTR::vTPoint3<float>;
using Points = std::array<Point, 8>;

// MXCSR on x86-64, FPCR on AArch64 (support/FloatControl.h).
const FloatControl kDefaultControl = ReadFloatControl();

// A matrix result against its reference, naming the first element that differs.
template <typename T>
::testing::AssertionResult SameElements(const T* got, const T* expected) {
  const int i = FirstMismatch(got, expected);
  if (i < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "element " << i << " is " << got[i] << ", expected " << expected[i];
}

// ---- kernels: misaligned operands of the unaligned types --------------------

// A 64-byte aligned arena in which matrices are placed at chosen offsets.
template <typename Matrix>
struct Arena {
  alignas(64) unsigned char bytes[3 * (sizeof(Matrix) + 64)];
  Matrix* At(unsigned slot, unsigned offset) { return new (bytes + slot * (sizeof(Matrix) + 64) + offset) Matrix; }
};

// Each test runs once per kernel set, with the set installed in the table.
class BadInputKernels : public KernelSetTest {};
OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(BadInputKernels);

// The inverse transpose the set binds for Matrix, by its reference.
template <typename Matrix>
void ExpectedInverseTranspose(const KernelSet& set, const Matrix& M, Matrix& out) {
  ReferenceInverseTranspose(InverseTransposeKernelOf<Matrix>(set), M, out);
}

// The unaligned types promise nothing beyond the alignment of T: A, B, M and
// out at every multiple of it below 64 bytes (so on and off every 16- and
// 32-byte boundary), under every set, give the reference's bits.
template <typename Matrix>
void CheckEveryElementOffset(const KernelSet& set) {
  using T = typename Matrix::value_type;
  static_assert(alignof(Matrix) == alignof(T), "an unaligned type");
  RandomOperands<T> random(4242);
  constexpr unsigned kSteps = 64 / sizeof(T);
  for (unsigned step = 0; step < kSteps; ++step) {
    Arena<Matrix> arena;
    Matrix& A = *arena.At(0, step * sizeof(T));
    Matrix& B = *arena.At(1, ((step + 1) % kSteps) * sizeof(T));
    Matrix& out = *arena.At(2, ((step + 3) % kSteps) * sizeof(T));
    random.Matrix(A.m);
    random.Matrix(B.m);
    Matrix expected;
    ReferenceProduct(A.m, B.m, expected.m);
    Matrix::MultiplyAB(out, A, B);
    EXPECT_TRUE(SameElements(out.m, expected.m)) << set.name << " product, offset step " << step;

    random.OrthogonalAffine(B.m, T(0.5), T(8));
    ExpectedInverseTranspose(set, B, expected);
    Matrix::ComputeInverseTransposeTransform(out, B);
    EXPECT_TRUE(SameElements(out.m, expected.m)) << set.name << " inverse transpose, offset step " << step;
  }
}

TEST_P(BadInputKernels, UnalignedTypesAtEveryElementOffset) {
  const ScopedKernelSet installed(Set());
  CheckEveryElementOffset<vTMatrix44<float, false>>(Set());
  CheckEveryElementOffset<vTMatrix44<double, false>>(Set());
}

// ---- kernels: a row whose squared length underflows -------------------------

// Row 1 of R is (tiny, 0, -tiny) with tiny^2 below the smallest subnormal:
// its squared length is 0, so the kernels divide by zero. The nonzero
// elements become infinities of their signs, the zero one NaN, and the
// bottom row turns NaN (infinity or NaN times the zero translation).
template <typename Matrix>
void CheckUnderflowedRow(const KernelSet& set) {
  using T = typename Matrix::value_type;
  const T tiny = std::is_same<T, float>::value ? T(1e-30f) : T(1e-200);
  ASSERT_EQ(tiny * tiny, T(0));
  const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
  // Column-major: element (r, c) at 4c + r.
  Matrix M(1, tiny, 0, 0, /**/ 0, 0, 0, 0, /**/ 0, -tiny, 1, 0, /**/ 0, 0, 0, 1);
  Matrix out;
  Matrix::ComputeInverseTransposeTransform(out, M);
  const T expected[16] = {1, inf, 0, nan, /**/ 0, nan, 0, nan, /**/ 0, -inf, 1, nan, /**/ 0, 0, 0, 1};
  EXPECT_TRUE(SameElements(out.m, expected)) << set.name;
}

TEST_P(BadInputKernels, UnderflowedRowLengthGivesSignedInfinities) {
  const ScopedKernelSet installed(Set());
  CheckUnderflowedRow<vTMatrix44<float, false>>(Set());
  CheckUnderflowedRow<vTMatrix44<float, true>>(Set());
  CheckUnderflowedRow<vTMatrix44<double, false>>(Set());
  CheckUnderflowedRow<vTMatrix44<double, true>>(Set());
}

// ---- kernels: the caller's floating-point environment ------------------------

// The environment belongs to the caller: under every rounding mode, with and
// without flush to zero and denormals are zero, each kernel gives the bits
// of its reference computed under the same environment, and leaves the
// control bits as it found them.
template <typename Matrix>
void CheckUnderEnvironment(const KernelSet& set, FloatControl control) {
  RandomOperands<typename Matrix::value_type> random(static_cast<unsigned>(control ^ control >> 20));
  for (int i = 0; i < 200; ++i) {
    Matrix A, B, out, expected;
    random.Matrix(A.m);
    random.Matrix(B.m);
    WriteFloatControl(control);
    ReferenceProduct(A.m, B.m, expected.m);
    Matrix::MultiplyAB(out, A, B);
    const FloatControl afterProduct = ReadFloatControl();
    WriteFloatControl(kDefaultControl);
    EXPECT_TRUE(SameElements(out.m, expected.m)) << set.name << " product, control " << std::hex << control;
    EXPECT_EQ(afterProduct & kControlBits, control & kControlBits) << set.name << " product changed the control";

    WriteFloatControl(control);
    ExpectedInverseTranspose(set, B, expected);
    Matrix::ComputeInverseTransposeTransform(out, B);
    const FloatControl afterInverse = ReadFloatControl();
    WriteFloatControl(kDefaultControl);
    EXPECT_TRUE(SameElements(out.m, expected.m)) << set.name << " inverse transpose, control " << std::hex << control;
    EXPECT_EQ(afterInverse & kControlBits, control & kControlBits) << set.name << " inverse changed the control";
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_P(BadInputKernels, KernelsFollowTheCallersFloatEnvironment) {
  const ScopedKernelSet installed(Set());
  for (unsigned rounding = 0; rounding < kRoundingModes; ++rounding) {
    for (FloatControl flush : FlushSettings()) {
      const FloatControl control = WithControl(kDefaultControl, rounding, flush);
      CheckUnderEnvironment<vTMatrix44<float, false>>(Set(), control);
      CheckUnderEnvironment<vTMatrix44<float, true>>(Set(), control);
      CheckUnderEnvironment<vTMatrix44<double, false>>(Set(), control);
      CheckUnderEnvironment<vTMatrix44<double, true>>(Set(), control);
    }
  }
}

// ---- volumes: zero normals and infinities -------------------------------------

TEST(BadInputVolumes, ZeroNormalClassifiesByTheConstantTerm) {
  struct Case {
    const char* name;
    Point center;
    float size;  // the radius, and every half extent of the box
    float d;
    float sphereExpected, boxExpected;
  };
  const Case cases[] = {
      {"finite centre: d + r and d", {1, 2, 3}, 2, -1, 1, -1},
      {"infinite centre: 0 * inf", {kInf, 0, 0}, 2, -1, kNaN, kNaN},
      {"NaN centre", {0, kNaN, 0}, 2, -1, kNaN, kNaN},
      {"infinite size: the box's extents are weighted by |n| = 0", {1, 2, 3}, kInf, -1, kInf, kNaN},
  };
  const vTPlane<float> plane(vTVector3<float>(0, 0, 0), 0);
  for (const Case& c : cases) {
    vTPlane<float> p = plane;
    p.d = c.d;
    const vTSphere<float> sphere(c.center, c.size);
    const vSphereVolume sphereVolume(sphere);
    const vBoxVolume box(c.center, Point(c.size, c.size, c.size));
    const float bySphere = sphereVolume.ClassifyBy(p), byBox = box.ClassifyBy(p);
    EXPECT_TRUE(SameResult(bySphere, c.sphereExpected)) << c.name << ": sphere gives " << bySphere;
    EXPECT_TRUE(SameResult(byBox, c.boxExpected)) << c.name << ": box gives " << byBox;
    EXPECT_TRUE(SameResult(bySphere, ReferenceSphereClassify(sphere, p))) << c.name;
    EXPECT_TRUE(SameResult(byBox, ReferenceBoxClassify(ToReference(box), p))) << c.name;
  }
}

// An infinite half extent spans (-inf, inf): its centre h + lo is inf - inf,
// NaN. A point at infinity makes the half extent infinite and, on the side
// away from it, the centre too.
TEST(BadInputVolumes, InfiniteExtentsAndPointsInGrowth) {
  struct Case {
    const char* name;
    vBoxVolume box;
    Point point;
    Point center, dimensions;  // expected; NaN stands for any NaN
  };
  const Case cases[] = {
      {"infinite half extent", vBoxVolume(Point(0, 0, 0), Point(kInf, 1, 1)), Point(0, 0, 0), Point(kNaN, 0, 0),
       Point(kInf, 1, 1)},
      {"points at +inf and -inf", vBoxVolume(Point(0, 0, 0), Point(1, 1, 1)), Point(kInf, -kInf, 0),
       Point(kInf, kNaN, 0), Point(kInf, kInf, 1)},
      {"NaN half extent stays NaN", vBoxVolume(Point(0, 0, 0), Point(kNaN, 1, 1)), Point(5, 0, 0), Point(kNaN, 0, 0),
       Point(kNaN, 1, 1)},
  };
  for (const Case& c : cases) {
    vBoxVolume box = c.box;
    box += c.point;
    ReferenceBox expected = ToReference(c.box);
    ReferenceGrowByPoint(expected, c.point);
    EXPECT_TRUE(SameBox(box, {c.center, c.dimensions})) << c.name;
    EXPECT_TRUE(SameBox(box, expected)) << c.name;
  }
}

// ---- volumes: operands at every float offset ----------------------------------

// The volumes' operands need only the alignment of float: points, the eight
// points, planes, spheres, the float pointers and the matrix of operator*=
// at every 4-byte offset within 64 bytes give the reference's bits.
struct FloatOffsetArena {
  alignas(64) unsigned char bytes[8][sizeof(Points) + 64];
  // A new X in slot `slot`, `offset` bytes past a 64-byte boundary, holding `value`.
  template <typename X>
  X& Place(unsigned slot, unsigned offset, const X& value) {
    static_assert(sizeof(X) <= sizeof(Points), "fits a slot");
    return *new (bytes[slot] + offset) X(value);
  }
};

TEST(BadInputVolumes, OperandsAtEveryFloatOffset) {
  RandomOperands<float> random(777);
  const auto next = [&random] { return random.Mixed(10); };
  const auto nextPoint = [&next] {
    const float x = next(), y = next(), z = next();
    return Point(x, y, z);
  };
  for (unsigned offset = 0; offset < 64; offset += sizeof(float)) {
    FloatOffsetArena arena;
    Points values;
    for (Point& v : values) v = nextPoint();
    vTMatrix44<float, false> transform;
    random.Matrix(transform.m);
    const Point& point = arena.Place(0, offset, nextPoint());
    const Points& points = arena.Place(1, offset, values);
    const auto& matrix = arena.Place(2, offset, transform);
    const auto& plane = arena.Place(3, offset, vTPlane<float>(vTVector3<float>(next(), next(), next()), next()));
    const auto& sphere = arena.Place(4, offset, vTSphere<float>(nextPoint(), next()));
    const Point& center = arena.Place(5, offset, nextPoint());
    const Point& dimensions = arena.Place(6, offset, nextPoint());
    const std::string where = "offset " + std::to_string(offset);

    const vBoxVolume start(&center.x, &dimensions.x);  // the pointer constructor
    EXPECT_TRUE(SameBox(start, {center, dimensions})) << where;
    const ReferenceBox reference = ToReference(start);

    vBoxVolume box = start;
    box += point;
    ReferenceBox expected = reference;
    ReferenceGrowByPoint(expected, point);
    EXPECT_TRUE(SameBox(box, expected)) << "+= point, " << where;

    box = start;
    box += points;
    expected = reference;
    ReferenceGrowByPoints(expected, points);
    EXPECT_TRUE(SameBox(box, expected)) << "+= eight points, " << where;

    const vBoxVolume around(points);
    expected = ReferenceBoxFromPoints(points);
    EXPECT_TRUE(SameBox(around, expected)) << "box around eight points, " << where;

    box = start;
    box *= matrix;
    expected = ReferenceBoxTransform(reference, matrix);
    EXPECT_TRUE(SameBox(box, expected)) << "*= matrix, " << where;

    EXPECT_TRUE(SameResult(start.ClassifyBy(plane), ReferenceBoxClassify(reference, plane)))
        << "box ClassifyBy, " << where;
    const vSphereVolume sphereVolume(sphere);
    EXPECT_TRUE(SameResult(sphereVolume.ClassifyBy(plane), ReferenceSphereClassify(sphere, plane)))
        << "sphere ClassifyBy, " << where;
  }
}

}  // namespace
}  // namespace ostrel_test

// Floating-point exceptions of the volumes and of the default inverse
// transposes: an operation raises exactly the flags that a plain scalar
// evaluation of its documented formula raises, never one from a spare SIMD
// lane (a plane's d, a matrix's bottom row, a neighbouring point). Users who
// debug with traps on (feenableexcept) depend on it.
//
// Clang assumes by default that arithmetic raises nothing and may then
// vectorise or reorder the references; FENV_ACCESS makes it keep their steps.
// WebAssembly raises no floating-point flags at all: nothing to keep there.
#if defined(__clang__) && !defined(__wasm__)
#pragma STDC FENV_ACCESS ON
#endif
#include <fenv.h>
#include <gtest/gtest.h>

// The runs under traps fork a child and turn the traps on with glibc's
// feenableexcept; elsewhere (Windows, musl) they are skipped, saying so.
#if defined(__GLIBC__)
#define OSTREL_TRAPS_IN_A_CHILD 1
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "OstrelMath/BoundingVolumes.h"
#include "reference/MatrixReference.h"
#include "reference/VolumeReference.h"
#include "support/MatrixTestTypes.h"
#include "support/VolumeAssertions.h"
#include "support/VolumeTestFloats.h"

namespace ostrel_test {
namespace {

using QTR::vBoundingVolume;
using QTR::vBoxVolume;
using QTR::vSphereVolume;
using QTR::vTMatrix44;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::bits::FromBits;
using Points8 = std::array<vTPoint3<float>, 8>;
using Matrix = vTMatrix44<float, false>;

const float kMax = std::numeric_limits<float>::max();
const int kTrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

std::string FlagNames(int flags) {
  if (flags == 0) return "none";
  std::string names;
  const struct {
    int flag;
    const char* name;
  } all[] = {{FE_INVALID, "invalid"},
             {FE_DIVBYZERO, "divbyzero"},
             {FE_OVERFLOW, "overflow"},
             {FE_UNDERFLOW, "underflow"},
             {FE_INEXACT, "inexact"}};
  for (const auto& f : all)
    if (flags & f.flag) names += names.empty() ? f.name : std::string("|") + f.name;
  return names;
}

// Everything any volume operation reads. The box is (center, dimensions),
// the sphere (center, radius); "other" is the second box of box + box.
struct Operands {
  vTPoint3<float> center, dimensions;
  float radius;
  vTPoint3<float> otherCenter, otherDimensions;
  vTPoint3<float> point;
  Points8 points;
  vTPlane<float> plane;
  Matrix matrix;
};

// Results go here so that nothing is optimised away.
struct Sink {
  float values[32];
  bool flag;
};

template <typename Value>
void Keep(Sink& sink, const Value& v) {
  static_assert(sizeof(Value) <= sizeof sink.values, "fits");
  std::memcpy(sink.values, static_cast<const void*>(&v), sizeof v);
  asm volatile("" : : "m"(sink) : "memory");
}

vBoxVolume Box(const Operands& o) { return vBoxVolume(o.center, o.dimensions); }
ReferenceBox RefBox(const Operands& o) { return ReferenceBox{o.center, o.dimensions}; }
vSphereVolume Sphere(const Operands& o) { return vSphereVolume(vTSphere<float>(o.center, o.radius)); }

// One exported operation: the library's call and the scalar evaluation of
// its formula (nullptr: a copy or a query without arithmetic, which must
// raise nothing). OSTREL_OPAQUE keeps every one an opaque call, so no operation is
// moved across the flag reads or folded at compile time.
struct Operation {
  const char* name;
  void (*library)(const Operands&, Sink&);
  void (*reference)(const Operands&, Sink&);
};

// GCC: noipa, no inlining nor any conclusion drawn across the call. Clang
// has no noipa; noinline there, with FENV_ACCESS above.
#if defined(__clang__)
#define OSTREL_OPAQUE __attribute__((noinline))
#else
#define OSTREL_OPAQUE __attribute__((noipa))
#endif
#define OSTREL_OP(body) [](const Operands& o, Sink& s) OSTREL_OPAQUE { body; }

// Every exported operation of both volumes. Constructing the operand box or
// sphere is a copy and raises nothing (the copies are rows of this table).
const Operation kOperations[] = {
    {"box(c, h)", OSTREL_OP(Keep(s, vBoxVolume(o.center, o.dimensions))), nullptr},
    {"box(float*, float*)", OSTREL_OP(Keep(s, vBoxVolume(&o.center.x, &o.dimensions.x))), nullptr},
    {"box()", OSTREL_OP((void)o; Keep(s, vBoxVolume())), nullptr},
    {"box(box)", OSTREL_OP(const vBoxVolume b = Box(o); Keep(s, vBoxVolume(b))), nullptr},
    {"box = box", OSTREL_OP(vBoxVolume b; b = Box(o); Keep(s, b)), nullptr},
    {"box(8 points)", OSTREL_OP(Keep(s, vBoxVolume(o.points))), OSTREL_OP(Keep(s, ReferenceBoxFromPoints(o.points)))},
    {"box += point", OSTREL_OP(vBoxVolume b = Box(o); b += o.point; Keep(s, b)),
     OSTREL_OP(ReferenceBox b = RefBox(o); ReferenceGrowByPoint(b, o.point); Keep(s, b))},
    {"box += 8 points", OSTREL_OP(vBoxVolume b = Box(o); b += o.points; Keep(s, b)),
     OSTREL_OP(ReferenceBox b = RefBox(o); ReferenceGrowByPoints(b, o.points); Keep(s, b))},
    {"box += box", OSTREL_OP(vBoxVolume b = Box(o); b += vBoxVolume(o.otherCenter, o.otherDimensions); Keep(s, b)),
     OSTREL_OP(ReferenceBox b = RefBox(o); ReferenceGrowByBox(b, ReferenceBox{o.otherCenter, o.otherDimensions});
               Keep(s, b))},
    {"box += itself", OSTREL_OP(vBoxVolume b = Box(o); b += b; Keep(s, b)),
     OSTREL_OP(ReferenceBox b = RefBox(o); ReferenceGrowByBox(b, b); Keep(s, b))},
    {"box *= matrix", OSTREL_OP(vBoxVolume b = Box(o); b *= o.matrix; Keep(s, b)),
     OSTREL_OP(Keep(s, ReferenceBoxTransform(RefBox(o), o.matrix)))},
    {"box.GetCorners", OSTREL_OP(Keep(s, Box(o).GetCorners())), OSTREL_OP(Keep(s, ReferenceCorners(RefBox(o))))},
    {"box.getCenter", OSTREL_OP(Keep(s, Box(o).getCenter())), nullptr},
    {"box.getDimensions", OSTREL_OP(Keep(s, Box(o).getDimensions())), nullptr},
    {"box.GetBVType", OSTREL_OP(s.flag = Box(o).GetBVType() == vBoundingVolume::eBox), nullptr},
    {"box.ComputeSphere", OSTREL_OP(vTSphere<float> x; Box(o).ComputeSphere(x); Keep(s, x)),
     OSTREL_OP(Keep(s, ReferenceBoxSphere(RefBox(o))))},
    {"box.ClassifyBy", OSTREL_OP(Keep(s, Box(o).ClassifyBy(o.plane))),
     OSTREL_OP(Keep(s, ReferenceBoxClassify(RefBox(o), o.plane)))},
    {"box.Clone", OSTREL_OP(std::unique_ptr<vBoundingVolume> c(Box(o).Clone()); Keep(s, *c)), nullptr},
    {"box.IsNull", OSTREL_OP(s.flag = Box(o).IsNull()),
     OSTREL_OP(s.flag = o.dimensions.x == 0.0f && o.dimensions.y == 0.0f && o.dimensions.z == 0.0f)},
    {"sphere(s)", OSTREL_OP(Keep(s, Sphere(o))), nullptr},
    {"sphere()", OSTREL_OP((void)o; Keep(s, vSphereVolume())), nullptr},
    {"sphere(sphere)", OSTREL_OP(const vSphereVolume v = Sphere(o); Keep(s, vSphereVolume(v))), nullptr},
    {"sphere = sphere", OSTREL_OP(vSphereVolume v; v = Sphere(o); Keep(s, v)), nullptr},
    {"sphere.Create", OSTREL_OP(vSphereVolume v; v.Create(vTSphere<float>(o.center, o.radius)); Keep(s, v)), nullptr},
    {"sphere.GetBVType", OSTREL_OP(s.flag = Sphere(o).GetBVType() == vBoundingVolume::eSphere), nullptr},
    {"sphere.ComputeSphere", OSTREL_OP(vTSphere<float> x; Sphere(o).ComputeSphere(x); Keep(s, x)), nullptr},
    {"sphere.ClassifyBy", OSTREL_OP(Keep(s, Sphere(o).ClassifyBy(o.plane))),
     OSTREL_OP(Keep(s, ReferenceSphereClassify(vTSphere<float>(o.center, o.radius), o.plane)))},
    {"sphere.Clone", OSTREL_OP(std::unique_ptr<vBoundingVolume> c(Sphere(o).Clone()); Keep(s, *c)), nullptr},
    {"sphere.IsNull", OSTREL_OP(s.flag = Sphere(o).IsNull()), OSTREL_OP(s.flag = o.radius == 0.0f)},
};

#undef OSTREL_OP

// The flags that f raises, from a clean state; leaves the state clean.
template <typename F>
int FlagsRaisedBy(F&& f) {
  std::feclearexcept(FE_ALL_EXCEPT);
  f();
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  return raised;
}

int LibraryFlags(const Operation& op, const Operands& o) {
  Sink sink;
  return FlagsRaisedBy([&] { op.library(o, sink); });
}

int ReferenceFlags(const Operation& op, const Operands& o) {
  if (op.reference == nullptr) return 0;
  Sink sink;
  return FlagsRaisedBy([&] { op.reference(o, sink); });
}

std::string Describe(const Operands& o) {
  std::string text = "box " + Show(o.center) + " " + Show(o.dimensions) + ", radius " + std::to_string(o.radius) +
                     ", other box " + Show(o.otherCenter) + " " + Show(o.otherDimensions) + ", point " + Show(o.point) +
                     ", plane " + Show(vTPoint3<float>(o.plane.normal.x, o.plane.normal.y, o.plane.normal.z)) + " d " +
                     std::to_string(o.plane.d) + ", points";
  for (const auto& p : o.points) text += " " + Show(p);
  text += ", matrix";
  for (float x : o.matrix.m) text += " " + std::to_string(x);
  return text;
}

// A rotation whose nine elements are all non-zero (about the axis (1, 2, 3)
// by 0.7 rad), so that an infinite half extent meets no zero in the formula.
Matrix OrdinaryRotation() {
  const double len = std::sqrt(14.0), x = 1 / len, y = 2 / len, z = 3 / len, c = std::cos(0.7), s = std::sin(0.7);
  const double t = 1 - c;
  const double R[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                          {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                          {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  Matrix M = Matrix::kIdentity;
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned k = 0; k < 3; ++k) M(r, k) = static_cast<float>(R[r][k]);
  return M;
}

// Plain operands that raise nothing anywhere: small integers and halves.
Operands Quiet() {
  Operands o;
  o.center = vTPoint3<float>(1, 2, 3);
  o.dimensions = vTPoint3<float>(1, 1, 1);
  o.radius = 1;
  o.otherCenter = vTPoint3<float>(2, 0, -1);
  o.otherDimensions = vTPoint3<float>(0.5f, 1, 2);
  o.point = vTPoint3<float>(4, -1, 0);
  for (unsigned i = 0; i < 8; ++i) o.points[i] = vTPoint3<float>(float(i), float(7 - i), float(i % 3));
  o.plane = MakePlane(0, 0, 1, -5);
  o.matrix = Matrix::kIdentity;
  o.matrix(0, 3) = 4;
  o.matrix(1, 3) = -2;
  return o;
}

// A named case: the operands, the operation it is about, and the flags that
// operation must not raise (on top of matching the formula's flags).
struct NamedCase {
  const char* name;
  const char* operation;
  Operands operands;
  int mustNotRaise;
};

std::vector<NamedCase> NamedCases() {
  std::vector<NamedCase> cases;
  auto add = [&](const char* name, const char* operation, int mustNotRaise, auto&& edit) {
    Operands o = Quiet();
    edit(o);
    cases.push_back({name, operation, o, mustNotRaise});
  };
  // The plane's d sat in the spare lane and met the centre's z.
  add("d = +inf against the unit box", "box.ClassifyBy", FE_ALL_EXCEPT, [](Operands& o) {
    o.center = vTPoint3<float>(0, 0, 0);
    o.dimensions = vTPoint3<float>(1, 1, 1);
    o.plane = MakePlane(0, 0, 1, kInf);
  });
  add("d = +inf against the unit sphere", "sphere.ClassifyBy", FE_ALL_EXCEPT, [](Operands& o) {
    o.center = vTPoint3<float>(0, 0, 0);
    o.plane = MakePlane(0, 0, 1, kInf);
  });
  add("signalling NaN as d", "box.ClassifyBy", 0, [](Operands& o) { o.plane.d = kSignallingNaN; });
  // The spare lanes added the y product to itself.
  add("cx*nx and cy*ny cancel at 2e38", "box.ClassifyBy", FE_ALL_EXCEPT, [](Operands& o) {
    o.center = vTPoint3<float>(-2e38f, 2e38f, 0);
    o.plane = MakePlane(1, 1, 0, 0);
  });
  add("hy*|ny| at 2e38", "box.ClassifyBy", FE_ALL_EXCEPT, [](Operands& o) {
    o.dimensions = vTPoint3<float>(0, 2e38f, 0);
    o.center = vTPoint3<float>(0, 0, 0);
    o.plane = MakePlane(1, 1, 0, 0);
  });
  // The matrix's bottom row sat in the spare lane.
  add("infinite half extent under an ordinary rotation", "box *= matrix", FE_INVALID, [](Operands& o) {
    o.dimensions = vTPoint3<float>(kInf, 1, 1);
    o.matrix = OrdinaryRotation();
  });
  add("signalling NaN at M(3,0)", "box *= matrix", FE_ALL_EXCEPT, [](Operands& o) { o.matrix(3, 0) = kSignallingNaN; });
  add("bottom row sNaN, inf, max, sNaN", "box *= matrix", FE_ALL_EXCEPT, [](Operands& o) {
    o.matrix(3, 0) = kSignallingNaN;
    o.matrix(3, 1) = kInf;
    o.matrix(3, 2) = kMax;
    o.matrix(3, 3) = kSignallingNaN;
  });
  add("infinite centre, zero bottom row", "box *= matrix", FE_INVALID, [](Operands& o) {
    o.center = vTPoint3<float>(kInf, 1, 1);
    o.matrix = OrdinaryRotation();
  });
  add("M(3,2) = 3e38 times cz = 3", "box *= matrix", FE_ALL_EXCEPT, [](Operands& o) { o.matrix(3, 2) = 3e38f; });
  // A point's spare lane was 0 where the box's was its z.
  add("tiny odd z, grown by its own centre", "box += point", FE_ALL_EXCEPT, [](Operands& o) {
    const float z = FromBits(0x00ffffffu);  // 2^-126 * (2 - 2^-23): halving it is inexact
    o.center = vTPoint3<float>(0, 0, z);
    o.dimensions = vTPoint3<float>(0, 0, 0);
    o.point = vTPoint3<float>(0, 0, z);
  });
  // Point 0's spare lane held point 1's x.
  add("point 1's x far from every z", "box += 8 points", FE_ALL_EXCEPT, [](Operands& o) {
    o.center = vTPoint3<float>(0, 0, 3e38f);
    o.dimensions = vTPoint3<float>(0, 0, 0);
    for (auto& p : o.points) p = vTPoint3<float>(0, 0, 3e38f);
    o.points[1].x = -3e38f;
  });
  add("point 1's x far from every z", "box(8 points)", FE_ALL_EXCEPT, [](Operands& o) {
    for (auto& p : o.points) p = vTPoint3<float>(0, 0, 3e38f);
    o.points[1].x = -3e38f;
  });
  add("signalling NaN as point 1's x", "box(8 points)", 0, [](Operands& o) { o.points[1].x = kSignallingNaN; });
  add("signalling NaNs everywhere in a copy", "box.Clone", FE_ALL_EXCEPT, [](Operands& o) {
    o.center = vTPoint3<float>(kSignallingNaN, kSignallingNaN, kSignallingNaN);
    o.dimensions = o.center;
  });
  add("signalling NaN radius in a copy", "sphere.ComputeSphere", FE_ALL_EXCEPT,
      [](Operands& o) { o.radius = kSignallingNaN; });
  add("quiet NaN half extent", "box.IsNull", FE_ALL_EXCEPT, [](Operands& o) { o.dimensions.z = kNaN; });
  return cases;
}

const Operation& Find(const char* name) {
  for (const Operation& op : kOperations)
    if (std::string(op.name) == name) return op;
  ADD_FAILURE() << "no operation " << name;
  return kOperations[0];
}

TEST(VolumeFloatExceptions, NamedCasesRaiseOnlyWhatTheFormulaRaises) {
  for (const NamedCase& c : NamedCases()) {
    const Operation& op = Find(c.operation);
    const int got = LibraryFlags(op, c.operands), expected = ReferenceFlags(op, c.operands);
    EXPECT_EQ(FlagNames(got), FlagNames(expected)) << c.operation << ", " << c.name;
    EXPECT_EQ(got & c.mustNotRaise, 0) << c.operation << ", " << c.name << ": raised " << FlagNames(got);
  }
}

// Values that make spare lanes raise: infinities, NaNs (signalling too),
// values near overflow and underflow, zeros, and ordinary ones.
class HazardousFloats {
 public:
  explicit HazardousFloats(std::uint32_t seed) : engine_(seed), ordinary_(seed ^ 0x5eedu) {}
  float Any() {
    const std::uint32_t r = static_cast<std::uint32_t>(engine_());
    const float sign = (r & 0x10000u) ? -1.0f : 1.0f;
    switch (r % 20) {
      case 0:
        return sign * 0.0f;
      case 1:
        return sign * kInf;
      case 2:
        return kNaN;
      case 3:
        return kSignallingNaN;
      case 4:
        return sign * kMax;
      case 5:
        return sign * ordinary_.Finite(124, 127);  // a sum or a product of two overflows
      case 6:
        return sign * ordinary_.Finite(-126, -120);  // near the smallest normal
      case 7:
        return FromBits(static_cast<std::uint32_t>(engine_() & 0x807fffffu));  // subnormal
      case 8:
        return sign * FromBits(0x00800001u + (static_cast<std::uint32_t>(engine_()) & 0x3ffu) * 2);  // odd, tiny
      case 9:
      case 10:
        return static_cast<float>(static_cast<int>(engine_() % 9) - 4);
      default:
        return ordinary_.Finite(-20, 20);
    }
  }
  // Mostly quiet values, each element hazardous with probability 1/4, so
  // that one bad value in a spare lane is not drowned by the formula's own.
  float Mixed(float quiet) { return engine_() % 4 == 0 ? Any() : quiet; }

 private:
  std::mt19937 engine_;
  RandomFloats ordinary_;
};

Operands RandomOperands(HazardousFloats& f) {
  const Operands q = Quiet();
  Operands o;
  auto mixed = [&](const vTPoint3<float>& p) { return vTPoint3<float>(f.Mixed(p.x), f.Mixed(p.y), f.Mixed(p.z)); };
  o.center = mixed(q.center);
  o.dimensions = mixed(q.dimensions);
  o.radius = f.Mixed(q.radius);
  o.otherCenter = mixed(q.otherCenter);
  o.otherDimensions = mixed(q.otherDimensions);
  o.point = mixed(q.point);
  for (unsigned i = 0; i < 8; ++i) o.points[i] = mixed(q.points[i]);
  o.plane = MakePlane(f.Mixed(0.5f), f.Mixed(-1), f.Mixed(2), f.Mixed(-5));
  const Matrix rotation = OrdinaryRotation();
  for (unsigned i = 0; i < 16; ++i) o.matrix.m[i] = f.Mixed(rotation.m[i]);
  return o;
}

// True when the compiler's scalar a < b raises invalid for a quiet NaN, as
// the C standard's relational operators do. GCC on POWER compiles it as a
// quiet compare (fcmpu), so the references there would not raise what their
// formula raises.
bool ScalarLessSignalsOnQuietNaN() {
  volatile float nan = std::numeric_limits<float>::quiet_NaN(), one = 1.0f;
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile bool less = nan < one;
  static_cast<void>(less);
  return std::fetestexcept(FE_INVALID) != 0;
}

TEST(VolumeFloatExceptions, EveryOperationRaisesWhatItsFormulaRaisesOverRandomOperands) {
  if (!ScalarLessSignalsOnQuietNaN())
    GTEST_SKIP() << "the compiler's scalar < raises nothing for a quiet NaN here: the references' flags are not "
                    "their formula's";
  HazardousFloats floats(20261224u);
  for (int i = 0; i < 20000; ++i) {
    const Operands o = RandomOperands(floats);
    for (const Operation& op : kOperations) {
      const int got = LibraryFlags(op, o), expected = ReferenceFlags(op, o);
      ASSERT_EQ(FlagNames(got), FlagNames(expected)) << op.name << " with " << Describe(o);
    }
  }
}

// ---- under traps ---------------------------------------------------------------

#if defined(OSTREL_TRAPS_IN_A_CHILD)
// Runs f in a child process with the traps of kTrappedExceptions on; true
// when the child ran to its end, false when it died (SIGFPE).
template <typename F>
bool RunsUnderTraps(F&& f) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTrappedExceptions);
    f();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Traps work here: the formula's own 0 * inf kills the child. (Some
// emulators do not deliver floating-point traps; then nothing can be shown.)
bool TrapsAreDelivered() {
  Operands o = Quiet();
  o.dimensions = vTPoint3<float>(kInf, 1, 1);  // the identity's zeros meet the infinity
  const Operation& op = Find("box *= matrix");
  return !RunsUnderTraps([&] {
    Sink sink;
    op.reference(o, sink);
  });
}

#endif

TEST(VolumeFloatExceptions, CasesWhoseFormulaRaisesNothingRunUnderTraps) {
#if !defined(OSTREL_TRAPS_IN_A_CHILD)
  GTEST_SKIP() << "the traps run in a forked child with feenableexcept: glibc only";
#else
  if (!TrapsAreDelivered()) GTEST_SKIP() << "floating-point traps are not delivered here";
  for (const NamedCase& c : NamedCases()) {
    const Operation& op = Find(c.operation);
    if ((ReferenceFlags(op, c.operands) & kTrappedExceptions) != 0) continue;  // the formula itself would trap
    EXPECT_TRUE(RunsUnderTraps([&] {
      Sink sink;
      op.library(c.operands, sink);
    })) << c.operation
        << ", " << c.name << ": the child died under feenableexcept";
  }
#endif
}

// ---- the default inverse transposes never touch M's bottom row ----------------

// The reference reads neither M's bottom row nor anything of out.
template <typename T>
OSTREL_OPAQUE void DefaultInverseTransposeReference(const T* M, T* out) {
  ReferenceInverseTransposeDefault(M, out);
}

template <typename M>
class DefaultInverseTransposeFlags : public ::testing::Test {};
TYPED_TEST_SUITE(DefaultInverseTransposeFlags, AllMatrixTypes, MatrixTypeNames);

// Whatever sits in the bottom row, the default kernel raises the flags of
// the reference, which does not read it: none for an exact M, and for
// random M the same flags as with the bottom row (0, 0, 0, 1).
TYPED_TEST(DefaultInverseTransposeFlags, BottomRowRaisesNothing) {
  using T = typename TypeParam::value_type;
  const T inf = std::numeric_limits<T>::infinity(), big = std::numeric_limits<T>::max();
  const T bottomValues[] = {std::numeric_limits<T>::signaling_NaN(),
                            std::numeric_limits<T>::quiet_NaN(),
                            inf,
                            -inf,
                            big,
                            -std::sqrt(big) * T(2),
                            std::numeric_limits<T>::denorm_min(),
                            std::numeric_limits<T>::min() * T(1.5),
                            T(0)};
  std::mt19937 engine(11);
  std::uniform_real_distribution<T> uniform(T(-8), T(8));
  for (int trial = 0; trial < 4000; ++trial) {
    // Trial 0 is exact (2 * identity, t = (4, 6, -8)) and raises nothing at
    // all; the others are random, an element of R or t sometimes infinite,
    // zero or huge, so that the formula raises flags of its own.
    TypeParam in;
    for (T& x : in.m) x = trial == 0 ? T(0) : uniform(engine);
    if (trial == 0) {
      in(0, 0) = in(1, 1) = in(2, 2) = T(2);
      in(0, 3) = T(4);
      in(1, 3) = T(6);
      in(2, 3) = T(-8);
    } else if (engine() % 3 == 0) {
      const T special[] = {inf, T(0), big, std::numeric_limits<T>::min()};
      in.m[engine() % 15 / 4 * 4 + engine() % 3] = special[engine() % 4];
    }
    for (unsigned c = 0; c < 4; ++c) in(3, c) = bottomValues[engine() % (sizeof bottomValues / sizeof(T))];
    TypeParam out, expected;
    const int got = FlagsRaisedBy([&] { TypeParam::_ComputeInverseTransposeTransformDefault(out, in); });
    const int reference = FlagsRaisedBy([&] { DefaultInverseTransposeReference(in.m, expected.m); });
    ASSERT_EQ(FlagNames(got), FlagNames(reference)) << "trial " << trial;
    if (trial == 0) {
      EXPECT_EQ(got, 0);
    }
  }
}

}  // namespace
}  // namespace ostrel_test

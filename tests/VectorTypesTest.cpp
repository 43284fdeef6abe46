// Vector, point, sphere and plane types: layouts, alignments and every
// constant object, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "OstrelMath/Vectors.h"

namespace ostrel_test {
namespace {

using namespace QTR;

// ---- layouts: whatever can be fixed at compile time --------------------------

template <typename V, typename T, std::size_t N>
constexpr bool kPacked = sizeof(V) == N * sizeof(T) &&
                         std::is_trivially_copyable<V>::value&& std::is_standard_layout<V>::value&& offsetof(V, x) ==
                             0 &&
                         offsetof(V, y) == sizeof(T);

// kPacked pins x and y by offset and the total size to N elements, which leaves no room for
// padding or a hidden pointer. It doesn't look at z or w, so the offsets of those are asserted
// separately below.
static_assert(kPacked<vVec2f, float, 2> && kPacked<vVec2d, double, 2>, "x, y");
static_assert(kPacked<vVec3f, float, 3> && kPacked<vVec3d, double, 3> && kPacked<vVec3u, unsigned, 3>, "x, y, z");
static_assert(kPacked<vPoint3f, float, 3> && kPacked<vPoint3d, double, 3>, "x, y, z");
static_assert(kPacked<vVector3f, float, 3> && kPacked<vVector3d, double, 3>, "x, y, z");
static_assert(kPacked<vVec4f, float, 4> && kPacked<vVec4fA, float, 4>, "x, y, z, w");
static_assert(kPacked<vVec4d, double, 4> && kPacked<vVec4dA, double, 4>, "x, y, z, w");
static_assert(offsetof(vVec3d, z) == 16 && offsetof(vPoint3f, z) == 8 && offsetof(vVector3d, z) == 16, "z");
static_assert(offsetof(vVec4f, z) == 8 && offsetof(vVec4f, w) == 12, "z, w");
static_assert(offsetof(vVec4dA, z) == 16 && offsetof(vVec4dA, w) == 24, "z, w");
// Size and offsets alone can't tell unsigned from int or float, hence the check on the declared
// type of x.
static_assert(sizeof(unsigned int) == 4 && std::is_same<decltype(vVec3u::x), unsigned int>::value, "32-bit unsigned");

static_assert(alignof(vVec2f) == 4 && alignof(vVec2d) == 8, "alignment of T");
static_assert(alignof(vVec3f) == 4 && alignof(vVec3d) == 8 && alignof(vVec3u) == 4, "alignment of T");
static_assert(alignof(vPoint3d) == 8 && alignof(vVector3d) == 8, "alignment of T");
static_assert(alignof(vVec4f) == 4 && alignof(vVec4d) == 8, "unaligned vec4: alignment of T");
// 4 * 4 = 16 and 4 * 8 = 32 bytes. The size stays that of four elements, as kPacked showed, so
// arrays of these types have no gaps.
static_assert(alignof(vVec4fA) == 16 && alignof(vVec4dA) == 32, "aligned vec4: its full size");

// The radius follows the three floats of the centre at 3 * 4 = 12, and a size of 16 rules out tail
// padding. The memcpy of four floats in SphereAndPlaneAreFourFloats relies on this.
static_assert(offsetof(vSpheref, center) == 0 && offsetof(vSpheref, radius) == 12 && sizeof(vSpheref) == 16,
              "centre, then radius");
static_assert(offsetof(vPlanef, normal) == 0 && offsetof(vPlanef, d) == 12 && sizeof(vPlanef) == 16, "normal, then d");
static_assert(sizeof(std::array<vPoint3f, 8>) == 24 * sizeof(float), "eight points: 24 floats");

// The leading char pushes v off offset 0, where any alignment would seem to hold. The compiler
// must then pad up to the next multiple: 15 bytes here, 31 for the double type.
struct HoldsAlignedFloat {
  char before;
  vVec4fA v;
};
struct HoldsAlignedDouble {
  char before;
  vVec4dA v;
};
static_assert(offsetof(HoldsAlignedFloat, v) == 16 && offsetof(HoldsAlignedDouble, v) == 32, "member alignment");

// ---- layouts at run time -----------------------------------------------------

TEST(VectorLayout, EightPointsAreTwentyFourConsecutiveFloats) {
  float raw[24];
  // All 24 values differ and are exact in float, so a swapped or shifted component can't pass by
  // chance and plain equality is enough.
  for (int i = 0; i < 24; ++i) raw[i] = static_cast<float>(i) + 0.5f;
  std::array<vPoint3f, 8> points;
  std::memcpy(points.data(), raw, sizeof raw);
  // Point i must own floats 3i to 3i + 2; point 2, for example, reads 6.5, 7.5 and 8.5.
  for (unsigned i = 0; i < 8; ++i) {
    EXPECT_EQ(points[i].x, raw[3 * i]) << i;
    EXPECT_EQ(points[i].y, raw[3 * i + 1]) << i;
    EXPECT_EQ(points[i].z, raw[3 * i + 2]) << i;
    EXPECT_EQ(static_cast<const void*>(&points[i].x), static_cast<const void*>(&points[0].x + 3 * i)) << i;
  }
}

TEST(VectorLayout, SphereAndPlaneAreFourFloats) {
  const vSpheref sphere(vPoint3f(1.0f, 2.0f, 3.0f), 4.0f);
  const vPlanef plane(vVector3f(5.0f, 6.0f, 7.0f), -8.0f);
  float s[4], p[4];
  std::memcpy(s, &sphere, sizeof s);
  std::memcpy(p, &plane, sizeof p);
  EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(std::vector<float>(p, p + 4), (std::vector<float>{5.0f, 6.0f, 7.0f, -8.0f}));
}

// The alignment is a divisor and must not be zero. Address 4112 passes for 16 but fails for 32,
// with remainder 16.
bool IsAligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

// Tries each kind of storage in turn, because each gets its memory by a different route. The
// caller passes the alignment as a literal, so the check doesn't depend on what alignof(V) claims.
template <typename V>
void ExpectEveryPlacementAligned(std::size_t alignment) {
  SCOPED_TRACE(alignment);
  auto single = std::make_unique<V>();
  EXPECT_TRUE(IsAligned(single.get(), alignment)) << "new V";
  std::unique_ptr<V[]> array(new V[5]);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsAligned(&array[i], alignment)) << "new V[5], element " << i;
  // The elements' memory comes from std::allocator, not from a new-expression on V, so an operator
  // new declared inside V would not help here.
  std::vector<V> vector(7);
  for (const V& v : vector) EXPECT_TRUE(IsAligned(&v, alignment)) << "std::vector element";
  V local[3];
  for (const V& v : local) EXPECT_TRUE(IsAligned(&v, alignment)) << "automatic array element";
  // Holder takes its alignment from its strictest member. Both the padding after the char and the
  // allocation of the whole Holder must be right for v to be aligned.
  struct Holder {
    char before;
    V v;
  };
  auto holder = std::make_unique<Holder>();
  EXPECT_TRUE(IsAligned(&holder->v, alignment)) << "member of a heap object";
}

TEST(VectorLayout, AlignedVec4ObjectsAreAlignedWherever) {
  ExpectEveryPlacementAligned<vVec4fA>(16);
  ExpectEveryPlacementAligned<vVec4dA>(32);
}

// ---- the constant objects ------------------------------------------------------

struct ConstantObject {
  std::string name;
  // Address of the library's own object, not of a copy: the tests read its bytes, compare its
  // identity and check its alignment through it.
  const void* address;
  std::size_t size;
  std::vector<unsigned char> expected;  // the object's bytes
};

// The object must come in by reference, or the stored address would be that of a dead parameter.
// The expected value is a temporary, so its bytes are copied out before it goes away.
template <typename V>
ConstantObject Constant(const char* type, const char* name, const V& object, const V& expected) {
  std::vector<unsigned char> bytes(sizeof(V));
  std::memcpy(bytes.data(), &expected, sizeof(V));
  return {std::string(type) + "::" + name, &object, sizeof(V), bytes};
}

// Builds both the label and the expected value from the names: (vVec2f, kAxisX, 1, 0) becomes
// Constant("vVec2f", "kAxisX", vVec2f::kAxisX, vVec2f(1, 0)).
#define OSTREL_CONSTANT(Type, Name, ...) Constant(#Type, #Name, Type::Name, Type(__VA_ARGS__))
#define OSTREL_VEC2(Type)                                                                                        \
  OSTREL_CONSTANT(Type, kAxis0, 0, 0), OSTREL_CONSTANT(Type, kAxis1, 1, 1), OSTREL_CONSTANT(Type, kAxisX, 1, 0), \
      OSTREL_CONSTANT(Type, kAxisY, 0, 1)
#define OSTREL_AXES3(Type)                                                            \
  OSTREL_CONSTANT(Type, kAxis0, 0, 0, 0), OSTREL_CONSTANT(Type, kAxis1, 1, 1, 1),     \
      OSTREL_CONSTANT(Type, kAxisX, 1, 0, 0), OSTREL_CONSTANT(Type, kAxisY, 0, 1, 0), \
      OSTREL_CONSTANT(Type, kAxisZ, 0, 0, 1)
#define OSTREL_VEC3(Type) OSTREL_AXES3(Type), OSTREL_CONSTANT(Type, kNull, 0, 0, 0)
#define OSTREL_VEC4(Type)                                                                   \
  OSTREL_CONSTANT(Type, kAxis0, 0, 0, 0, 0), OSTREL_CONSTANT(Type, kAxis1, 1, 1, 1, 1),     \
      OSTREL_CONSTANT(Type, kAxisX, 1, 0, 0, 0), OSTREL_CONSTANT(Type, kAxisY, 0, 1, 0, 0), \
      OSTREL_CONSTANT(Type, kAxisZ, 0, 0, 1, 0), OSTREL_CONSTANT(Type, kAxisW, 0, 0, 0, 1)

// Expected values built from integer 0 and 1: positive zeros and exact ones.
const std::vector<ConstantObject>& ConstantObjects() {
  // Built once, on the first call from a test. Only addresses of the constants are kept, so their
  // contents are read when a test compares them, not when the list is made.
  static const std::vector<ConstantObject> objects = {
      OSTREL_VEC2(vVec2f),     OSTREL_VEC2(vVec2d),    OSTREL_VEC3(vVec3f),    OSTREL_VEC3(vVec3d),
      OSTREL_VEC3(vVec3u),     OSTREL_VEC4(vVec4f),    OSTREL_VEC4(vVec4fA),   OSTREL_VEC4(vVec4d),
      OSTREL_VEC4(vVec4dA),    OSTREL_AXES3(vPoint3f), OSTREL_AXES3(vPoint3d), OSTREL_AXES3(vVector3f),
      OSTREL_AXES3(vVector3d),
  };
  return objects;
}

#undef OSTREL_CONSTANT
#undef OSTREL_VEC2
#undef OSTREL_AXES3
#undef OSTREL_VEC3
#undef OSTREL_VEC4

// Two digits per byte in memory order, high half first. On a little-endian machine 1.0f gives
// 0000803f, and -0.0f gives 00000080 against 00000000 for +0.0f, a difference that float equality
// would miss.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

TEST(VectorConstants, EveryObjectHasItsValueBitForBit) {
  // Covers negative zeros and wrong components alike, the vTVec4<double, true>
  // objects filled at load included.
  ASSERT_EQ(ConstantObjects().size(), 4u * 2 + 6u * 3 + 6u * 4 + 5u * 4);
  for (const ConstantObject& c : ConstantObjects()) {
    EXPECT_EQ(Hex(static_cast<const unsigned char*>(c.address), c.size), Hex(c.expected.data(), c.size)) << c.name;
  }
}

TEST(VectorConstants, EveryObjectIsAnObjectOfItsOwn) {
  std::set<const void*> addresses;
  // insert reports false when the address is already in the set, which means that two names refer
  // to one object.
  for (const ConstantObject& c : ConstantObjects()) EXPECT_TRUE(addresses.insert(c.address).second) << c.name;
  // The pair that shares a value and a type.
  EXPECT_NE(&vVec3f::kNull, &vVec3f::kAxis0);
  EXPECT_NE(&vVec3d::kNull, &vVec3d::kAxis0);
  EXPECT_NE(&vVec3u::kNull, &vVec3u::kAxis0);
}

TEST(VectorConstants, AlignedConstantsAreAligned) {
  for (const ConstantObject& c : ConstantObjects()) {
    // rfind with position 0 can match only at the start, so this is a prefix test on the type. The
    // other types promise no more than their element's alignment and are passed over.
    if (c.name.rfind("vVec4dA::", 0) == 0) {
      EXPECT_TRUE(IsAligned(c.address, 32)) << c.name;
    } else if (c.name.rfind("vVec4fA::", 0) == 0) {
      EXPECT_TRUE(IsAligned(c.address, 16)) << c.name;
    }
  }
}

}  // namespace
}  // namespace ostrel_test

// What the public headers promise at compile time: component access in
// constant expressions, the converting constructors of the volumes, the
// underlying type of EBVType, and the members that exist for some matrix types
// only (detected here; tests/compile/MatrixMisuse.cpp checks that misuse does
// not compile).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace {

using namespace QTR;

// ---- component access in constant expressions ----------------------------------

constexpr vVec3f kOneTwoThree(1.0f, 2.0f, 3.0f);
static_assert(kOneTwoThree[1] == 2.0f, "operator[] in a constant expression");

// Writes component `last` through operator[] and reads every component back,
// so a table in the wrong order or a missing component changes the sum.
template <typename V>
constexpr double WeightedComponents(V v, unsigned count) {
  v[count - 1] = 9;
  double sum = 0;
  for (unsigned i = 0; i < count; ++i) sum += (i + 1) * static_cast<double>(v[i]);
  const V& constant = v;
  return sum + static_cast<double>(constant[0]);
}
// (1, 2, 9): 1 + 4 + 27, plus x = 1.
static_assert(WeightedComponents(vVec3f(1, 2, 3), 3) == 33, "vVec3f");
static_assert(WeightedComponents(vVec3d(1, 2, 3), 3) == 33, "vVec3d");
static_assert(WeightedComponents(vVec3u(1, 2, 3), 3) == 33, "vVec3u");
static_assert(WeightedComponents(vPoint3f(1, 2, 3), 3) == 33, "vPoint3f");
static_assert(WeightedComponents(vPoint3d(1, 2, 3), 3) == 33, "vPoint3d");
static_assert(WeightedComponents(vVector3f(1, 2, 3), 3) == 33, "vVector3f");
static_assert(WeightedComponents(vVector3d(1, 2, 3), 3) == 33, "vVector3d");
// (1, 9): 1 + 18, plus 1.
static_assert(WeightedComponents(vVec2f(1, 2), 2) == 20, "vVec2f");
static_assert(WeightedComponents(vVec2d(1, 2), 2) == 20, "vVec2d");
// (1, 2, 3, 9): 1 + 4 + 9 + 36, plus 1.
static_assert(WeightedComponents(vVec4f(1, 2, 3, 4), 4) == 51, "vVec4f");
static_assert(WeightedComponents(vVec4fA(1, 2, 3, 4), 4) == 51, "vVec4fA");
static_assert(WeightedComponents(vVec4d(1, 2, 3, 4), 4) == 51, "vVec4d");
static_assert(WeightedComponents(vVec4dA(1, 2, 3, 4), 4) == 51, "vVec4dA");

// At run time operator[] refers to the member itself, for every type, both
// the mutable and the const form.
template <typename V>
class ComponentAccess : public ::testing::Test {};
using VectorTypes = ::testing::Types<vVec2f, vVec2d, vVec3f, vVec3d, vVec3u, vVec4f, vVec4fA, vVec4d, vVec4dA, vPoint3f,
                                     vPoint3d, vVector3f, vVector3d>;
struct VectorTypeNames {
  template <typename V>
  static std::string GetName(int index) {
    static const char* const kNames[] = {"vVec2f",   "vVec2d",    "vVec3f",   "vVec3d",  "vVec3u",
                                         "vVec4f",   "vVec4fA",   "vVec4d",   "vVec4dA", "vPoint3f",
                                         "vPoint3d", "vVector3f", "vVector3d"};
    return kNames[index];
  }
};
TYPED_TEST_SUITE(ComponentAccess, VectorTypes, VectorTypeNames);

TYPED_TEST(ComponentAccess, IndexRefersToTheMemberInStorageOrder) {
  using T = std::remove_reference_t<decltype(TypeParam::kAxis0[0])>;
  constexpr unsigned count = sizeof(TypeParam) / sizeof(T);
  TypeParam v = TypeParam::kAxis0;
  const TypeParam& constant = v;
  const T* first = &v.x;
  for (unsigned i = 0; i < count; ++i) {
    EXPECT_EQ(&v[i], first + i) << "component " << i;
    EXPECT_EQ(&constant[i], first + i) << "component " << i << ", const";
    v[i] = static_cast<T>(i + 1);
    EXPECT_EQ(first[i], static_cast<T>(i + 1)) << "write through component " << i;
  }
}

// ---- volumes ----------------------------------------------------------------------

static_assert(std::is_same<std::underlying_type_t<vBoundingVolume::EBVType>, int>::value,
              "EBVType is a 32-bit signed integer");
static_assert(std::is_convertible<const vSpheref&, vSphereVolume>::value, "a sphere converts to a sphere volume");
static_assert(std::is_convertible<const std::array<vPoint3f, 8>&, vBoxVolume>::value, "eight points convert to a box");

// The conversions build the same volumes as the direct constructors.
float RadiusOf(const vSphereVolume& volume) { return volume.sphere.radius; }
vPoint3f CenterOf(const vBoxVolume& box) { return box.getCenter(); }

TEST(VolumeConversions, ConvertedVolumesHoldTheirSource) {
  EXPECT_EQ(RadiusOf(vSpheref(vPoint3f(1, 2, 3), 4.0f)), 4.0f);
  const std::array<vPoint3f, 8> points = {vPoint3f(0, 0, 0), vPoint3f(2, 0, 0), vPoint3f(0, 4, 0), vPoint3f(0, 0, 6),
                                          vPoint3f(0, 0, 0), vPoint3f(0, 0, 0), vPoint3f(0, 0, 0), vPoint3f(0, 0, 0)};
  EXPECT_EQ(CenterOf(points), vPoint3f(1, 2, 3));
}

// ---- members of some matrix types only ---------------------------------------------

template <typename M, typename = void>
struct HasIdentity : std::false_type {};
template <typename M>
struct HasIdentity<M, std::void_t<decltype(M(M::kIdentity))>> : std::true_type {};

// Detected by calling them, as a caller would (GCC does not treat taking the
// address of a deleted member of one type as a substitution failure).
template <typename M, typename = void>
struct HasAVXProduct : std::false_type {};
template <typename M>
struct HasAVXProduct<
    M, std::void_t<decltype(M::_MultiplyABAVX(std::declval<const M&>(), std::declval<const M&>(), std::declval<M&>()))>>
    : std::true_type {};
template <typename M, typename = void>
struct HasAVXEntry : std::false_type {};
template <typename M>
struct HasAVXEntry<M, std::void_t<decltype(M::_MultiplyABAVXEntry(std::declval<M&>(), std::declval<const M&>(),
                                                                  std::declval<const M&>()))>> : std::true_type {};
template <typename M, typename = void>
struct HasAVXInverseTranspose : std::false_type {};
template <typename M>
struct HasAVXInverseTranspose<
    M, std::void_t<decltype(M::_ComputeInverseTransposeTransformAVX(std::declval<M&>(), std::declval<const M&>()))>>
    : std::true_type {};
template <typename M>
constexpr bool kHasAVXKernels = HasAVXProduct<M>::value&& HasAVXEntry<M>::value&& HasAVXInverseTranspose<M>::value;
template <typename M>
constexpr bool kHasAnyAVXKernel = HasAVXProduct<M>::value || HasAVXEntry<M>::value || HasAVXInverseTranspose<M>::value;

static_assert(HasIdentity<vMatrix44f>::value && HasIdentity<vMatrix44d>::value, "unaligned types: kIdentity");
static_assert(!HasIdentity<vMatrix44fA>::value && !HasIdentity<vMatrix44dA>::value, "aligned types: none");
static_assert(kHasAVXKernels<vMatrix44d> && kHasAVXKernels<vMatrix44dA>, "double types: the AVX kernels");
static_assert(!kHasAnyAVXKernel<vMatrix44f> && !kHasAnyAVXKernel<vMatrix44fA>, "float types: no AVX kernel");

}  // namespace

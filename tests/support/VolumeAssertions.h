// Comparisons of the volume suites: points and boxes under the kernels'
// rule (same bits, any NaN for a NaN), values stored bit for bit, and the
// small constructors they build operands with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

#include "OstrelMath/BoundingVolumes.h"
#include "reference/MatrixReference.h"
#include "reference/VolumeReference.h"

namespace ostrel_test {

static_assert(sizeof(QTR::vTPoint3<float>) == 3 * sizeof(float), "a point is three consecutive floats");

inline std::string Show(const QTR::vTPoint3<float>& p) {
  std::ostringstream out;
  out.precision(9);
  out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return out.str();
}

/// The same bits on every axis, any NaN matching any NaN.
inline ::testing::AssertionResult SamePoint(const QTR::vTPoint3<float>& got, const QTR::vTPoint3<float>& expected) {
  const int axis = ostrel_test::FirstMismatch(&got.x, &expected.x, 3);
  if (axis < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Show(got) << ", expected " << Show(expected) << " (axis " << axis
                                       << ")";
}

inline ::testing::AssertionResult SameBox(const QTR::vBoxVolume& got, const ostrel_test::ReferenceBox& expected) {
  ::testing::AssertionResult centre = SamePoint(got.center, expected.center);
  if (!centre) return centre << " in the centre";
  ::testing::AssertionResult half = SamePoint(got.dimensions, expected.dimensions);
  if (!half) return half << " in the half extents";
  return ::testing::AssertionSuccess();
}

/// Every bit the same, NaN payloads and signs included: what copies promise.
template <typename Value>
::testing::AssertionResult BitsEqual(const Value& got, const Value& expected) {
  static_assert(std::is_trivially_copyable<Value>::value && sizeof(Value) % 4 == 0, "a run of 32-bit values");
  if (std::memcmp(&got, &expected, sizeof got) == 0) return ::testing::AssertionSuccess();
  auto words = [](const Value& v) {
    std::uint32_t w[sizeof(Value) / 4];
    std::memcpy(w, &v, sizeof w);
    std::ostringstream out;
    out << std::hex;
    for (std::uint32_t x : w) out << " " << x;
    return out.str();
  };
  return ::testing::AssertionFailure() << "bits" << words(got) << ", expected" << words(expected);
}

inline ostrel_test::ReferenceBox ToReference(const QTR::vBoxVolume& box) {
  return ostrel_test::ReferenceBox{box.center, box.dimensions};
}

inline QTR::vTPlane<float> MakePlane(float nx, float ny, float nz, float d) {
  return QTR::vTPlane<float>(QTR::vTVector3<float>(nx, ny, nz), d);
}

}  // namespace ostrel_test

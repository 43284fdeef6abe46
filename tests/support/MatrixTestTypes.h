// What the matrix suites share: the type lists, the names GoogleTest prints
// for them, a loop over the four types for the suites parameterised by
// kernel set, and affine matrices written as rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "OstrelMath/Matrix44.h"

namespace ostrel_test {

using AllMatrixTypes = ::testing::Types<QTR::vTMatrix44<float, false>, QTR::vTMatrix44<float, true>,
                                        QTR::vTMatrix44<double, false>, QTR::vTMatrix44<double, true>>;

struct MatrixTypeNames {
  template <typename M>
  static std::string GetName(int) {
    return std::string(std::is_same<typename M::value_type, float>::value ? "float" : "double") +
           (alignof(M) > sizeof(typename M::value_type) ? "Aligned" : "");
  }
};

/// The type as the library writes it, for messages.
template <typename M>
std::string MatrixTypeName() {
  return std::string("vTMatrix44<") + (std::is_same<typename M::value_type, float>::value ? "float" : "double") +
         (alignof(M) > sizeof(typename M::value_type) ? ", true>" : ", false>");
}

/// Stands for the matrix type M in a generic lambda: `using M = typename decltype(tag)::type`.
template <typename M>
struct MatrixType {
  using type = M;
};

/// Calls visit(MatrixType<M>{}) for each of the four matrix types, with the
/// type's name on every failure reported meanwhile.
template <typename Visit>
void ForEachMatrixType(Visit&& visit) {
  auto one = [&](auto tag) {
    SCOPED_TRACE(MatrixTypeName<typename decltype(tag)::type>());
    visit(tag);
  };
  one(MatrixType<QTR::vTMatrix44<float, false>>{});
  one(MatrixType<QTR::vTMatrix44<float, true>>{});
  one(MatrixType<QTR::vTMatrix44<double, false>>{});
  one(MatrixType<QTR::vTMatrix44<double, true>>{});
}

/// An affine matrix from the rows of its 3x3 block followed by the
/// translation, written as three rows of four; bottom row (0, 0, 0, 1).
template <typename M>
M Affine(const std::vector<typename M::value_type>& rowMajor3x4) {
  M m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = rowMajor3x4[4 * r + c];
  m(3, 0) = m(3, 1) = m(3, 2) = 0;
  m(3, 3) = 1;
  return m;
}

}  // namespace ostrel_test

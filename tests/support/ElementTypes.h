// The two element types of the typed suites, with names for their output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace ostrel_test {

using Elements = ::testing::Types<float, double>;

struct ElementNames {
  template <typename T>
  static std::string GetName(int) {
    return std::is_same<T, float>::value ? "float" : "double";
  }
};

}  // namespace ostrel_test

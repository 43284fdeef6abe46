// The library as a host finds it: opened by its path, the marker looked up
// by its unmangled name, and no module right after loading. This program
// never initialises the module, so its record is as loading left it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "OstrelKernel/Module.h"

#ifndef OSTREL_MATH_LIBRARY_PATH
#error "OSTREL_MATH_LIBRARY_PATH names libOstrelMath.so in the build tree"
#endif

namespace ostrel_test {
namespace {

class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(OSTREL_MATH_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
  }
  void* Find(const char* name) { return dlsym(handle_, name); }

  void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, MarkerIsFoundByItsUnmangledNameAndReturnsOne) {
  void* marker = Find("HALVORA_TARN_INTERNAL_OstrelMath");
  ASSERT_NE(marker, nullptr) << dlerror();
  EXPECT_EQ(reinterpret_cast<int (*)()>(marker)(), 1);
  EXPECT_EQ(Find("_Z32HALVORA_TARN_INTERNAL_OstrelMathv"), nullptr) << "the marker must not be mangled";
}

TEST_F(LoadedLibrary, NoModuleRightAfterLoading) {
  // Through the exported names that other modules link against.
  void* isInitialized = Find("_ZN3QTR11vMathModule13IsInitializedEv");
  void* record = Find("_ZN3QTR11vMathModule6s_DataE");
  ASSERT_NE(isInitialized, nullptr) << dlerror();
  ASSERT_NE(record, nullptr) << dlerror();
  EXPECT_FALSE(reinterpret_cast<bool (*)()>(isInitialized)());
  const auto* data = static_cast<const QTR::vModule::StaticData*>(record);
  EXPECT_EQ(data->pModule, nullptr);
  EXPECT_FALSE(data->bInitialized);
}

}  // namespace
}  // namespace ostrel_test

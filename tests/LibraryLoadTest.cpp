// The library as a host finds it: opened by its path, the marker looked up
// by its unmangled name, and no module right after loading. This program
// never initialises the module, so its record is as loading left it. On
// Windows through LoadLibrary and GetProcAddress (MinGW-w64 mangles as ELF
// does, so the exported names are the same).
#include <gtest/gtest.h>

#include <string>

#include "OstrelKernel/Module.h"

// Last: windows.h defines S_OK and the E_ codes as macros.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#ifndef OSTREL_MATH_LIBRARY_PATH
#error "OSTREL_MATH_LIBRARY_PATH names the library in the build tree (on Windows the DLL's file name)"
#endif

namespace ostrel_test {
namespace {

#if defined(_WIN32)
using LibraryHandle = HMODULE;
LibraryHandle Open(const char* path) { return LoadLibraryA(path); }
void Close(LibraryHandle handle) { FreeLibrary(handle); }
void* Symbol(LibraryHandle handle, const char* name) { return reinterpret_cast<void*>(GetProcAddress(handle, name)); }
std::string LastError() { return "error " + std::to_string(GetLastError()); }
#else
using LibraryHandle = void*;
LibraryHandle Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void Close(LibraryHandle handle) { dlclose(handle); }
void* Symbol(LibraryHandle handle, const char* name) { return dlsym(handle, name); }
std::string LastError() {
  const char* error = dlerror();
  return error ? error : "";
}
#endif

class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = Open(OSTREL_MATH_LIBRARY_PATH);
    ASSERT_NE(handle_, nullptr) << LastError();
  }
  void TearDown() override {
    if (handle_ != nullptr) Close(handle_);
  }
  void* Find(const char* name) { return Symbol(handle_, name); }

  LibraryHandle handle_ = nullptr;
};

TEST_F(LoadedLibrary, MarkerIsFoundByItsUnmangledNameAndReturnsOne) {
  void* marker = Find("HALVORA_TARN_INTERNAL_OstrelMath");
  ASSERT_NE(marker, nullptr) << LastError();
  EXPECT_EQ(reinterpret_cast<int (*)()>(marker)(), 1);
  EXPECT_EQ(Find("_Z32HALVORA_TARN_INTERNAL_OstrelMathv"), nullptr) << "the marker must not be mangled";
}

TEST_F(LoadedLibrary, NoModuleRightAfterLoading) {
  // Through the exported names that other modules link against.
  void* isInitialized = Find("_ZN3QTR11vMathModule13IsInitializedEv");
  void* record = Find("_ZN3QTR11vMathModule6s_DataE");
  ASSERT_NE(isInitialized, nullptr) << LastError();
  ASSERT_NE(record, nullptr) << LastError();
  EXPECT_FALSE(reinterpret_cast<bool (*)()>(isInitialized)());
  const auto* data = static_cast<const QTR::vModule::StaticData*>(record);
  EXPECT_EQ(data->pModule, nullptr);
  EXPECT_FALSE(data->bInitialized);
}

}  // namespace
}  // namespace ostrel_test

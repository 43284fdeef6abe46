// Loads the library as a host does (dlopen) and fails when loading changed
// the floating-point control register: MXCSR on x86-64, FPCR on AArch64. A
// library linked with crtfastmath.o (a -ffast-math link) sets flush-to-zero
// (x86: and denormals-are-zero; AArch64: FPCR.FZ, which flushes inputs and
// results) for the whole process, and every subnormal result of the host
// changes.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

#if defined(__x86_64__)
constexpr const char* kRegister = "MXCSR";
// Round to nearest, every exception masked, no flush-to-zero, no
// denormals-are-zero: what a process starts with.
constexpr std::uint64_t kProcessDefault = 0x1f80;
// The exception flags (bits 0-5) record what ran before, not a setting.
constexpr std::uint64_t kControlBits = ~std::uint64_t{0x3f};
std::uint64_t ReadControl() { return _mm_getcsr(); }
void ReportFlush(std::uint64_t after) {
  std::fprintf(stderr, "loading the library changed MXCSR (flush-to-zero %s, denormals-are-zero %s)\n",
               (after & 0x8000) ? "on" : "off", (after & 0x0040) ? "on" : "off");
}
#elif defined(__aarch64__)
constexpr const char* kRegister = "FPCR";
// Round to nearest, no trap enabled, no flush-to-zero, IEEE NaNs: what a
// process starts with. FPCR holds settings only (the flags are in FPSR).
constexpr std::uint64_t kProcessDefault = 0;
constexpr std::uint64_t kControlBits = ~std::uint64_t{0};
std::uint64_t ReadControl() {
  std::uint64_t value;
  __asm__ volatile("mrs %0, fpcr" : "=r"(value));
  return value;
}
void ReportFlush(std::uint64_t after) {
  std::fprintf(stderr, "loading the library changed FPCR (flush-to-zero %s, default NaN %s)\n",
               (after >> 24 & 1) ? "on" : "off", (after >> 25 & 1) ? "on" : "off");
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s path/to/libOstrelMath.so\n", argv[0]);
    return 2;
  }
  const std::uint64_t before = ReadControl();
  if ((before & kControlBits) != kProcessDefault) {
    std::fprintf(stderr, "%s is 0x%04llx before loading, not 0x%04llx: this program itself was changed\n", kRegister,
                 static_cast<unsigned long long>(before), static_cast<unsigned long long>(kProcessDefault));
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  const std::uint64_t after = ReadControl();
  std::printf("%s 0x%04llx before loading %s, 0x%04llx after\n", kRegister, static_cast<unsigned long long>(before),
              argv[1], static_cast<unsigned long long>(after));
  dlclose(library);
  if ((after & kControlBits) != (before & kControlBits)) {
    ReportFlush(after);
    return 1;
  }
  return 0;
}

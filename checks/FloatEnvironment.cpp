// Loads the library as a host does (dlopen) and fails when loading changed
// the floating-point control register MXCSR: a library linked with
// crtfastmath.o (a -ffast-math link) sets flush-to-zero and
// denormals-are-zero for the whole process, and every subnormal result of
// the host changes.
#include <dlfcn.h>
#include <xmmintrin.h>

#include <cstdio>

namespace {

// Round to nearest, every exception masked, no flush-to-zero, no
// denormals-are-zero: what a process starts with.
constexpr unsigned kProcessDefault = 0x1f80;
// The exception flags (bits 0-5) record what ran before, not a setting.
constexpr unsigned kControlBits = ~0x3fu;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s path/to/libOstrelMath.so\n", argv[0]);
    return 2;
  }
  const unsigned before = _mm_getcsr();
  if ((before & kControlBits) != kProcessDefault) {
    std::fprintf(stderr, "MXCSR is 0x%04x before loading, not 0x%04x: this program itself was changed\n", before,
                 kProcessDefault);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 2;
  }
  const unsigned after = _mm_getcsr();
  std::printf("MXCSR 0x%04x before loading %s, 0x%04x after\n", before, argv[1], after);
  dlclose(library);
  if ((after & kControlBits) != (before & kControlBits)) {
    std::fprintf(stderr, "loading the library changed MXCSR (flush-to-zero %s, denormals-are-zero %s)\n",
                 (after & 0x8000) ? "on" : "off", (after & 0x0040) ? "on" : "off");
    return 1;
  }
  return 0;
}

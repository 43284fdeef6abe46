// Empty functions for the floor rows (see EmptyCalls.h). Corners is
// returned uninitialised on purpose: writing it would be work.
#include "EmptyCalls.h"

namespace ostrel_bench_floor {
namespace {
void EmptyProductBody(void*, const void*, const void*) {}
void EmptyInverseTransposeBody(void*, const void*) {}
}  // namespace

EmptyProductFunction emptyProduct = &EmptyProductBody;
EmptyInverseTransposeFunction emptyInverseTranspose = &EmptyInverseTransposeBody;

void* EmptyUpdate(void* self, const void*) { return self; }
float EmptyClassify(const void*, const void*) { return 0.0f; }
// GCC warns that c may be used uninitialised; Clang has no such warning
// (and -Werror rejects an unknown one).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
Corners EmptyCorners(const void*) {
  Corners c;
  return c;
}
Quaternion4f EmptyQuaternionProduct(const Quaternion4f&, const Quaternion4f&) {
  Quaternion4f q;
  return q;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace ostrel_bench_floor

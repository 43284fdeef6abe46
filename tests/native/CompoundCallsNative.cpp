// The calls of CompoundCalls.inc, built as a careless consumer would be:
// -O3 -march=native -ffast-math -ffp-contract=fast (compile flags only; the
// program is not linked with -ffast-math, which would set flush-to-zero for
// the whole process and change the plain unit's results too).
#if !defined(__FAST_MATH__)
#error "this unit must be built with -ffast-math"
#endif

#include "CompoundCalls.h"
#include "CompoundCalls.inc"

void ostrel_native::CallEverythingNative(const Operands& in, std::vector<unsigned char>& out) {
  CallEverything(in, out);
}

// The calls of CompoundCalls.inc, built with the project's plain flags.
#include "CompoundCalls.h"
#include "CompoundCalls.inc"

void ostrel_native::CallEverythingPlain(const Operands& in, std::vector<unsigned char>& out) {
  CallEverything(in, out);
}

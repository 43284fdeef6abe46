// One call of every compound function of the library (more than one
// rounding step: trigonometry, vector algebra, builders, inverses,
// transforms, products, volumes), made from two units of one program: one
// built plainly, one built as a careless consumer would be
// (-O3 -march=native -ffast-math -ffp-contract=fast). The results' bytes
// must agree: the library's bits do not depend on how its caller is built.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel_native {

/// Finite operands for the calls, made by the plain test program.
struct Operands {
  float f[64];
  double d[64];
};

/// Appends the bytes of every result to `out`.
void CallEverythingPlain(const Operands& in, std::vector<unsigned char>& out);
void CallEverythingNative(const Operands& in, std::vector<unsigned char>& out);

}  // namespace ostrel_native

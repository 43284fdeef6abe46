// Quad: the binary128 type (113-bit significand) of the accuracy references.
// On x86-64 that is GCC's and Clang's __float128; on AArch64 Linux long
// double is binary128 itself. A platform whose long double is double (64-bit
// ARM on macOS or Windows) has no such built-in type: its references would
// need a software binary128 (GCC's _Float128 with libquadmath or libgcc's
// soft-float routines) or exact rational arithmetic.
#pragma once

#include <cfloat>

namespace ostrel_test {

#if defined(__x86_64__)
using Quad = __float128;
#elif LDBL_MANT_DIG == 113
using Quad = long double;
#else
#error "the accuracy references need a binary128 type: long double is not one here (see Quad.h)"
#endif

}  // namespace ostrel_test

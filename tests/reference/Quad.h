// Quad: the binary128 type (113-bit significand) of the accuracy references.
// Where long double is binary128 itself (AArch64, RISC-V and s390x Linux,
// wasm32), it is long double; on x86-64, whose long double is the 80-bit
// format, and on POWER, whose long double is double-double (106 bits, not
// one rounding per operation), it is GCC's and Clang's __float128 (the
// functions from libquadmath). A platform whose long double is double (64-bit
// ARM on macOS or Windows) has no such built-in type: its references would
// need a software binary128 (GCC's _Float128 with libquadmath or libgcc's
// soft-float routines) or exact rational arithmetic.
#pragma once

#include <cfloat>

namespace ostrel_test {

#if LDBL_MANT_DIG == 113 && !defined(__x86_64__)
using Quad = long double;
#elif defined(__x86_64__) || defined(__FLOAT128__)
#define OSTREL_TEST_QUAD_IS_FLOAT128 1
using Quad = __float128;
#else
#error "the accuracy references need a binary128 type: long double is not one here (see Quad.h)"
#endif

}  // namespace ostrel_test

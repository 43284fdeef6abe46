/// \file
/// The library's own sine and cosine: fixed argument reduction and fixed
/// polynomials, compiled inside the library, so that a rotation built from
/// them has the same bits with every C library, compiler and set of flags.
///
/// \code
/// float s, c;
/// SinCos(0.5f, s, c);   // the same bits with glibc, musl or any other C library
/// \endcode
#pragma once

#include "OstrelMath/Export.h"

namespace QTR {

// Every function below is within 1 ulp of the true value for every finite
// argument (the tests hold them to that against quad precision: float over
// every binade, double over |x| <= 2^20 plus the arguments nearest to
// multiples of pi/2). Infinities and NaN give NaN. The results are stated for
// round-to-nearest; the caller's rounding mode is used as it is.
//
// Worst errors measured against quad precision: the float functions 0.500
// ulp over every float; the double functions, at every float taken as a
// double argument, Sin 0.793 ulp at 0x1.4d10dp+47 and Cos 0.791 ulp at
// 0x1.21d582p+93; random doubles below 2^20 reached 0.769 (Sin) and 0.749
// (Cos), above 2^20 0.752 and 0.759.
//
// Subnormal arguments and -ffast-math: a program *linked* with -ffast-math
// gets a start-up file from GCC and Clang that turns on flush-to-zero and
// denormals-are-zero before main, for every thread and library of the
// process. Subnormal arguments then read as zero: Sin(0x1p-1074) gives +0
// instead of 0x1p-1074, Sin(0x1p-149f) gives +0, and subnormal results are
// flushed. The library is linked without it and never changes the setting;
// compile with -ffast-math if you must, but link without it.
//
// Method. |x| <= pi/4 goes straight to the polynomials. Above, x is reduced
// to r = x - n*pi/2 with |r| <= pi/4 (a little more at the rounding of n),
// carried as a sum of two doubles: below 2^20 with pi/2 split into three
// 33-bit parts and a 53-bit tail (Cody-Waite, every step an exact product
// and an error-free sum), from 2^20 up with 1216 bits of 2/pi in integer
// arithmetic (Payne-Hanek). sin r and cos r are odd and even polynomials of
// degree 13 and 14 (minimax on [-pi/4, pi/4]), and n mod 4 picks the one and
// the sign. The float functions are the double ones rounded once to float.

/// sin x, within 1 ulp.
OSTREL_MATH_API double Sin(double x);
/// cos x, within 1 ulp.
OSTREL_MATH_API double Cos(double x);
/// sin x and cos x with one reduction: the same bits as Sin and Cos.
OSTREL_MATH_API void SinCos(double x, double& sine, double& cosine);
/// sin x, within 1 ulp (double rounded once to float).
OSTREL_MATH_API float Sin(float x);
/// cos x, within 1 ulp (double rounded once to float).
OSTREL_MATH_API float Cos(float x);
/// sin x and cos x with one reduction: the same bits as Sin and Cos.
OSTREL_MATH_API void SinCos(float x, float& sine, float& cosine);

}  // namespace QTR

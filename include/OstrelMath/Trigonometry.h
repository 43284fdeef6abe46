/// \file
/// The library's own sine, cosine and their inverses: fixed argument
/// reduction and fixed polynomials, compiled inside the library, so that a
/// rotation built from them, or an angle read back from one, has the same
/// bits with every C library, compiler and set of flags.
///
/// \code
/// float s, c;
/// SinCos(0.5f, s, c);                 // the same bits with any C library
/// double heading = Atan2(0.3, -0.8);  // in (-pi, pi], the same bits everywhere
/// \endcode
#pragma once

#include <cstddef>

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

// The inverse functions are within 1 ulp of the true value for every
// argument (measured against quad precision over every binade, all
// quadrants, uniformly over [-1, 1], next to +-1 and densely just above
// |x| = 1/2). The worst errors, at or above the worst found: double Asin
// 0.70 ulp and Acos 0.66 (a search of 4 * 10^9 arguments over [-1, 1],
// most of them in 1/2 < |x| < 3/4 where the errors are largest, found
// 0.682 at 0x1.0017d7eae76a1p-1 and 0.648 at 0x1.2c06028993c33p-1), Atan
// and Atan2 0.51 (0.502 found); float 0.501 (0.500 found: the double
// result rounded once). Outside [-1, 1]
// Asin and Acos give NaN; NaN gives NaN. Atan2 gives the C standard's
// special values: atan2(+-0, +0) = +-0, atan2(+-0, -0) = +-pi,
// atan2(y, +-0) = +-pi/2 for y != 0, atan2(+-inf, +inf) = +-pi/4,
// atan2(+-inf, -inf) = +-3pi/4, atan2(+-y, -inf) = +-pi and
// atan2(+-y, +inf) = +-0 for finite y.
//
// Method. Asin and Acos: for |x| <= 1/2, asin x = x + x * w P(w) with
// w = x^2 and P a degree-12 polynomial fitted to the tail; above, with
// z = (1 - |x|)/2 (exact) and r = sqrt(z) carried to twice double
// precision, asin|x| = pi/2 - 2 asin r and acos x = 2 asin r (x > 0) or
// pi - 2 asin r, the sums carried as two doubles. Atan(x) = Atan2(x, 1);
// Atan2 is the angle of the point (x, y): with 0 <= n <= d the smaller and
// larger of |x| and |y|, atan(n/d) = atan(c) + atan((n - c d)/(d + c n))
// for c the multiple of 1/8 nearest n/d, the second argument below 1/16
// and its arctangent a Taylor series to degree 15, every intermediate a sum
// of two doubles, placed in the quadrant and rounded once. The float
// functions do the same in double and round once to float (Atan2's in
// plain double).

/// arcsin x in [-pi/2, pi/2], within 1 ulp.
OSTREL_MATH_API double Asin(double x);
/// arccos x in [0, pi], within 1 ulp.
OSTREL_MATH_API double Acos(double x);
/// arctan x in [-pi/2, pi/2], within 1 ulp; the same bits as Atan2(x, 1).
OSTREL_MATH_API double Atan(double x);
/// The angle of the point (x, y) in [-pi, pi], within 1 ulp.
OSTREL_MATH_API double Atan2(double y, double x);
/// arcsin x in [-pi/2, pi/2], within 1 ulp.
OSTREL_MATH_API float Asin(float x);
/// arccos x in [0, pi], within 1 ulp.
OSTREL_MATH_API float Acos(float x);
/// arctan x in [-pi/2, pi/2], within 1 ulp; the same bits as Atan2(x, 1).
OSTREL_MATH_API float Atan(float x);
/// The angle of the point (x, y) in [-pi, pi], within 1 ulp.
OSTREL_MATH_API float Atan2(float y, float x);

// Over arrays, for float and double: element i of every output is exactly
// the per-call function of element i of the inputs (the same bits, the same
// NaN for bad input), for any n (0 touches nothing) and any alignment. An
// output may be an input element over element (out == x: in place) but must
// not overlap it otherwise, and the two outputs of SinCos must not overlap
// each other; Debug builds of the library assert both rules.

/// out[i] = Sin(x[i]).
OSTREL_MATH_API void Sin(const double* x, double* out, std::size_t n);
/// out[i] = Cos(x[i]).
OSTREL_MATH_API void Cos(const double* x, double* out, std::size_t n);
/// SinCos(x[i], sine[i], cosine[i]).
OSTREL_MATH_API void SinCos(const double* x, double* sine, double* cosine, std::size_t n);
/// out[i] = Asin(x[i]).
OSTREL_MATH_API void Asin(const double* x, double* out, std::size_t n);
/// out[i] = Acos(x[i]).
OSTREL_MATH_API void Acos(const double* x, double* out, std::size_t n);
/// out[i] = Atan(x[i]).
OSTREL_MATH_API void Atan(const double* x, double* out, std::size_t n);
/// out[i] = Atan2(y[i], x[i]).
OSTREL_MATH_API void Atan2(const double* y, const double* x, double* out, std::size_t n);
/// out[i] = Sin(x[i]).
OSTREL_MATH_API void Sin(const float* x, float* out, std::size_t n);
/// out[i] = Cos(x[i]).
OSTREL_MATH_API void Cos(const float* x, float* out, std::size_t n);
/// SinCos(x[i], sine[i], cosine[i]).
OSTREL_MATH_API void SinCos(const float* x, float* sine, float* cosine, std::size_t n);
/// out[i] = Asin(x[i]).
OSTREL_MATH_API void Asin(const float* x, float* out, std::size_t n);
/// out[i] = Acos(x[i]).
OSTREL_MATH_API void Acos(const float* x, float* out, std::size_t n);
/// out[i] = Atan(x[i]).
OSTREL_MATH_API void Atan(const float* x, float* out, std::size_t n);
/// out[i] = Atan2(y[i], x[i]).
OSTREL_MATH_API void Atan2(const float* y, const float* x, float* out, std::size_t n);

}  // namespace QTR

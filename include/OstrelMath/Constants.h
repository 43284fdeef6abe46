/// \file
/// Scalar constants of float and double: pi and its multiples and fractions,
/// logarithm and root constants, degree/radian factors, tolerances and the
/// limits of the type.
///
/// Each constant is an exported object of the library, read at run time
/// (not folded into the caller's code), so every module of a process uses
/// the same bits. All hold their values once the library is loaded, before
/// any of its functions can be called; nothing needs initialising.
///
/// Linked statically (BUILD_SHARED_LIBS=OFF), "at load" is the program's own
/// dynamic initialisation, whose order across translation units C++ leaves
/// open: a host's namespace-scope initialiser that reads kLog2, kInvLog2,
/// kSqrt3, kSqrt3On2 or kInvSqrt3 (or the constants of vVec4dA) may see
/// zero. Read them from main() on, or link the shared library, whose
/// initialisers run before those of the program that loads it.
///
/// \code
/// #include <OstrelMath/Constants.h>
/// #include <cmath>
/// using QTR::vTConstants;
///
/// double quarterTurn = 90.0 * vTConstants<double>::kDegToRad;  // pi/2
/// float fullTurn = vTConstants<float>::k2PI;
/// bool negligible = std::fabs(1e-40) < vTConstants<double>::kZeroTolerance;  // true
/// float pi = vConstants::kPI;  // the short float set, outside QTR
/// \endcode
#pragma once

#include "OstrelMath/Export.h"

namespace QTR {

/// Named scalar constants of T (float or double). Each is an exported
/// object of its own, also where several share a value. All but five hold
/// their values from the moment the library is mapped; kLog2, kInvLog2,
/// kSqrt3, kSqrt3On2 and kInvSqrt3 are computed when the library is loaded,
/// before any of its functions can be called.
template <typename T>
struct OSTREL_MATH_API vTConstants {
  static const T kEpsilon;        ///< general tolerance (not the machine epsilon): 1e-6 / 1e-15
  static const T kZeroTolerance;  ///< tolerance below which a value counts as zero: 1e-12 / 1e-30
  static const T kMin;            ///< smallest positive normal value of T (not the most negative value)
  static const T kMax;            ///< largest finite value of T
  static const T kExp;            ///< e
  static const T kLog2Exp;        ///< log2(e) = 1/ln 2
  static const T kLog10Exp;       ///< log10(e) = 1/ln 10
  static const T kLn2;            ///< ln 2
  static const T kLn10;           ///< ln 10
  static const T kSqrt2;          ///< sqrt(2)
  static const T kInvSqrt2;       ///< 1/sqrt(2)
  static const T kPI;             ///< pi
  static const T k2PI;            ///< 2 pi
  static const T k2OnPI;          ///< 2/pi
  static const T kPIOn2;          ///< pi/2
  static const T kInvPI;          ///< 1/pi
  static const T kInv2PI;         ///< 1/(2 pi)
  static const T k4PI;            ///< 4 pi
  static const T kPIOn4;          ///< pi/4
  static const T k2OnSqrtPI;      ///< 2/sqrt(pi)
  static const T k4PIOn3;         ///< 4 pi/3; for double 4*kPI/3 in double arithmetic, one ulp below the nearest
  static const T kPIOn180;        ///< pi/180: degrees to radians
  static const T
      k180OnPI;  ///< 180/pi: radians to degrees; for float 180/kPI in float arithmetic, one ulp below the nearest
  static const T kDeg2Rad;                      ///< same value as kPIOn180
  static const T kRad2Deg;                      ///< same value as k180OnPI
  static const T kDegToRad;                     ///< same value as kPIOn180
  static const T kRadToDeg;                     ///< same value as k180OnPI
  static const T kAngleToFullFrameFocalLength;  ///< the decimal 21.609697063 rounded to T
  static const T kLog2;                         ///< computed at load: logf(2) / log(2), the natural logarithm of 2
  static const T kInvLog2;                      ///< computed at load: 1 / kLog2
  static const T kSqrt3;                        ///< computed at load: sqrt(3)
  static const T kSqrt3On2;                     ///< computed at load: kSqrt3 * 0.5
  static const T kInvSqrt3;                     ///< computed at load: 1 / kSqrt3
};

}  // namespace QTR

/// A short set of float constants, outside the namespace. Each has the bits
/// of the vTConstants<float> member of the same name and is an object of its
/// own.
struct OSTREL_MATH_API vConstants {
  static const float kPI;        ///< pi
  static const float kDegToRad;  ///< pi/180
  static const float kRadToDeg;  ///< 180/kPI in float arithmetic
  static const float kEpsilon;   ///< 1e-6

  /// Nothing to set: there is no instance data.
  vConstants() = default;
  /// Copies nothing: there is no instance data.
  vConstants(const vConstants&) = default;
  /// Moves nothing: there is no instance data.
  vConstants(vConstants&&) = default;
  /// Copies nothing; returns the object assigned to.
  vConstants& operator=(const vConstants&);
  /// Copies nothing; returns the object assigned to.
  vConstants& operator=(vConstants&&);
};

#include "OstrelMath/detail/ConstantsMembers.h"

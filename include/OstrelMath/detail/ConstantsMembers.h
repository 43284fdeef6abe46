// The scalar constants of vTConstants<float> and vTConstants<double> are
// defined once, in the library (math/constants/Constants.cpp; five of them
// are computed at load in module/LoadSequence.cpp). These declarations, one
// per member and type, keep every caller on the exported objects:
// no caller folds a copy of a value. Included at the end of
// OstrelMath/Constants.h; not part of the manual.
#pragma once

/// \cond
namespace QTR {

// Without an initialiser, an explicit specialisation of a static data member is a declaration,
// although it reads like a definition. Adding a value, or even empty braces, would make it a
// definition in each translation unit that includes it, and the link would fail on duplicates. It
// must also come before the first use that would instantiate the member implicitly; a use placed
// earlier makes the program ill-formed, and the compiler need not say so.
template <>
const float vTConstants<float>::kEpsilon;
// No initialiser is visible to callers, so these members cannot appear in a constant expression: a
// constexpr variable, a template argument or a static_assert built from one does not compile.
template <>
const float vTConstants<float>::kZeroTolerance;
template <>
const float vTConstants<float>::kMin;
template <>
const float vTConstants<float>::kMax;
template <>
const float vTConstants<float>::kExp;
template <>
const float vTConstants<float>::kLog2Exp;
template <>
const float vTConstants<float>::kLog10Exp;
template <>
const float vTConstants<float>::kLn2;
template <>
const float vTConstants<float>::kLn10;
template <>
const float vTConstants<float>::kSqrt2;
template <>
const float vTConstants<float>::kInvSqrt2;
// The const does not make this private to each translation unit, as it would for a variable at
// namespace scope. A static data member keeps the external linkage of its class, so all callers
// refer to one object.
template <>
const float vTConstants<float>::kPI;
template <>
const float vTConstants<float>::k2PI;
template <>
const float vTConstants<float>::k2OnPI;
template <>
const float vTConstants<float>::kPIOn2;
template <>
const float vTConstants<float>::kInvPI;
template <>
const float vTConstants<float>::kInv2PI;
template <>
const float vTConstants<float>::k4PI;
template <>
const float vTConstants<float>::kPIOn4;
template <>
const float vTConstants<float>::k2OnSqrtPI;
template <>
const float vTConstants<float>::k4PIOn3;
template <>
const float vTConstants<float>::kPIOn180;
template <>
const float vTConstants<float>::k180OnPI;
// Members with similar names, such as kDeg2Rad, kDegToRad and kPIOn180, are separate objects.
// Nothing here ties their values together, so a change to one definition does not carry over to
// the others.
template <>
const float vTConstants<float>::kDeg2Rad;
template <>
const float vTConstants<float>::kRad2Deg;
template <>
const float vTConstants<float>::kDegToRad;
template <>
const float vTConstants<float>::kRadToDeg;
template <>
const float vTConstants<float>::kAngleToFullFrameFocalLength;
template <>
const float vTConstants<float>::kLog2;
template <>
const float vTConstants<float>::kInvLog2;
template <>
const float vTConstants<float>::kSqrt3;
template <>
const float vTConstants<float>::kSqrt3On2;
template <>
const float vTConstants<float>::kInvSqrt3;
// The double block repeats the float members in the same order. The two types share no object, so
// a new member needs an entry in both blocks.
template <>
const double vTConstants<double>::kEpsilon;
template <>
const double vTConstants<double>::kZeroTolerance;
template <>
const double vTConstants<double>::kMin;
template <>
const double vTConstants<double>::kMax;
template <>
const double vTConstants<double>::kExp;
template <>
const double vTConstants<double>::kLog2Exp;
template <>
const double vTConstants<double>::kLog10Exp;
template <>
const double vTConstants<double>::kLn2;
template <>
const double vTConstants<double>::kLn10;
template <>
const double vTConstants<double>::kSqrt2;
template <>
const double vTConstants<double>::kInvSqrt2;
template <>
const double vTConstants<double>::kPI;
template <>
const double vTConstants<double>::k2PI;
template <>
const double vTConstants<double>::k2OnPI;
template <>
const double vTConstants<double>::kPIOn2;
template <>
const double vTConstants<double>::kInvPI;
template <>
const double vTConstants<double>::kInv2PI;
template <>
const double vTConstants<double>::k4PI;
template <>
const double vTConstants<double>::kPIOn4;
template <>
const double vTConstants<double>::k2OnSqrtPI;
template <>
const double vTConstants<double>::k4PIOn3;
template <>
const double vTConstants<double>::kPIOn180;
template <>
const double vTConstants<double>::k180OnPI;
template <>
const double vTConstants<double>::kDeg2Rad;
template <>
const double vTConstants<double>::kRad2Deg;
template <>
const double vTConstants<double>::kDegToRad;
template <>
const double vTConstants<double>::kRadToDeg;
template <>
const double vTConstants<double>::kAngleToFullFrameFocalLength;
template <>
const double vTConstants<double>::kLog2;
template <>
const double vTConstants<double>::kInvLog2;
template <>
const double vTConstants<double>::kSqrt3;
template <>
const double vTConstants<double>::kSqrt3On2;
template <>
const double vTConstants<double>::kInvSqrt3;

}  // namespace QTR
/// \endcond

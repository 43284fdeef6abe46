// The scalar constants of vTConstants<float> and vTConstants<double> are
// defined once, in the library (math/constants/Constants.cpp; five of them
// are computed at load in module/LoadSequence.cpp). These declarations, one
// per member and type, keep every caller on the exported objects:
// no caller folds a copy of a value. Included at the end of
// OstrelMath/Constants.h; not part of the manual.
#pragma once

/// \cond
namespace QTR {

// An explicit specialization of a static data member written without an initializer is a
// declaration, not a definition, so this header can be included in many translation units without
// defining a constant twice. It has to be seen before the first use of the member in a translation
// unit, because a use that instantiated the generic member first would make the program
// ill-formed. With no initializer in view, these members cannot serve as array bounds, template
// arguments or static_assert conditions; they are read from the library's object at run time.
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kEpsilon;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kZeroTolerance;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kMin;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kMax;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kExp;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kLog2Exp;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kLog10Exp;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kLn2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kLn10;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kSqrt2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kInvSqrt2;
// Each constant is a real object with an address, so it can be bound to a const reference, as
// std::min and std::max do with their arguments. The caller must then link the library, which
// holds the only definition.
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kPI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k2PI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k2OnPI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kPIOn2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kInvPI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kInv2PI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k4PI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kPIOn4;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k2OnSqrtPI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k4PIOn3;
// kPIOn180, kDeg2Rad and kDegToRad are three separate objects, and so are k180OnPI, kRad2Deg and
// kRadToDeg. Nothing in these declarations ties their values together, so a change to one
// definition has to be checked against the others.
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kPIOn180;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::k180OnPI;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kDeg2Rad;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kRad2Deg;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kDegToRad;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kRadToDeg;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kAngleToFullFrameFocalLength;
// kLog2 and kInvLog2 are objects apart from kLn2 above. Compare the definitions before replacing
// one name by the other in a caller.
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kLog2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kInvLog2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kSqrt3;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kSqrt3On2;
template <>
OSTREL_MATH_MEMBER_API const float vTConstants<float>::kInvSqrt3;
// The double set repeats the 33 members of the float set in the same order. Code templated on T
// chooses between the sets at compile time through vTConstants<T>, so a member present in one set
// only would behave differently for the two types. A float expression that names a
// vTConstants<double> member is evaluated in double.
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kEpsilon;
// Tolerances are separate per type: changing the float definition leaves this one as it was.
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kZeroTolerance;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kMin;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kMax;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kExp;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kLog2Exp;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kLog10Exp;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kLn2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kLn10;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kSqrt2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kInvSqrt2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kPI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k2PI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k2OnPI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kPIOn2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kInvPI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kInv2PI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k4PI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kPIOn4;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k2OnSqrtPI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k4PIOn3;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kPIOn180;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::k180OnPI;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kDeg2Rad;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kRad2Deg;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kDegToRad;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kRadToDeg;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kAngleToFullFrameFocalLength;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kLog2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kInvLog2;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kSqrt3;
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kSqrt3On2;
// A new constant needs a declaration in both sets and one definition per type in the library. If
// its declaration is left out here, a caller's use falls back to the generic member of the
// template.
template <>
OSTREL_MATH_MEMBER_API const double vTConstants<double>::kInvSqrt3;

}  // namespace QTR
/// \endcond

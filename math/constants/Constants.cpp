// The static scalar constants of float and double, and vConstants. Every
// value is written as a hexadecimal literal, so that its bits (in the comment
// beside it) are exact and no decimal rounding of the compiler is involved.
// The five computed constants of each type are defined in
// module/LoadSequence.cpp, with the rest of what runs at load.
#include "OstrelMath/Constants.h"

namespace QTR {

// vTConstants<float>; k180OnPI, kRad2Deg and kRadToDeg are 180/kPI in float
// arithmetic, one ulp below the float nearest to 180/pi.
template <>
const float vTConstants<float>::kEpsilon = 0x1.0c6f7ap-20f;  // 0x358637bd
template <>
const float vTConstants<float>::kZeroTolerance = 0x1.197998p-40f;  // 0x2b8cbccc
template <>
const float vTConstants<float>::kMin = 0x1p-126f;  // 0x00800000
template <>
const float vTConstants<float>::kMax = 0x1.fffffep+127f;  // 0x7f7fffff
template <>
const float vTConstants<float>::kExp = 0x1.5bf0a8p+1f;  // 0x402df854
template <>
const float vTConstants<float>::kLog2Exp = 0x1.715476p+0f;  // 0x3fb8aa3b
template <>
const float vTConstants<float>::kLog10Exp = 0x1.bcb7b2p-2f;  // 0x3ede5bd9
template <>
const float vTConstants<float>::kLn2 = 0x1.62e43p-1f;  // 0x3f317218
template <>
const float vTConstants<float>::kLn10 = 0x1.26bb1cp+1f;  // 0x40135d8e
template <>
const float vTConstants<float>::kSqrt2 = 0x1.6a09e6p+0f;  // 0x3fb504f3
template <>
const float vTConstants<float>::kInvSqrt2 = 0x1.6a09e6p-1f;  // 0x3f3504f3
template <>
const float vTConstants<float>::kPI = 0x1.921fb6p+1f;  // 0x40490fdb
template <>
const float vTConstants<float>::k2PI = 0x1.921fb6p+2f;  // 0x40c90fdb
template <>
const float vTConstants<float>::k2OnPI = 0x1.45f306p-1f;  // 0x3f22f983
template <>
const float vTConstants<float>::kPIOn2 = 0x1.921fb6p+0f;  // 0x3fc90fdb
template <>
const float vTConstants<float>::kInvPI = 0x1.45f306p-2f;  // 0x3ea2f983
template <>
const float vTConstants<float>::kInv2PI = 0x1.45f306p-3f;  // 0x3e22f983
template <>
const float vTConstants<float>::k4PI = 0x1.921fb6p+3f;  // 0x41490fdb
template <>
const float vTConstants<float>::kPIOn4 = 0x1.921fb6p-1f;  // 0x3f490fdb
template <>
const float vTConstants<float>::k2OnSqrtPI = 0x1.20dd76p+0f;  // 0x3f906ebb
template <>
const float vTConstants<float>::k4PIOn3 = 0x1.0c1524p+2f;  // 0x40860a92
template <>
const float vTConstants<float>::kPIOn180 = 0x1.1df46ap-6f;  // 0x3c8efa35
template <>
const float vTConstants<float>::k180OnPI = 0x1.ca5dcp+5f;  // 0x42652ee0
template <>
const float vTConstants<float>::kDeg2Rad = 0x1.1df46ap-6f;  // 0x3c8efa35
template <>
const float vTConstants<float>::kRad2Deg = 0x1.ca5dcp+5f;  // 0x42652ee0
template <>
const float vTConstants<float>::kDegToRad = 0x1.1df46ap-6f;  // 0x3c8efa35
template <>
const float vTConstants<float>::kRadToDeg = 0x1.ca5dcp+5f;  // 0x42652ee0
template <>
const float vTConstants<float>::kAngleToFullFrameFocalLength = 0x1.59c152p+4f;  // 0x41ace0a9

// vTConstants<double>; k4PIOn3 is 4*kPI/3 in double arithmetic, one ulp
// below the double nearest to 4pi/3.
template <>
const double vTConstants<double>::kEpsilon = 0x1.203af9ee75616p-50;  // 0x3cd203af9ee75616
template <>
const double vTConstants<double>::kZeroTolerance = 0x1.4484bfeebc2ap-100;  // 0x39b4484bfeebc2a0
template <>
const double vTConstants<double>::kMin = 0x1p-1022;  // 0x0010000000000000
template <>
const double vTConstants<double>::kMax = 0x1.fffffffffffffp+1023;  // 0x7fefffffffffffff
template <>
const double vTConstants<double>::kExp = 0x1.5bf0a8b145769p+1;  // 0x4005bf0a8b145769
template <>
const double vTConstants<double>::kLog2Exp = 0x1.71547652b82fep+0;  // 0x3ff71547652b82fe
template <>
const double vTConstants<double>::kLog10Exp = 0x1.bcb7b1526e50ep-2;  // 0x3fdbcb7b1526e50e
template <>
const double vTConstants<double>::kLn2 = 0x1.62e42fefa39efp-1;  // 0x3fe62e42fefa39ef
template <>
const double vTConstants<double>::kLn10 = 0x1.26bb1bbb55516p+1;  // 0x40026bb1bbb55516
template <>
const double vTConstants<double>::kSqrt2 = 0x1.6a09e667f3bcdp+0;  // 0x3ff6a09e667f3bcd
template <>
const double vTConstants<double>::kInvSqrt2 = 0x1.6a09e667f3bcdp-1;  // 0x3fe6a09e667f3bcd
template <>
const double vTConstants<double>::kPI = 0x1.921fb54442d18p+1;  // 0x400921fb54442d18
template <>
const double vTConstants<double>::k2PI = 0x1.921fb54442d18p+2;  // 0x401921fb54442d18
template <>
const double vTConstants<double>::k2OnPI = 0x1.45f306dc9c883p-1;  // 0x3fe45f306dc9c883
template <>
const double vTConstants<double>::kPIOn2 = 0x1.921fb54442d18p+0;  // 0x3ff921fb54442d18
template <>
const double vTConstants<double>::kInvPI = 0x1.45f306dc9c883p-2;  // 0x3fd45f306dc9c883
template <>
const double vTConstants<double>::kInv2PI = 0x1.45f306dc9c883p-3;  // 0x3fc45f306dc9c883
template <>
const double vTConstants<double>::k4PI = 0x1.921fb54442d18p+3;  // 0x402921fb54442d18
template <>
const double vTConstants<double>::kPIOn4 = 0x1.921fb54442d18p-1;  // 0x3fe921fb54442d18
template <>
const double vTConstants<double>::k2OnSqrtPI = 0x1.20dd750429b6dp+0;  // 0x3ff20dd750429b6d
template <>
const double vTConstants<double>::k4PIOn3 = 0x1.0c152382d7365p+2;  // 0x4010c152382d7365
template <>
const double vTConstants<double>::kPIOn180 = 0x1.1df46a2529d39p-6;  // 0x3f91df46a2529d39
template <>
const double vTConstants<double>::k180OnPI = 0x1.ca5dc1a63c1f8p+5;  // 0x404ca5dc1a63c1f8
template <>
const double vTConstants<double>::kDeg2Rad = 0x1.1df46a2529d39p-6;  // 0x3f91df46a2529d39
template <>
const double vTConstants<double>::kRad2Deg = 0x1.ca5dc1a63c1f8p+5;  // 0x404ca5dc1a63c1f8
template <>
const double vTConstants<double>::kDegToRad = 0x1.1df46a2529d39p-6;  // 0x3f91df46a2529d39
template <>
const double vTConstants<double>::kRadToDeg = 0x1.ca5dc1a63c1f8p+5;  // 0x404ca5dc1a63c1f8
template <>
const double vTConstants<double>::kAngleToFullFrameFocalLength = 0x1.59c151b520d6p+4;  // 0x40359c151b520d60

}  // namespace QTR

// The same bits as the vTConstants<float> members of the same names, in
// objects of their own.
const float vConstants::kPI = 0x1.921fb6p+1f;        // 0x40490fdb
const float vConstants::kDegToRad = 0x1.1df46ap-6f;  // 0x3c8efa35
const float vConstants::kRadToDeg = 0x1.ca5dcp+5f;   // 0x42652ee0, 180/kPI in float
const float vConstants::kEpsilon = 0x1.0c6f7ap-20f;  // 0x358637bd

// vConstants holds no data: assignment has nothing to copy.
vConstants& vConstants::operator=(const vConstants&) { return *this; }
vConstants& vConstants::operator=(vConstants&&) { return *this; }

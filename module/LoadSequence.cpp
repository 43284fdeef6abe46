// Everything the library runs at load, in this order: the five computed
// scalar constants of float, the five of double, then the six constants of
// vTVec4<double, true>.
//
// The sequence must stay in this one translation unit: each step reads the
// ones before it, and C++ orders dynamic initialisation only within a
// translation unit, in order of definition. That order holds for these
// `template <>` member definitions (only implicitly or explicitly
// instantiated members are unordered); across files the order is whatever
// the linker makes of it.
// Everything else in the library is static data, so these are the only
// dynamic initialisers. This unit is built for the processor baseline like
// every unit but the AVX kernels, so loading runs no AVX instruction.
//
// There is no library entry point. On Linux a shared library receives no
// notifications of thread creation or exit, so there is nothing to decline
// and the library keeps no per-thread state.
#include <cmath>

#include "OstrelMath/Constants.h"
#include "OstrelMath/Vectors.h"

namespace QTR {
namespace {

// Hides a value from the optimiser. Without it the compiler may fold these
// initialisers into static data (it evaluates logf(2) itself); they are
// meant to be computed by the process's standard library at load, and until
// then hold zeros. A volatile read, which no compiler may fold, on every
// architecture (a register constraint would name one).
template <typename T>
T AtLoad(T value) {
  volatile T hidden = value;
  return hidden;
}

vTVec4<double, true> MakeAxis(double x, double y, double z, double w) {
  return vTVec4<double, true>(AtLoad(x), AtLoad(y), AtLoad(z), AtLoad(w));
}

}  // namespace

// 1-5: float, each operation rounded to float.
template <>
const float vTConstants<float>::kLog2 = logf(AtLoad(2.0f));
template <>
const float vTConstants<float>::kInvLog2 = 1.0f / vTConstants<float>::kLog2;
template <>
const float vTConstants<float>::kSqrt3 = sqrtf(AtLoad(3.0f));
template <>
const float vTConstants<float>::kSqrt3On2 = vTConstants<float>::kSqrt3 * 0.5f;
template <>
const float vTConstants<float>::kInvSqrt3 = 1.0f / vTConstants<float>::kSqrt3;

// 6-10: the same for double.
template <>
const double vTConstants<double>::kLog2 = std::log(AtLoad(2.0));
template <>
const double vTConstants<double>::kInvLog2 = 1.0 / vTConstants<double>::kLog2;
template <>
const double vTConstants<double>::kSqrt3 = std::sqrt(AtLoad(3.0));
template <>
const double vTConstants<double>::kSqrt3On2 = vTConstants<double>::kSqrt3 * 0.5;
template <>
const double vTConstants<double>::kInvSqrt3 = 1.0 / vTConstants<double>::kSqrt3;

// 11-16: the aligned double vector constants.
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxis0 = MakeAxis(0.0, 0.0, 0.0, 0.0);
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxis1 = MakeAxis(1.0, 1.0, 1.0, 1.0);
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisX = MakeAxis(1.0, 0.0, 0.0, 0.0);
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisY = MakeAxis(0.0, 1.0, 0.0, 0.0);
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisZ = MakeAxis(0.0, 0.0, 1.0, 0.0);
template <>
const vTVec4<double, true> vTVec4<double, true>::kAxisW = MakeAxis(0.0, 0.0, 0.0, 1.0);

}  // namespace QTR

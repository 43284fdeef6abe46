// The library's own entry to its Atan2, for its other units (Euler angles,
// Slerp). Hidden, so that those calls bind inside the library instead of
// going through the PLT to the exported Atan2; the exported functions run
// the same code.
#pragma once

#include "Hidden.h"

namespace QTR {
namespace detail {

/// Atan2(y, x) of Trigonometry.h, bit for bit.
OSTREL_HIDDEN double Atan2Of(double y, double x);
/// Atan2(y, x) of Trigonometry.h for float, bit for bit.
OSTREL_HIDDEN float Atan2Of(float y, float x);

}  // namespace detail
}  // namespace QTR

// The library's own entry to its sine and cosine, for its other units (the
// rotation and projection builders). Hidden, so that those calls bind
// inside the library instead of going through the PLT to the exported
// SinCos; the exported functions run the same code.
#pragma once

#include "Hidden.h"

namespace QTR {
namespace detail {

/// SinCos(x, sine, cosine) of Trigonometry.h, bit for bit.
OSTREL_HIDDEN void SinCosOf(double x, double& sine, double& cosine);
/// SinCos(x, sine, cosine) of Trigonometry.h for float, bit for bit.
OSTREL_HIDDEN void SinCosOf(float x, float& sine, float& cosine);

}  // namespace detail
}  // namespace QTR

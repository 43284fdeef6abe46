// What the library's own units call of the builders and the inverse,
// bound inside the library: the exported template instantiations are weak
// symbols, and a call to one from another unit would go through the PLT.
#pragma once

#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace detail {

/// vMatrix44d::Inverse, its body inlined here.
[[gnu::flatten]] bool InverseOfDouble(vMatrix44d& out, const vMatrix44d& M);

}  // namespace detail
}  // namespace QTR

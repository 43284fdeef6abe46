// vStreamedActivation: switches the double kernels between SSE2 and AVX.
#pragma once

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"

namespace QTR {

/// Switches the kernel table of the two double matrix types. The float
/// pointers never change. Switch while no other thread calls through the
/// double pointers (plain stores, one pointer after the other).
class OSTREL_MATH_API vStreamedActivation {
 public:
  /// Asks the kernel library for the processor's features and, when AVX is
  /// reported (bit 5 of the record's first byte), binds the AVX product and
  /// inverse-transpose kernels of vTMatrix44<double, false> and then of
  /// vTMatrix44<double, true>. Without AVX it changes nothing: a table
  /// switched to AVX before stays so.
  static void EnableStreamedVersion();
  /// Binds the default kernels of both double types again (their bindings
  /// at load). Asks nothing of the processor.
  static void DisableStreamedVersion();
};

}  // namespace QTR

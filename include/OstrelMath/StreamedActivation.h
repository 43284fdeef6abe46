/// \file
/// vStreamedActivation: switches the kernels of the double matrix types
/// between the default (SSE2) kernels and the AVX kernels.
///
/// Call it once at start-up, before other threads use the double matrix
/// operations; results of the product do not change, only its speed:
///
/// \code
/// #include <OstrelMath/StreamedActivation.h>
///
/// int main() {
///   QTR::vStreamedActivation::EnableStreamedVersion();  // AVX for double, if the processor has it
///   // ... start the threads that multiply matrices
/// }
/// \endcode
#pragma once

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"

namespace QTR {

/// Switches the kernel table of the two double matrix types. The float
/// pointers never change. Switch while no other thread calls through the
/// double pointers (plain stores, one pointer after the other).
class OSTREL_MATH_API vStreamedActivation {
 public:
  /// Asks the kernel library for the processor's features (GetCPUInfos) and,
  /// when AVX is reported (kCPUFeatureAVX, bit 5 of the record's first byte),
  /// binds the AVX product and inverse-transpose kernels of vMatrix44d and
  /// then of vMatrix44dA. Without AVX it changes nothing: a table switched to
  /// AVX before stays so.
  static void EnableStreamedVersion();
  /// Binds the default kernels of both double types again (their bindings
  /// at load). Asks nothing of the processor.
  ///
  /// On AArch64 the NEON kernels, bound at load, are the only set (the same
  /// bits as the x86 default kernels): EnableStreamedVersion changes nothing
  /// and DisableStreamedVersion binds the NEON kernels again.
  static void DisableStreamedVersion();
};

}  // namespace QTR

/// \file
/// vStreamedActivation: switches the kernel table between the default (SSE2)
/// kernels and the AVX kernels.
///
/// Results do not change, only speed: every non-NaN result and the position
/// of every NaN are the same bits on both sets (which NaN payload and sign
/// come out where NaN operands meet is left to the kernel). The one
/// exception is the double ComputeInverseTransposeTransform, whose AVX
/// kernel multiplies by reciprocals and may differ in the last place (its
/// bounds are in Matrix44.h). Switch once at start-up, before other threads
/// use any of the operations below:
///
/// \code
/// #include <OstrelMath/StreamedActivation.h>
///
/// int main() {
///   // A host of the module framework: after vMathModule::Initialize (see below).
///   QTR::vStreamedActivation::EnableStreamedVersion();  // AVX where the processor has it
///   // ... start the threads that multiply matrices and cull
/// }
/// \endcode
///
/// A switch writes these pointers, with plain stores, one after the other:
/// - vMatrix44d and vMatrix44dA: MultiplyAB, ComputeInverseTransposeTransform,
///   ComputeNormalMatrix;
/// - all four matrix types: MultiplyArray, ComputeNormalMatrices and
///   UpdateHierarchy;
/// - vMatrix44f and vMatrix44fA: TransformPoints and ComposeTRS;
/// - vTQuaternion<float>: MultiplyArray and both RotateArray forms;
/// - vFrustum: ClassifyBoxes, ClassifySpheres and CollectVisible, over box
///   objects and over vBoxArrays;
/// - vBoxVolume: both forms of TransformArray;
/// - ComputeEyeRelativeArray (EyeRelative.h);
/// - ClosestBox, IntersectBoxes and ClosestTriangle (Ray.h).
/// The demo's `--kernels` report prints the whole table, set by set.
///
/// The float types' MultiplyAB, ComputeInverseTransposeTransform and
/// ComputeNormalMatrix have one kernel, and no switch writes them. While a
/// switch runs, no other thread may call any operation of the list (a thread
/// that classifies boxes or multiplies float arrays meanwhile is a data race).
///
/// Order with the module: vMathModule::Initialize runs the framework's
/// streamed-implementation hook, which puts the default kernels back behind
/// vMatrix44f::MultiplyAB and vMatrix44d::MultiplyAB and leaves every other
/// pointer as it is. A host that switches before Initialize therefore ends
/// with the unaligned double product on the default kernel and the rest on
/// AVX: the same bits, a slower double product. Switch after Initialize.
#pragma once

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"

namespace QTR {

/// Switches the kernel table: the pointers listed above, with plain stores.
/// Switch while no other thread calls any of their operations.
class OSTREL_MATH_API vStreamedActivation {
 public:
  /// Asks the kernel library for the processor's features (GetCPUInfos) and
  /// binds, behind every pointer listed above, the kernels of the widest set
  /// the processor runs: AVX512 with AVX-512F and VL (kCPUFeatureAVX512),
  /// else AVX when AVX is reported (kCPUFeatureAVX, bit 5 of the record's
  /// first byte). The double MultiplyAB, ComputeInverseTransposeTransform
  /// and ComputeNormalMatrix get the AVX kernels their names fix in both.
  /// Without AVX it changes nothing: a table switched before stays so.
  static void EnableStreamedVersion();
  /// Binds the default kernels behind every pointer listed above again (the
  /// bindings at load). Asks nothing of the processor.
  ///
  /// On AArch64 the NEON kernels, bound at load, are the only set (the same
  /// bits as the x86 default kernels): EnableStreamedVersion changes nothing
  /// and DisableStreamedVersion binds the NEON kernels again.
  static void DisableStreamedVersion();
  /// Binds the kernel set called `name` ("default", "AVX", "AVX512" on
  /// x86-64; "NEON" on AArch64) behind every pointer listed above, so that a
  /// host can cap the width (EnableKernelSet("AVX") on a processor with
  /// AVX-512). Returns false, and changes nothing, when no set has that name
  /// (or name is null) or the processor (GetCPUInfos) cannot run the set.
  /// Every set gives the same bits.
  static bool EnableKernelSet(const char* name);
  /// The name of the set whose kernels are bound behind the batch pointers
  /// now ("default" from load), or null while they come from different sets.
  static const char* KernelSetName();
};

}  // namespace QTR

/// \file
/// vMathModule: the library's module in the kernel library's framework, and
/// the marker function that identifies the library to its host.
///
/// Only hosts of the module framework need it; constants, kernels and volumes
/// work without it. Make the lifecycle calls one at a time, at start-up and
/// shut-down:
///
/// \code
/// #include <OstrelMath/MathModule.h>
///
/// const QTR::vModule::ModuleContext context{"my-host", 0};
/// if (QTR::Failed(QTR::vMathModule::Initialize(context))) { /* report */ }
/// // ... run
/// QTR::vMathModule::Terminate();
/// \endcode
#pragma once

#include "OstrelKernel/Module.h"
#include "OstrelKernel/Result.h"
#include "OstrelMath/Export.h"

/// Identifies the library to its host: returns 1.
extern "C" OSTREL_MATH_API int HALVORA_TARN_INTERNAL_OstrelMath();

namespace QTR {

/// The module singleton. The library works without it (constants, kernels and
/// volumes need no initialisation); hosts drive it through the framework.
/// The lifecycle calls are not safe against each other: make them one at a
/// time, as part of start-up and shut-down.
class OSTREL_MATH_API vMathModule : public vModule {
 public:
  /// Creates the module and initialises it through the framework.
  /// Returns 0 on success; ERROR_ALREADY_INITIALIZED (1247, positive) when
  /// the module is initialised already; E_POINTER when a failed
  /// initialisation left a module behind (that state is final);
  /// E_OUTOFMEMORY when the module cannot be allocated; or the framework's
  /// negative code unchanged. A positive result of the framework becomes 0.
  /// The module is recorded before the framework runs its hooks; after a
  /// framework failure it stays recorded (the framework may still hold it)
  /// and is never freed. Raises no exception, not even for lack of memory.
  /// `context` goes to the framework unread. The framework's hooks put the
  /// default kernels back behind vMatrix44f::MultiplyAB and
  /// vMatrix44d::MultiplyAB: call vStreamedActivation::EnableStreamedVersion
  /// after Initialize, not before (before, the unaligned double product ends
  /// on the default kernel: the same bits, slower).
  static vResult Initialize(const vModule::ModuleContext& context);
  /// Terminates the module through the framework and deletes it. Returns 0,
  /// E_UNEXPECTED when not initialised, E_POINTER when the record holds no
  /// module, or the framework's negative code (the module then stays).
  static vResult Terminate();
  /// Passes the framework's cleaning on. Returns 0, E_UNEXPECTED when not
  /// initialised, E_POINTER when the record holds no module, or the
  /// framework's negative code. Leaves the record as it is.
  static vResult Clean();
  /// True from a successful Initialize to the next successful Terminate.
  /// Reads the flag only; may be called at any time.
  static bool IsInitialized();

  /// Copies the base's byte-sized member and nothing else; s_Data is untouched.
  vMathModule(const vMathModule&) = default;
  /// Copies the base's byte-sized member; returns this object.
  vMathModule& operator=(const vMathModule&) = default;

 protected:
  vMathModule();
  ~vMathModule() override;

  vResult _LoadStatic() override;
  vResult _CreateSingletons() override;
  vResult _CreateDefaultResources() override;
  vResult _DestroySingletons() override;
  vResult _DestroyDefaultResources() override;
  /// Binds the default products of vMatrix44f and then of vMatrix44d;
  /// returns 0.
  vResult _EnableStreamedImplementation() override;
  vResult _Clean() override;

 private:
  static vModule::StaticData& _GetStaticData();

  static vModule::StaticData s_Data;
};

}  // namespace QTR

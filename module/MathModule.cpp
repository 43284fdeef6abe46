// vMathModule: the module's lifecycle under the kernel library's framework.
// The record s_Data is plain static data (no module, not initialised) from
// the moment the library is mapped; only these operations change it.
#include "OstrelMath/MathModule.h"

#include <new>

#include "OstrelMath/Matrix44.h"
#include "kernels/KernelSets.h"

namespace QTR {

vModule::StaticData vMathModule::s_Data = {nullptr, false};

vMathModule::vMathModule() = default;

vMathModule::~vMathModule() = default;

vModule::StaticData& vMathModule::_GetStaticData() { return s_Data; }

bool vMathModule::IsInitialized() { return s_Data.bInitialized; }

vResult vMathModule::Initialize(const vModule::ModuleContext& context) {
  if (s_Data.bInitialized) return ERROR_ALREADY_INITIALIZED;
  // A module left behind by a failed initialisation: the framework may still
  // hold it, so it is neither reused nor freed, and this state is final.
  if (s_Data.pModule != nullptr) return E_POINTER;

  // nothrow: an allocation failure is a result code, never an exception.
  // The block comes from the kernel library's heap (vModule's operator new).
  vMathModule* module = new (std::nothrow) vMathModule();
  if (module == nullptr) return E_OUTOFMEMORY;

  // Recorded before the base runs the hooks, so that they can find it.
  s_Data.pModule = module;
  const vResult result = module->_Initialize(context);
  if (Failed(result)) return result;
  s_Data.bInitialized = true;
  return S_OK;
}

vResult vMathModule::Terminate() {
  if (!s_Data.bInitialized) return E_UNEXPECTED;
  if (s_Data.pModule == nullptr) return E_POINTER;

  // Only vMathModule objects are ever recorded here.
  vMathModule* module = static_cast<vMathModule*>(s_Data.pModule);
  const vResult result = module->_Terminate();
  // A failed termination keeps the module recorded and initialised; the next
  // Terminate asks the base again.
  if (Failed(result)) return result;

  delete module;
  s_Data.pModule = nullptr;
  s_Data.bInitialized = false;
  return S_OK;
}

vResult vMathModule::Clean() {
  if (!s_Data.bInitialized) return E_UNEXPECTED;
  if (s_Data.pModule == nullptr) return E_POINTER;

  const vResult result = static_cast<vMathModule*>(s_Data.pModule)->_OnClean();
  return Failed(result) ? result : S_OK;
}

// The library needs none of the framework's other stages.
vResult vMathModule::_LoadStatic() { return S_OK; }
vResult vMathModule::_CreateSingletons() { return S_OK; }
vResult vMathModule::_CreateDefaultResources() { return S_OK; }
vResult vMathModule::_DestroySingletons() { return S_OK; }
vResult vMathModule::_DestroyDefaultResources() { return S_OK; }
vResult vMathModule::_Clean() { return S_OK; }

vResult vMathModule::_EnableStreamedImplementation() {
  // The unaligned float and double products back to the default set's
  // kernels (their bindings at load), through the one install path: this
  // only undoes an earlier switch of the unaligned double product to AVX.
  // The other pointers stay as they are; a new family is not touched here.
  kernels::InstallSet(kernels::kDefaultSet, kernels::Install::kEvery, [](const void* pointer) {
    return pointer == &vMatrix44f::MultiplyAB || pointer == &vMatrix44d::MultiplyAB;
  });
  return S_OK;
}

}  // namespace QTR

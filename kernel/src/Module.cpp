// vModule: runs a module's hooks in the documented order.
#include "OstrelKernel/Module.h"

#include "KernelState.h"

namespace QTR {
namespace {

enum : std::uint8_t { kConstructed = 0, kInitialized = 1, kCleaned = 2, kTerminated = 3 };

}  // namespace

vModule::vModule() : m_uStage(kConstructed) {}

vModule::~vModule() = default;

vResult vModule::_Initialize(const ModuleContext& /*context*/) {
  vResult result = _LoadStatic();
  // A positive code counts as success, so a hook returning 0x4DF lets the chain go on and the next
  // hook's code replaces it.
  if (Succeeded(result)) result = _CreateSingletons();
  if (Succeeded(result)) result = _CreateDefaultResources();
  if (Succeeded(result)) result = _EnableStreamedImplementation();
  // Applied after the hooks, so a forced failure leaves their effects in place while m_uStage
  // keeps its old value.
  result = kernel_state::g_Initialize.Apply(result);
  if (Succeeded(result)) m_uStage = kInitialized;
  return result;
}

vResult vModule::_Terminate() {
  // Resources go before singletons, the reverse of creation; a failure here skips
  // _DestroySingletons.
  vResult result = _DestroyDefaultResources();
  if (Succeeded(result)) result = _DestroySingletons();
  result = kernel_state::g_Terminate.Apply(result);
  if (Succeeded(result)) m_uStage = kTerminated;
  return result;
}

vResult vModule::_OnClean() {
  vResult result = kernel_state::g_Clean.Apply(_Clean());
  if (Succeeded(result)) m_uStage = kCleaned;
  return result;
}

}  // namespace QTR

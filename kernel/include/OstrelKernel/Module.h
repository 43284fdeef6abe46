/// \file
/// vModule, the base class of every module of the kernel library's module
/// framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "OstrelKernel/Export.h"
#include "OstrelKernel/Memory.h"
#include "OstrelKernel/Result.h"

namespace QTR {

/// A module of the framework. A module derives from vModule, overrides the
/// seven hooks and drives its own lifecycle through the protected
/// _Initialize, _OnClean and _Terminate, which call the hooks.
///
/// Hook order:
/// - _Initialize: _LoadStatic, _CreateSingletons, _CreateDefaultResources,
///   _EnableStreamedImplementation; it stops at the first hook that fails
///   and returns that hook's code.
/// - _OnClean: _Clean.
/// - _Terminate: _DestroyDefaultResources, _DestroySingletons; it stops at
///   the first hook that fails and returns that hook's code.
/// When every hook succeeds, each of the three returns 0.
class OSTREL_KERNEL_API vModule {
 public:
  /// What the host asks of a module when it initialises it.
  struct ModuleContext {
    /// Name of the host, for the host's own records; may be null.
    const char* pszHostName;
    /// Flags of the host; the framework defines none yet.
    std::uint32_t uFlags;
  };

  /// The record that each module keeps of its singleton.
  struct StaticData {
    /// The module object; null while there is none.
    vModule* pModule;
    /// True from a successful initialisation to the next successful
    /// termination.
    bool bInitialized;
  };

  virtual ~vModule();

  /// Modules live on the kernel library's heap (OstrelKernel/Memory.h), so
  /// that whoever deletes one gives its block back where it came from, and
  /// the kernel's test seam can make the allocation fail.
  ///
  /// A block for a new module; throws std::bad_alloc when memory runs out.
  static void* operator new(std::size_t size) {
    void* block = AllocateMemory(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  /// A block for a new module, or null when memory runs out.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateMemory(size); }
  /// Gives a deleted module's block back to the kernel library's heap.
  static void operator delete(void* block) noexcept { ReleaseMemory(block); }
  /// Gives the block back when the constructor of a nothrow new threw.
  static void operator delete(void* block, const std::nothrow_t&) noexcept { ReleaseMemory(block); }
  /// Placement new, as for any other type: constructs in `where`.
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  /// Placement delete: nothing to give back.
  static void operator delete(void*, void*) noexcept {}

 protected:
  vModule();
  /// Copies the lifecycle stage.
  vModule(const vModule&) = default;
  /// Copies the lifecycle stage; returns this module.
  vModule& operator=(const vModule&) = default;

  // The hooks, in the order of their virtual slots.
  /// Sets up the module's static data. First hook of _Initialize.
  virtual vResult _LoadStatic() = 0;
  /// Creates the module's singletons. Second hook of _Initialize.
  virtual vResult _CreateSingletons() = 0;
  /// Creates the module's default resources. Third hook of _Initialize.
  virtual vResult _CreateDefaultResources() = 0;
  /// Destroys the module's singletons. Second hook of _Terminate.
  virtual vResult _DestroySingletons() = 0;
  /// Destroys the module's default resources. First hook of _Terminate.
  virtual vResult _DestroyDefaultResources() = 0;
  /// Binds the module's streamed (vectorised) code. Last hook of _Initialize.
  virtual vResult _EnableStreamedImplementation() = 0;
  /// Releases what the module can rebuild. The hook of _OnClean.
  virtual vResult _Clean() = 0;

  /// Initialises the module: calls the initialisation hooks (see above).
  vResult _Initialize(const ModuleContext& context);
  /// Terminates the module: calls the termination hooks (see above).
  vResult _Terminate();
  /// Cleans the module: calls _Clean.
  vResult _OnClean();

 private:
  /// Lifecycle stage that the framework last took the module through:
  /// 0 constructed, 1 initialised, 2 cleaned, 3 terminated.
  std::uint8_t m_uStage;
};

}  // namespace QTR

/// \file
/// The kernel library's heap. Modules and the objects a module hands to its
/// host (a cloned bounding volume, say) take their memory here and give it
/// back here, so that a block is always freed by the library that allocated
/// it, whichever program or DLL deletes the object (on Windows each DLL may
/// have a heap of its own).
///
/// \code
/// void* p = QTR::AllocateMemory(sizeof(Thing));
/// if (p == nullptr) return QTR::E_OUTOFMEMORY;
/// Thing* thing = new (p) Thing();
/// thing->~Thing();
/// QTR::ReleaseMemory(thing);
/// \endcode
#pragma once

#include <cstddef>

#include "OstrelKernel/Export.h"

namespace QTR {

/// A block of at least `size` bytes (a block of its own for 0), aligned for
/// any standard type (alignof(std::max_align_t)), or null when no memory is
/// left. Thread-safe.
OSTREL_KERNEL_API void* AllocateMemory(std::size_t size) noexcept;

/// Gives back a block of AllocateMemory; null does nothing. Thread-safe.
OSTREL_KERNEL_API void ReleaseMemory(void* block) noexcept;

}  // namespace QTR

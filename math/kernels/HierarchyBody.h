// The hierarchy update's loop, written once for every kernel unit: each
// node's product is the unit's own product body (the bits of MultiplyAB),
// parents checked before they are read. Internal linkage, always inlined,
// so the AVX unit's copy stays in the AVX unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace {

template <typename M, typename Product>
OSTREL_ALWAYS_INLINE bool HierarchyLoop(M* world, const M* local, const std::int32_t* parent, std::size_t n,
                                        const M& rootWorld, Product product) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t p = parent[i];
    if (p >= 0 && static_cast<std::size_t>(p) >= i) return false;
    product(world[i].m, p < 0 ? rootWorld.m : world[p].m, local[i].m);
  }
  return true;
}

}  // namespace
}  // namespace QTR

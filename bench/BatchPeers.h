// The peer loops of the batch benchmarks (BatchPeers.cpp at the baseline,
// BatchPeersAVX.cpp with -mavx -mno-fma), over raw arrays: boxes as six
// floats min x, y, z, max x, y, z; matrices as sixteen column-major values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace batch_peers {
#include "BatchPeerFunctions.inc"
}  // namespace batch_peers

// The same loops built with -O3 -DNDEBUG -march=native (BatchPeers.cpp and
// BatchPeersAVX.cpp again, their namespace renamed).
namespace batch_peers_native {
#include "BatchPeerFunctions.inc"
}  // namespace batch_peers_native

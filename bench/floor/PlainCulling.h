// The floor of the culling kernels: the classification's arithmetic (the
// steps and margin Frustum.h states) written as plainly as an AVX user would
// write it, with no library code, over raw floats; and a plain read of the
// same bytes, the bound of any loop over them. Built with an AVX user's
// flags (-O3 -DNDEBUG -mavx -mno-fma); run only where the processor has AVX.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plain_culling {

/// out[i] = 0 outside, 1 intersecting, 2 inside for n boxes whose floats
/// (centre x, y, z, half extents x, y, z) start at first + i * stride;
/// planes: six times nx, ny, nz, d.
void ClassifyBoxes(const float* first, std::size_t stride, std::size_t n, const float* planes, std::uint8_t* out);
/// The same for spheres (centre x, y, z, radius).
void ClassifySpheres(const float* first, std::size_t stride, std::size_t n, const float* planes, std::uint8_t* out);
/// The sum of `count` floats, read with 32-byte loads (count a multiple of
/// 64): one core's read rate.
float ReadAll(const float* data, std::size_t count);

}  // namespace plain_culling

// The floor of the triangle kernels: the watertight ray-triangle test (the
// vertices moved to the ray's frame, sheared so that the ray is the z axis,
// three edge functions, det, depth, one division) eight triangles per
// iteration, written as plainly as an AVX user would write it over raw
// floats: 16-byte vertex loads transposed in registers, the axis
// permutation fixed per ray, none of the library's certification or exact
// recomputation. Built with an AVX user's flags (-O3 -DNDEBUG -mavx
// -mno-fma); run only where the processor has AVX.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plain_triangles {

/// The nearest of n indexed triangles (vertices as x, y, z floats, with at
/// least one float before vertex 0 and after the last readable) that the
/// ray hits at t >= 0: its index, or n; its t in *t.
std::size_t ClosestTriangle(const float* origin, const float* direction, const float* vertices,
                            const std::uint32_t* indices, std::size_t n, float* t);

}  // namespace plain_triangles

// The floor of the per-call figures: exported functions that do nothing,
// with the signatures of the operations the benchmarks time, in a small
// shared library of their own built with the library's flags. A row of
// these costs what the call itself costs from the benchmark loop: the
// indirect call through an exported pointer (the matrix operations) or the
// direct call into a shared library (the volumes' member functions).
#pragma once

#define OSTREL_BENCH_FLOOR_API [[gnu::visibility("default")]]

namespace ostrel_bench_floor {

/// MultiplyAB's signature, (out, A, B), behind an exported pointer as ours.
using EmptyProductFunction = void (*)(void* out, const void* a, const void* b);
OSTREL_BENCH_FLOOR_API extern EmptyProductFunction emptyProduct;

/// The inverse transpose's signature, (out, M), behind an exported pointer.
using EmptyInverseTransposeFunction = void (*)(void* out, const void* m);
OSTREL_BENCH_FLOOR_API extern EmptyInverseTransposeFunction emptyInverseTranspose;

/// A member operator that changes *self and returns it (box += box, box *= M).
OSTREL_BENCH_FLOOR_API void* EmptyUpdate(void* self, const void* operand);

/// ClassifyBy's signature: a float from an object and a plane.
OSTREL_BENCH_FLOOR_API float EmptyClassify(const void* self, const void* plane);

/// GetCorners' signature: a 96-byte result returned through a hidden pointer.
struct Corners {
  float coordinates[24];
};
OSTREL_BENCH_FLOOR_API Corners EmptyCorners(const void* self);

/// The quaternion product's signature: two 16-byte values in, one out.
struct Quaternion4f {
  float v[4];
};
OSTREL_BENCH_FLOOR_API Quaternion4f EmptyQuaternionProduct(const Quaternion4f& a, const Quaternion4f& b);

}  // namespace ostrel_bench_floor

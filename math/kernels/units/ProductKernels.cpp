// The array products and the hierarchy update of every kernel set, in the
// product bodies of kernels/ProductBodies.h: float at the set's widest lanes
// (1, 2 or 4 columns per vector), double with a column per vector where the
// set has 256-bit lanes. Every lane computes the single product's sums in its
// order, so the bits are MultiplyAB's. A large array output is streamed
// (kernels/StreamedOutput.h): the same products.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/Matrix44.h"
#include "kernels/HierarchyBody.h"
#include "kernels/ProductBodies.h"
#include "kernels/StreamedOutput.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {
namespace {

template <bool Aligned>
OSTREL_ALWAYS_INLINE void ArrayProduct(float* out, const float* A, const float* B) {
  product::Product<Aligned>(lanes::WidestFloats(), out, A, B);
}

template <bool Aligned>
OSTREL_ALWAYS_INLINE void ArrayProduct(double* out, const double* A, const double* B) {
#if defined(__AVX__) && !defined(OSTREL_LANES_GENERIC)
  product::Product(lanes::DoubleLanes<4>(), out, A, B);
#else
  // Per width: at 128 bits a column takes two vectors and SSE2 has no
  // broadcast from memory, so B's pairs are loaded once and split by shuffles.
  product::ProductStoringEachColumn<Aligned>(out, A, B);
#endif
}

template <typename T, bool Aligned>
OSTREL_ALWAYS_INLINE void Products(vTMatrix44<T, Aligned>* out, const vTMatrix44<T, Aligned>* A,
                                   const vTMatrix44<T, Aligned>* B, std::size_t n) {
  if (n == 0) return;
  streaming::Write<T, 16>(out->m, n, [&](T* to, std::size_t first, std::size_t count) OSTREL_ALWAYS_INLINE_LAMBDA {
    for (std::size_t j = 0; j < count; ++j) ArrayProduct<Aligned>(to + 16 * j, A[first + j].m, B[first + j].m);
  });
}

template <typename T, bool Aligned>
OSTREL_ALWAYS_INLINE bool Hierarchy(vTMatrix44<T, Aligned>* world, const vTMatrix44<T, Aligned>* local,
                                    const std::int32_t* parent, std::size_t n, const vTMatrix44<T, Aligned>& root) {
  return HierarchyLoop(world, local, parent, n, root, [](T* out, const T* a, const T* b) OSTREL_ALWAYS_INLINE_LAMBDA {
    ArrayProduct<Aligned>(out, a, b);
  });
}

}  // namespace

#define OSTREL_PRODUCT_KERNELS(Matrix)                                                                         \
  void MultiplyArray(Matrix* out, const Matrix* A, const Matrix* B, std::size_t n) { Products(out, A, B, n); } \
  bool UpdateHierarchy(Matrix* world, const Matrix* local, const std::int32_t* parent, std::size_t n,          \
                       const Matrix& rootWorld) {                                                              \
    return Hierarchy(world, local, parent, n, rootWorld);                                                      \
  }
OSTREL_PRODUCT_KERNELS(vMatrix44f)
OSTREL_PRODUCT_KERNELS(vMatrix44fA)
OSTREL_PRODUCT_KERNELS(vMatrix44d)
OSTREL_PRODUCT_KERNELS(vMatrix44dA)
#undef OSTREL_PRODUCT_KERNELS

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

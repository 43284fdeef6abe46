// Default batch kernels: SSE and SSE2 only. Every lane performs exactly the
// scalar steps of the per-object operation, so the bits (and with them the
// classifications) are those of the per-object calls and of the AVX kernels.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/HierarchyBody.h"
#include "kernels/Lanes.h"
#include "kernels/ProductBodies.h"
#include "kernels/StreamedOutput.h"

namespace QTR {
namespace {

// ---- matrix product -----------------------------------------------------------------

// The single product's body; in double storing each column when it is done.
template <bool Aligned>
inline void ArrayProduct(float* out, const float* A, const float* B) {
  product::Product<Aligned>(out, A, B);
}

// The element pointer type picks between the two overloads, so the callers below name only Aligned
// and the same template text serves float and double matrices.
template <bool Aligned>
inline void ArrayProduct(double* out, const double* A, const double* B) {
  product::ProductStoringEachColumn<Aligned>(out, A, B);
}

}  // namespace

// ---- exported kernels ---------------------------------------------------------------

void vBoxVolume::_TransformArrayDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                        const vTMatrix44<float, false>& M) {
  // One matrix serves the whole array, so its four columns, at floats 0, 4, 8 and 12 of m, are
  // loaded once ahead of the loop; no store to out can change them afterwards.
  const lanes::Float4 col0 = lanes::Load(M.m), col1 = lanes::Load(M.m + 4), col2 = lanes::Load(M.m + 8),
                      col3 = lanes::Load(M.m + 12);
  // Each box is passed as the address of its first float, which relies on dimensions following
  // center directly in vBoxVolume.
  for (std::size_t i = 0; i < n; ++i) product::TransformBox(&out[i].center.x, &in[i].center.x, col0, col1, col2, col3);
}

// Box i goes with matrix i, so M must hold n matrices, and the columns are loaded anew for every
// box.
void vBoxVolume::_TransformArrayEachDefault(vBoxVolume* out, const vBoxVolume* in, std::size_t n,
                                            const vTMatrix44<float, false>* M) {
  for (std::size_t i = 0; i < n; ++i) {
    const float* m = M[i].m;
    product::TransformBox(&out[i].center.x, &in[i].center.x, lanes::Load(m), lanes::Load(m + 4), lanes::Load(m + 8),
                          lanes::Load(m + 12));
  }
}

// A large output is streamed (kernels/StreamedOutput.h): the same products.
template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyArrayDefault(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                   std::size_t n) {
  // Returns before out is dereferenced, so an empty array may come with null pointers.
  if (n == 0) return;
  // The callback fills `count` matrices at `to`, which stand for those from index `first`. Hence
  // `to` is indexed from 0 but A and B from `first`: with first = 8 and j = 1, A[9] * B[9] goes to
  // to + 16.
  streaming::Write<T, 16>(out->m, n, [&](T* to, std::size_t first, std::size_t count) OSTREL_ALWAYS_INLINE_LAMBDA {
    for (std::size_t j = 0; j < count; ++j) ArrayProduct<Aligned>(to + 16 * j, A[first + j].m, B[first + j].m);
  });
}

// HierarchyLoop walks the nodes and decides the result; this kernel supplies only the product, the
// same ArrayProduct as the array kernel, written without streaming::Write.
template <typename T, bool Aligned>
bool vTMatrix44<T, Aligned>::_UpdateHierarchyDefault(vTMatrix44* world, const vTMatrix44* local,
                                                     const std::int32_t* parent, std::size_t n,
                                                     const vTMatrix44& rootWorld) {
  return HierarchyLoop(world, local, parent, n, rootWorld,
                       [](T* out, const T* A, const T* B) { ArrayProduct<Aligned>(out, A, B); });
}

// The template bodies are in this .cpp, so other units can link only to the instantiations listed
// here. The macro's A is the Aligned flag, not a matrix.
#define OSTREL_HIERARCHY_DEFAULT(T, A)                                                                         \
  template bool vTMatrix44<T, A>::_UpdateHierarchyDefault(vTMatrix44*, const vTMatrix44*, const std::int32_t*, \
                                                          std::size_t, const vTMatrix44&);
OSTREL_HIERARCHY_DEFAULT(float, false)
OSTREL_HIERARCHY_DEFAULT(float, true)
OSTREL_HIERARCHY_DEFAULT(double, false)
OSTREL_HIERARCHY_DEFAULT(double, true)
#undef OSTREL_HIERARCHY_DEFAULT

template void vTMatrix44<float, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);
// A further element type or alignment needs its line here as well as in the hierarchy list above.
template void vTMatrix44<float, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                             std::size_t);
template void vTMatrix44<double, false>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                               std::size_t);
template void vTMatrix44<double, true>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,
                                                              std::size_t);

}  // namespace QTR

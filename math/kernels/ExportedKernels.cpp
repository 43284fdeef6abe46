// The exported names of kernels that now live in the kernel sets'
// namespaces (units/): the names stay in the interface, each a jump to its
// set's kernel. The table binds the sets' kernels themselves, so a call
// through a pointer never takes this jump. Baseline code: a jump executes no
// instruction of the set it reaches.
#include <cstddef>
#include <cstdint>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Frustum.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Ray.h"
#include "kernels/KernelSets.h"

namespace QTR {
namespace {
#if defined(__x86_64__) || defined(_M_X64)
namespace load = kernels::sse2;
#elif defined(__aarch64__)
namespace load = kernels::neon;
#elif defined(__wasm_simd128__)
namespace load = kernels::simd128;
#else
namespace load = kernels::generic;
#endif
}  // namespace

// Forwards to the kernel set that the load alias names for the target architecture, chosen at
// compile time. The shared body in FrustumBody.h writes one byte per box: 2 inside all six planes,
// 0 outside some plane, 1 otherwise. With n == 0 it returns before preparing the planes and writes
// nothing.
void vFrustum::_ClassifyBoxesDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                     std::uint8_t* out) {
  load::ClassifyBoxes(frustum, boxes, n, out);
}
// Uses the same byte values as the boxes. The body takes the absolute value of the radius, so a
// sphere of radius -3 is classified like one of radius 3.
void vFrustum::_ClassifySpheresDefault(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                       std::uint8_t* out) {
  load::ClassifySpheres(frustum, spheres, n, out);
}
// The indices buffer needs room for n entries, not just for the visible ones: the body writes
// every candidate at the current count and advances only for kept boxes. With five boxes of which
// 0 and 2 are kept, it returns 2, but indices[2] has been overwritten with 4. Entries from the
// returned count on are therefore meaningless.
std::size_t vFrustum::_CollectVisibleDefault(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                             std::uint32_t* indices) {
  return load::CollectVisible(frustum, boxes, n, indices);
}
// The boxes come as six separate float arrays, each of which must hold n values. No padding is
// needed after them: the last partial group is copied into local arrays, with its last box
// repeated, before it is loaded.
void vFrustum::_ClassifyBoxArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                         std::uint8_t* out) {
  load::ClassifyBoxArrays(frustum, boxes, n, out);
}
// The entry neither initialises nor clears hit; it is passed by reference, so its contents
// afterwards are whatever the kernel left there. The kernel's bool is returned as it is.
bool vRayKernels::_ClosestBoxDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     vTRayHit<float>& hit) {
  return load::ClosestBox(ray, boxes, n, tMin, tMax, hit);
}
void vRayKernels::_IntersectBoxesDefault(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin,
                                         float tMax, float* t) {
  load::IntersectBoxes(ray, boxes, n, tMin, tMax, t);
}
bool vRayKernels::_ClosestTriangleDefault(const vRayf& ray, const vTPoint3<float>* vertices,
                                          const std::uint32_t* indices, std::size_t nTriangles, float tMin, float tMax,
                                          vTRayHit<float>& hit, bool cullBackFaces) {
  return load::ClosestTriangle(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}
// Returns the kept indices in ascending order. Boxes that straddle a plane are kept, as are those
// with a NaN centre, because every comparison with NaN is false and so never marks them outside.
// Indices are stored as 32-bit values, which limits the usable n.
std::size_t vFrustum::_CollectVisibleArraysDefault(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                                   std::uint32_t* indices) {
  return load::CollectVisibleArrays(frustum, boxes, n, indices);
}

// Defines two members as explicit specialisations for one concrete matrix type. Suffix is pasted
// onto the member name and set is used as a namespace qualifier, so (vMatrix44f, AVX,
// kernels::avx) yields vMatrix44f::_MultiplyArrayAVX calling kernels::avx::MultiplyArray. A full
// specialisation of a member function is an ordinary, non-inline definition, so each combination
// may be expanded in only one source file.
#define OSTREL_MATRIX_ENTRIES(Matrix, Suffix, set)                                                                     \
  template <>                                                                                                          \
  void Matrix::_MultiplyArray##Suffix(Matrix* out, const Matrix* A, const Matrix* B, std::size_t n) {                  \
    set::MultiplyArray(out, A, B, n);                                                                                  \
  }                                                                                                                    \
  template <>                                                                                                          \
  bool Matrix::_UpdateHierarchy##Suffix(Matrix* world, const Matrix* local, const std::int32_t* parent, std::size_t n, \
                                        const Matrix& rootWorld) {                                                     \
    return set::UpdateHierarchy(world, local, parent, n, rootWorld);                                                   \
  }
// Expands the pair for all four matrix types, giving eight definitions per set. A set named here
// must provide both kernels for every one of these types, or the expansion does not compile.
#define OSTREL_MATRIX_ENTRIES_OF_SET(Suffix, set) \
  OSTREL_MATRIX_ENTRIES(vMatrix44f, Suffix, set)  \
  OSTREL_MATRIX_ENTRIES(vMatrix44fA, Suffix, set) \
  OSTREL_MATRIX_ENTRIES(vMatrix44d, Suffix, set)  \
  OSTREL_MATRIX_ENTRIES(vMatrix44dA, Suffix, set)
// Points are float triples whatever the Matrix argument is, and the expansions in this file use
// only the float matrix types. Note the argument order: the matrix comes first and the input
// before the output, unlike the box and matrix arrays, where the output comes first.
#define OSTREL_POINT_ENTRIES(Matrix, Suffix, set)                                                         \
  template <>                                                                                             \
  void Matrix::_TransformPoints##Suffix(const Matrix& M, const vTPoint3<float>* in, vTPoint3<float>* out, \
                                        std::size_t n) {                                                  \
    set::TransformPoints(M, in, out, n);                                                                  \
  }
// vBoxVolume is not a template, so these are plain member definitions without template <>. The two
// differ in M: the first takes one matrix by reference, the second a pointer that goes to the
// kernel as an array.
#define OSTREL_BOX_ENTRIES(Suffix, set)                                                              \
  void vBoxVolume::_TransformArray##Suffix(vBoxVolume* out, const vBoxVolume* in, std::size_t n,     \
                                           const vTMatrix44<float, false>& M) {                      \
    set::TransformArray(out, in, n, M);                                                              \
  }                                                                                                  \
  void vBoxVolume::_TransformArrayEach##Suffix(vBoxVolume* out, const vBoxVolume* in, std::size_t n, \
                                               const vTMatrix44<float, false>* M) {                  \
    set::TransformArrayEach(out, in, n, M);                                                          \
  }
// The alias works as the set argument because the macro only writes it before ::, giving for
// example load::TransformArray.
OSTREL_BOX_ENTRIES(Default, load)
void vEyeRelativeKernels::_ComputeEyeRelativeArrayDefault(vTMatrix44<float, false>* modelView,
                                                          const vTMatrix44<double, false>* world, std::size_t n,
                                                          const vTMatrix44<double, false>& view) {
  // No overlap check happens here. ComputeEyeRelativeArray asserts that modelView is disjoint from
  // world and from view before it dispatches; a caller that uses this name directly has to keep
  // that rule itself.
  load::ComputeEyeRelativeArray(modelView, world, n, view);
}
// The default ones are explicit instantiations (weak symbols), as they were.
template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyArrayDefault(vTMatrix44* out, const vTMatrix44* A, const vTMatrix44* B,
                                                   std::size_t n) {
  // The element type and alignment flag are not passed explicitly; the kernel is selected from the
  // types of the matrix pointers. The load set must therefore accept all four types instantiated
  // below.
  load::MultiplyArray(out, A, B, n);
}
template <typename T, bool Aligned>
bool vTMatrix44<T, Aligned>::_UpdateHierarchyDefault(vTMatrix44* world, const vTMatrix44* local,
                                                     const std::int32_t* parent, std::size_t n,
                                                     const vTMatrix44& rootWorld) {
  // The kernel's bool is the only result besides the world array, so it has to be returned and not
  // dropped.
  return load::UpdateHierarchy(world, local, parent, n, rootWorld);
}
// The template bodies above are visible only in this source file, so other units can link to these
// members only through the instantiations made here. A new element type or alignment needs its own
// line, both here and for _ComputeNormalMatricesDefault.
#define OSTREL_INSTANTIATE_DEFAULT_ENTRIES(T, Aligned)                                                               \
  template void vTMatrix44<T, Aligned>::_MultiplyArrayDefault(vTMatrix44*, const vTMatrix44*, const vTMatrix44*,     \
                                                              std::size_t);                                          \
  template bool vTMatrix44<T, Aligned>::_UpdateHierarchyDefault(vTMatrix44*, const vTMatrix44*, const std::int32_t*, \
                                                                std::size_t, const vTMatrix44&);
OSTREL_INSTANTIATE_DEFAULT_ENTRIES(float, false)
OSTREL_INSTANTIATE_DEFAULT_ENTRIES(float, true)
OSTREL_INSTANTIATE_DEFAULT_ENTRIES(double, false)
OSTREL_INSTANTIATE_DEFAULT_ENTRIES(double, true)
#undef OSTREL_INSTANTIATE_DEFAULT_ENTRIES
OSTREL_POINT_ENTRIES(vMatrix44f, Default, load)
OSTREL_POINT_ENTRIES(vMatrix44fA, Default, load)
template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_ComputeNormalMatricesDefault(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                           bool* invertible) {
  // The invertible pointer is forwarded untested, so what a null one means is decided by the
  // kernel.
  load::ComputeNormalMatrices(out, M, n, invertible);
}
template void vTMatrix44<float, false>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                      bool*);
template void vTMatrix44<float, true>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                     bool*);
template void vTMatrix44<double, false>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                       bool*);
template void vTMatrix44<double, true>::_ComputeNormalMatricesDefault(vTMatrix44*, const vTMatrix44*, std::size_t,
                                                                      bool*);
// Used for the AVX set only; the default version is the template above. It is separate from
// OSTREL_MATRIX_ENTRIES, so adding a set there does not bring its normal-matrix entries along.
#define OSTREL_NORMAL_MATRIX_ENTRIES(Matrix, Suffix, set)                                                      \
  template <>                                                                                                  \
  void Matrix::_ComputeNormalMatrices##Suffix(Matrix* out, const Matrix* M, std::size_t n, bool* invertible) { \
    set::ComputeNormalMatrices(out, M, n, invertible);                                                         \
  }

#if defined(__x86_64__) || defined(_M_X64)
// From here to the #endif the names exist only on x86-64, so any reference to them needs the same
// guard. The entries do not test the processor: the caller must already know that AVX is
// available, since the kernel behind the jump would otherwise fault on an illegal instruction.
OSTREL_MATRIX_ENTRIES_OF_SET(AVX, kernels::avx)
OSTREL_BOX_ENTRIES(AVX, kernels::avx)
void vEyeRelativeKernels::_ComputeEyeRelativeArrayAVX(vTMatrix44<float, false>* modelView,
                                                      const vTMatrix44<double, false>* world, std::size_t n,
                                                      const vTMatrix44<double, false>& view) {
  kernels::avx::ComputeEyeRelativeArray(modelView, world, n, view);
}
OSTREL_POINT_ENTRIES(vMatrix44f, AVX, kernels::avx)
OSTREL_POINT_ENTRIES(vMatrix44fA, AVX, kernels::avx)
OSTREL_NORMAL_MATRIX_ENTRIES(vMatrix44f, AVX, kernels::avx)
OSTREL_NORMAL_MATRIX_ENTRIES(vMatrix44fA, AVX, kernels::avx)
OSTREL_NORMAL_MATRIX_ENTRIES(vMatrix44d, AVX, kernels::avx)
OSTREL_NORMAL_MATRIX_ENTRIES(vMatrix44dA, AVX, kernels::avx)

void vFrustum::_ClassifyBoxesAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n, std::uint8_t* out) {
  // The byte values are those of the default entry, because both sets compile the same body and
  // differ only in lane count. With eight lanes and n = 20, two full groups cover boxes 0 to 15;
  // the last four fill a partial group whose spare lanes repeat box 19, and only four bytes of it
  // are copied to out.
  kernels::avx::ClassifyBoxes(frustum, boxes, n, out);
}
void vFrustum::_ClassifySpheresAVX(const vFrustum& frustum, const vTSphere<float>* spheres, std::size_t n,
                                   std::uint8_t* out) {
  kernels::avx::ClassifySpheres(frustum, spheres, n, out);
}
// The wider groups do not change the order or the meaning of the result, and indices still needs
// room for n entries.
std::size_t vFrustum::_CollectVisibleAVX(const vFrustum& frustum, const vBoxVolume* boxes, std::size_t n,
                                         std::uint32_t* indices) {
  return kernels::avx::CollectVisible(frustum, boxes, n, indices);
}
void vFrustum::_ClassifyBoxArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                     std::uint8_t* out) {
  kernels::avx::ClassifyBoxArrays(frustum, boxes, n, out);
}
bool vRayKernels::_ClosestBoxAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                 vTRayHit<float>& hit) {
  return kernels::avx::ClosestBox(ray, boxes, n, tMin, tMax, hit);
}
void vRayKernels::_IntersectBoxesAVX(const vRayf& ray, const vBoxVolume* boxes, std::size_t n, float tMin, float tMax,
                                     float* t) {
  kernels::avx::IntersectBoxes(ray, boxes, n, tMin, tMax, t);
}
bool vRayKernels::_ClosestTriangleAVX(const vRayf& ray, const vTPoint3<float>* vertices, const std::uint32_t* indices,
                                      std::size_t nTriangles, float tMin, float tMax, vTRayHit<float>& hit,
                                      bool cullBackFaces) {
  return kernels::avx::ClosestTriangle(ray, vertices, indices, nTriangles, tMin, tMax, hit, cullBackFaces);
}
// In the tail group the spare lanes repeat the last box, but they add no duplicate indices: the
// compaction looks only at the lanes that hold real boxes. With 20 boxes in groups of eight, it
// reads four mask bits for the tail and ignores the rest.
std::size_t vFrustum::_CollectVisibleArraysAVX(const vFrustum& frustum, const vBoxArrays& boxes, std::size_t n,
                                               std::uint32_t* indices) {
  return kernels::avx::CollectVisibleArrays(frustum, boxes, n, indices);
}
#endif

}  // namespace QTR

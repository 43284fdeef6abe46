/// \file
/// Eye-relative model-view matrices: world and view held in double, the
/// product view * world computed in double and rounded to float once, so
/// that a scene far from the origin (10^6 to 10^7 units, as in CAD, GIS and
/// planet-scale viewers) renders in float without jitter. The world
/// translation and the eye's position are both of that size; their
/// difference, which is what the float matrix must hold, is taken in double
/// inside the product (the translation column sums view's rotation times
/// world's translation with view's translation, -R * eye), where float
/// matrices would have lost it before the product.
///
/// \code
/// const vMatrix44d view = vMatrix44d::LookAt(eye, target, up);       // eye near 1e7, in double
/// std::vector<vMatrix44f> modelView(worlds.size());
/// ComputeEyeRelativeArray(modelView.data(), worlds.data(), worlds.size(), view);  // to the GPU as float
/// \endcode
///
/// Accuracy: every element is the double product (MultiplyAB's order of
/// operations: ((V(r,0)W(0,c) + V(r,1)W(1,c)) + V(r,2)W(2,c)) + V(r,3)W(3,c))
/// rounded to float, so it is within half a float ulp of the exact product
/// plus 2^-51 * sum_k |V(r,k) W(k,c)|. For an object 10^7 units from the
/// origin seen from about 1 unit away that is within 1 ulp of the largest
/// element of its column (tested against a quad-precision product), where
/// float world times float view misses the translation by whole units.
#pragma once

#include <cstddef>

#include "OstrelMath/Export.h"
#include "OstrelMath/Matrix44.h"

namespace QTR {
namespace detail {
struct EyeRelativeEntry;
}  // namespace detail

/// modelView = view * world, in double with MultiplyAB's bits, each element
/// then rounded to float to nearest (NaN stays NaN, overflow gives
/// infinity, tiny values may become subnormal or zero). Every kernel set
/// gives the same bits.
OSTREL_MATH_API void ComputeEyeRelative(vTMatrix44<float, false>& modelView, const vTMatrix44<double, false>& world,
                                        const vTMatrix44<double, false>& view);

/// modelView[i] = ComputeEyeRelative of world[i] and view for i < n, with its
/// bits, through the kernel table (SSE2 from load, AVX after
/// vStreamedActivation::EnableStreamedVersion; the same bits). Any n (0
/// touches nothing), any alignment of the element types; modelView must not
/// overlap world or view (Debug builds of the library assert it).
OSTREL_MATH_API void ComputeEyeRelativeArray(vTMatrix44<float, false>* modelView,
                                             const vTMatrix44<double, false>* world, std::size_t n,
                                             const vTMatrix44<double, false>& view);

/// The kernel table's entry behind ComputeEyeRelativeArray: its pointer and
/// the kernels the sets put behind it. Callers use ComputeEyeRelativeArray.
class OSTREL_MATH_API vEyeRelativeKernels {
 public:
  /// Signature of the eye-relative array kernels.
  using ArrayFunction = void (*)(vTMatrix44<float, false>* modelView, const vTMatrix44<double, false>* world,
                                 std::size_t n, const vTMatrix44<double, false>& view);
  /// SSE2 kernel: view's columns in registers, one world matrix at a time.
  static void _ComputeEyeRelativeArrayDefault(vTMatrix44<float, false>* modelView,
                                              const vTMatrix44<double, false>* world, std::size_t n,
                                              const vTMatrix44<double, false>& view);
  /// AVX kernel: a whole column of the product per 256-bit vector, the same
  /// bits. Runs only on a processor with AVX.
  static void _ComputeEyeRelativeArrayAVX(vTMatrix44<float, false>* modelView, const vTMatrix44<double, false>* world,
                                          std::size_t n, const vTMatrix44<double, false>& view);

 protected:
  /// The pointer (switched with the others, with plain stores, at start-up).
  static ArrayFunction _ComputeEyeRelativeArray;

  // ComputeEyeRelativeArray calls through the pointer, by way of a class of
  // the library's: a friend function would redeclare the exported function,
  // and on Windows the redeclaration loses its dllimport.
  friend struct detail::EyeRelativeEntry;
};

}  // namespace QTR

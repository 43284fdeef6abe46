// The normal-matrix batch of every kernel set, behind ComputeNormalMatrices:
// groups of matrices one per lane (kernels/NormalMatrixLanes.h) at the set's
// widest lanes, then at half the width down to four; then, for doubles, a
// pair with a matrix per 128-bit block; the last ones through the one-matrix
// body (kernels/NormalMatrixBody.h). Every lane computes the one-matrix
// steps in their order: the bits and refusals are ComputeNormalMatrix's.
// Doubles go in groups only where the set has 256-bit lanes: at 128 bits the
// divider, which takes two lanes per division however the matrices are
// arranged, bounds the one-matrix body as much. Element i is read whole
// before it is written, so out may be M.
#include <cstddef>

#include "OstrelMath/Matrix44.h"
#include "kernels/NormalMatrixLanes.h"
#include "kernels/units/KernelUnit.h"

namespace QTR {
namespace kernels {
namespace OSTREL_KERNEL_SET {
namespace {

OSTREL_ALWAYS_INLINE void NormalMatrices(float* out, const float* M, std::size_t n, bool* invertible) {
  const std::size_t i = normal::NormalMatrixGroups<4>(lanes::WidestFloats(), out, M, 0, n, invertible);
  normal::NormalMatricesOneByOne(out, M, i, n, invertible);
}

OSTREL_ALWAYS_INLINE void NormalMatrices(double* out, const double* M, std::size_t n, bool* invertible) {
  std::size_t i = 0;
  if constexpr (lanes::WidestDoubles::kLanes >= 4) {
    i = normal::NormalMatrixGroups<4>(lanes::WidestDoubles(), out, M, 0, n, invertible);
    if (i + 2 <= n) {
      normal::NormalMatrixPair(lanes::DoubleLanes<4>(), out + 16 * i, M + 16 * i,
                               invertible ? invertible + i : nullptr);
      i += 2;
    }
  }
  normal::NormalMatricesOneByOne(out, M, i, n, invertible);
}

}  // namespace

#define OSTREL_NORMAL_MATRIX_KERNELS(Matrix)                                                  \
  void ComputeNormalMatrices(Matrix* out, const Matrix* M, std::size_t n, bool* invertible) { \
    if (n != 0) NormalMatrices(out->m, M->m, n, invertible);                                  \
  }
OSTREL_NORMAL_MATRIX_KERNELS(vMatrix44f)
OSTREL_NORMAL_MATRIX_KERNELS(vMatrix44fA)
OSTREL_NORMAL_MATRIX_KERNELS(vMatrix44d)
OSTREL_NORMAL_MATRIX_KERNELS(vMatrix44dA)
#undef OSTREL_NORMAL_MATRIX_KERNELS

}  // namespace OSTREL_KERNEL_SET
}  // namespace kernels
}  // namespace QTR

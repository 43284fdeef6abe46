// Default (baseline) kernels: a first, plain scalar version.
#include "OstrelMath/Matrix44.h"

namespace QTR {

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_MultiplyABDefault(vTMatrix44& out, const vTMatrix44& A, const vTMatrix44& B) {
  T r[16];
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 4; ++i)
      r[4 * c + i] = ((A.m[i] * B.m[4 * c] + A.m[4 + i] * B.m[4 * c + 1]) + A.m[8 + i] * B.m[4 * c + 2]) +
                     A.m[12 + i] * B.m[4 * c + 3];
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
}

template <typename T, bool Aligned>
void vTMatrix44<T, Aligned>::_ComputeInverseTransposeTransformDefault(vTMatrix44& out, const vTMatrix44& M) {
  const T t0 = M.m[12], t1 = M.m[13], t2 = M.m[14];
  T s[3];
  for (int r = 0; r < 3; ++r) s[r] = (M.m[r] * M.m[r] + M.m[4 + r] * M.m[4 + r]) + M.m[8 + r] * M.m[8 + r];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out.m[4 * c + r] = M.m[4 * c + r] / s[r];
  out.m[12] = 0;
  out.m[13] = 0;
  out.m[14] = 0;
  out.m[15] = 1;
  for (int c = 0; c < 3; ++c) out.m[4 * c + 3] = -((out.m[4 * c] * t0 + out.m[4 * c + 1] * t1) + out.m[4 * c + 2] * t2);
}

template void vTMatrix44<float, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_MultiplyABDefault(vTMatrix44&, const vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<float, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, false>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);
template void vTMatrix44<double, true>::_ComputeInverseTransposeTransformDefault(vTMatrix44&, const vTMatrix44&);

}  // namespace QTR

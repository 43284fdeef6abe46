// Members that exist for some matrix types only, used on the others: each
// OSTREL_MISUSE_* case must fail to compile with its own diagnostic (see
// tests/CMakeLists.txt). With no case selected the file compiles: it uses the
// same members on the types that have them, so that a failing case fails for
// its misuse and not for anything else.
#include "OstrelMath/Matrix44.h"

namespace {

using namespace QTR;

// The explicit instantiation may name the private EnableAVXImplementation;
// the friend function defined by it hands the address out.
using Binder = void (*)();
Binder EnableAVXOfDouble();
Binder EnableAVXOfFloat();
template <Binder B>
struct ExposeDouble {
  friend Binder EnableAVXOfDouble() { return B; }
};
template struct ExposeDouble<&vMatrix44d::EnableAVXImplementation>;

#if defined(OSTREL_MISUSE_FLOAT_ENABLE_AVX)
template <Binder B>
struct ExposeFloat {
  friend Binder EnableAVXOfFloat() { return B; }
};
template struct ExposeFloat<&vMatrix44f::EnableAVXImplementation>;
#endif

}  // namespace

int UseMembers() {
  vMatrix44d identityD = vMatrix44d::kIdentity;
  vMatrix44f identityF = vMatrix44f::kIdentity;
  vMatrix44d::_MultiplyABAVX(identityD, identityD, identityD);
  vMatrix44dA::MultiplyFunction entry = &vMatrix44dA::_MultiplyABAVXEntry;
  vMatrix44d::_ComputeInverseTransposeTransformAVX(identityD, identityD);
  int uses = (entry != nullptr) + (EnableAVXOfDouble() != nullptr) + static_cast<int>(identityF.m[0]);

#if defined(OSTREL_MISUSE_ALIGNED_FLOAT_IDENTITY)
  vMatrix44fA identityFA = vMatrix44fA::kIdentity;
  uses += static_cast<int>(identityFA.m[0]);
#endif
#if defined(OSTREL_MISUSE_ALIGNED_DOUBLE_IDENTITY)
  const vMatrix44dA identityDA(vMatrix44dA::kIdentity);
  uses += static_cast<int>(identityDA.m[0]);
#endif
#if defined(OSTREL_MISUSE_FLOAT_AVX_PRODUCT)
  vMatrix44f::_MultiplyABAVX(identityF, identityF, identityF);
#endif
#if defined(OSTREL_MISUSE_FLOAT_AVX_ENTRY)
  vMatrix44fA::MultiplyFunction floatEntry = &vMatrix44fA::_MultiplyABAVXEntry;
  uses += floatEntry != nullptr;
#endif
#if defined(OSTREL_MISUSE_FLOAT_AVX_INVERSE_TRANSPOSE)
  vMatrix44f::_ComputeInverseTransposeTransformAVX(identityF, identityF);
#endif
#if defined(OSTREL_MISUSE_FLOAT_AVX_NORMAL_MATRIX)
  vMatrix44f::_ComputeNormalMatrixAVX(identityF, identityF);
#endif
#if defined(OSTREL_MISUSE_FLOAT_ENABLE_AVX)
  uses += EnableAVXOfFloat() != nullptr;
#endif
  return uses;
}

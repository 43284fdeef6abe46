// Differential fuzzer of the matrix kernels. Every input becomes operands
// for the four matrix types (every bit pattern allowed); each product and
// inverse transpose is reached through the kernel table and compared bit for
// bit (any NaN for a NaN) with the plain references of
// tests/reference/MatrixReference.h: first with the default bindings, then,
// where the processor has AVX, with the AVX bindings of the double types,
// whose products must also give the bits of the default products. The
// aliasing that the header allows (out the same object as A, B or M) and, for
// the unaligned types, operands at any multiple of the element's alignment
// are exercised as well. All of it runs under the floating-point environment
// (rounding mode, flush to zero, denormals are zero) that the input chooses:
// the kernels of a type agree under any environment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FuzzInput.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "reference/MatrixReference.h"
#include "support/ProcessorFeatures.h"

namespace {

using namespace QTR;
using ostrel_fuzz::Compare;

bool g_HasAvx = false;

// Storage for matrices at a chosen offset: the unaligned types promise
// nothing beyond the alignment of T, so their operands and results are
// placed anywhere on that grid, 16- and 32-byte boundaries included or not.
template <typename Matrix>
class Placed {
 public:
  explicit Placed(unsigned offset) : matrix_(new (storage_ + offset) Matrix) {}
  Matrix& operator*() { return *matrix_; }
  Matrix* operator->() { return matrix_; }

 private:
  alignas(64) unsigned char storage_[sizeof(Matrix) + 64];
  Matrix* matrix_;
};

template <typename Matrix>
unsigned OffsetFor(std::uint8_t choice) {
  using T = typename Matrix::value_type;
  if (alignof(Matrix) != alignof(T)) return 0;  // the aligned types are aligned
  return (choice % (64 / sizeof(T))) * sizeof(T);
}

struct Operands {
  double d[48];  // A, B, M of the double types
  float f[48];   // A, B, M of the float types
  std::uint8_t placement[3];
};

template <typename T>
const T* OperandsOf(const Operands& o);
template <>
const double* OperandsOf<double>(const Operands& o) {
  return o.d;
}
template <>
const float* OperandsOf<float>(const Operands& o) {
  return o.f;
}

// The results of one type under one binding, kept to compare the bindings.
template <typename T>
struct Results {
  T product[16];
};

template <typename Matrix>
void FuzzProduct(const char* type, const Operands& o, Results<typename Matrix::value_type>& results) {
  using T = typename Matrix::value_type;
  const T* values = OperandsOf<T>(o);
  Placed<Matrix> A(OffsetFor<Matrix>(o.placement[0])), B(OffsetFor<Matrix>(o.placement[1])),
      out(OffsetFor<Matrix>(o.placement[2]));
  std::memcpy(A->m, values, sizeof A->m);
  std::memcpy(B->m, values + 16, sizeof B->m);

  T expected[16];
  reference::Product(A->m, B->m, expected);
  char what[96];
  std::snprintf(what, sizeof what, "%s MultiplyAB(out, A, B)", type);
  Matrix::MultiplyAB(*out, *A, *B);
  Compare(what, out->m, expected, 16);
  std::memcpy(results.product, out->m, sizeof results.product);

  // out the same object as A, as B, or as both: the result is that of the
  // values on entry.
  *out = *A;
  Matrix::MultiplyAB(*out, *out, *B);
  std::snprintf(what, sizeof what, "%s MultiplyAB(A, A, B)", type);
  Compare(what, out->m, expected, 16);
  *out = *B;
  Matrix::MultiplyAB(*out, *A, *out);
  std::snprintf(what, sizeof what, "%s MultiplyAB(B, A, B)", type);
  Compare(what, out->m, expected, 16);
  reference::Product(A->m, A->m, expected);
  *out = *A;
  Matrix::MultiplyAB(*out, *out, *out);
  std::snprintf(what, sizeof what, "%s MultiplyAB(A, A, A)", type);
  Compare(what, out->m, expected, 16);
}

template <typename Matrix>
void FuzzInverseTranspose(const char* type, const Operands& o, bool avx) {
  using T = typename Matrix::value_type;
  const T* values = OperandsOf<T>(o);
  Placed<Matrix> M(OffsetFor<Matrix>(o.placement[1])), out(OffsetFor<Matrix>(o.placement[2]));
  std::memcpy(M->m, values + 32, sizeof M->m);

  T expected[16];
  reference::BoundInverseTranspose(avx, M->m, expected);
  char what[96];
  std::snprintf(what, sizeof what, "%s %s inverse transpose", type, avx ? "AVX" : "default");
  Matrix::ComputeInverseTransposeTransform(*out, *M);
  Compare(what, out->m, expected, 16);

  // Every kernel accepts out = M (the header says so for both families).
  *out = *M;
  Matrix::ComputeInverseTransposeTransform(*out, *out);
  std::snprintf(what, sizeof what, "%s %s inverse transpose, out = M", type, avx ? "AVX" : "default");
  Compare(what, out->m, expected, 16);
}

Operands ReadOperands(ostrel_fuzz::InputReader& in) {
  Operands o;
  for (std::uint8_t& p : o.placement) p = in.Byte();
  for (double& x : o.d) x = in.Value<double>();
  for (float& x : o.f) x = in.Value<float>();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_HasAvx = ostrel_test::ProcessorHasAVX();
  if (g_HasAvx) {
    // Make sure the AVX half of the fuzzer reaches the AVX kernels.
    vStreamedActivation::EnableStreamedVersion();
    if (vTMatrix44<double, false>::MultiplyAB != &vTMatrix44<double, false>::_MultiplyABAVXEntry ||
        vTMatrix44<double, true>::MultiplyAB != &vTMatrix44<double, true>::_MultiplyABAVXEntry) {
      std::fprintf(stderr, "EnableStreamedVersion did not bind the AVX products\n");
      std::abort();
    }
    vStreamedActivation::DisableStreamedVersion();
  }
  std::fprintf(stderr, "matrix_kernel_fuzzer: AVX kernels %s\n", g_HasAvx ? "compared" : "skipped (no AVX)");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostrel_fuzz::InputReader in(data, size);
  const std::uint8_t environment = in.Byte();
  const Operands operands = ReadOperands(in);
  const ostrel_fuzz::ScopedFloatEnvironment scope(environment);

  Results<float> floatResults, alignedFloatResults;
  Results<double> defaultResults, alignedDefaultResults;
  FuzzProduct<vTMatrix44<float, false>>("vTMatrix44<float, false>", operands, floatResults);
  FuzzProduct<vTMatrix44<float, true>>("vTMatrix44<float, true>", operands, alignedFloatResults);
  FuzzProduct<vTMatrix44<double, false>>("vTMatrix44<double, false>", operands, defaultResults);
  FuzzProduct<vTMatrix44<double, true>>("vTMatrix44<double, true>", operands, alignedDefaultResults);
  FuzzInverseTranspose<vTMatrix44<float, false>>("vTMatrix44<float, false>", operands, false);
  FuzzInverseTranspose<vTMatrix44<float, true>>("vTMatrix44<float, true>", operands, false);
  FuzzInverseTranspose<vTMatrix44<double, false>>("vTMatrix44<double, false>", operands, false);
  FuzzInverseTranspose<vTMatrix44<double, true>>("vTMatrix44<double, true>", operands, false);
  // The aligned and the unaligned type of an element type compute the same.
  Compare("float products of the aligned and the unaligned type", alignedFloatResults.product, floatResults.product,
          16);
  Compare("double products of the aligned and the unaligned type", alignedDefaultResults.product,
          defaultResults.product, 16);

  if (g_HasAvx) {
    vStreamedActivation::EnableStreamedVersion();
    Results<double> avxResults, alignedAvxResults;
    FuzzProduct<vTMatrix44<double, false>>("AVX vTMatrix44<double, false>", operands, avxResults);
    FuzzProduct<vTMatrix44<double, true>>("AVX vTMatrix44<double, true>", operands, alignedAvxResults);
    FuzzInverseTranspose<vTMatrix44<double, false>>("vTMatrix44<double, false>", operands, true);
    FuzzInverseTranspose<vTMatrix44<double, true>>("vTMatrix44<double, true>", operands, true);
    vStreamedActivation::DisableStreamedVersion();
    Compare("AVX and default product of vTMatrix44<double, false>", avxResults.product, defaultResults.product, 16);
    Compare("AVX and default product of vTMatrix44<double, true>", alignedAvxResults.product,
            alignedDefaultResults.product, 16);
  }
  return 0;
}

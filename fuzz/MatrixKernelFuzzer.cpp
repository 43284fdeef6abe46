// Differential fuzzer of the matrix kernels. Every input becomes operands
// for the four matrix types (every bit pattern allowed). For every kernel set
// the processor runs, the set is installed in the kernel table and each
// product and inverse transpose is reached through the table and compared bit
// for bit (any NaN for a NaN) with the plain references of
// tests/reference/MatrixReference.h that the set's kernels are held to; every
// set's products must also give the bits of the default set's. The aliasing
// that the header allows (out the same object as A, B or M) and, for the
// unaligned types, operands at any multiple of the element's alignment are
// exercised as well. All of it runs under the floating-point environment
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
#include "kernels/KernelSets.h"
#include "reference/MatrixReference.h"
#include "support/ProcessorFeatures.h"
#include "support/ScopedKernelSet.h"

namespace ostrel_test {
namespace {

using QTR::vTMatrix44;
using QTR::kernels::KernelSet;
using QTR::kernels::kKernelSets;

constexpr std::size_t kSetCount = sizeof kKernelSets / sizeof kKernelSets[0];

// Which sets this processor runs; asked once, at initialisation.
bool g_Runs[kSetCount] = {};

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

// The products of the four types under one set, kept to compare the sets.
struct Products {
  float f[16], fa[16];
  double d[16], da[16];
};

template <typename Matrix>
void FuzzProduct(const char* type, const KernelSet& set, const Operands& o, typename Matrix::value_type* product) {
  using T = typename Matrix::value_type;
  const T* values = OperandsOf<T>(o);
  Placed<Matrix> A(OffsetFor<Matrix>(o.placement[0])), B(OffsetFor<Matrix>(o.placement[1])),
      out(OffsetFor<Matrix>(o.placement[2]));
  std::memcpy(A->m, values, sizeof A->m);
  std::memcpy(B->m, values + 16, sizeof B->m);

  T expected[16];
  ReferenceProduct(A->m, B->m, expected);
  char what[96];
  std::snprintf(what, sizeof what, "%s %s MultiplyAB(out, A, B)", set.name, type);
  Matrix::MultiplyAB(*out, *A, *B);
  Compare(what, out->m, expected, 16);
  std::memcpy(product, out->m, sizeof out->m);

  // out the same object as A, as B, or as both: the result is that of the
  // values on entry.
  *out = *A;
  Matrix::MultiplyAB(*out, *out, *B);
  std::snprintf(what, sizeof what, "%s %s MultiplyAB(A, A, B)", set.name, type);
  Compare(what, out->m, expected, 16);
  *out = *B;
  Matrix::MultiplyAB(*out, *A, *out);
  std::snprintf(what, sizeof what, "%s %s MultiplyAB(B, A, B)", set.name, type);
  Compare(what, out->m, expected, 16);
  ReferenceProduct(A->m, A->m, expected);
  *out = *A;
  Matrix::MultiplyAB(*out, *out, *out);
  std::snprintf(what, sizeof what, "%s %s MultiplyAB(A, A, A)", set.name, type);
  Compare(what, out->m, expected, 16);
}

template <typename Matrix>
void FuzzInverseTranspose(const char* type, const KernelSet& set, const Operands& o) {
  using T = typename Matrix::value_type;
  const T* values = OperandsOf<T>(o);
  Placed<Matrix> M(OffsetFor<Matrix>(o.placement[1])), out(OffsetFor<Matrix>(o.placement[2]));
  std::memcpy(M->m, values + 32, sizeof M->m);

  Matrix expected;
  ReferenceInverseTranspose(InverseTransposeKernelOf<Matrix>(set), *M, expected);
  char what[96];
  std::snprintf(what, sizeof what, "%s %s inverse transpose", set.name, type);
  Matrix::ComputeInverseTransposeTransform(*out, *M);
  Compare(what, out->m, expected.m, 16);

  // Every kernel accepts out = M (the header says so for both families).
  *out = *M;
  Matrix::ComputeInverseTransposeTransform(*out, *out);
  std::snprintf(what, sizeof what, "%s %s inverse transpose, out = M", set.name, type);
  Compare(what, out->m, expected.m, 16);
}

// Every operation of every type through the table, with `set` installed.
void FuzzSet(const KernelSet& set, const Operands& o, Products& products) {
  const ScopedKernelSet installed(set);
  FuzzProduct<vTMatrix44<float, false>>("vTMatrix44<float, false>", set, o, products.f);
  FuzzProduct<vTMatrix44<float, true>>("vTMatrix44<float, true>", set, o, products.fa);
  FuzzProduct<vTMatrix44<double, false>>("vTMatrix44<double, false>", set, o, products.d);
  FuzzProduct<vTMatrix44<double, true>>("vTMatrix44<double, true>", set, o, products.da);
  FuzzInverseTranspose<vTMatrix44<float, false>>("vTMatrix44<float, false>", set, o);
  FuzzInverseTranspose<vTMatrix44<float, true>>("vTMatrix44<float, true>", set, o);
  FuzzInverseTranspose<vTMatrix44<double, false>>("vTMatrix44<double, false>", set, o);
  FuzzInverseTranspose<vTMatrix44<double, true>>("vTMatrix44<double, true>", set, o);
}

Operands ReadOperands(InputReader& in) {
  Operands o;
  for (std::uint8_t& p : o.placement) p = in.Byte();
  for (double& x : o.d) x = in.Value<double>();
  for (float& x : o.f) x = in.Value<float>();
  return o;
}

}  // namespace
}  // namespace ostrel_test

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace ostrel_test;
  for (std::size_t i = 0; i < kSetCount; ++i) {
    g_Runs[i] = ProcessorRuns(*kKernelSets[i]);
    // Installing a set must put its kernels in the table, or the fuzzer
    // would compare some other set.
    const ScopedKernelSet installed(*kKernelSets[i]);
    QTR::kernels::ForEachBinding([&](const char* matrixType, const char* pointer, auto field, auto& live) {
      if (live != kKernelSets[i]->*field) {
        std::fprintf(stderr, "installing the %s set left %s::%s on another kernel\n", kKernelSets[i]->name, matrixType,
                     pointer);
        std::abort();
      }
    });
    std::fprintf(stderr, "matrix_kernel_fuzzer: %s kernels %s\n", kKernelSets[i]->name,
                 g_Runs[i] ? "compared" : "skipped (the processor cannot run them)");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ostrel_test;
  InputReader in(data, size);
  const std::uint8_t environment = in.Byte();
  const Operands operands = ReadOperands(in);
  const ScopedFloatEnvironment scope(environment);

  // kKernelSets starts with the default set, which every processor runs.
  Products byDefault;
  FuzzSet(*kKernelSets[0], operands, byDefault);
  // The aligned and the unaligned type of an element type compute the same.
  Compare("float products of the aligned and the unaligned type", byDefault.fa, byDefault.f, 16);
  Compare("double products of the aligned and the unaligned type", byDefault.da, byDefault.d, 16);

  for (std::size_t i = 1; i < kSetCount; ++i) {
    if (!g_Runs[i]) continue;
    const KernelSet& set = *kKernelSets[i];
    Products bySet;
    FuzzSet(set, operands, bySet);
    char what[96];
    std::snprintf(what, sizeof what, "%s and default products", set.name);
    Compare(what, bySet.f, byDefault.f, 16);
    Compare(what, bySet.fa, byDefault.fa, 16);
    Compare(what, bySet.d, byDefault.d, 16);
    Compare(what, bySet.da, byDefault.da, 16);
  }
  return 0;
}

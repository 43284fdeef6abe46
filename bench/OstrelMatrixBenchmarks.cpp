// Our matrix operations, called through the kernel table exactly as a user
// calls them (vTMatrix44<T, A>::MultiplyAB, ComputeInverseTransposeTransform),
// with the kernel set of this program installed: the default set in the
// x86-64 program, the AVX set in the AVX one. Rows: the unaligned type on
// distinct, naturally placed objects ("ostrel"), the same on misplaced heap
// storage ("ostrel-misplaced"), the aligned type ("ostrel-aligned"), and the
// floor: an empty exported function of the same signature behind an
// exported pointer, in the same loop ("floor").
#include <cstdio>
#include <string>
#include <type_traits>

#include "BenchHarness.h"
#include "Bits.h"
#include "EmptyCalls.h"
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Matrix44.h"
#include "kernels/KernelSets.h"

namespace ostrel_bench {
namespace {

using QTR::vTMatrix44;
namespace kernels = QTR::kernels;

#if OSTREL_BENCH_AVX_PROGRAM
constexpr const char* kIsa = "avx";
const kernels::KernelSet& ProgramSet() { return kernels::kAVXSet; }
#else
constexpr const char* kIsa = "x86-64";
const kernels::KernelSet& ProgramSet() { return kernels::kDefaultSet; }
#endif

std::string Name(const char* name, const char* suffix) { return std::string(name) + suffix + "@" + kIsa; }

/// True when the installed product of M gives the default kernel's bits on
/// the benchmark's operands: the rows time the kernel they claim to.
template <class M>
bool SameBitsAsDefault(typename M::MultiplyFunction defaultKernel) {
  const MatrixOperands& operands = SharedMatrixOperands();
  for (unsigned i = 0; i < kMaxOperands; ++i) {
    M a, b, installed, reference;
    Store(a.m, operands.a[i]);
    Store(b.m, operands.b[i]);
    M::MultiplyAB(installed, a, b);
    defaultKernel(reference, a, b);
    for (int k = 0; k < 16; ++k)
      if (QTR::bits::Bits(installed.m[k]) != QTR::bits::Bits(reference.m[k])) return false;
  }
  return true;
}

template <class T, bool Aligned, class Place>
void RegisterOurs(const std::string& suffix, const char* name) {
  using M = vTMatrix44<T, Aligned>;
  RegisterModes("product_" + suffix, Name(name, Place::kSuffix),
                [](benchmark::State& s, const std::string& n, Mode mode) {
                  RunProduct<T, M, Place>(s, n, mode, [](M& out, const M& a, const M& b) { M::MultiplyAB(out, a, b); });
                });
  RegisterModes("invtranspose_" + suffix, Name(name, Place::kSuffix),
                [](benchmark::State& s, const std::string& n, Mode mode) {
                  auto invert = [](M& out, const M& m) { M::ComputeInverseTransposeTransform(out, m); };
                  RunInverseTranspose<T, M, M, Place>(s, n, mode, invert, invert);
                });
}

template <class T>
void RegisterFloor(const std::string& suffix) {
  using M = vTMatrix44<T, false>;
  RegisterModes("product_" + suffix, Name("floor", ""), [](benchmark::State& s, const std::string& n, Mode mode) {
    RunProduct<T, M, Distinct>(s, n, mode,
                               [](M& out, const M& a, const M& b) { ostrel_bench_floor::emptyProduct(&out, &a, &b); });
  });
  RegisterModes("invtranspose_" + suffix, Name("floor", ""), [](benchmark::State& s, const std::string& n, Mode mode) {
    auto invert = [](M& out, const M& m) { ostrel_bench_floor::emptyInverseTranspose(&out, &m); };
    RunInverseTranspose<T, M, M, Distinct>(s, n, mode, invert, invert);
  });
}

template <class T>
void RegisterType(const std::string& suffix) {
  RegisterOurs<T, false, Distinct>(suffix, "ostrel");
  RegisterOurs<T, false, Misplaced>(suffix, "ostrel");
  RegisterOurs<T, true, Distinct>(suffix, "ostrel-aligned");
  RegisterFloor<T>(suffix);
}

}  // namespace

bool RegisterOstrelMatrixBenchmarks() {
  const kernels::KernelSet& set = ProgramSet();
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  if (!kernels::Runs(set, infos)) {
    std::printf("this processor does not run the %s kernel set\n", set.name);
    return false;
  }
  kernels::InstallSet(set, kernels::Install::kEvery);
  if (!SameBitsAsDefault<QTR::vMatrix44d>(kernels::kDefaultSet.productD) ||
      !SameBitsAsDefault<QTR::vMatrix44dA>(kernels::kDefaultSet.productDA)) {
    std::printf("the %s product differs from the default one\n", set.name);
    return false;
  }
#if !OSTREL_BENCH_AVX_PROGRAM
  RegisterType<float>("f");
#endif
  RegisterType<double>("d");
  return true;
}

}  // namespace ostrel_bench

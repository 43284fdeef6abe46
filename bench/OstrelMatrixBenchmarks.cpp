// Our matrix operations, called through the kernel table exactly as a user
// calls them: vTMatrix44<T, A>::MultiplyAB(out, A, B) and
// vTMatrix44<T, A>::ComputeInverseTransposeTransform(out, M). The double
// ones run twice, with the default and with the AVX bindings.
#include <string>
#include <utility>

#include "BenchHarness.h"
#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"

namespace ostrel_bench {
namespace {

using QTR::vStreamedActivation;
using QTR::vTMatrix44;

bool ProcessorHasAVX() {
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  return (infos.uFeatures & QTR::kCPUFeatureAVX) != 0;
}

/// Binds the bindings a benchmark asks for, and the default ones again
/// when it ends. Returns false (and marks the benchmark skipped) when AVX is
/// asked for on a processor without it.
class Bindings {
 public:
  Bindings(benchmark::State& state, bool avx) : avx_(avx) {
    if (avx && !ProcessorHasAVX()) {
      state.SkipWithError("the processor has no AVX");
      ok_ = false;
      return;
    }
    if (avx)
      vStreamedActivation::EnableStreamedVersion();
    else
      vStreamedActivation::DisableStreamedVersion();
  }
  ~Bindings() {
    if (avx_) vStreamedActivation::DisableStreamedVersion();
  }
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;
  bool ok() const { return ok_; }

 private:
  bool avx_;
  bool ok_ = true;
};

template <class T, bool Aligned>
std::size_t Offset() {
  return Aligned ? 0 : sizeof(T);
}

template <class T, bool Aligned>
void BenchProduct(benchmark::State& state, const std::string& name, Mode mode, bool avx) {
  using M = vTMatrix44<T, Aligned>;
  Bindings bindings(state, avx);
  if (!bindings.ok()) return;
  const MatrixOperands& operands = SharedMatrixOperands();
  const unsigned n = OperandCount(mode);
  Slots<M> a(n, Offset<T, Aligned>()), b(n, Offset<T, Aligned>()), out(n, Offset<T, Aligned>());
  Slots<M> rigid(kRing, Offset<T, Aligned>()), chain(2, Offset<T, Aligned>());
  for (unsigned i = 0; i < n; ++i) {
    Store(a[i].m, operands.a[i]);
    Store(b[i].m, operands.b[i]);
  }
  for (unsigned i = 0; i < kRing; ++i) Store(rigid[i].m, operands.rigid[i]);
  chain[0] = rigid[0];
  M* x = &chain[0];
  M* y = &chain[1];
  RunMode(
      state, name, mode,
      [&](unsigned i) {
        M::MultiplyAB(out[i], a[i], b[i]);
        return &out[i];
      },
      // out is never an operand: the AVX product of the aligned type needs that.
      [&](unsigned i) {
        M::MultiplyAB(*y, rigid[i], *x);
        std::swap(x, y);
        return x;
      });
}

template <class T, bool Aligned>
void BenchInverseTranspose(benchmark::State& state, const std::string& name, Mode mode, bool avx) {
  using M = vTMatrix44<T, Aligned>;
  Bindings bindings(state, avx);
  if (!bindings.ok()) return;
  const MatrixOperands& operands = SharedMatrixOperands();
  const unsigned n = OperandCount(mode);
  Slots<M> in(n, Offset<T, Aligned>()), out(n, Offset<T, Aligned>()), chain(2, Offset<T, Aligned>());
  for (unsigned i = 0; i < n; ++i) Store(in[i].m, operands.a[i]);
  chain[0] = in[0];
  M* x = &chain[0];
  M* y = &chain[1];
  RunMode(
      state, name, mode,
      [&](unsigned i) {
        M::ComputeInverseTransposeTransform(out[i], in[i]);
        return &out[i];
      },
      // The inverse transpose of the inverse transpose: the values stay put.
      [&](unsigned) {
        M::ComputeInverseTransposeTransform(*y, *x);
        std::swap(x, y);
        return x;
      });
}

template <class T, bool Aligned>
void RegisterType(const char* suffix) {
  const bool hasAVX = std::is_same<T, double>::value;
  for (Mode mode : kAllModes) {
    for (int avx = 0; avx <= (hasAVX ? 1 : 0); ++avx) {
      const std::string implementation = avx ? "ostrel-avx" : "ostrel";
      Register(BenchName((std::string("product_") + suffix).c_str(), mode, implementation), mode,
               [mode, avx](benchmark::State& state, const std::string& name) {
                 BenchProduct<T, Aligned>(state, name, mode, avx != 0);
               });
      Register(BenchName((std::string("invtranspose_") + suffix).c_str(), mode, implementation), mode,
               [mode, avx](benchmark::State& state, const std::string& name) {
                 BenchInverseTranspose<T, Aligned>(state, name, mode, avx != 0);
               });
    }
  }
}

}  // namespace

void RegisterOstrelMatrixBenchmarks() {
  RegisterType<float, false>("f");
  RegisterType<float, true>("fA");
  RegisterType<double, false>("d");
  RegisterType<double, true>("dA");
}

}  // namespace ostrel_bench

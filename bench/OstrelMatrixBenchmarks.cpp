// Our matrix operations, called through the kernel table exactly as a user
// calls them: vTMatrix44<T, A>::MultiplyAB(out, A, B) and
// vTMatrix44<T, A>::ComputeInverseTransposeTransform(out, M). The double
// ones run twice, with the default and with the AVX bindings.
#include <string>
#include <type_traits>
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

// Not PeerProduct's set-up: that one stores the chain's start from the
// operands where this one copies it, and the register allocation of the
// chain loop, hence its instruction count, follows the set-up.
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
  auto invert = [](M& out, const M& in) { M::ComputeInverseTransposeTransform(out, in); };
  RunInverseTranspose<T, Aligned, M, M, Bindings>(state, name, mode, invert, invert, avx);
}

template <class T, bool Aligned>
void RegisterType(const std::string& suffix) {
  const bool hasAVX = std::is_same<T, double>::value;
  for (int avx = 0; avx <= (hasAVX ? 1 : 0); ++avx) {
    const std::string implementation = avx ? "ostrel-avx" : "ostrel";
    RegisterModes("product_" + suffix, implementation,
                  [avx](benchmark::State& state, const std::string& name, Mode mode) {
                    BenchProduct<T, Aligned>(state, name, mode, avx != 0);
                  });
    RegisterModes("invtranspose_" + suffix, implementation,
                  [avx](benchmark::State& state, const std::string& name, Mode mode) {
                    BenchInverseTranspose<T, Aligned>(state, name, mode, avx != 0);
                  });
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

// The peers' matrix products and affine inverse transposes, on the same
// operands, in the same modes. This file is built twice, into two programs:
// for the x86-64 baseline and with AVX (see CMakeLists.txt); the names of its
// benchmarks carry the instruction set ("eigen@avx").
//
// Peers: Eigen Matrix4f/Matrix4d products and Transform::inverse(Affine)
// followed by a transpose; glm mat4/dmat4 products and affineInverse followed
// by transpose; cglm glm_mat4_mul, and for reference its general inverse
// glm_mat4_inv and its rigid-only glm_inv_tr (cglm has no affine inverse for
// rows of other lengths), each followed by glm_mat4_transpose.
#include <string>
#include <utility>

#include "BenchHarness.h"

#if OSTREL_BENCH_HAVE_EIGEN
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif
#if OSTREL_BENCH_HAVE_GLM
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#endif
#if OSTREL_BENCH_HAVE_CGLM
#include <cglm/cglm.h>
#endif

namespace ostrel_bench {
namespace {

// Which element types and alignments each build times: the baseline build
// times all four, the AVX build the double ones (only they have AVX kernels).
#if defined(__AVX__)
constexpr bool kTimeFloat = false;
#else
constexpr bool kTimeFloat = true;
#endif

/// The product `multiply(out, a, b)` over matrices of type Matrix, whose
/// sixteen elements come first; its chain multiplies by the rigid transforms
/// of the ring. Ours keeps a set-up of its own (OstrelMatrixBenchmarks.cpp).
template <class Scalar, bool Aligned, class Matrix, class Multiply>
void PeerProduct(benchmark::State& state, const std::string& name, Mode mode, Multiply multiply) {
  const MatrixOperands& operands = SharedMatrixOperands();
  const unsigned n = OperandCount(mode);
  const std::size_t offset = Offset<Scalar, Aligned>();
  Slots<Matrix> a(n, offset), b(n, offset), out(n, offset), rigid(kRing, offset), chain(2, offset);
  auto elements = [](Matrix& m) { return reinterpret_cast<Scalar*>(&m); };
  for (unsigned i = 0; i < n; ++i) {
    Store(elements(a[i]), operands.a[i]);
    Store(elements(b[i]), operands.b[i]);
  }
  for (unsigned i = 0; i < kRing; ++i) Store(elements(rigid[i]), operands.rigid[i]);
  Store(elements(chain[0]), operands.rigid[0]);
  Matrix* x = &chain[0];
  Matrix* y = &chain[1];
  RunMode(
      state, name, mode,
      [&](unsigned i) {
        multiply(out[i], a[i], b[i]);
        return &out[i];
      },
      [&](unsigned i) {
        multiply(*y, rigid[i], *x);
        std::swap(x, y);
        return x;
      });
}

#if OSTREL_BENCH_HAVE_EIGEN
template <class T, bool Aligned>
void RegisterEigen(const std::string& suffix) {
  constexpr int kOptions = Aligned ? Eigen::ColMajor | Eigen::AutoAlign : Eigen::ColMajor | Eigen::DontAlign;
  using Matrix = Eigen::Matrix<T, 4, 4, kOptions>;
  using Affine = Eigen::Transform<T, 3, Eigen::Affine, kOptions>;
  RegisterModes("product_" + suffix, Peer("eigen"), [](benchmark::State& s, const std::string& name, Mode mode) {
    PeerProduct<T, Aligned, Matrix>(s, name, mode,
                                    [](Matrix& out, const Matrix& a, const Matrix& b) { out.noalias() = a * b; });
  });
  RegisterModes("invtranspose_" + suffix, Peer("eigen"), [](benchmark::State& s, const std::string& name, Mode mode) {
    RunInverseTranspose<T, Aligned, Affine, Matrix>(
        s, name, mode, [](Matrix& out, const Affine& m) { out = m.inverse(Eigen::Affine).matrix().transpose(); },
        [](Affine& y, const Affine& x) { y.matrix() = x.inverse(Eigen::Affine).matrix().transpose(); });
  });
}
#endif

#if OSTREL_BENCH_HAVE_GLM
template <class T, bool Aligned>
void RegisterGlm(const std::string& suffix) {
  using Matrix = glm::mat<4, 4, T, glm::defaultp>;
  RegisterModes("product_" + suffix, Peer("glm"), [](benchmark::State& s, const std::string& name, Mode mode) {
    PeerProduct<T, Aligned, Matrix>(s, name, mode, [](Matrix& out, const Matrix& a, const Matrix& b) { out = a * b; });
  });
  RegisterModes("invtranspose_" + suffix, Peer("glm"), [](benchmark::State& s, const std::string& name, Mode mode) {
    auto invert = [](Matrix& out, const Matrix& m) { out = glm::transpose(glm::affineInverse(m)); };
    RunInverseTranspose<T, Aligned, Matrix, Matrix>(s, name, mode, invert, invert);
  });
}
#endif

#if OSTREL_BENCH_HAVE_CGLM
// cglm's mat4 must be aligned (its SIMD code loads with aligned loads), so it
// takes part for the aligned float type only.
struct CglmMatrix {
  mat4 m;
};

void RegisterCglm() {
  RegisterModes("product_fA", Peer("cglm"), [](benchmark::State& s, const std::string& name, Mode mode) {
    PeerProduct<float, true, CglmMatrix>(
        s, name, mode, [](CglmMatrix& out, CglmMatrix& a, CglmMatrix& b) { glm_mat4_mul(a.m, b.m, out.m); });
  });
  RegisterModes("invtranspose_fA", Peer("cglm-inv"), [](benchmark::State& s, const std::string& name, Mode mode) {
    auto invert = [](CglmMatrix& out, CglmMatrix& m) {
      glm_mat4_inv(m.m, out.m);
      glm_mat4_transpose(out.m);
    };
    RunInverseTranspose<float, true, CglmMatrix, CglmMatrix>(s, name, mode, invert, invert);
  });
  RegisterModes("invtranspose_fA", Peer("cglm-invtr"), [](benchmark::State& s, const std::string& name, Mode mode) {
    auto invert = [](CglmMatrix& out, CglmMatrix& m) {
      glm_mat4_copy(m.m, out.m);
      glm_inv_tr(out.m);
      glm_mat4_transpose(out.m);
    };
    RunInverseTranspose<float, true, CglmMatrix, CglmMatrix>(s, name, mode, invert, invert);
  });
}
#endif

template <class T, bool Aligned>
void RegisterPeersOf(const std::string& suffix) {
#if OSTREL_BENCH_HAVE_EIGEN
  RegisterEigen<T, Aligned>(suffix);
#endif
#if OSTREL_BENCH_HAVE_GLM
  RegisterGlm<T, Aligned>(suffix);
#endif
  (void)suffix;
}

}  // namespace

void RegisterPeerMatrixBenchmarks() {
  if (kTimeFloat) {
    RegisterPeersOf<float, false>("f");
    RegisterPeersOf<float, true>("fA");
  }
  RegisterPeersOf<double, false>("d");
  RegisterPeersOf<double, true>("dA");
#if OSTREL_BENCH_HAVE_CGLM
  if (kTimeFloat) RegisterCglm();
#endif
}

}  // namespace ostrel_bench

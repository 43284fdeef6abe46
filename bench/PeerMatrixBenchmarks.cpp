// The peers' matrix products and affine inverse transposes, on the same
// operands, in the same modes, each in its default (aligned) types, on
// distinct objects and through references to container elements. This file
// is built with the peers' release flags twice, into the two programs: for
// the x86-64 baseline and with -mavx -mno-fma (see CMakeLists.txt); the
// names of its benchmarks carry the instruction set ("eigen-refs@avx").
//
// Peers: Eigen Matrix4f/Matrix4d products and Transform::inverse(Affine)
// followed by a transpose; glm mat4/dmat4 products and affineInverse followed
// by transpose; cglm glm_mat4_mul (float only; cglm has no affine inverse).
#include <string>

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

// The baseline program times both element types, the AVX program the
// double ones (only they have AVX kernels of ours).
const bool kTimeFloat = std::string(BuildIsa()) != "avx";

#if OSTREL_BENCH_HAVE_EIGEN
template <class T, class Place>
void RegisterEigen(const std::string& suffix) {
  using Matrix = Eigen::Matrix<T, 4, 4>;
  using Affine = Eigen::Transform<T, 3, Eigen::Affine>;
  const std::string name = Implementation("eigen", Place::kSuffix);
  RegisterModes("product_" + suffix, name, [](benchmark::State& s, const std::string& n, Mode mode) {
    RunProduct<T, Matrix, Place>(s, n, mode,
                                 [](Matrix& out, const Matrix& a, const Matrix& b) { out.noalias() = a * b; });
  });
  RegisterModes("invtranspose_" + suffix, name, [](benchmark::State& s, const std::string& n, Mode mode) {
    RunInverseTranspose<T, Affine, Matrix, Place>(
        s, n, mode, [](Matrix& out, const Affine& m) { out = m.inverse(Eigen::Affine).matrix().transpose(); },
        [](Affine& y, const Affine& x) { y.matrix() = x.inverse(Eigen::Affine).matrix().transpose(); });
  });
}
#endif

#if OSTREL_BENCH_HAVE_GLM
template <class T, class Place>
void RegisterGlm(const std::string& suffix) {
  using Matrix = glm::mat<4, 4, T, glm::defaultp>;
  const std::string name = Implementation("glm", Place::kSuffix);
  RegisterModes("product_" + suffix, name, [](benchmark::State& s, const std::string& n, Mode mode) {
    RunProduct<T, Matrix, Place>(s, n, mode, [](Matrix& out, const Matrix& a, const Matrix& b) { out = a * b; });
  });
  RegisterModes("invtranspose_" + suffix, name, [](benchmark::State& s, const std::string& n, Mode mode) {
    auto invert = [](Matrix& out, const Matrix& m) { out = glm::transpose(glm::affineInverse(m)); };
    RunInverseTranspose<T, Matrix, Matrix, Place>(s, n, mode, invert, invert);
  });
}
#endif

#if OSTREL_BENCH_HAVE_CGLM
struct CglmMatrix {
  mat4 m;
};

template <class Place>
void RegisterCglm() {
  RegisterModes("product_f", Implementation("cglm", Place::kSuffix),
                [](benchmark::State& s, const std::string& n, Mode mode) {
                  RunProduct<float, CglmMatrix, Place>(
                      s, n, mode, [](CglmMatrix& out, CglmMatrix& a, CglmMatrix& b) { glm_mat4_mul(a.m, b.m, out.m); });
                });
}
#endif

template <class T, class Place>
void RegisterPeersOf(const std::string& suffix) {
#if OSTREL_BENCH_HAVE_EIGEN
  RegisterEigen<T, Place>(suffix);
#endif
#if OSTREL_BENCH_HAVE_GLM
  RegisterGlm<T, Place>(suffix);
#endif
  (void)suffix;
}

template <class Place>
void RegisterPlace() {
  if (kTimeFloat) {
    RegisterPeersOf<float, Place>("f");
#if OSTREL_BENCH_HAVE_CGLM
    RegisterCglm<Place>();
#endif
  }
  RegisterPeersOf<double, Place>("d");
}

}  // namespace

void RegisterPeerMatrixBenchmarks() {
  RegisterPlace<Distinct>();
  RegisterPlace<References>();
}

}  // namespace ostrel_bench

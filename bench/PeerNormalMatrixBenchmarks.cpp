// The peers' general affine inverse transposes, on the operands of
// NormalMatrixBench.h, into the layout of ComputeNormalMatrix: Eigen's
// Transform::inverse(Affine) with the transpose of its linear part, glm's
// inverseTranspose and affineInverse followed by transpose. Built as their
// users build them (-O3 -DNDEBUG, and -mavx -mno-fma in the AVX program);
// the names carry the instruction set ("eigen@avx").
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <string>

#include "NormalMatrixBench.h"

namespace ostrel_normal_bench {
namespace {

// "[+native]@<instruction set>": the build (-march=native or not) and the
// program of the row.
#if defined(OSTREL_BENCH_NATIVE)
const std::string kIsa = std::string("+native@") + OSTREL_BENCH_PROGRAM_ISA;
#elif defined(__AVX__)
const std::string kIsa = "@avx";
#else
const std::string kIsa = "@x86-64";
#endif

template <class T, bool Aligned>
void RegisterEigen(const std::string& operation) {
  constexpr int kOptions = Aligned ? Eigen::ColMajor | Eigen::AutoAlign : Eigen::ColMajor | Eigen::DontAlign;
  using Affine = Eigen::Transform<T, 3, Eigen::Affine, kOptions>;
  using Matrix = Eigen::Matrix<T, 4, 4, kOptions>;
  RegisterBoth(operation, (Aligned ? "eigen-aligned" : "eigen") + kIsa, [](benchmark::State& state, bool array) {
    Run<T, Affine>(state, array, Aligned ? 0 : sizeof(T), [](Affine& outStorage, const Affine& in) {
      // The result in the 4x4 layout of ComputeNormalMatrix.
      Eigen::Map<Matrix> out(outStorage.data());
      const Affine inverse = in.inverse(Eigen::Affine);
      out.template topLeftCorner<3, 3>() = inverse.linear().transpose();
      out.template bottomLeftCorner<1, 3>() = inverse.translation().transpose();
      out.template topRightCorner<3, 1>().setZero();
      out(3, 3) = T(1);
    });
  });
}

template <class Matrix>
void RegisterGlm(const std::string& operation) {
  using T = typename Matrix::value_type;
  RegisterBoth(operation, "glm-inverseTranspose" + kIsa, [](benchmark::State& state, bool array) {
    Run<T, Matrix>(state, array, sizeof(T), [](Matrix& out, const Matrix& in) { out = glm::inverseTranspose(in); });
  });
  RegisterBoth(operation, "glm-affineInverse" + kIsa, [](benchmark::State& state, bool array) {
    Run<T, Matrix>(state, array, sizeof(T),
                   [](Matrix& out, const Matrix& in) { out = glm::transpose(glm::affineInverse(in)); });
  });
}

}  // namespace

void RegisterPeerNormalMatrixBenchmarks() {
  RegisterEigen<float, false>("normal_f");
  RegisterEigen<float, true>("normal_f");
  RegisterGlm<glm::mat4>("normal_f");
  RegisterEigen<double, false>("normal_d");
  RegisterEigen<double, true>("normal_d");
  RegisterGlm<glm::dmat4>("normal_d");
}

}  // namespace ostrel_normal_bench

// Digest entries of the matrix family: the table's kernels (product,
// inverse transpose, normal matrix, and their batch forms), the builders,
// the general inverse and the point, vector and normal transforms, each
// for the four matrix types.
#include <array>
#include <cstddef>
#include <memory>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Transforms.h"
#include "golden/GoldenDigest.h"
#include "kernels/KernelSets.h"

namespace ostrel_golden {
namespace {

using QTR::EDepthRange;

const EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

// What an output holds before a call that may leave it unchanged.
template <typename M>
M Sentinel() {
  M m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<typename M::value_type>(i - 7);
  return m;
}

template <typename M>
void Product(Digest& digest) {
  const std::vector<M> matrices = MatricesAs<M>();
  for (const M& a : matrices) {
    for (const M& b : matrices) {
      M out;
      M::MultiplyAB(out, a, b);
      digest.Add(out);
    }
  }
}

template <typename M>
void InverseTranspose(Digest& digest) {
  for (const M& m : MatricesAs<M>()) {
    M out = Sentinel<M>();
    M::ComputeInverseTransposeTransform(out, m);
    digest.Add(out);
  }
}

template <typename M>
void NormalMatrix(Digest& digest) {
  for (const M& m : MatricesAs<M>()) {
    M out = Sentinel<M>();
    digest.Add(M::ComputeNormalMatrix(out, m));
    digest.Add(out);
  }
}

// The batch forms over the whole array and over one that starts one
// element in, so that heads and tails differ.
template <typename M>
void ProductArray(Digest& digest) {
  const std::vector<M> a = MatricesAs<M>();
  std::vector<M> b(a.rbegin(), a.rend());
  for (std::size_t start : {0, 1}) {
    std::vector<M> out(a.size(), Sentinel<M>());
    M::MultiplyArray(out.data() + start, a.data() + start, b.data() + start, a.size() - 2 * start);
    for (const M& m : out) digest.Add(m);
  }
}

template <typename M>
void NormalMatrices(Digest& digest) {
  const std::vector<M> in = MatricesAs<M>();
  for (std::size_t start : {0, 1}) {
    std::vector<M> out(in.size(), Sentinel<M>());
    std::unique_ptr<bool[]> invertible(new bool[in.size()]());
    M::ComputeNormalMatrices(out.data() + start, in.data() + start, in.size() - 2 * start, invertible.get() + start);
    for (std::size_t i = 0; i < in.size(); ++i) digest.Add(out[i]), digest.Add(invertible[i]);
  }
}

template <typename M>
void Inverse(Digest& digest) {
  for (const M& m : MatricesAs<M>()) {
    M out = Sentinel<M>();
    digest.Add(M::Inverse(out, m));
    digest.Add(out);
  }
}

template <typename M>
void Transposed(Digest& digest) {
  for (const M& m : MatricesAs<M>()) digest.Add(M::Transposed(m));
}

template <typename M>
void TranslationAndScaling(Digest& digest) {
  for (const auto& t : Tuples<typename M::value_type>()) {
    digest.Add(M::Translation(t.x, t.y, t.z));
    digest.Add(M::Scaling(t.x, t.y, t.z));
  }
}

template <typename M>
void Rotations(Digest& digest) {
  for (auto angle : Scalars<typename M::value_type>()) {
    digest.Add(M::RotationX(angle));
    digest.Add(M::RotationY(angle));
    digest.Add(M::RotationZ(angle));
  }
}

template <typename M>
void RotationAxis(Digest& digest) {
  const auto& tuples = Tuples<typename M::value_type>();
  const auto& angles = Scalars<typename M::value_type>();
  for (std::size_t i = 0; i < tuples.size(); ++i)
    digest.Add(M::RotationAxis(VectorOf(tuples[i]), angles[i % angles.size()]));
}

template <typename M>
void LookAt(Digest& digest) {
  const auto& tuples = Tuples<typename M::value_type>();
  const std::size_t n = tuples.size();
  for (std::size_t i = 0; i < n; ++i)
    digest.Add(M::LookAt(PointOf(tuples[i]), PointOf(tuples[(i + 7) % n]), VectorOf(tuples[(i + 13) % n])));
}

// Camera parameters: ordinary ones first, then each slot from the scalars.
template <typename T>
std::vector<std::array<T, 6>> CameraParameters() {
  std::vector<std::array<T, 6>> cases = {
      {T(1), T(16) / T(9), T(0.1), T(100), T(-1), T(1)},
      {T(0.5), T(1), T(1), T(10000), T(-2), T(3)},
      {T(1.5), T(0.75), T(0.01), T(1), T(0), T(1)},
      {T(3), T(2), T(5), T(5), T(4), T(4)},
  };
  const std::vector<T>& scalars = Scalars<T>();
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    for (std::size_t slot = 0; slot < 6; ++slot) {
      std::array<T, 6> c = cases[i % 4];
      c[slot] = scalars[(i * 7 + slot) % scalars.size()];
      cases.push_back(c);
    }
  }
  return cases;
}

template <typename M>
void Perspective(Digest& digest) {
  for (const auto& c : CameraParameters<typename M::value_type>())
    for (EDepthRange range : kRanges) digest.Add(M::Perspective(c[0], c[1], c[2], c[3], range));
}

template <typename M>
void Orthographic(Digest& digest) {
  for (const auto& c : CameraParameters<typename M::value_type>())
    for (EDepthRange range : kRanges) digest.Add(M::Orthographic(c[4], c[5], c[0], c[1], c[2], c[3], range));
}

// The single transforms, every matrix with every tuple.
template <typename M>
void PointTransforms(Digest& digest) {
  for (const M& m : MatricesAs<M>()) {
    for (const auto& t : Tuples<typename M::value_type>()) {
      digest.Add(QTR::TransformPoint(m, PointOf(t)));
      digest.Add(QTR::TransformVector(m, VectorOf(t)));
      digest.Add(QTR::TransformNormal(m, VectorOf(t)));
      digest.Add(QTR::ProjectPoint(m, PointOf(t)));
    }
  }
}

// The array transforms (TransformPoints of float through the kernel table).
template <typename M>
void ArrayTransforms(Digest& digest) {
  using T = typename M::value_type;
  std::vector<QTR::vTPoint3<T>> points;
  std::vector<QTR::vTVector3<T>> vectors;
  for (const auto& t : Tuples<T>()) points.push_back(PointOf(t)), vectors.push_back(VectorOf(t));
  for (const M& m : MatricesAs<M>()) {
    for (std::size_t start : {0, 1}) {
      const std::size_t n = points.size() - 2 * start;
      std::vector<QTR::vTPoint3<T>> pointsOut(points.size(), QTR::vTPoint3<T>(-1, -2, -3));
      std::vector<QTR::vTVector3<T>> vectorsOut(points.size(), QTR::vTVector3<T>(-1, -2, -3));
      QTR::TransformPoints(m, points.data() + start, pointsOut.data() + start, n);
      for (const auto& p : pointsOut) digest.Add(p);
      QTR::ProjectPoints(m, points.data() + start, pointsOut.data() + start, n);
      for (const auto& p : pointsOut) digest.Add(p);
      QTR::TransformVectors(m, vectors.data() + start, vectorsOut.data() + start, n);
      for (const auto& v : vectorsOut) digest.Add(v);
      QTR::TransformNormals(m, vectors.data() + start, vectorsOut.data() + start, n);
      for (const auto& v : vectorsOut) digest.Add(v);
    }
  }
}

const DigestEntry kMatrixDigests[] = {
    OSTREL_EVERY_MATRIX_TYPE("MultiplyAB", Product),
    OSTREL_EVERY_MATRIX_TYPE("MultiplyArray", ProductArray),
    // The AVX inverse transpose of double multiplies by reciprocals: its own
    // last bits, documented in Matrix44.h.
    {"vMatrix44f.ComputeInverseTransposeTransform", InverseTranspose<QTR::vMatrix44f>},
    {"vMatrix44fA.ComputeInverseTransposeTransform", InverseTranspose<QTR::vMatrix44fA>},
    {"vMatrix44d.ComputeInverseTransposeTransform", InverseTranspose<QTR::vMatrix44d>, "AVX",
     [](const QTR::kernels::KernelSet& set) { return reinterpret_cast<const void*>(set.inverseTransposeD); }},
    {"vMatrix44dA.ComputeInverseTransposeTransform", InverseTranspose<QTR::vMatrix44dA>, "AVX",
     [](const QTR::kernels::KernelSet& set) { return reinterpret_cast<const void*>(set.inverseTransposeDA); }},
    OSTREL_EVERY_MATRIX_TYPE("ComputeNormalMatrix", NormalMatrix),
    OSTREL_EVERY_MATRIX_TYPE("ComputeNormalMatrices", NormalMatrices),
    OSTREL_EVERY_MATRIX_TYPE("Inverse", Inverse),
    OSTREL_EVERY_MATRIX_TYPE("Transposed", Transposed),
    OSTREL_EVERY_MATRIX_TYPE("TranslationScaling", TranslationAndScaling),
    OSTREL_EVERY_MATRIX_TYPE("RotationXYZ", Rotations),
    OSTREL_EVERY_MATRIX_TYPE("RotationAxis", RotationAxis),
    OSTREL_EVERY_MATRIX_TYPE("LookAt", LookAt),
    OSTREL_EVERY_MATRIX_TYPE("Perspective", Perspective),
    OSTREL_EVERY_MATRIX_TYPE("Orthographic", Orthographic),
    OSTREL_EVERY_MATRIX_TYPE("TransformPointVectorNormalProject", PointTransforms),
    OSTREL_EVERY_MATRIX_TYPE("TransformArrays", ArrayTransforms),
};
OSTREL_GOLDEN_DIGESTS(kMatrixDigests);

}  // namespace
}  // namespace ostrel_golden

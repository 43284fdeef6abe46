// Digest entries of the matrix family: the table's kernels (product,
// inverse transpose, normal matrix, and their batch forms), the builders,
// the general inverse and the point, vector and normal transforms, each
// for the four matrix types.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "OstrelMath/EyeRelative.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Quaternion.h"
#include "OstrelMath/Transforms.h"
#include "golden/GoldenDigest.h"
#include "kernels/KernelSets.h"

namespace ostrel_golden {
namespace {

using QTR::EDepthRange;

// Runs the matrix operations over shared operand lists and feeds what they return or write into a
// Digest, in a fixed nested-loop order. Each operation is one function template over the matrix
// type, and the table at the end pairs its instantiations with entry names. Operands come from
// MatricesAs, Tuples and Scalars, and the functions keep no state between calls, so an entry
// depends on its operands and on the code under test alone. Outputs that a call might skip are
// filled beforehand, which keeps leftover memory out of the digest. The projection builders loop
// over the depth ranges held here.
const EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

// What an output holds before a call that may leave it unchanged.
template <typename M>
M Sentinel() {
  // The elements become -7 to 8, all different, so an element that is left alone or lands in the
  // wrong place changes the digest instead of passing for a zero.
  M m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<typename M::value_type>(i - 7);
  return m;
}

template <typename M>
void Product(Digest& digest) {
  const std::vector<M> matrices = MatricesAs<M>();
  for (const M& a : matrices) {
    // Both loops run over the same list, so each pair is multiplied in both orders and each matrix
    // also by itself: 10 matrices give 100 products.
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
    // A fresh sentinel per matrix keeps the previous result from showing through when a call
    // leaves its output unchanged.
    M out = Sentinel<M>();
    M::ComputeInverseTransposeTransform(out, m);
    digest.Add(out);
  }
}

template <typename M>
void NormalMatrix(Digest& digest) {
  for (const M& m : MatricesAs<M>()) {
    M out = Sentinel<M>();
    // The returned value goes in first. The two statements must stay in this order, because out
    // holds its result only after the call.
    digest.Add(M::ComputeNormalMatrix(out, m));
    digest.Add(out);
  }
}

// The batch forms over the whole array and over one that starts one
// element in, so that heads and tails differ.
template <typename M>
void ProductArray(Digest& digest) {
  const std::vector<M> a = MatricesAs<M>();
  // The second operand is the list reversed, so a kernel that swaps or repeats an operand gives
  // another product. With 10 matrices, element 2 is multiplied by matrix 7.
  std::vector<M> b(a.rbegin(), a.rend());
  for (std::size_t start : {0, 1}) {
    std::vector<M> out(a.size(), Sentinel<M>());
    // With start 1 one element is dropped at both ends: of 10 elements, 1 to 8 are written while 0
    // and 9 keep the sentinel, and digesting the whole of out exposes a write past either end. The
    // list needs at least two matrices, or the unsigned count wraps.
    M::MultiplyArray(out.data() + start, a.data() + start, b.data() + start, a.size() - 2 * start);
    for (const M& m : out) digest.Add(m);
  }
}

// The hierarchy update over the operands: node i's parent is (i - 1) / 2
// (a binary tree, node 0 the root under rootWorld), and once with a parent
// that comes after its child, which is refused.
template <typename M>
void Hierarchy(Digest& digest) {
  const std::vector<M> local = MatricesAs<M>();
  std::vector<std::int32_t> parent(local.size(), -1);
  for (std::size_t i = 1; i < parent.size(); ++i) parent[i] = static_cast<std::int32_t>((i - 1) / 2);
  for (const M& root : {local.front(), local.back()}) {
    std::vector<M> world(local.size(), Sentinel<M>());
    digest.Add(M::UpdateHierarchy(world.data(), local.data(), parent.data(), local.size(), root));
    for (const M& m : world) digest.Add(m);
  }
  std::vector<std::int32_t> late = parent;
  late[late.size() / 2] = static_cast<std::int32_t>(late.size() - 1);
  std::vector<M> world(local.size(), Sentinel<M>());
  digest.Add(M::UpdateHierarchy(world.data(), local.data(), late.data(), local.size(), local.front()));
  for (const M& m : world) digest.Add(m);
}

// Eye-relative matrices: every double operand as the world, the first and
// the last as the view, rounded to float by the array kernel.
void EyeRelativeArray(Digest& digest) {
  const std::vector<QTR::vMatrix44d> world = MatricesAs<QTR::vMatrix44d>();
  for (const QTR::vMatrix44d& view : {world.front(), world.back()}) {
    for (std::size_t start : {0, 1}) {
      std::vector<QTR::vMatrix44f> out(world.size(), Sentinel<QTR::vMatrix44f>());
      QTR::ComputeEyeRelativeArray(out.data() + start, world.data() + start, world.size() - 2 * start, view);
      for (const QTR::vMatrix44f& m : out) digest.Add(m);
    }
  }
}

// The same in place: out is A, then B, then both (the array itself, so that
// the elements outside the range keep their operands).
template <typename M>
void ProductArrayInPlace(Digest& digest) {
  const std::vector<M> a = MatricesAs<M>();
  const std::vector<M> b(a.rbegin(), a.rend());
  for (std::size_t start : {0, 1}) {
    const std::size_t n = a.size() - 2 * start;
    std::vector<M> outA = a, outB = b, outBoth = a;
    M::MultiplyArray(outA.data() + start, outA.data() + start, b.data() + start, n);
    M::MultiplyArray(outB.data() + start, a.data() + start, outB.data() + start, n);
    M::MultiplyArray(outBoth.data() + start, outBoth.data() + start, outBoth.data() + start, n);
    for (const M& m : outA) digest.Add(m);
    for (const M& m : outB) digest.Add(m);
    for (const M& m : outBoth) digest.Add(m);
  }
}

template <typename M>
void NormalMatrices(Digest& digest) {
  const std::vector<M> in = MatricesAs<M>();
  for (std::size_t start : {0, 1}) {
    std::vector<M> out(in.size(), Sentinel<M>());
    // A plain bool array, since std::vector<bool> packs its bits and has no bool pointer to pass.
    // The trailing parentheses clear the flags, so those outside the range are digested as false
    // rather than as indeterminate values.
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

// ComposeTRS over the tuples as translations, rotations and scales (a
// quaternion from every tuple, unit or not, specials included), from the
// first and the second node, so that groups and tails fall differently.
template <typename M>
void ComposeTRS(Digest& digest) {
  using T = typename M::value_type;
  const auto& tuples = Tuples<T>();
  std::vector<QTR::vTVector3<T>> t, s;
  std::vector<QTR::vTQuaternion<T>> r;
  for (std::size_t i = 0; i < tuples.size(); ++i) {
    const auto& a = tuples[i];
    const auto& b = tuples[(i + 1) % tuples.size()];
    const auto& c = tuples[(i + 2) % tuples.size()];
    t.emplace_back(a.x, a.y, a.z);
    r.push_back({b.x, b.y, b.z, b.w});
    s.emplace_back(c.z, c.x, c.y);
  }
  for (std::size_t start : {0, 1}) {
    std::vector<M> out(t.size(), Sentinel<M>());
    M::ComposeTRS(out.data() + start, t.data() + start, r.data() + start, s.data() + start, t.size() - start);
    for (const M& m : out) digest.Add(m);
  }
}

// The quaternion product and rotations over arrays: the tuples as
// quaternions (unit or not, specials included) and as vectors and points,
// from the first and the second element.
template <typename T>
void QuaternionArrays(Digest& digest) {
  const auto& tuples = Tuples<T>();
  const std::size_t n = tuples.size();
  std::vector<QTR::vTQuaternion<T>> a, b;
  std::vector<QTR::vTVector3<T>> v;
  std::vector<QTR::vTPoint3<T>> p;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& x = tuples[i];
    const auto& y = tuples[(i + 5) % n];
    a.push_back({x.x, x.y, x.z, x.w});
    b.push_back({y.w, y.x, y.z, y.y});
    v.emplace_back(y.x, y.y, y.z);
    p.emplace_back(x.z, y.w, x.x);
  }
  for (std::size_t start : {0, 1}) {
    std::vector<QTR::vTQuaternion<T>> product(n, {-1, -2, -3, -4});
    std::vector<QTR::vTVector3<T>> turned(n, QTR::vTVector3<T>(-1, -2, -3));
    std::vector<QTR::vTPoint3<T>> turnedPoints(n, QTR::vTPoint3<T>(-1, -2, -3));
    QTR::vTQuaternion<T>::MultiplyArray(a.data() + start, b.data() + start, product.data() + start, n - start);
    QTR::vTQuaternion<T>::RotateArray(b.data() + start, v.data() + start, turned.data() + start, n - start);
    QTR::vTQuaternion<T>::RotateArray(a.data() + start, p.data() + start, turnedPoints.data() + start, n - start);
    for (const auto& q : product) digest.Add(q.x), digest.Add(q.y), digest.Add(q.z), digest.Add(q.w);
    for (const auto& r : turned) digest.Add(r);
    for (const auto& r : turnedPoints) digest.Add(r);
  }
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
  // The angle index wraps, so the two lists may differ in length: with 5 angles, tuple 7 takes
  // angle 2. The angle list must not be empty.
  for (std::size_t i = 0; i < tuples.size(); ++i)
    digest.Add(M::RotationAxis(VectorOf(tuples[i]), angles[i % angles.size()]));
}

template <typename M>
void LookAt(Digest& digest) {
  const auto& tuples = Tuples<typename M::value_type>();
  const std::size_t n = tuples.size();
  // The offsets 7 and 13 take the three arguments from different tuples unless n divides 6, 7 or
  // 13. With 20 tuples, i = 10 uses tuples 10, 17 and 3.
  for (std::size_t i = 0; i < n; ++i)
    digest.Add(M::LookAt(PointOf(tuples[i]), PointOf(tuples[(i + 7) % n]), VectorOf(tuples[(i + 13) % n])));
}

// Camera parameters: ordinary ones first, then each slot from the scalars.
template <typename T>
std::vector<std::array<T, 6>> CameraParameters() {
  // Perspective reads slots 0 to 3, and Orthographic reads 4 and 5 before 0 to 3. The last row is
  // degenerate on purpose of its values: slots 2 and 3 are equal, and so are 4 and 5.
  std::vector<std::array<T, 6>> cases = {
      {T(1), T(16) / T(9), T(0.1), T(100), T(-1), T(1)},
      {T(0.5), T(1), T(1), T(10000), T(-2), T(3)},
      {T(1.5), T(0.75), T(0.01), T(1), T(0), T(1)},
      {T(3), T(2), T(5), T(5), T(4), T(4)},
  };
  const std::vector<T>& scalars = Scalars<T>();
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    for (std::size_t slot = 0; slot < 6; ++slot) {
      // The base is one of the four rows above, as push_back only appends behind them. It is
      // copied, so growth of the vector cannot invalidate it. For i = 2 and slot 3, row 2 gets
      // scalar 17 modulo the scalar count in that slot; the list ends with 4 + 6 * count cases.
      std::array<T, 6> c = cases[i % 4];
      c[slot] = scalars[(i * 7 + slot) % scalars.size()];
      cases.push_back(c);
    }
  }
  return cases;
}

template <typename M>
void Perspective(Digest& digest) {
  // Slots 4 and 5 are not read here, so the cases that vary only those repeat the matrices of
  // their base row.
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
      // The filler marks elements outside the range. It is not restored between the two point
      // calls, so an element that ProjectPoints failed to write would still hold the
      // TransformPoints result.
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

// The array transforms in place: out is in.
template <typename M>
void ArrayTransformsInPlace(Digest& digest) {
  using T = typename M::value_type;
  std::vector<QTR::vTPoint3<T>> points;
  std::vector<QTR::vTVector3<T>> vectors;
  for (const auto& t : Tuples<T>()) points.push_back(PointOf(t)), vectors.push_back(VectorOf(t));
  for (const M& m : MatricesAs<M>()) {
    for (std::size_t start : {0, 1}) {
      const std::size_t n = points.size() - 2 * start;
      std::vector<QTR::vTPoint3<T>> p = points;
      QTR::TransformPoints(m, p.data() + start, p.data() + start, n);
      for (const auto& x : p) digest.Add(x);
      p = points;
      QTR::ProjectPoints(m, p.data() + start, p.data() + start, n);
      for (const auto& x : p) digest.Add(x);
      std::vector<QTR::vTVector3<T>> v = vectors;
      QTR::TransformVectors(m, v.data() + start, v.data() + start, n);
      for (const auto& x : v) digest.Add(x);
      v = vectors;
      QTR::TransformNormals(m, v.data() + start, v.data() + start, n);
      for (const auto& x : v) digest.Add(x);
    }
  }
}

const DigestEntry kMatrixDigests[] = {
    OSTREL_EVERY_MATRIX_TYPE("MultiplyAB", Product),
    OSTREL_EVERY_MATRIX_TYPE("MultiplyArray", ProductArray),
    OSTREL_EVERY_MATRIX_TYPE("UpdateHierarchy", Hierarchy),
    {"ComputeEyeRelativeArray", EyeRelativeArray},
    OSTREL_EVERY_MATRIX_TYPE("MultiplyArrayInPlace", ProductArrayInPlace),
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
    OSTREL_EVERY_MATRIX_TYPE("ComposeTRS", ComposeTRS),
    {"vQuatf.MultiplyRotateArrays", QuaternionArrays<float>},
    {"vQuatd.MultiplyRotateArrays", QuaternionArrays<double>},
    OSTREL_EVERY_MATRIX_TYPE("RotationXYZ", Rotations),
    OSTREL_EVERY_MATRIX_TYPE("RotationAxis", RotationAxis),
    OSTREL_EVERY_MATRIX_TYPE("LookAt", LookAt),
    OSTREL_EVERY_MATRIX_TYPE("Perspective", Perspective),
    OSTREL_EVERY_MATRIX_TYPE("Orthographic", Orthographic),
    OSTREL_EVERY_MATRIX_TYPE("TransformPointVectorNormalProject", PointTransforms),
    OSTREL_EVERY_MATRIX_TYPE("TransformArrays", ArrayTransforms),
    OSTREL_EVERY_MATRIX_TYPE("TransformArraysInPlace", ArrayTransformsInPlace),
};
OSTREL_GOLDEN_DIGESTS(kMatrixDigests);

}  // namespace
}  // namespace ostrel_golden

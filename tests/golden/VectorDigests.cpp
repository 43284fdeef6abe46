// Digest entries of the vector algebra compiled in the library (Dot, Cross,
// lengths, normalisation) for every vector type, of the library's sine and
// cosine, and of the constants (five of which are computed at load).
#include <cstring>
#include <vector>

#include "OstrelMath/Constants.h"
#include "OstrelMath/Trigonometry.h"
#include "OstrelMath/VectorAlgebra.h"
#include "golden/GoldenDigest.h"

namespace ostrel_golden {
namespace {

template <typename V>
struct VectorKind;
template <typename T>
struct VectorKind<QTR::vTVector3<T>> {
  static QTR::vTVector3<T> From(const QTR::vTVec4<T, false>& t) { return VectorOf(t); }
};
template <typename T, bool A>
struct VectorKind<QTR::vTVec4<T, A>> {
  static QTR::vTVec4<T, A> From(const QTR::vTVec4<T, false>& t) { return QTR::vTVec4<T, A>(t); }
};

template <typename V>
std::vector<V> VectorsAs() {
  std::vector<V> out;
  for (const auto& t : Tuples<decltype(V::x)>()) out.push_back(VectorKind<V>::From(t));
  return out;
}

// Every ordered pair of a stride through the vectors with every vector.
template <typename V>
void Dot(Digest& digest) {
  const std::vector<V> vectors = VectorsAs<V>();
  for (std::size_t i = 0; i < vectors.size(); i += 3)
    for (const V& b : vectors) digest.Add(QTR::Dot(vectors[i], b));
}

template <typename T>
void Cross(Digest& digest) {
  const std::vector<QTR::vTVector3<T>> vectors = VectorsAs<QTR::vTVector3<T>>();
  for (std::size_t i = 0; i < vectors.size(); i += 3)
    for (const auto& b : vectors) digest.Add(QTR::Cross(vectors[i], b));
}

template <typename V>
void Lengths(Digest& digest) {
  for (const V& v : VectorsAs<V>()) {
    digest.Add(QTR::LengthSquared(v));
    digest.Add(QTR::Length(v));
  }
}

template <typename V>
void Normalized(Digest& digest) {
  for (const V& v : VectorsAs<V>()) {
    bool isUnit = false;
    digest.Add(QTR::Normalized(v));
    digest.Add(QTR::Normalized(v, isUnit));
    digest.Add(isUnit);
  }
}

// The scalars, the multiples of pi/2 up to 2^20 and beyond with their
// neighbours (where the reduction is hardest), and arguments around 2^20,
// where the reduction changes method.
template <typename T>
std::vector<T> TrigonometryArguments() {
  std::vector<T> arguments = Scalars<T>();
  auto neighbours = [&](T x) {
    arguments.push_back(x);
    for (int step : {-1, 1}) {
      T y = x;
      if constexpr (sizeof(T) == 4) {
        std::uint32_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        bits += static_cast<std::uint32_t>(step);
        std::memcpy(&y, &bits, sizeof y);
      } else {
        std::uint64_t bits;
        std::memcpy(&bits, &y, sizeof bits);
        bits += static_cast<std::uint64_t>(static_cast<std::int64_t>(step));
        std::memcpy(&y, &bits, sizeof y);
      }
      arguments.push_back(y);
    }
  };
  for (int k = 1; k <= 64; ++k) neighbours(static_cast<T>(k) * QTR::vTConstants<T>::kPIOn2);
  for (T k = 1024; k < T(1e30); k *= T(7.5)) neighbours(k * QTR::vTConstants<T>::kPIOn2);
  OperandSource source(0x5117C05 + sizeof(T));
  for (int i = 0; i < 64; ++i) arguments.push_back(source.Ordinary<T>(22));
  return arguments;
}

template <typename T>
void SinCos(Digest& digest) {
  for (T x : TrigonometryArguments<T>()) {
    T sine = 0, cosine = 0;
    QTR::SinCos(x, sine, cosine);
    digest.Add(QTR::Sin(x));
    digest.Add(QTR::Cos(x));
    digest.Add(sine);
    digest.Add(cosine);
  }
}

template <typename T>
void Constants(Digest& digest) {
  using C = QTR::vTConstants<T>;
  for (T x : {C::kEpsilon, C::kZeroTolerance, C::kMin,      C::kMax,
              C::kExp,     C::kLog2Exp,       C::kLog10Exp, C::kLn2,
              C::kLn10,    C::kSqrt2,         C::kInvSqrt2, C::kPI,
              C::k2PI,     C::k2OnPI,         C::kPIOn2,    C::kInvPI,
              C::kInv2PI,  C::k4PI,           C::kPIOn4,    C::k2OnSqrtPI,
              C::k4PIOn3,  C::kPIOn180,       C::k180OnPI,  C::kDeg2Rad,
              C::kRad2Deg, C::kDegToRad,      C::kRadToDeg, C::kAngleToFullFrameFocalLength,
              C::kLog2,    C::kInvLog2,       C::kSqrt3,    C::kSqrt3On2,
              C::kInvSqrt3})
    digest.Add(x);
  digest.Add(QTR::vTMatrix44<T, false>::kIdentity);
  if constexpr (sizeof(T) == 4) {
    for (float x : {vConstants::kPI, vConstants::kDegToRad, vConstants::kRadToDeg, vConstants::kEpsilon}) digest.Add(x);
  } else {
    // The aligned double vectors' constants are filled at load too.
    using V = QTR::vVec4dA;
    for (const V& v : {V::kAxis0, V::kAxis1, V::kAxisX, V::kAxisY, V::kAxisZ, V::kAxisW}) digest.Add(v);
  }
}

// The six entries of an operation written once over the vector type V.
// clang-format off
#define OSTREL_EVERY_VECTOR_TYPE(name, function)   \
  {"vVector3f." name, function<QTR::vVector3f>},   \
  {"vVec4f." name, function<QTR::vVec4f>},         \
  {"vVec4fA." name, function<QTR::vVec4fA>},       \
  {"vVector3d." name, function<QTR::vVector3d>},   \
  {"vVec4d." name, function<QTR::vVec4d>},         \
  {"vVec4dA." name, function<QTR::vVec4dA>}
// clang-format on

const DigestEntry kVectorDigests[] = {
    OSTREL_EVERY_VECTOR_TYPE("Dot", Dot),
    OSTREL_EVERY_VECTOR_TYPE("LengthSquaredLength", Lengths),
    OSTREL_EVERY_VECTOR_TYPE("Normalized", Normalized),
    {"vVector3f.Cross", Cross<float>},
    {"vVector3d.Cross", Cross<double>},
    {"float.SinCos", SinCos<float>},
    {"double.SinCos", SinCos<double>},
    {"vTConstants<float>", Constants<float>},
    {"vTConstants<double>", Constants<double>},
};
OSTREL_GOLDEN_DIGESTS(kVectorDigests);

}  // namespace
}  // namespace ostrel_golden

// The digest's value folding and its fixed operands. Every value is built
// from bits and IEEE operations (+, -, *, / rounded to nearest), so the
// operand lists are the same on every machine and with every library. Draws
// from the source are sequenced one statement after another: the order in
// which a call's arguments are evaluated differs between compilers.
#include <cstring>
#include <type_traits>

#include "golden/GoldenDigest.h"

namespace ostrel_golden {

void Digest::Add(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // One value for every NaN: its sign and payload are the architecture's.
  Add(std::uint64_t{x != x ? 0x7FC00000u : bits});
}

void Digest::Add(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  Add(static_cast<std::uint64_t>(x != x ? 0x7FF8000000000000ull : bits));
}

std::vector<const DigestEntry*>& Registry() {
  static std::vector<const DigestEntry*> entries;
  return entries;
}

namespace {

template <typename T>
struct Format;
template <>
struct Format<float> {
  using Bits = std::uint32_t;
  static constexpr int kMantissaBits = 23, kBias = 127;
};
template <>
struct Format<double> {
  using Bits = std::uint64_t;
  static constexpr int kMantissaBits = 52, kBias = 1023;
};

template <typename T>
T FromBits(typename Format<T>::Bits bits) {
  T x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// sign, biased exponent and mantissa to a value.
template <typename T>
T Compose(bool negative, int biasedExponent, std::uint64_t mantissa) {
  using F = Format<T>;
  using Bits = typename F::Bits;
  const Bits sign = negative ? Bits{1} << (8 * sizeof(T) - 1) : 0;
  const Bits mantissaMask = (Bits{1} << F::kMantissaBits) - 1;
  return FromBits<T>(sign | (static_cast<Bits>(biasedExponent) << F::kMantissaBits) |
                     (static_cast<Bits>(mantissa) & mantissaMask));
}

template <typename T>
std::vector<T> MakeSpecialValues() {
  using F = Format<T>;
  const int maxBiased = 2 * F::kBias + 1;  // all ones: infinity and NaN
  const std::uint64_t quietBit = std::uint64_t{1} << (F::kMantissaBits - 1);
  const std::uint64_t allMantissa = (std::uint64_t{1} << F::kMantissaBits) - 1;
  std::vector<T> values;
  for (bool negative : {false, true}) {
    values.push_back(Compose<T>(negative, 0, 0));                           // 0
    values.push_back(Compose<T>(negative, maxBiased, 0));                   // infinity
    values.push_back(Compose<T>(negative, 0, 1));                           // smallest subnormal
    values.push_back(Compose<T>(negative, 0, allMantissa / 3));             // a subnormal in the middle
    values.push_back(Compose<T>(negative, 0, allMantissa));                 // largest subnormal
    values.push_back(Compose<T>(negative, 1, 0));                           // smallest normal
    values.push_back(Compose<T>(negative, 2 * F::kBias, allMantissa));      // largest finite
    values.push_back(Compose<T>(negative, 2 * F::kBias - 2, allMantissa));  // its square overflows
    values.push_back(Compose<T>(negative, F::kBias / 2, 5));                // its square underflows
    values.push_back(Compose<T>(negative, F::kBias, 0));                    // 1
    values.push_back(Compose<T>(negative, F::kBias + 1, quietBit));         // 3
  }
  values.push_back(Compose<T>(false, maxBiased, quietBit));          // quiet NaN
  values.push_back(Compose<T>(true, maxBiased, quietBit | 0x1234));  // negative, with a payload
  values.push_back(Compose<T>(false, maxBiased, 1));                 // signalling NaN
  values.push_back(Compose<T>(false, F::kBias - 1, 0));              // 0.5
  values.push_back(Compose<T>(false, F::kBias + 1, 0));              // 2
  values.push_back(Compose<T>(true, F::kBias + 2, 0));               // -4
  return values;
}

template <typename T>
std::vector<T> MakeScalars() {
  std::vector<T> values = SpecialValues<T>();
  OperandSource source(sizeof(T) == 4 ? 0x5CA1A25F10A7ull : 0x5CA1A25D0B1Eull);
  for (int i = 0; i < 48; ++i) values.push_back(source.Ordinary<T>(4));
  for (int i = 0; i < 48; ++i) values.push_back(source.Ordinary<T>(Format<T>::kBias - 1));
  for (int i = 0; i < 48; ++i) values.push_back(source.Mixed<T>(25));
  return values;
}

template <typename T>
std::vector<QTR::vTVec4<T, false>> MakeTuples() {
  using V = QTR::vTVec4<T, false>;
  const std::vector<T>& specials = SpecialValues<T>();
  std::vector<V> tuples = {V(0, 0, 0, 0),  V(-T(0), -T(0), -T(0), -T(0)), V(1, 0, 0, 1), V(0, 1, 0, 0), V(0, 0, -1, 0),
                           V(3, 4, 12, 84)};
  // Each special in every component position, the others ordinary.
  OperandSource source(sizeof(T) == 4 ? 0x7A1E5F ^ 1 : 0x7A1E5D ^ 1);
  for (T special : specials) {
    for (int position = 0; position < 4; ++position) {
      T c[4];
      for (T& x : c) x = source.Ordinary<T>(3);
      c[position] = special;
      tuples.push_back(V(c[0], c[1], c[2], c[3]));
    }
    tuples.push_back(V(special, special, special, special));
  }
  for (int i = 0; i < 128; ++i) {
    T c[4];
    for (T& x : c) x = i < 64 ? source.Ordinary<T>(6) : source.Mixed<T>(20);
    tuples.push_back(V(c[0], c[1], c[2], c[3]));
  }
  return tuples;
}

// A rotation from a quaternion (a, b, c, d) with small integer parts, the
// squared norm divided out: exact up to the one division per element.
template <typename T>
void Rotation(OperandSource& source, T (&r)[3][3]) {
  T q[4];
  for (T& x : q) x = static_cast<T>(static_cast<int>(source.Below(17)) - 8);
  q[0] += T(0.5);  // never the zero quaternion
  const T a = q[0], b = q[1], c = q[2], d = q[3];
  const T n = ((a * a + b * b) + c * c) + d * d;
  r[0][0] = (((a * a + b * b) - c * c) - d * d) / n;
  r[0][1] = (T(2) * (b * c - a * d)) / n;
  r[0][2] = (T(2) * (b * d + a * c)) / n;
  r[1][0] = (T(2) * (b * c + a * d)) / n;
  r[1][1] = (((a * a - b * b) + c * c) - d * d) / n;
  r[1][2] = (T(2) * (c * d - a * b)) / n;
  r[2][0] = (T(2) * (b * d - a * c)) / n;
  r[2][1] = (T(2) * (c * d + a * b)) / n;
  r[2][2] = (((a * a - b * b) - c * c) + d * d) / n;
}

template <typename T>
std::vector<QTR::vTMatrix44<T, false>> MakeMatrices() {
  using M = QTR::vTMatrix44<T, false>;
  OperandSource source(sizeof(T) == 4 ? 0x3A7121CE5F ^ 7 : 0x3A7121CE5D ^ 7);
  const std::vector<T>& specials = SpecialValues<T>();
  std::vector<M> matrices;
  M identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  matrices.push_back(identity);
  M zeros(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  matrices.push_back(zeros);
  M translation = identity;
  translation(0, 3) = T(5), translation(1, 3) = -T(0.25), translation(2, 3) = T(1024);
  matrices.push_back(translation);
  // Affine transforms: rotation, row scales (tiny to huge, some negative),
  // translation.
  const int scaleExponents[] = {0, 0, 0, 3, -3, 10, -10, 40, -40, 62, -62};
  for (int i = 0; i < 22; ++i) {
    T r[3][3];
    Rotation(source, r);
    M m = identity;
    for (int row = 0; row < 3; ++row) {
      const int exponent = scaleExponents[source.Below(sizeof(T) == 4 ? 7 : 11)];
      const bool negative = source.Below(4) == 0;
      T scale = Compose<T>(negative, Format<T>::kBias + exponent, source.Next());
      if (i < 4) scale = T(1);  // pure rotations
      for (int column = 0; column < 3; ++column) m(row, column) = r[row][column] * scale;
      m(row, 3) = source.Ordinary<T>(6);
    }
    matrices.push_back(m);
  }
  // General matrices, and the same with specials among the elements.
  for (int i = 0; i < 10; ++i) {
    M m;
    for (T& x : m.m) x = source.Ordinary<T>(8);
    matrices.push_back(m);
  }
  for (int i = 0; i < 12; ++i) {
    M m;
    for (T& x : m.m) x = source.Mixed<T>(20);
    matrices.push_back(m);
  }
  // One special in each element of an affine transform.
  for (std::size_t i = 0; i < specials.size(); ++i) {
    M m = matrices[3 + i % 22];
    m.m[(5 * i) % 16] = specials[i];
    matrices.push_back(m);
  }
  return matrices;
}

}  // namespace

template <typename T>
T OperandSource::Ordinary(int maxExponent) {
  const int exponent = static_cast<int>(Below(static_cast<std::uint32_t>(2 * maxExponent + 1))) - maxExponent;
  const bool negative = (Next() & 1) != 0;
  return Compose<T>(negative, Format<T>::kBias + exponent, Next());
}

template <typename T>
T OperandSource::Special() {
  const std::vector<T>& specials = SpecialValues<T>();
  return specials[Below(static_cast<std::uint32_t>(specials.size()))];
}

template <typename T>
const std::vector<T>& SpecialValues() {
  static const std::vector<T> values = MakeSpecialValues<T>();
  return values;
}

template <typename T>
const std::vector<T>& Scalars() {
  static const std::vector<T> values = MakeScalars<T>();
  return values;
}

template <typename T>
const std::vector<QTR::vTVec4<T, false>>& Tuples() {
  static const std::vector<QTR::vTVec4<T, false>> tuples = MakeTuples<T>();
  return tuples;
}

template <typename T>
const std::vector<QTR::vTMatrix44<T, false>>& Matrices() {
  static const std::vector<QTR::vTMatrix44<T, false>> matrices = MakeMatrices<T>();
  return matrices;
}

template float OperandSource::Ordinary<float>(int);
template double OperandSource::Ordinary<double>(int);
template float OperandSource::Special<float>();
template double OperandSource::Special<double>();
template const std::vector<float>& SpecialValues<float>();
template const std::vector<double>& SpecialValues<double>();
template const std::vector<float>& Scalars<float>();
template const std::vector<double>& Scalars<double>();
template const std::vector<QTR::vTVec4<float, false>>& Tuples<float>();
template const std::vector<QTR::vTVec4<double, false>>& Tuples<double>();
template const std::vector<QTR::vTMatrix44<float, false>>& Matrices<float>();
template const std::vector<QTR::vTMatrix44<double, false>>& Matrices<double>();

}  // namespace ostrel_golden

// Golden result digests: every exported operation run over a fixed set of
// operands, its results folded into one 64-bit digest, compared with the
// committed tests/golden/digests.txt (GoldenDigestTest.cpp). The same file
// holds for every compiler, flag set, kernel set and architecture we build
// for, so "the same bits everywhere" is checked, not claimed.
//
// What is here:
//  - Digest: FNV-1a over the results' values, not their bytes; every NaN
//    counts as one value (its sign and payload are the architecture's), in
//    its place, and -0 stays apart from +0.
//  - OperandSource and the operand lists: a small PRNG of our own and values
//    built from its bits, so that the operands are the same with every C and
//    C++ library (the standard distributions are not).
//  - DigestEntry and OSTREL_GOLDEN_DIGESTS: adding an operation is one entry
//    { "name", function } in a table of its family's file. A new family is a
//    file golden/<Family>Digests.cpp (the name makes CMake build it into
//    golden_digest_tests) with its table and OSTREL_GOLDEN_DIGESTS(table).
//    Then regenerate the file (GoldenDigestTest.cpp): the new lines are
//    added lines, in name order. The shared operand lists below stay as
//    they are (a change changes every line); a family that needs other
//    operands draws its own from an OperandSource with a seed of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OstrelMath/Matrix44.h"
#include "OstrelMath/Vectors.h"

namespace QTR {
namespace kernels {
struct KernelSet;
}
}  // namespace QTR

namespace ostrel_golden {

// ---- the digest ------------------------------------------------------------

class Digest {
 public:
  void Add(std::uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) {
      hash_ ^= (word >> (8 * byte)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  void Add(bool b) { Add(std::uint64_t{b ? 1u : 0u}); }
  void Add(int i) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(i))); }
  void Add(float x);
  void Add(double x);
  template <typename T>
  void Add(const QTR::vTVector3<T>& v) {
    Add(v.x), Add(v.y), Add(v.z);
  }
  template <typename T>
  void Add(const QTR::vTPoint3<T>& p) {
    Add(p.x), Add(p.y), Add(p.z);
  }
  template <typename T, bool A>
  void Add(const QTR::vTVec4<T, A>& v) {
    Add(v.x), Add(v.y), Add(v.z), Add(v.w);
  }
  template <typename T>
  void Add(const QTR::vTSphere<T>& s) {
    Add(s.center), Add(s.radius);
  }
  template <typename T>
  void Add(const QTR::vTPlane<T>& p) {
    Add(p.normal), Add(p.d);
  }
  template <typename T, bool A>
  void Add(const QTR::vTMatrix44<T, A>& m) {
    for (T x : m.m) Add(x);
  }

  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// ---- operands ----------------------------------------------------------------

/// SplitMix64: a seed and three lines, the same sequence everywhere.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// 0 to n - 1 (n > 0).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  /// A finite normal value: random sign and mantissa bits, exponent uniform
  /// in [-maxExponent, maxExponent].
  template <typename T>
  T Ordinary(int maxExponent);
  /// One of SpecialValues<T>().
  template <typename T>
  T Special();
  /// A special value with probability specialPercent/100, else an ordinary
  /// one with exponents up to 20.
  template <typename T>
  T Mixed(int specialPercent) {
    return static_cast<int>(Below(100)) < specialPercent ? Special<T>() : Ordinary<T>(20);
  }

 private:
  std::uint64_t state_;
};

/// The values that break careless code, by their bits: +-0, +-infinity,
/// quiet and signalling NaNs of both signs, subnormals (the smallest, one in
/// the middle, the largest), the smallest and largest normals, and small
/// exact numbers that make sums cancel.
template <typename T>
const std::vector<T>& SpecialValues();

/// SpecialValues, then ordinary and mixed values: the scalar operands.
template <typename T>
const std::vector<T>& Scalars();

/// Four components per entry (x, y, z, w; three-component types use the
/// first three): special tuples (zeros, -0, subnormal, huge, infinite, NaN,
/// axes), then clean and mixed ones.
template <typename T>
const std::vector<QTR::vTVec4<T, false>>& Tuples();

/// Matrices of every kind the operations meet: the identity, zeros, affine
/// transforms with orthogonal rows, translations, general matrices, and
/// matrices carrying infinities, NaN, -0 and subnormals.
template <typename T>
const std::vector<QTR::vTMatrix44<T, false>>& Matrices();

/// Matrices<T>() as the matrix type M.
template <typename M>
std::vector<M> MatricesAs() {
  std::vector<M> out;
  for (const auto& m : Matrices<typename M::value_type>()) out.push_back(M(m));
  return out;
}

template <typename T>
QTR::vTVector3<T> VectorOf(const QTR::vTVec4<T, false>& t) {
  return {t.x, t.y, t.z};
}
template <typename T>
QTR::vTPoint3<T> PointOf(const QTR::vTVec4<T, false>& t) {
  return {t.x, t.y, t.z};
}

// ---- entries -------------------------------------------------------------------

/// One operation of the digest file: its line is `name digest`. Where a
/// kernel set is allowed results of its own (the documented exceptions),
/// `ownResultsOn` names it and the set's line is `name/set`; `kernelOf` then
/// gives the kernel a set binds for the operation, so that every set that
/// binds the same kernel (AVX512 takes AVX's fixed kernels) shares the line.
struct DigestEntry {
  const char* name;
  void (*compute)(Digest& digest);
  const char* ownResultsOn = nullptr;
  const void* (*kernelOf)(const QTR::kernels::KernelSet& set) = nullptr;
};

/// Every entry of every family's table.
std::vector<const DigestEntry*>& Registry();

struct Registration {
  template <std::size_t N>
  explicit Registration(const DigestEntry (&entries)[N]) {
    for (const DigestEntry& entry : entries) Registry().push_back(&entry);
  }
};

}  // namespace ostrel_golden

/// Puts a family's table of DigestEntry into the digest, once per file.
#define OSTREL_GOLDEN_DIGESTS(table) \
  const ::ostrel_golden::Registration ostrel_golden_registration_##table { table }

/// The four entries of an operation written once over the matrix type M:
/// `OSTREL_EVERY_MATRIX_TYPE("MultiplyAB", Product)` for Product<M>.
// clang-format off
#define OSTREL_EVERY_MATRIX_TYPE(name, function)       \
  {"vMatrix44f." name, function<QTR::vMatrix44f>},     \
  {"vMatrix44fA." name, function<QTR::vMatrix44fA>},   \
  {"vMatrix44d." name, function<QTR::vMatrix44d>},     \
  {"vMatrix44dA." name, function<QTR::vMatrix44dA>}
// clang-format on

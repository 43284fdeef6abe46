// What every benchmark program shares: the three modes, the placements of
// the operands, deterministic operands, the benchmark bodies that ours, the
// floor and the peers run alike, and the markers through which bench/compare
// counts instructions under callgrind.
//
// This header is compiled with our flags (our benchmarks) and with the
// peers' release flags (their benchmarks); everything here has internal
// linkage, so each translation unit keeps its own code.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "BenchBasics.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define OSTREL_BENCH_CALLGRIND 1
#else
#define OSTREL_BENCH_CALLGRIND 0
#endif

namespace ostrel_bench {

/// Iteration unit from --ostrel_iterations (0: let the library choose).
/// With a unit the run is deterministic: bench/compare runs it under
/// callgrind with two units and divides the difference.
extern unsigned g_iterationUnit;

namespace {

/// Operand sets in the ring of the call and chain modes (a power of two).
constexpr unsigned kRing = 8;

/// Operand sets at most (array64).
constexpr unsigned kMaxOperands = 64;

/// call: one operation per iteration on operands from the ring;
/// array64: 64 independent operations per iteration;
/// chain: one operation per iteration whose input is the previous result.
enum class Mode { Call, Array64, Chain };
constexpr Mode kAllModes[] = {Mode::Call, Mode::Array64, Mode::Chain};

inline const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::Call:
      return "call";
    case Mode::Array64:
      return "array64";
    case Mode::Chain:
      return "chain";
  }
  return "?";
}

/// Operations per iteration.
inline unsigned OperationsPerIteration(Mode mode) { return mode == Mode::Array64 ? kMaxOperands : 1; }

/// Operand sets that a mode needs.
inline unsigned OperandCount(Mode mode) {
  return mode == Mode::Call || mode == Mode::Chain ? kRing : OperationsPerIteration(mode);
}

/// Iterations per unit of --ostrel_iterations: about 256 operations.
inline unsigned IterationsPerUnit(Mode mode) { return mode == Mode::Array64 ? 4 : 256; }

// ---- callgrind markers --------------------------------------------------
// Counting starts from zero before the timed loop and is dumped after it
// under the benchmark's name; set-up and the loop's fixed cost cancel when
// bench/compare subtracts the counts of two iteration units.
inline void BeginCount() {
#if OSTREL_BENCH_CALLGRIND
  CALLGRIND_ZERO_STATS;
#endif
}
inline void EndCount(const std::string& name) {
#if OSTREL_BENCH_CALLGRIND
  CALLGRIND_DUMP_STATS_AT(name.c_str());
#else
  (void)name;
#endif
}

// ---- the runners ----------------------------------------------------------
// `op(i)` performs operation i and returns a pointer to its result. All
// storage has escaped (see Slots) and memory is clobbered after every call
// (call mode) or every array (array modes), so nothing is hoisted out of the
// loop and no store is dropped.

template <class Op>
void RunCall(benchmark::State& state, const std::string& name, Op&& op) {
  unsigned i = 0;
  BeginCount();
  for (auto _ : state) {
    auto* result = op(i);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
    i = (i + 1) & (kRing - 1);
  }
  EndCount(name);
}

template <class Op>
void RunArray(benchmark::State& state, const std::string& name, unsigned n, Op&& op) {
  BeginCount();
  for (auto _ : state) {
    // The operations of one array may overlap (and a compiler may
    // interleave a peer's inline code): that is the throughput asked for.
    for (unsigned i = 0; i < n; ++i) op(i);
    benchmark::ClobberMemory();
  }
  EndCount(name);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

/// `step(i)` performs the next operation of the chain on the previous result
/// and returns a pointer to the new one; nothing else is clobbered, so the
/// time per iteration is the latency of one operation.
template <class Step>
void RunChain(benchmark::State& state, const std::string& name, Step&& step) {
  unsigned i = 0;
  BeginCount();
  for (auto _ : state) {
    step(i);
    i = (i + 1) & (kRing - 1);
  }
  EndCount(name);
  auto* last = step(0);
  benchmark::DoNotOptimize(last);
  benchmark::ClobberMemory();
}

/// Runs `op` in `mode`; `step` is the chain form (see RunChain).
template <class Op, class Step>
void RunMode(benchmark::State& state, const std::string& name, Mode mode, Op&& op, Step&& step) {
  switch (mode) {
    case Mode::Call:
      RunCall(state, name, op);
      break;
    case Mode::Array64:
      RunArray(state, name, OperationsPerIteration(mode), op);
      break;
    case Mode::Chain:
      RunChain(state, name, step);
      break;
  }
}

/// Registers `fn(state)` under `name`, with a fixed iteration count when
/// --ostrel_iterations asks for one.
template <class Fn>
void Register(const std::string& name, Mode mode, Fn&& fn) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), [name, fn](benchmark::State& state) { fn(state, name); });
  if (g_iterationUnit > 0)
    b->Iterations(static_cast<benchmark::IterationCount>(g_iterationUnit) * IterationsPerUnit(mode));
}

/// "<operation>/<mode>/<implementation>", the form bench/compare parses.
inline std::string BenchName(const char* operation, Mode mode, const std::string& implementation) {
  return std::string(operation) + "/" + ModeName(mode) + "/" + implementation;
}

/// Registers `fn(state, name, mode)` in every mode; with Chain false, not in
/// the chain, for an operation whose result cannot feed the next one. A
/// template argument, not a parameter: a parameter changes what the compiler
/// inlines in the peers' programs, and with it the peers' timed code.
template <bool Chain = true, class Fn>
void RegisterModes(const std::string& operation, const std::string& implementation, Fn fn) {
  for (Mode mode : kAllModes) {
    if constexpr (!Chain) {
      if (mode == Mode::Chain) continue;
    }
    Register(BenchName(operation.c_str(), mode, implementation), mode,
             [mode, fn](benchmark::State& state, const std::string& name) { fn(state, name, mode); });
  }
}

// ---- placements ------------------------------------------------------------
// Where a benchmark's operands live. The placement is a template argument,
// so that the compiler sees it as the user's compiler would:
//   Distinct    each operand array is an object of its own (static storage
//               at the type's natural alignment, as the compiler places
//               it): the compiler knows that out is neither A nor B. The
//               peers' best case, and our objects as a user declares them.
//   References  elements of containers on the heap that have escaped, so
//               that out, A and B are references the compiler must assume
//               to alias (what a function receiving references gets).
//   Misplaced   heap storage at only the alignment of the element type, 4
//               or 8 bytes past a 64-byte boundary: our unaligned matrix
//               types at their worst (every other 32-byte access splits a
//               cache line).

/// `count` objects of T in static storage of their own, one array per T and
/// Tag; constructed with the benchmark and destroyed after it.
template <class T, int Tag>
class StaticObjects {
 public:
  explicit StaticObjects(unsigned count) : count_(count) {
    for (unsigned i = 0; i < count_; ++i) new (Storage() + i) T();
    benchmark::DoNotOptimize(Storage());
  }
  ~StaticObjects() {
    for (unsigned i = 0; i < count_; ++i) Storage()[i].~T();
  }
  StaticObjects(const StaticObjects&) = delete;
  StaticObjects& operator=(const StaticObjects&) = delete;
  T& operator[](unsigned i) const { return Storage()[i]; }
  unsigned size() const { return count_; }

 private:
  static T* Storage() {
    alignas(T) static unsigned char storage[kMaxOperands * sizeof(T)];
    return reinterpret_cast<T*>(storage);
  }
  unsigned count_;
};

template <class T, std::size_t Offset>
class HeapObjects : public Slots<T> {
 public:
  explicit HeapObjects(unsigned count) : Slots<T>(count, Offset) {}
};

struct Distinct {
  template <class T, int Tag>
  using Objects = StaticObjects<T, Tag>;
  static constexpr const char* kSuffix = "";
};
struct References {
  template <class T, int Tag>
  using Objects = HeapObjects<T, 0>;
  static constexpr const char* kSuffix = "-refs";
};
struct Misplaced {
  template <class T, int Tag>
  using Objects = HeapObjects<T, alignof(T)>;
  static constexpr const char* kSuffix = "-misplaced";
};

// ---- operands ---------------------------------------------------------------
// Every program draws the same operands from the same seeds, so that ours
// and the peers work on the same values. Finite, well-scaled values only:
// subnormals would time the processor's slow path, not the code. Random,
// Elements and RandomRotation: BenchBasics.h.

/// An affine transform: a random rotation whose rows are scaled by factors
/// in [0.5, 2) when `scaled` (so its rows stay mutually orthogonal), a
/// translation in [-10, 10)^3 and the bottom row (0, 0, 0, 1).
inline Elements RandomAffine(Random& random, bool scaled) {
  const Rotation rot = RandomRotation(random);
  Elements e{};
  for (int r = 0; r < 3; ++r) {
    const double s = scaled ? random.Uniform(0.5, 2) : 1;
    for (int c = 0; c < 3; ++c) e[4 * c + r] = s * rot[r][c];
    e[12 + r] = random.Uniform(-10, 10);
  }
  e[15] = 1;
  return e;
}

/// A signed permutation with a translation in [-1, 1)^3: boxes transformed
/// by these again and again keep their size (used by the box chain).
inline Elements RandomSignedPermutation(Random& random) {
  static const int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int* p = kPermutations[random.Next() % 6];
  Elements e{};
  for (int r = 0; r < 3; ++r) {
    e[4 * p[r] + r] = (random.Next() & 1) ? 1.0 : -1.0;
    e[12 + r] = random.Uniform(-1, 1);
  }
  e[15] = 1;
  return e;
}

/// The matrix operands: `count` pairs (A, B) of scaled affine transforms for
/// the call and array modes, and the ring of rigid transforms through which
/// the chains run (so that the chained values neither grow nor shrink).
struct MatrixOperands {
  std::array<Elements, kMaxOperands> a, b;
  std::array<Elements, kRing> rigid;
};

inline const MatrixOperands& SharedMatrixOperands() {
  static const MatrixOperands operands = [] {
    MatrixOperands o;
    Random random(0x05712E1ull);
    for (auto& e : o.a) e = RandomAffine(random, true);
    for (auto& e : o.b) e = RandomAffine(random, true);
    for (auto& e : o.rigid) e = RandomAffine(random, false);
    return o;
  }();
  return operands;
}

/// Copies elements into any column-major 4x4 storage of T.
template <class T>
void Store(T* destination, const Elements& e) {
  for (int i = 0; i < 16; ++i) destination[i] = static_cast<T>(e[i]);
}

/// The volume operands, in single precision: boxes as centre and half
/// extents, points, planes with unit normals, spheres, and transforms.
struct VolumeOperands {
  struct Box {
    float center[3], half[3];
  };
  std::array<Box, kMaxOperands> boxes, others;
  std::array<std::array<float, 3>, kMaxOperands> points;
  std::array<std::array<std::array<float, 3>, 8>, kMaxOperands> pointSets;
  std::array<std::array<float, 4>, kMaxOperands> planes, spheres;
  std::array<Elements, kMaxOperands> transforms;
  std::array<Elements, kRing> permutations;
};

inline const VolumeOperands& SharedVolumeOperands() {
  static const VolumeOperands* operands = [] {
    auto* o = new VolumeOperands;
    Random random(0xB0C5ull);
    auto box = [&random] {
      VolumeOperands::Box b;
      for (int a = 0; a < 3; ++a) {
        b.center[a] = static_cast<float>(random.Uniform(-10, 10));
        b.half[a] = static_cast<float>(random.Uniform(0.1, 5));
      }
      return b;
    };
    for (auto& b : o->boxes) b = box();
    for (auto& b : o->others) b = box();
    // Points fall inside or outside the boxes at random, axis by axis.
    for (auto& p : o->points)
      for (float& v : p) v = static_cast<float>(random.Uniform(-15, 15));
    for (auto& set : o->pointSets)
      for (auto& p : set)
        for (float& v : p) v = static_cast<float>(random.Uniform(-15, 15));
    for (auto& plane : o->planes) {
      double n[3], len = 0;
      for (double& v : n) {
        v = random.Uniform(-1, 1);
        len += v * v;
      }
      len = std::sqrt(len);
      for (int a = 0; a < 3; ++a) plane[a] = static_cast<float>(n[a] / len);
      plane[3] = static_cast<float>(random.Uniform(-5, 5));
    }
    for (auto& s : o->spheres) {
      for (int a = 0; a < 3; ++a) s[a] = static_cast<float>(random.Uniform(-10, 10));
      s[3] = static_cast<float>(random.Uniform(0.1, 5));
    }
    for (auto& e : o->transforms) e = RandomAffine(random, true);
    for (auto& e : o->permutations) e = RandomSignedPermutation(random);
    return o;
  }();
  return *operands;
}

/// "x86-64" or "avx": the instruction set of the program's rows this
/// translation unit belongs to. A peer built for the build machine
/// (-march=native, OSTREL_BENCH_NATIVE) says which program it is in.
inline const char* BuildIsa() {
#if defined(OSTREL_BENCH_PROGRAM_ISA)
  return OSTREL_BENCH_PROGRAM_ISA;
#elif defined(__AVX__)
  return "avx";
#else
  return "x86-64";
#endif
}

/// "+native" for a peer built with -march=native, else nothing: the peer's
/// two builds are two rows, and ratios are taken against the better.
inline const char* BuildVariant() {
#if defined(OSTREL_BENCH_NATIVE)
  return "+native";
#else
  return "";
#endif
}

/// A peer's implementation name, "<name>[+native]@<instruction set>". Not
/// inline: the hint would change what the compiler inlines elsewhere in the
/// peers' programs, and with it the peers' timed code.
[[maybe_unused]] std::string Peer(const char* name) { return std::string(name) + BuildVariant() + "@" + BuildIsa(); }

// ---- the matrix benchmarks ----------------------------------------------------
// Ours, the floor and the peers run the same bodies around the operation,
// which each side passes as a stateless lambda.

/// "<name>[suffix][+native]@<instruction set>", the implementation part of
/// a name.
[[maybe_unused]] std::string Implementation(const char* name, const char* suffix) {
  return std::string(name) + suffix + BuildVariant() + "@" + BuildIsa();
}

/// The product `multiply(out, a, b)` over matrices of type Matrix, whose
/// sixteen elements of type Scalar come first; its chain multiplies by the
/// rigid transforms of the ring (out is never an operand there).
template <class Scalar, class Matrix, class Place, class Multiply>
void RunProduct(benchmark::State& state, const std::string& name, Mode mode, Multiply multiply) {
  const MatrixOperands& operands = SharedMatrixOperands();
  const unsigned n = OperandCount(mode);
  typename Place::template Objects<Matrix, 0> a(n);
  typename Place::template Objects<Matrix, 1> b(n);
  typename Place::template Objects<Matrix, 2> out(n);
  typename Place::template Objects<Matrix, 3> rigid(kRing);
  typename Place::template Objects<Matrix, 4> chain(2);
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

/// The affine inverse transpose `invert(out, m)` from In to Out (Eigen's
/// Transform in, a Matrix out), and its chain `invertChained(y, x)` through
/// In: the inverse transpose of the inverse transpose, so the values stay put.
template <class Scalar, class In, class Out, class Place, class Invert, class InvertChained>
void RunInverseTranspose(benchmark::State& state, const std::string& name, Mode mode, Invert invert,
                         InvertChained invertChained) {
  const MatrixOperands& operands = SharedMatrixOperands();
  const unsigned n = OperandCount(mode);
  typename Place::template Objects<In, 0> in(n);
  typename Place::template Objects<In, 1> chain(2);
  typename Place::template Objects<Out, 2> out(n);
  for (unsigned i = 0; i < n; ++i) Store(reinterpret_cast<Scalar*>(&in[i]), operands.a[i]);
  Store(reinterpret_cast<Scalar*>(&chain[0]), operands.a[0]);
  In* x = &chain[0];
  In* y = &chain[1];
  RunMode(
      state, name, mode,
      [&](unsigned i) {
        invert(out[i], in[i]);
        return &out[i];
      },
      [&](unsigned) {
        invertChained(*y, *x);
        std::swap(x, y);
        return x;
      });
}

}  // namespace
}  // namespace ostrel_bench

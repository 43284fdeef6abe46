// The 128-bit lanes on WebAssembly: SIMD128 (wasm_simd128.h), with the x86
// semantics of kernels/lanes/Lanes.h (read them there; include that, never
// this). Where a SIMD128 instruction behaves otherwise, the operation is built
// so that the bits are x86's: pmin/pmax are minps/maxps with the operands
// swapped (b < a ? b : a), i32x4.trunc_sat gives 0 for NaN where cvttps2dq
// gives 0x80000000, i32x4.bitmask is movmskps. WebAssembly has one NaN rule
// (a fresh NaN is positive), no rounding or flush modes and no flags.
//
// The lane types are Clang vector types over v128_t's bits, so that the float
// and the double operations stay overloads of one name; every conversion
// between them reinterprets the 16 bytes.
#pragma once

#include <wasm_simd128.h>

namespace QTR {
namespace lanes {
namespace simd128 {

typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));
typedef std::int64_t Int64x2 __attribute__((vector_size(16)));
typedef std::uint32_t Unsigned4 __attribute__((vector_size(16)));

namespace {

// Bits of one vector as another type of the same size (a vector cast
// reinterprets).
OSTREL_ALWAYS_INLINE Int4 Bits(Float4 v) { return reinterpret_cast<Int4>(v); }
OSTREL_ALWAYS_INLINE Int64x2 Bits(Double2 v) { return reinterpret_cast<Int64x2>(v); }
OSTREL_ALWAYS_INLINE Float4 FloatsOf(Int4 v) { return reinterpret_cast<Float4>(v); }
OSTREL_ALWAYS_INLINE Double2 DoublesOf(Int64x2 v) { return reinterpret_cast<Double2>(v); }
OSTREL_ALWAYS_INLINE v128_t V(Float4 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE v128_t V(Double2 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE v128_t V(Int4 v) { return (v128_t)v; }
OSTREL_ALWAYS_INLINE Float4 F(v128_t v) { return (Float4)v; }
OSTREL_ALWAYS_INLINE Double2 D(v128_t v) { return (Double2)v; }
OSTREL_ALWAYS_INLINE Int4 I(v128_t v) { return (Int4)v; }

// A loaded (or computed) vector, handed on through an empty statement (a
// WebAssembly local), which the compiler cannot see into. Clang 14 folds a broadcast of a loaded lane into a
// load-and-splat of that address even where the load has other uses, and may execute it after a store to the same
// address: with out = M, a kernel read a value it had already overwritten. What comes out of here is no load any more.
OSTREL_ALWAYS_INLINE v128_t Loaded(v128_t v) {
  __asm__("" : "+r"(v));
  return v;
}

// Loads and stores: any alignment.
OSTREL_ALWAYS_INLINE Float4 Load(FloatLanes<4>, const float* p) { return F(Loaded(wasm_v128_load(p))); }
OSTREL_ALWAYS_INLINE Double2 Load(DoubleLanes<2>, const double* p) { return D(Loaded(wasm_v128_load(p))); }
OSTREL_ALWAYS_INLINE Int4 Load(IntLanes<4>, const std::int32_t* p) { return I(Loaded(wasm_v128_load(p))); }
OSTREL_ALWAYS_INLINE Float4 LoadAligned(FloatLanes<4> d, const float* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE Double2 LoadAligned(DoubleLanes<2> d, const double* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE void Store(Float4 v, float* p) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void Store(Double2 v, double* p) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void Store(Int4 v, std::int32_t* p) { wasm_v128_store(p, V(v)); }
OSTREL_ALWAYS_INLINE void StoreAligned(Float4 v, float* p) { Store(v, p); }
OSTREL_ALWAYS_INLINE void StoreAligned(Double2 v, double* p) { Store(v, p); }
OSTREL_ALWAYS_INLINE Float4 LoadBlocks(FloatLanes<4> d, const float* p, std::ptrdiff_t) { return Load(d, p); }
OSTREL_ALWAYS_INLINE Float4 LoadBlocks(FloatLanes<4> d, const float* const* addresses) { return Load(d, addresses[0]); }
OSTREL_ALWAYS_INLINE Double2 LoadBlocks(DoubleLanes<2> d, const double* p, std::ptrdiff_t) { return Load(d, p); }
OSTREL_ALWAYS_INLINE void StoreBlocks(Float4 v, float* p, std::ptrdiff_t) { Store(v, p); }
OSTREL_ALWAYS_INLINE void StoreBlocks(Double2 v, double* p, std::ptrdiff_t) { Store(v, p); }
OSTREL_ALWAYS_INLINE Float4 LoadDupBlock(FloatLanes<4> d, const float* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE Double2 LoadDupBlock(DoubleLanes<2> d, const double* p) { return Load(d, p); }

// Constants.
OSTREL_ALWAYS_INLINE Float4 Set(FloatLanes<4>, float x) { return F(wasm_f32x4_splat(x)); }
OSTREL_ALWAYS_INLINE Double2 Set(DoubleLanes<2>, double x) { return D(wasm_f64x2_splat(x)); }
OSTREL_ALWAYS_INLINE Int4 Set(IntLanes<4>, std::int32_t x) { return I(wasm_i32x4_splat(x)); }
OSTREL_ALWAYS_INLINE Float4 Zero(FloatLanes<4>) { return Float4{0.0f, 0.0f, 0.0f, 0.0f}; }
OSTREL_ALWAYS_INLINE Double2 Zero(DoubleLanes<2>) { return Double2{0.0, 0.0}; }
OSTREL_ALWAYS_INLINE Int4 Zero(IntLanes<4>) { return Int4{0, 0, 0, 0}; }
OSTREL_ALWAYS_INLINE Float4 AllOnes(FloatLanes<4>) { return FloatsOf(Int4{-1, -1, -1, -1}); }
OSTREL_ALWAYS_INLINE Int4 AllOnes(IntLanes<4>) { return Int4{-1, -1, -1, -1}; }

OSTREL_ALWAYS_INLINE Float4 BitCast(FloatLanes<4>, Int4 v) { return FloatsOf(v); }
OSTREL_ALWAYS_INLINE Float4 BitCast(FloatLanes<4>, Float4 v) { return v; }
OSTREL_ALWAYS_INLINE Double2 BitCast(DoubleLanes<2>, Int4 v) { return reinterpret_cast<Double2>(v); }
OSTREL_ALWAYS_INLINE Int4 BitCast(IntLanes<4>, Float4 v) { return Bits(v); }
OSTREL_ALWAYS_INLINE Int4 BitCast(IntLanes<4>, Double2 v) { return reinterpret_cast<Int4>(v); }
OSTREL_ALWAYS_INLINE Int4 BitCast(IntLanes<4>, Int4 v) { return v; }

// Arithmetic.
OSTREL_ALWAYS_INLINE Float4 Add(Float4 a, Float4 b) { return a + b; }
OSTREL_ALWAYS_INLINE Double2 Add(Double2 a, Double2 b) { return a + b; }
OSTREL_ALWAYS_INLINE Float4 Sub(Float4 a, Float4 b) { return a - b; }
OSTREL_ALWAYS_INLINE Double2 Sub(Double2 a, Double2 b) { return a - b; }
OSTREL_ALWAYS_INLINE Float4 Mul(Float4 a, Float4 b) { return a * b; }
OSTREL_ALWAYS_INLINE Double2 Mul(Double2 a, Double2 b) { return a * b; }
OSTREL_ALWAYS_INLINE Float4 Div(Float4 a, Float4 b) { return a / b; }
OSTREL_ALWAYS_INLINE Double2 Div(Double2 a, Double2 b) { return a / b; }
OSTREL_ALWAYS_INLINE Float4 Sqrt(Float4 a) { return F(wasm_f32x4_sqrt(V(a))); }
OSTREL_ALWAYS_INLINE Double2 Sqrt(Double2 a) { return D(wasm_f64x2_sqrt(V(a))); }

// Bits; masks are float vectors with all-ones lanes, as at 128 bits on x86.
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return FloatsOf(Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 And(Double2 a, Double2 b) { return DoublesOf(Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return a & b; }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return FloatsOf(Bits(a) | Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 Or(Double2 a, Double2 b) { return DoublesOf(Bits(a) | Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 Or(Int4 a, Int4 b) { return a | b; }
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return FloatsOf(~Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 AndNot(Double2 a, Double2 b) { return DoublesOf(~Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 AndNot(Int4 a, Int4 b) { return ~a & b; }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return FloatsOf(Bits(a) ^ Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) { return DoublesOf(Bits(a) ^ Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 Xor(Int4 a, Int4 b) { return a ^ b; }
OSTREL_ALWAYS_INLINE Float4 IfThenElse(Float4 m, Float4 yes, Float4 no) {
  return F(wasm_v128_bitselect(V(yes), V(no), V(m)));
}
OSTREL_ALWAYS_INLINE Double2 IfThenElse(Double2 m, Double2 yes, Double2 no) {
  return D(wasm_v128_bitselect(V(yes), V(no), V(m)));
}
OSTREL_ALWAYS_INLINE Float4 IfThenElseZero(Float4 m, Float4 v) { return And(m, v); }
OSTREL_ALWAYS_INLINE Double2 IfThenElseZero(Double2 m, Double2 v) { return And(m, v); }
OSTREL_ALWAYS_INLINE Float4 IfThenZeroElse(Float4 m, Float4 v) { return AndNot(m, v); }
OSTREL_ALWAYS_INLINE Double2 IfThenZeroElse(Double2 m, Double2 v) { return AndNot(m, v); }
OSTREL_ALWAYS_INLINE Float4 VecFromMask(FloatLanes<4>, Float4 m) { return m; }
OSTREL_ALWAYS_INLINE Double2 VecFromMask(DoubleLanes<2>, Double2 m) { return m; }

// Comparisons: the vector comparisons give -1 where true, 0 elsewhere, and
// are false on NaN.
// Each answer handed on as a plain vector (Loaded): Clang otherwise turns Or
// and And of a comparison's answer into a v128.bitselect, three instructions
// in the engine where the bitwise operation is one.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return F(Loaded(wasm_f32x4_lt(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Double2 Less(Double2 a, Double2 b) { return D(Loaded(wasm_f64x2_lt(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return F(Loaded(wasm_f32x4_le(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Double2 LessEqual(Double2 a, Double2 b) { return D(Loaded(wasm_f64x2_le(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return F(Loaded(wasm_f32x4_eq(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Double2 Equal(Double2 a, Double2 b) { return D(Loaded(wasm_f64x2_eq(V(a), V(b)))); }
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) {
  return F(Loaded(wasm_v128_and(wasm_f32x4_eq(V(a), V(a)), wasm_f32x4_eq(V(b), V(b)))));
}
OSTREL_ALWAYS_INLINE Double2 Ordered(Double2 a, Double2 b) {
  return D(Loaded(wasm_v128_and(wasm_f64x2_eq(V(a), V(a)), wasm_f64x2_eq(V(b), V(b)))));
}
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return a < b; }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return a > b; }

// minps is a < b ? a : b and pmin(x, y) is y < x ? y : x, so pmin(b, a) is
// minps (NaN and ties of zeros: the second operand); pmax(b, a) is maxps.
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return F(wasm_f32x4_pmin(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Double2 Min(Double2 a, Double2 b) { return D(wasm_f64x2_pmin(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return F(wasm_f32x4_pmax(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Double2 Max(Double2 a, Double2 b) { return D(wasm_f64x2_pmax(V(b), V(a))); }
OSTREL_ALWAYS_INLINE Float4 Abs(Float4 v) { return FloatsOf(Bits(v) & 0x7fffffff); }
OSTREL_ALWAYS_INLINE Double2 Abs(Double2 v) { return DoublesOf(Bits(v) & 0x7fffffffffffffffll); }
OSTREL_ALWAYS_INLINE Float4 Negate(Float4 v) { return FloatsOf(Bits(v) ^ INT32_MIN); }
OSTREL_ALWAYS_INLINE Double2 Negate(Double2 v) { return DoublesOf(Bits(v) ^ INT64_MIN); }

OSTREL_ALWAYS_INLINE int SignMask(Float4 v) { return static_cast<int>(wasm_i32x4_bitmask(V(v))); }
OSTREL_ALWAYS_INLINE int SignMask(Double2 v) { return static_cast<int>(wasm_i64x2_bitmask(V(v))); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(Float4 m) { return static_cast<unsigned>(SignMask(m)); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(Double2 m) { return static_cast<unsigned>(SignMask(m)); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(Int4 m) { return static_cast<unsigned>(SignMask(FloatsOf(m))); }

// cvttps2dq: NaN and lanes outside [-2^31, 2^31) give 0x80000000, where
// trunc_sat saturates and gives 0 for NaN.
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) {
  const v128_t inRange = wasm_v128_and(wasm_f32x4_ge(V(v), wasm_f32x4_const_splat(-2147483648.0f)),
                                       wasm_f32x4_lt(V(v), wasm_f32x4_const_splat(2147483648.0f)));
  return I(wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(V(v)), wasm_i32x4_const_splat(INT32_MIN), inRange));
}
// Saturated to words, then to unsigned bytes: the four bytes in lanes 0-3.
OSTREL_ALWAYS_INLINE void StoreBytes(Int4 v, std::uint8_t* p) {
  const v128_t words = wasm_i16x8_narrow_i32x4(V(v), V(v));
  wasm_v128_store32_lane(p, wasm_u8x16_narrow_i16x8(words, words), 0);
}
// Rounded to nearest, as WebAssembly always rounds.
OSTREL_ALWAYS_INLINE Float4 DemoteToFloat(Double2 v) { return F(wasm_f32x4_demote_f64x2_zero(V(v))); }
// Floats 0 and 1 as doubles (exact; a signalling NaN comes out quiet). 128 bits only.
OSTREL_ALWAYS_INLINE Double2 PromoteLowToDouble(Float4 v) { return D(wasm_f64x2_promote_low_f32x4(V(v))); }
OSTREL_ALWAYS_INLINE float GetLane(Float4 v) { return v[0]; }
OSTREL_ALWAYS_INLINE double GetLane(Double2 v) { return v[0]; }
OSTREL_ALWAYS_INLINE std::int32_t GetLane(Int4 v) { return v[0]; }

// Rearrangements.
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  return __builtin_shufflevector(v, v, k, k, k, k);
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return __builtin_shufflevector(v, v, k, k);
}
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 0, 2); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 1, 3); }
OSTREL_ALWAYS_INLINE Float4 ConcatLowPairs(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
OSTREL_ALWAYS_INLINE Float4 ConcatHighPairs(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }

// The engine, not Clang, schedules the machine code, and it issues a loop's
// loads as early as the memory order lets it: the frustum loop's 48 plane
// loads all came first and were spilled to its stack. A volatile store of v
// orders every later load after it, and it needs v: the steps before a
// barrier are done before the loads after it, as on x86.
OSTREL_ALWAYS_INLINE void Barrier(Float4& v) { [[maybe_unused]] volatile v128_t order = V(v); }
OSTREL_ALWAYS_INLINE void Barrier(Double2& v) { [[maybe_unused]] volatile v128_t order = V(v); }

// ---- 128-bit only (see lanes/Sse2.h) ------------------------------------------------
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return F(Loaded(wasm_v128_load32_zero(p))); }
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return D(Loaded(wasm_v128_load64_zero(p))); }
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) {
  return F(Loaded(wasm_v128_load64_lane(p, V(a), 0)));
}
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) {
  return F(Loaded(wasm_v128_load64_lane(p, V(a), 1)));
}
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) { wasm_v128_store64_lane(p, V(v), 0); }
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) { return I(wasm_i16x8_narrow_i32x4(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) { return I(wasm_u8x16_narrow_i16x8(V(a), V(b))); }
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) { return Float4{a[0] + b[0], a[1], a[2], a[3]}; }
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) { return Double2{a[0] + b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) { return Double2{a[0] - b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) { return Double2{a[0] * b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) { return Double2{a[0] / b[0], a[1]}; }
OSTREL_ALWAYS_INLINE long long GetLane64(Int4 v) { return reinterpret_cast<Int64x2>(v)[0]; }

}  // namespace
}  // namespace simd128
using namespace simd128;
inline constexpr int kWidestFloatLanes = 4;
}  // namespace lanes
}  // namespace QTR

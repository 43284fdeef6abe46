// The lanes on any other processor: GCC/Clang vector extensions with the x86
// semantics of kernels/Lanes.h (read the contract there; include that). The
// compiler maps them onto whatever vector unit the target has (VSX on POWER)
// or onto scalar code (RISC-V without V, s390x below z13); the kernels' bits
// are those of x86 either way, since every lane does the same IEEE operation.
//
// Lane k is element k of the vector, which is also the k-th value in memory:
// loads, stores and the reinterpretations below are copies of bytes, so a
// body reads and writes memory the same way on a big-endian target.
#pragma once

#include <cstdint>

#include "kernels/AlwaysInline.h"

namespace QTR {
namespace lanes {
namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));
typedef std::int64_t Int64x2 __attribute__((vector_size(16)));
typedef std::int16_t Int16x8 __attribute__((vector_size(16)));
typedef std::uint8_t UInt8x16 __attribute__((vector_size(16)));

// The same bits seen as another lane type.
OSTREL_ALWAYS_INLINE Float4 AsFloats(Int4 v) { return reinterpret_cast<Float4>(v); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int4 v) { return reinterpret_cast<Double2>(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Float4 v) { return reinterpret_cast<Int4>(v); }
OSTREL_ALWAYS_INLINE Int4 AsInts(Double2 v) { return reinterpret_cast<Int4>(v); }
OSTREL_ALWAYS_INLINE Int64x2 AsInt64s(Double2 v) { return reinterpret_cast<Int64x2>(v); }
OSTREL_ALWAYS_INLINE Double2 AsDoubles(Int64x2 v) { return reinterpret_cast<Double2>(v); }

// mask ? a : b, lane by lane, as bits (a mask lane is all ones or zero).
OSTREL_ALWAYS_INLINE Float4 Select(Int4 mask, Float4 a, Float4 b) {
  return AsFloats((mask & AsInts(a)) | (~mask & AsInts(b)));
}
OSTREL_ALWAYS_INLINE Int4 Select(Int4 mask, Int4 a, Int4 b) { return (mask & a) | (~mask & b); }

// Loads and stores: unaligned unless named Aligned; byte copies the
// compiler turns into plain vector or scalar moves.
OSTREL_ALWAYS_INLINE Float4 Load(const float* p) {
  Float4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
OSTREL_ALWAYS_INLINE Double2 Load(const double* p) {
  Double2 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
OSTREL_ALWAYS_INLINE void Store(float* p, Float4 v) { __builtin_memcpy(p, &v, sizeof v); }
OSTREL_ALWAYS_INLINE void Store(double* p, Double2 v) { __builtin_memcpy(p, &v, sizeof v); }
OSTREL_ALWAYS_INLINE void StoreAligned(float* p, Float4 v) { *reinterpret_cast<Float4*>(p) = v; }
OSTREL_ALWAYS_INLINE void StoreAligned(double* p, Double2 v) { *reinterpret_cast<Double2*>(p) = v; }
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return Float4{*p, 0.0f, 0.0f, 0.0f}; }
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return Double2{*p, 0.0}; }
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) { return Float4{p[0], p[1], a[2], a[3]}; }
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) { return Float4{a[0], a[1], p[0], p[1]}; }
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) {
  p[0] = v[0];
  p[1] = v[1];
}

// Constants, lanes high first.
OSTREL_ALWAYS_INLINE Float4 SplatFloat(float x) { return Float4{x, x, x, x}; }
OSTREL_ALWAYS_INLINE Double2 SplatDouble(double x) { return Double2{x, x}; }
OSTREL_ALWAYS_INLINE Int4 SplatInt(int x) { return Int4{x, x, x, x}; }
OSTREL_ALWAYS_INLINE Float4 ZeroFloats() { return Float4{0.0f, 0.0f, 0.0f, 0.0f}; }
OSTREL_ALWAYS_INLINE Double2 ZeroDoubles() { return Double2{0.0, 0.0}; }
OSTREL_ALWAYS_INLINE Int4 ZeroInts() { return Int4{0, 0, 0, 0}; }
OSTREL_ALWAYS_INLINE Float4 SetFloats(float l3, float l2, float l1, float l0) { return Float4{l0, l1, l2, l3}; }
OSTREL_ALWAYS_INLINE Double2 SetDoubles(double l1, double l0) { return Double2{l0, l1}; }
OSTREL_ALWAYS_INLINE Int4 SetInts(int l3, int l2, int l1, int l0) { return Int4{l0, l1, l2, l3}; }

// Arithmetic, lane by lane (-ffp-contract=off: a Mul and an Add are two
// roundings); the *Low forms compute lane 0 and keep a's others.
OSTREL_ALWAYS_INLINE Float4 Add(Float4 a, Float4 b) { return a + b; }
OSTREL_ALWAYS_INLINE Double2 Add(Double2 a, Double2 b) { return a + b; }
OSTREL_ALWAYS_INLINE Float4 Sub(Float4 a, Float4 b) { return a - b; }
OSTREL_ALWAYS_INLINE Double2 Sub(Double2 a, Double2 b) { return a - b; }
OSTREL_ALWAYS_INLINE Float4 Mul(Float4 a, Float4 b) { return a * b; }
OSTREL_ALWAYS_INLINE Double2 Mul(Double2 a, Double2 b) { return a * b; }
OSTREL_ALWAYS_INLINE Float4 Div(Float4 a, Float4 b) { return a / b; }
OSTREL_ALWAYS_INLINE Double2 Div(Double2 a, Double2 b) { return a / b; }
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) { return Float4{a[0] + b[0], a[1], a[2], a[3]}; }
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) { return Double2{a[0] + b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) { return Double2{a[0] - b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) { return Double2{a[0] * b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) { return Double2{a[0] / b[0], a[1]}; }

// Comparisons give all-ones lanes where true.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return AsFloats(a < b); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return AsFloats(a <= b); }
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return AsFloats(a == b); }
// Each compared with itself, quietly.
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) { return AsFloats((a == a) & (b == b)); }
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return a < b; }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return a > b; }

// minps/maxps: the second operand unless the comparison holds (NaN, ±0 ties).
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return Select(a < b, a, b); }
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return Select(a > b, a, b); }

// Bits. AndNot(a, b) is ~a & b.
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return AsFloats(AsInts(a) & AsInts(b)); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return a & b; }
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return AsFloats(~AsInts(a) & AsInts(b)); }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return AsFloats(AsInts(a) | AsInts(b)); }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return AsFloats(AsInts(a) ^ AsInts(b)); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) { return AsDoubles(AsInt64s(a) ^ AsInt64s(b)); }
// Bit k = sign of lane k.
OSTREL_ALWAYS_INLINE int SignMask(Float4 v) {
  const Int4 signs = AsInts(v) < ZeroInts();
  return (signs[0] & 1) | (signs[1] & 2) | (signs[2] & 4) | (signs[3] & 8);
}

// Lane 0 as a scalar; LowInt64 is lanes 0 and 1 as they lie in memory.
OSTREL_ALWAYS_INLINE float LowFloat(Float4 v) { return v[0]; }
OSTREL_ALWAYS_INLINE int LowInt(Int4 v) { return v[0]; }
OSTREL_ALWAYS_INLINE long long LowInt64(Int4 v) { return reinterpret_cast<Int64x2>(v)[0]; }

// Lanes 0, 1: the doubles rounded to float in the current rounding mode;
// lanes 2, 3: zero.
OSTREL_ALWAYS_INLINE Float4 NarrowToFloats(Double2 v) {
  return Float4{static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f, 0.0f};
}

// cvttps2dq: 0x80000000 for NaN and out-of-range lanes. Only the lanes in
// range are converted (converting the others is undefined in C++).
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) {
  const Int4 inRange = (v >= SplatFloat(-2147483648.0f)) & (v < SplatFloat(2147483648.0f));
  const Int4 converted = __builtin_convertvector(Select(inRange, v, ZeroFloats()), Int4);
  return Select(inRange, converted, SplatInt(INT32_MIN));
}
/// Eight 16-bit words: a's four ints then b's, saturated.
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) {
  const Int4 low = SplatInt(-32768), high = SplatInt(32767);
  const Int4 ca = Select(a < low, low, Select(a > high, high, a));
  const Int4 cb = Select(b < low, low, Select(b > high, high, b));
  const Int16x8 words = {static_cast<std::int16_t>(ca[0]), static_cast<std::int16_t>(ca[1]),
                         static_cast<std::int16_t>(ca[2]), static_cast<std::int16_t>(ca[3]),
                         static_cast<std::int16_t>(cb[0]), static_cast<std::int16_t>(cb[1]),
                         static_cast<std::int16_t>(cb[2]), static_cast<std::int16_t>(cb[3])};
  return reinterpret_cast<Int4>(words);
}
/// Sixteen bytes: a's eight 16-bit words then b's, saturated to 0..255.
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) {
  const Int16x8 wa = reinterpret_cast<Int16x8>(a), wb = reinterpret_cast<Int16x8>(b);
  UInt8x16 bytes;
  for (int k = 0; k < 8; ++k) {
    bytes[k] = static_cast<std::uint8_t>(wa[k] < 0 ? 0 : wa[k] > 255 ? 255 : wa[k]);
    bytes[k + 8] = static_cast<std::uint8_t>(wb[k] < 0 ? 0 : wb[k] > 255 ? 255 : wb[k]);
  }
  return reinterpret_cast<Int4>(bytes);
}

/// The order argument of Shuffle and ShuffleInts: result lane k takes source
/// lane lk (shufps/pshufd's immediate; written high lane first).
constexpr int Order(int l3, int l2, int l1, int l0) { return (l3 << 6) | (l2 << 4) | (l1 << 2) | l0; }

// Rearrangements.
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 0, 2); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 1, 3); }
OSTREL_ALWAYS_INLINE Float4 MoveLowToHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
OSTREL_ALWAYS_INLINE Float4 MoveHighToLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 6, 7, 2, 3); }
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  return __builtin_shufflevector(v, v, k, k, k, k);
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return __builtin_shufflevector(v, v, k, k);
}
OSTREL_ALWAYS_INLINE void Transpose(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Float4 t0 = InterleaveLow(r0, r1), t1 = InterleaveLow(r2, r3);
  const Float4 t2 = InterleaveHigh(r0, r1), t3 = InterleaveHigh(r2, r3);
  r0 = MoveLowToHigh(t0, t1);
  r1 = MoveHighToLow(t1, t0);
  r2 = MoveLowToHigh(t2, t3);
  r3 = MoveHighToLow(t3, t2);
}

}  // namespace
}  // namespace lanes
}  // namespace QTR

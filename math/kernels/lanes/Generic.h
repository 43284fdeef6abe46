// The 128-bit lanes on any processor: GCC and Clang vector extensions, with
// the x86 semantics of kernels/lanes/Lanes.h built from plain comparisons and
// selects (read them there; include that, never this). The compiler maps
// each operation to whatever the target has (or to scalar code), so a new
// architecture builds and gives the same bits before it has a backend of its
// own. Also compiled on x86-64 when OSTREL_LANES_GENERIC is defined, so that
// the tests hold it to the contract there too.
#pragma once

namespace QTR {
namespace lanes {
namespace generic {

// 16 bytes, four lanes. Operators on these types act lane by lane, and a subscript reads one lane.
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
// Comparing two Float4 gives a vector of signed 32-bit ints, which is why masks pass through this
// type.
typedef std::int32_t Int4 __attribute__((vector_size(16)));
// The matching integer type for doubles, with each lane's top bit the sign of its double.
typedef std::int64_t Int64x2 __attribute__((vector_size(16)));
// Unsigned so that a right shift brings in zeros; SignMask relies on that.
typedef std::uint32_t Unsigned4 __attribute__((vector_size(16)));

namespace {

// Bits of one vector as another type of the same size (a vector cast
// reinterprets).
OSTREL_ALWAYS_INLINE Int4 Bits(Float4 v) { return reinterpret_cast<Int4>(v); }
// Doubles go to 64-bit lanes, not to Int4, so the bitwise constants below cover a whole double
// each.
OSTREL_ALWAYS_INLINE Int64x2 Bits(Double2 v) { return reinterpret_cast<Int64x2>(v); }
OSTREL_ALWAYS_INLINE Float4 FloatsOf(Int4 v) { return reinterpret_cast<Float4>(v); }
OSTREL_ALWAYS_INLINE Double2 DoublesOf(Int64x2 v) { return reinterpret_cast<Double2>(v); }

// Loads and stores, as bytes: any alignment.
OSTREL_ALWAYS_INLINE Float4 Load(FloatLanes<4>, const float* p) {
  Float4 v;
  // Dereferencing p as a Float4 pointer would promise 16-byte alignment; the copy promises nothing
  // and still becomes a single load where the target has one.
  __builtin_memcpy(&v, p, 16);
  return v;
}
OSTREL_ALWAYS_INLINE Double2 Load(DoubleLanes<2>, const double* p) {
  Double2 v;
  __builtin_memcpy(&v, p, 16);
  return v;
}
OSTREL_ALWAYS_INLINE Int4 Load(IntLanes<4>, const std::int32_t* p) {
  Int4 v;
  __builtin_memcpy(&v, p, 16);
  return v;
}
// The alignment is not used here, so a misaligned pointer works at this width and may trap with
// the aligned loads of the wider lanes.
OSTREL_ALWAYS_INLINE Float4 LoadAligned(FloatLanes<4> d, const float* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE Double2 LoadAligned(DoubleLanes<2> d, const double* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE void Store(Float4 v, float* p) { __builtin_memcpy(p, &v, 16); }
OSTREL_ALWAYS_INLINE void Store(Double2 v, double* p) { __builtin_memcpy(p, &v, 16); }
OSTREL_ALWAYS_INLINE void Store(Int4 v, std::int32_t* p) { __builtin_memcpy(p, &v, 16); }
OSTREL_ALWAYS_INLINE void StoreAligned(Float4 v, float* p) { Store(v, p); }
OSTREL_ALWAYS_INLINE void StoreAligned(Double2 v, double* p) { Store(v, p); }
// One block is the whole vector, so the stride has no effect; the wider lanes use it to find their
// other blocks.
OSTREL_ALWAYS_INLINE Float4 LoadBlocks(FloatLanes<4> d, const float* p, std::ptrdiff_t) { return Load(d, p); }
// Just the first address is read.
OSTREL_ALWAYS_INLINE Float4 LoadBlocks(FloatLanes<4> d, const float* const* addresses) { return Load(d, addresses[0]); }
OSTREL_ALWAYS_INLINE Double2 LoadBlocks(DoubleLanes<2> d, const double* p, std::ptrdiff_t) { return Load(d, p); }
OSTREL_ALWAYS_INLINE void StoreBlocks(Float4 v, float* p, std::ptrdiff_t) { Store(v, p); }
OSTREL_ALWAYS_INLINE void StoreBlocks(Double2 v, double* p, std::ptrdiff_t) { Store(v, p); }
// With a single block there is nothing to repeat, so this equals Load.
OSTREL_ALWAYS_INLINE Float4 LoadDupBlock(FloatLanes<4> d, const float* p) { return Load(d, p); }
OSTREL_ALWAYS_INLINE Double2 LoadDupBlock(DoubleLanes<2> d, const double* p) { return Load(d, p); }

// Constants.
OSTREL_ALWAYS_INLINE Float4 Set(FloatLanes<4>, float x) { return Float4{x, x, x, x}; }
OSTREL_ALWAYS_INLINE Double2 Set(DoubleLanes<2>, double x) { return Double2{x, x}; }
OSTREL_ALWAYS_INLINE Int4 Set(IntLanes<4>, std::int32_t x) { return Int4{x, x, x, x}; }
OSTREL_ALWAYS_INLINE Float4 Zero(FloatLanes<4>) { return Float4{0.0f, 0.0f, 0.0f, 0.0f}; }
OSTREL_ALWAYS_INLINE Double2 Zero(DoubleLanes<2>) { return Double2{0.0, 0.0}; }
OSTREL_ALWAYS_INLINE Int4 Zero(IntLanes<4>) { return Int4{0, 0, 0, 0}; }
// Built from ints, because as floats these lanes are NaNs.
OSTREL_ALWAYS_INLINE Float4 AllOnes(FloatLanes<4>) { return FloatsOf(Int4{-1, -1, -1, -1}); }
OSTREL_ALWAYS_INLINE Int4 AllOnes(IntLanes<4>) { return Int4{-1, -1, -1, -1}; }

OSTREL_ALWAYS_INLINE Float4 BitCast(FloatLanes<4>, Int4 v) { return FloatsOf(v); }
OSTREL_ALWAYS_INLINE Float4 BitCast(FloatLanes<4>, Float4 v) { return v; }
// Casts straight from Int4, since DoublesOf takes 64-bit lanes. Which int of a pair becomes the
// low word depends on the target's byte order.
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
// The vector extensions have no square root operator, so each lane goes through the scalar
// builtin; negative lanes give NaN and -0 gives -0.
OSTREL_ALWAYS_INLINE Float4 Sqrt(Float4 a) {
  return Float4{__builtin_sqrtf(a[0]), __builtin_sqrtf(a[1]), __builtin_sqrtf(a[2]), __builtin_sqrtf(a[3])};
}
OSTREL_ALWAYS_INLINE Double2 Sqrt(Double2 a) { return Double2{__builtin_sqrt(a[0]), __builtin_sqrt(a[1])}; }

// Bits; masks are float vectors with all-ones lanes, as at 128 bits on x86.
OSTREL_ALWAYS_INLINE Float4 And(Float4 a, Float4 b) { return FloatsOf(Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 And(Double2 a, Double2 b) { return DoublesOf(Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 And(Int4 a, Int4 b) { return a & b; }
OSTREL_ALWAYS_INLINE Float4 Or(Float4 a, Float4 b) { return FloatsOf(Bits(a) | Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 Or(Double2 a, Double2 b) { return DoublesOf(Bits(a) | Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 Or(Int4 a, Int4 b) { return a | b; }
// a is the complemented side, as with the x86 instruction of that name.
OSTREL_ALWAYS_INLINE Float4 AndNot(Float4 a, Float4 b) { return FloatsOf(~Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 AndNot(Double2 a, Double2 b) { return DoublesOf(~Bits(a) & Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 AndNot(Int4 a, Int4 b) { return ~a & b; }
OSTREL_ALWAYS_INLINE Float4 Xor(Float4 a, Float4 b) { return FloatsOf(Bits(a) ^ Bits(b)); }
OSTREL_ALWAYS_INLINE Double2 Xor(Double2 a, Double2 b) { return DoublesOf(Bits(a) ^ Bits(b)); }
OSTREL_ALWAYS_INLINE Int4 Xor(Int4 a, Int4 b) { return a ^ b; }
OSTREL_ALWAYS_INLINE Float4 IfThenElse(Float4 m, Float4 yes, Float4 no) {
  // Chooses bit by bit: an all-ones lane of m yields yes and a zero lane no. A lane that is
  // neither would blend the two bit patterns, where AVX's blend looks at the sign alone, so pass
  // real masks.
  return FloatsOf((Bits(m) & Bits(yes)) | (~Bits(m) & Bits(no)));
}
OSTREL_ALWAYS_INLINE Double2 IfThenElse(Double2 m, Double2 yes, Double2 no) {
  return DoublesOf((Bits(m) & Bits(yes)) | (~Bits(m) & Bits(no)));
}
// False lanes become +0, because all their bits are cleared.
OSTREL_ALWAYS_INLINE Float4 IfThenElseZero(Float4 m, Float4 v) { return And(m, v); }
OSTREL_ALWAYS_INLINE Double2 IfThenElseZero(Double2 m, Double2 v) { return And(m, v); }
OSTREL_ALWAYS_INLINE Float4 IfThenZeroElse(Float4 m, Float4 v) { return AndNot(m, v); }
OSTREL_ALWAYS_INLINE Double2 IfThenZeroElse(Double2 m, Double2 v) { return AndNot(m, v); }
// Comparisons already return masks in this form, so nothing needs expanding.
OSTREL_ALWAYS_INLINE Float4 VecFromMask(FloatLanes<4>, Float4 m) { return m; }
OSTREL_ALWAYS_INLINE Double2 VecFromMask(DoubleLanes<2>, Double2 m) { return m; }

// Comparisons: the vector comparisons give -1 where true, 0 elsewhere, and
// are false on NaN.
OSTREL_ALWAYS_INLINE Float4 Less(Float4 a, Float4 b) { return FloatsOf(a < b); }
OSTREL_ALWAYS_INLINE Double2 Less(Double2 a, Double2 b) { return DoublesOf(a < b); }
OSTREL_ALWAYS_INLINE Float4 LessEqual(Float4 a, Float4 b) { return FloatsOf(a <= b); }
OSTREL_ALWAYS_INLINE Double2 LessEqual(Double2 a, Double2 b) { return DoublesOf(a <= b); }
// +0 and -0 compare equal, though their bits differ.
OSTREL_ALWAYS_INLINE Float4 Equal(Float4 a, Float4 b) { return FloatsOf(a == b); }
OSTREL_ALWAYS_INLINE Double2 Equal(Double2 a, Double2 b) { return DoublesOf(a == b); }
// A value differs from itself exactly when it is NaN, so both self-comparisons hold just where
// neither side is one. This relies on a build that keeps NaN semantics.
OSTREL_ALWAYS_INLINE Float4 Ordered(Float4 a, Float4 b) { return FloatsOf((a == a) & (b == b)); }
OSTREL_ALWAYS_INLINE Double2 Ordered(Double2 a, Double2 b) { return DoublesOf((a == a) & (b == b)); }
// Int comparisons return an Int4 mask, not a Float4 one; MaskBits has an overload for it.
OSTREL_ALWAYS_INLINE Int4 Less(Int4 a, Int4 b) { return a < b; }
OSTREL_ALWAYS_INLINE Int4 Greater(Int4 a, Int4 b) { return a > b; }

// minps/maxps: the comparison, else the second operand (NaN, ties of zeros).
OSTREL_ALWAYS_INLINE Float4 Min(Float4 a, Float4 b) { return IfThenElse(Less(a, b), a, b); }
// Min(NaN, 1) fails the comparison and gives 1; Min(1, NaN) fails too and gives NaN. For +0 and -0
// the second is returned, whichever it is.
OSTREL_ALWAYS_INLINE Double2 Min(Double2 a, Double2 b) { return IfThenElse(Less(a, b), a, b); }
// Tests b < a, so a failed comparison falls back to b just as in Min. Selecting b on Less(a, b)
// would return a for NaNs and equal zeros instead.
OSTREL_ALWAYS_INLINE Float4 Max(Float4 a, Float4 b) { return IfThenElse(Less(b, a), a, b); }
OSTREL_ALWAYS_INLINE Double2 Max(Double2 a, Double2 b) { return IfThenElse(Less(b, a), a, b); }
// Keeps all bits but the sign; the scalar constant applies to every lane.
OSTREL_ALWAYS_INLINE Float4 Abs(Float4 v) { return FloatsOf(Bits(v) & 0x7fffffff); }
OSTREL_ALWAYS_INLINE Double2 Abs(Double2 v) { return DoublesOf(Bits(v) & 0x7fffffffffffffffll); }
// INT32_MIN is the sign bit alone, so the xor turns 1.5 into -1.5 and +0 into -0.
OSTREL_ALWAYS_INLINE Float4 Negate(Float4 v) { return FloatsOf(Bits(v) ^ INT32_MIN); }
OSTREL_ALWAYS_INLINE Double2 Negate(Double2 v) { return DoublesOf(Bits(v) ^ INT64_MIN); }

OSTREL_ALWAYS_INLINE int SignMask(Float4 v) {
  // Leaves 0 or 1 in each lane. A signed shift would give -1 for negative lanes and flood the bits
  // combined below.
  const Unsigned4 signs = reinterpret_cast<Unsigned4>(v) >> 31;
  // Lane k moves to bit k: {-1, 2, -0.0, 3} gives 5.
  return static_cast<int>(signs[0] | (signs[1] << 1) | (signs[2] << 2) | (signs[3] << 3));
}
OSTREL_ALWAYS_INLINE int SignMask(Double2 v) {
  const Int64x2 b = Bits(v);
  // Reads the sign from the integer form, so -0.0 counts as negative, which a comparison of
  // doubles would miss.
  return static_cast<int>((b[0] < 0 ? 1 : 0) | (b[1] < 0 ? 2 : 0));
}
OSTREL_ALWAYS_INLINE unsigned MaskBits(Float4 m) { return static_cast<unsigned>(SignMask(m)); }
OSTREL_ALWAYS_INLINE unsigned MaskBits(Double2 m) { return static_cast<unsigned>(SignMask(m)); }
// Takes the masks of the int comparisons; each lane is 0 or -1, so its top bit tells all.
OSTREL_ALWAYS_INLINE unsigned MaskBits(Int4 m) { return static_cast<unsigned>(SignMask(FloatsOf(m))); }

// cvttps2dq: NaN and lanes outside [-2^31, 2^31) give 0x80000000; the
// conversion itself sees only lanes in range.
OSTREL_ALWAYS_INLINE Int4 TruncateToInts(Float4 v) {
  // A NaN fails both tests. The upper bound is strict because 2^31 does not fit an int, while
  // -2^31 does; both limits are exact as floats.
  const Int4 inRange = (v >= -2147483648.0f) & (v < 2147483648.0f);
  // Lanes out of range become 0.0f, since converting them would be undefined in C++.
  const Float4 safe = FloatsOf(inRange & Bits(v));
  // Lanes in range are truncated toward zero, -2.9 to -2. For 3e9 the mask is 0, so the converted
  // 0 is dropped and INT32_MIN takes its place.
  return (inRange & __builtin_convertvector(safe, Int4)) | (~inRange & INT32_MIN);
}
OSTREL_ALWAYS_INLINE void StoreBytes(Int4 v, std::uint8_t* p) {
  // Clamps before narrowing: 300 gives 255, where the cast alone would wrap to 44. Four bytes are
  // written, one per lane.
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v[k] < 0 ? 0 : v[k] > 255 ? 255 : v[k]);
}
// Each double rounded to float as the control register says.
OSTREL_ALWAYS_INLINE Float4 DemoteToFloat(Double2 v) {
  // Two doubles make two floats; the upper lanes are set to zero, so the result still is a full
  // Float4.
  return Float4{static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f, 0.0f};
}
// Floats 0 and 1 as doubles (exact; a signalling NaN comes out quiet). 128 bits only.
OSTREL_ALWAYS_INLINE Double2 PromoteLowToDouble(Float4 v) { return Double2{v[0], v[1]}; }
OSTREL_ALWAYS_INLINE float GetLane(Float4 v) { return v[0]; }
OSTREL_ALWAYS_INLINE double GetLane(Double2 v) { return v[0]; }
OSTREL_ALWAYS_INLINE std::int32_t GetLane(Int4 v) { return v[0]; }

// Rearrangements.
template <int k>
OSTREL_ALWAYS_INLINE Float4 Broadcast(Float4 v) {
  // The indices must be constants, so k is a template argument and has to lie between 0 and 3.
  return __builtin_shufflevector(v, v, k, k, k, k);
}
template <int k>
OSTREL_ALWAYS_INLINE Double2 Broadcast(Double2 v) {
  return __builtin_shufflevector(v, v, k, k);
}
template <int order>
OSTREL_ALWAYS_INLINE Float4 Shuffle(Float4 a, Float4 b) {
  // Indices 0 to 3 name lanes of a and 4 to 7 lanes of b, hence the added 4 on the last two. order
  // 0xE4 has the fields 0, 1, 2, 3 and gives a0, a1, b2, b3.
  return __builtin_shufflevector(a, b, order & 3, (order >> 2) & 3, 4 + ((order >> 4) & 3), 4 + ((order >> 6) & 3));
}
// Gives a0 b0 a1 b1; InterleaveHigh gives a2 b2 a3 b3.
OSTREL_ALWAYS_INLINE Float4 InterleaveLow(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
OSTREL_ALWAYS_INLINE Float4 InterleaveHigh(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
OSTREL_ALWAYS_INLINE Double2 InterleaveLow(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 0, 2); }
OSTREL_ALWAYS_INLINE Double2 InterleaveHigh(Double2 a, Double2 b) { return __builtin_shufflevector(a, b, 1, 3); }
// Gives a0 a1 b0 b1, and ConcatHighPairs a2 a3 b2 b3.
OSTREL_ALWAYS_INLINE Float4 ConcatLowPairs(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
OSTREL_ALWAYS_INLINE Float4 ConcatHighPairs(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }

// No register constraint that every architecture takes.
OSTREL_ALWAYS_INLINE void Barrier(Float4&) {}
OSTREL_ALWAYS_INLINE void Barrier(Double2&) {}

// ---- 128-bit only (see lanes/Sse2.h) ------------------------------------------------
OSTREL_ALWAYS_INLINE Float4 LoadLow(const float* p) { return Float4{*p, 0.0f, 0.0f, 0.0f}; }
// Reads a single double, so p may point at the last element of an array.
OSTREL_ALWAYS_INLINE Double2 LoadLow(const double* p) { return Double2{*p, 0.0}; }
// Replaces lanes 0 and 1 with two floats from p and keeps lanes 2 and 3 of a; LoadHighPair does
// the opposite, so the two together gather a vector from two places.
OSTREL_ALWAYS_INLINE Float4 LoadLowPair(Float4 a, const float* p) { return Float4{p[0], p[1], a[2], a[3]}; }
OSTREL_ALWAYS_INLINE Float4 LoadHighPair(Float4 a, const float* p) { return Float4{a[0], a[1], p[0], p[1]}; }
// Writes 8 bytes, lanes 0 and 1. The pointer comes first here, unlike in Store.
OSTREL_ALWAYS_INLINE void StoreLowPair(float* p, Float4 v) { __builtin_memcpy(p, &v, 8); }
template <int order>
OSTREL_ALWAYS_INLINE Int4 ShuffleInts(Int4 v) {
  // All four selectors draw on v: 0x1B reverses the ints.
  return __builtin_shufflevector(v, v, order & 3, (order >> 2) & 3, (order >> 4) & 3, (order >> 6) & 3);
}
// Narrows eight ints to 16 bits, those of a to words 0 to 3 and those of b to words 4 to 7.
OSTREL_ALWAYS_INLINE Int4 PackSaturated16(Int4 a, Int4 b) {
  std::int16_t words[8];
  for (int k = 0; k < 8; ++k) {
    const std::int32_t x = k < 4 ? a[k] : b[k - 4];
    // Clamping comes before the cast, so 70000 becomes 32767 and keeps its sign.
    words[k] = static_cast<std::int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
  }
  // The eight words are returned in an Int4 used as a plain 16-byte container; its four ints have
  // no meaning of their own.
  Int4 v;
  __builtin_memcpy(&v, words, 16);
  return v;
}
// Reads each argument as eight signed words, the layout PackSaturated16 returns, so the two in
// sequence take ints to bytes: 70000 to 32767 to 255, and -5 to 0.
OSTREL_ALWAYS_INLINE Int4 PackSaturatedUnsigned8(Int4 a, Int4 b) {
  std::int16_t words[16];
  __builtin_memcpy(words, &a, 16);
  // b follows a, so bytes 8 to 15 of the result are b's.
  __builtin_memcpy(words + 8, &b, 16);
  std::uint8_t bytes[16];
  for (int k = 0; k < 16; ++k) bytes[k] = static_cast<std::uint8_t>(words[k] < 0 ? 0 : words[k] > 255 ? 255 : words[k]);
  Int4 v;
  __builtin_memcpy(&v, bytes, 16);
  return v;
}
// Operates on lane 0 alone; the other lanes are a's, and b's are ignored, so the operands are not
// interchangeable even for addition.
OSTREL_ALWAYS_INLINE Float4 AddLow(Float4 a, Float4 b) { return Float4{a[0] + b[0], a[1], a[2], a[3]}; }
OSTREL_ALWAYS_INLINE Double2 AddLow(Double2 a, Double2 b) { return Double2{a[0] + b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 SubLow(Double2 a, Double2 b) { return Double2{a[0] - b[0], a[1]}; }
OSTREL_ALWAYS_INLINE Double2 MulLow(Double2 a, Double2 b) { return Double2{a[0] * b[0], a[1]}; }
// The upper double is passed through undivided, so a zero there in b has no effect.
OSTREL_ALWAYS_INLINE Double2 DivLow(Double2 a, Double2 b) { return Double2{a[0] / b[0], a[1]}; }
// Returns lanes 0 and 1 as one 64-bit number: on a little-endian target {1, 2, ...} gives 2 * 2^32
// + 1.
OSTREL_ALWAYS_INLINE long long GetLane64(Int4 v) { return reinterpret_cast<Int64x2>(v)[0]; }

}  // namespace
}  // namespace generic
using namespace generic;
// Sized to Float4, the widest float vector defined at this width.
inline constexpr int kWidestFloatLanes = 4;
}  // namespace lanes
}  // namespace QTR

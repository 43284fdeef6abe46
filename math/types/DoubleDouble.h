// Values carried as the unevaluated sum of two doubles, and the exact sum
// and product that build them: the extra precision of the trigonometry,
// without a fused multiply-add (every unit builds with -ffp-contract=off).
#pragma once

namespace QTR {
namespace doubledouble {
namespace {

// A value carried as hi + lo with |lo| <= ulp(hi) / 2; V is double, or a
// lane type of doubles with +, - and * (the array forms), each lane the
// same steps.
template <typename V>
struct PairOf {
  V hi, lo;
};
using DoubleDouble = PairOf<double>;

// s + e = a + b exactly, whatever the magnitudes (Knuth's two-sum).
template <typename V>
inline PairOf<V> TwoSum(V a, V b) {
  const V s = a + b;
  const V bb = s - a;
  const V e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// p + e = a * b exactly for |a|, |b| < 2^996 without underflow (Dekker, with
// Veltkamp's split into 26 + 27 bits).
template <typename V>
inline PairOf<V> TwoProduct(V a, V b) {
  const V kSplit = 134217729.0;  // 2^27 + 1
  const V ca = kSplit * a, cb = kSplit * b;
  const V ahi = ca - (ca - a), alo = a - ahi;
  const V bhi = cb - (cb - b), blo = b - bhi;
  const V p = a * b;
  const V e = ((ahi * bhi - p) + ahi * blo + alo * bhi) + alo * blo;
  return {p, e};
}

}  // namespace
}  // namespace doubledouble
}  // namespace QTR

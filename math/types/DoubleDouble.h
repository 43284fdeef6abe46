// Values carried as the unevaluated sum of two doubles, and the exact sum
// and product that build them: the extra precision of the trigonometry,
// without a fused multiply-add (every unit builds with -ffp-contract=off).
#pragma once

namespace QTR {
namespace doubledouble {
namespace {

// A value carried as hi + lo with |lo| <= ulp(hi) / 2.
struct DoubleDouble {
  double hi, lo;
};

// s + e = a + b exactly, whatever the magnitudes (Knuth's two-sum).
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// p + e = a * b exactly for |a|, |b| < 2^996 without underflow (Dekker, with
// Veltkamp's split into 26 + 27 bits).
inline DoubleDouble TwoProduct(double a, double b) {
  const double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a, cb = kSplit * b;
  const double ahi = ca - (ca - a), alo = a - ahi;
  const double bhi = cb - (cb - b), blo = b - bhi;
  const double p = a * b;
  const double e = ((ahi * bhi - p) + ahi * blo + alo * bhi) + alo * blo;
  return {p, e};
}

}  // namespace
}  // namespace doubledouble
}  // namespace QTR

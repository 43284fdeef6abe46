// Two doubles, one array element per lane, with the arithmetic the
// trigonometry's steps are written in (DoubleDouble.h's V): each lane runs
// exactly the per-call steps. A double operand stands for itself in both
// lanes. Over the 128-bit lanes layer; internal linkage, always inlined.
#pragma once

#include "kernels/Lanes.h"

namespace QTR {
namespace {

struct Lane2 {
  lanes::Double2 v;
  Lane2(lanes::Double2 x) : v(x) {}              // NOLINT: a lane value is a V
  Lane2(double x) : v(lanes::SplatDouble(x)) {}  // NOLINT: so is a constant
};
OSTREL_ALWAYS_INLINE Lane2 operator+(Lane2 a, Lane2 b) { return lanes::Add(a.v, b.v); }
OSTREL_ALWAYS_INLINE Lane2 operator-(Lane2 a, Lane2 b) { return lanes::Sub(a.v, b.v); }
OSTREL_ALWAYS_INLINE Lane2 operator*(Lane2 a, Lane2 b) { return lanes::Mul(a.v, b.v); }
OSTREL_ALWAYS_INLINE Lane2 SquareRoot(Lane2 x) { return lanes::Sqrt(x.v); }

}  // namespace
}  // namespace QTR

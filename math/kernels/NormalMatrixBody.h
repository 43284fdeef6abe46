// The bodies of the normal matrix, one float and one double matrix at a
// time: the default kernels (NormalMatrixKernels.cpp), the AVX double kernel
// (avx/NormalMatrixKernels.cpp, built with -mavx, where the same operations
// get VEX encodings) and every set's batch (units/NormalMatrixKernels.cpp,
// for the matrices no group takes) compile them, so every kernel gives the
// same bits by construction.//
// Included by units of other instruction sets too, which is safe only because everything here
// has internal linkage and is always inlined: no function of this header is
// ever emitted as a symbol that the linker could merge across units (an AVX
// copy standing in for a baseline one). Keep it so: intrinsics, constants and
// anonymous-namespace always_inline functions only; no standard-library
// header.
#pragma once

#include "kernels/AffineInverseBodies.h"
#include "kernels/AlwaysInline.h"
#include "kernels/Lanes.h"

namespace QTR {
namespace normal {
namespace {

// True when det is normal and finite (not zero, subnormal, infinite or NaN):
// the magnitude's bits lie in [smallest normal, largest finite]. A subnormal
// det has lost bits, and every element is divided by it. Integer compare,
// so a NaN raises nothing.
OSTREL_ALWAYS_INLINE bool UsableDeterminant(lanes::Float4 det) {
  const unsigned magnitude = static_cast<unsigned>(lanes::LowInt(lanes::AsInts(det))) & 0x7FFFFFFFu;
  return magnitude - 0x00800000u < 0x7F000000u;
}
OSTREL_ALWAYS_INLINE bool UsableDeterminant(lanes::Double2 det) {
  const unsigned long long magnitude =
      static_cast<unsigned long long>(lanes::LowInt64(lanes::AsInts(det))) & 0x7FFFFFFFFFFFFFFFull;
  return magnitude - 0x0010000000000000ull < 0x7FE0000000000000ull;
}

// Lanes of one vector rearranged by pshufd, which writes a fresh register:
// no copy first, as shufps or unpck of a vector with itself would need.
template <int order>
OSTREL_ALWAYS_INLINE lanes::Float4 Lanes(lanes::Float4 x) {
  return lanes::AsFloats(lanes::ShuffleInts<order>(lanes::AsInts(x)));
}
template <int order>
OSTREL_ALWAYS_INLINE lanes::Double2 Lanes(lanes::Double2 x) {
  return lanes::AsDoubles(lanes::ShuffleInts<order>(lanes::AsInts(x)));
}
constexpr int kLowDouble = lanes::Order(1, 0, 1, 0), kHighDouble = lanes::Order(3, 2, 3, 2);

// (x1, x2, x0, x3) and (x2, x0, x1, x3) of x = (x0, x1, x2, x3).
OSTREL_ALWAYS_INLINE lanes::Float4 RotateYZX(lanes::Float4 x) { return Lanes<lanes::Order(3, 0, 2, 1)>(x); }
OSTREL_ALWAYS_INLINE lanes::Float4 RotateZXY(lanes::Float4 x) { return Lanes<lanes::Order(3, 1, 0, 2)>(x); }

// The float kernel body, one column per vector, lane r = row r. Lane 3 (M's
// bottom row) is cleared on load, so that it raises nothing and reaches no
// result: it stays 0 through the cofactors and the products. Reused by the
// batch kernels: returns false before any store.
OSTREL_ALWAYS_INLINE bool NormalMatrixBody(float* out, const float* M) {
  const lanes::Float4 rows012 = lanes::AsFloats(lanes::SetInts(0, -1, -1, -1));
  const lanes::Float4 a = lanes::And(lanes::Load(M), rows012);
  const lanes::Float4 b = lanes::And(lanes::Load(M + 4), rows012);
  const lanes::Float4 c = lanes::And(lanes::Load(M + 8), rows012);
  const lanes::Float4 t = lanes::And(lanes::Load(M + 12), rows012);  // every read of M is here: out may be M

  // Cofactor columns C_j = x_yzx*y_zxy - x_zxy*y_yzx for (x, y) = (b, c),
  // (c, a), (a, b): lane r is x_{r+1}y_{r+2} - x_{r+2}y_{r+1}.
  const lanes::Float4 aYZX = RotateYZX(a), aZXY = RotateZXY(a);
  const lanes::Float4 bYZX = RotateYZX(b), bZXY = RotateZXY(b);
  const lanes::Float4 cYZX = RotateYZX(c), cZXY = RotateZXY(c);
  const lanes::Float4 c0 = lanes::Sub(lanes::Mul(bYZX, cZXY), lanes::Mul(bZXY, cYZX));
  const lanes::Float4 c1 = lanes::Sub(lanes::Mul(cYZX, aZXY), lanes::Mul(cZXY, aYZX));
  const lanes::Float4 c2 = lanes::Sub(lanes::Mul(aYZX, bZXY), lanes::Mul(aZXY, bYZX));

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0), in every lane.
  const lanes::Float4 p = lanes::Mul(a, c0);
  const lanes::Float4 det = lanes::Add(
      lanes::Add(lanes::Shuffle<lanes::Order(0, 0, 0, 0)>(p, p), lanes::Shuffle<lanes::Order(1, 1, 1, 1)>(p, p)),
      lanes::Shuffle<lanes::Order(2, 2, 2, 2)>(p, p));
  if (!UsableDeterminant(det)) return false;

  // Nine true divisions in three packed ones; lane 3 is 0/det.
  const lanes::Float4 q0 = lanes::Div(c0, det), q1 = lanes::Div(c1, det), q2 = lanes::Div(c2, det);

  affine::StoreWithBottomRow(out, q0, q1, q2, t);
  return true;
}

// The double kernel body. Rows 0-1 of a cofactor column in one vector, row 2
// on its own: C(0..1, j) = x(1,2)*y(2,0) - x(2,0)*y(1,2) and
// C(2, j) = x0*y1 - x1*y0, with x(1,2) = (x1, x2) and x(2,0) = (x2, x0).
// M's bottom row is never loaded. Reused by the batch kernels: returns
// false before any store.
OSTREL_ALWAYS_INLINE bool NormalMatrixBody(double* out, const double* M) {
  const lanes::Double2 a01 = lanes::Load(M), b01 = lanes::Load(M + 4), c01 = lanes::Load(M + 8);
  const lanes::Double2 a2 = lanes::LoadLow(M + 2), b2 = lanes::LoadLow(M + 6), c2 = lanes::LoadLow(M + 10);
  const lanes::Double2 a12 = lanes::Load(M + 1), b12 = lanes::Load(M + 5), c12 = lanes::Load(M + 9);
  const lanes::Double2 t01 = lanes::Load(M + 12), t2 = lanes::LoadLow(M + 14);  // every read of M is here: out may be M
  const lanes::Double2 a20 = lanes::InterleaveLow(a2, a01), b20 = lanes::InterleaveLow(b2, b01),
                       c20 = lanes::InterleaveLow(c2, c01);
  const lanes::Double2 a1 = Lanes<kHighDouble>(a01), b1 = Lanes<kHighDouble>(b01), c1 = Lanes<kHighDouble>(c01);

  // (x, y) = (b, c), (c, a), (a, b).
  const lanes::Double2 k0 = lanes::Sub(lanes::Mul(b12, c20), lanes::Mul(b20, c12));
  const lanes::Double2 k1 = lanes::Sub(lanes::Mul(c12, a20), lanes::Mul(c20, a12));
  const lanes::Double2 k2 = lanes::Sub(lanes::Mul(a12, b20), lanes::Mul(a20, b12));
  const lanes::Double2 k02 = lanes::SubLow(lanes::MulLow(b01, c1), lanes::MulLow(b1, c01));  // C(2,0)
  const lanes::Double2 k12 = lanes::SubLow(lanes::MulLow(c01, a1), lanes::MulLow(c1, a01));  // C(2,1)
  const lanes::Double2 k22 = lanes::SubLow(lanes::MulLow(a01, b1), lanes::MulLow(a1, b01));  // C(2,2)

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0).
  const lanes::Double2 p01 = lanes::Mul(a01, k0);
  const lanes::Double2 det1 = lanes::AddLow(lanes::AddLow(p01, Lanes<kHighDouble>(p01)), lanes::MulLow(a2, k02));
  if (!UsableDeterminant(det1)) return false;

  // The nine true divisions: three packed for rows 0-1, one packed for
  // (C(2,0), C(2,1)), one scalar for C(2,2).
  const lanes::Double2 det = Lanes<kLowDouble>(det1);
  const lanes::Double2 q0 = lanes::Div(k0, det), q1 = lanes::Div(k1, det), q2 = lanes::Div(k2, det);
  const lanes::Double2 r2 = lanes::Div(lanes::InterleaveLow(k02, k12), det);  // (out(2,0), out(2,1))
  const lanes::Double2 r22 = lanes::DivLow(k22, det);                         // out(2,2)

  affine::StoreWithBottomRow(out, q0, q1, q2, r2, r22, t01, t2);
  return true;
}

// Delivers one batch answer: into invertible[i] when the caller asked for
// the answers, otherwise a refused element's out becomes sixteen quiet NaN,
// so that the refusal still shows (a NaN in any element is the sign).
template <typename T>
OSTREL_ALWAYS_INLINE void Deliver(bool ok, T* out, bool* invertible, __SIZE_TYPE__ i) {
  if (invertible) {
    invertible[i] = ok;
  } else if (!ok) {
    for (int k = 0; k < 16; ++k) out[k] = __builtin_nan("");
  }
}

}  // namespace
}  // namespace normal
}  // namespace QTR

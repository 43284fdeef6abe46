// AVX normal-matrix kernels, a unit in avx/, built with -mavx: the
// one-matrix kernel of the two double types and the batch kernels of all four
// types (a matrix per lane: four double or eight float matrices per step).
// Intrinsics, the kernel definitions and always-inline functions of internal
// linkage only (the shared bodies NormalMatrixBody.h and NormalMatrixLanes.h
// are such sets): no standard-library call, no shared inline or template
// function with external linkage, no global data, no dynamic initialiser.
//
// The one-matrix kernel keeps 128-bit vectors on purpose: a 256-bit form (a
// column of L per register, cofactors as rotated cross products) needs
// cross-lane shuffles on the critical path and measured slower than the
// default kernel on the machines we time. Its body is that of the default
// kernels (NormalMatrixBody.h), compiled here with VEX encodings; the batch
// runs the default kernels' lane-per-matrix body (NormalMatrixLanes.h) at
// 256 bits.
#include <immintrin.h>

#include "OstrelMath/Matrix44.h"
#include "kernels/AlwaysInline.h"
#include "kernels/NormalMatrixBody.h"
#include "kernels/NormalMatrixLanes.h"

namespace QTR {
namespace {

using normal::Deliver;
using normal::kHighDouble;
using normal::kLowDouble;
using normal::Lanes;
using normal::NormalMatricesOneByOne;
using normal::NormalMatrixBody;
using normal::NormalMatrixGroups;
using normal::UsableDeterminant;
using normal::UsableDeterminants;

// ---- two matrices per 256-bit vector (the batch kernels) ----------------------
//
// The divider is the bound: it takes a 128-bit and a 256-bit division in the
// same time, and the body above spends five divisions on one matrix. With
// matrix A in the low and matrix B in the high 128 bits of every vector, the
// body's steps run once for both: five divisions for two matrices. Every
// operation here is lane-wise within each 128-bit half, so each lane sees
// exactly the operation of the body above on the same operands. Where the
// body computes a scalar (C(2,2), det, d_2) the pair form computes it in
// both lanes of a half from the same operands, so the spare lane repeats a
// step of the body and raises nothing the body would not.

// x[A + offset] and x[A + offset + 1] in the low, x[B + offset] and
// x[B + offset + 1] in the high half.
OSTREL_ALWAYS_INLINE __m256d LoadPair(const double* A, const double* B, int offset) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(A + offset)), _mm_loadu_pd(B + offset), 1);
}
// The low half to A + offset, the high half to B + offset.
OSTREL_ALWAYS_INLINE void StorePair(double* A, double* B, int offset, __m256d x) {
  _mm_storeu_pd(A + offset, _mm256_castpd256_pd128(x));
  _mm_storeu_pd(B + offset, _mm256_extractf128_pd(x, 1));
}
// Within each half: (x0, x0), (x1, x1), (x1, x0).
OSTREL_ALWAYS_INLINE __m256d Low(__m256d x) { return _mm256_movedup_pd(x); }
OSTREL_ALWAYS_INLINE __m256d High(__m256d x) { return _mm256_permute_pd(x, 0xF); }
OSTREL_ALWAYS_INLINE __m256d Swap(__m256d x) { return _mm256_permute_pd(x, 0x5); }

// Normal matrices of A and B into outA and outB; the answers in okA, okB.
// Reads all of A and B before any store, so outA may be A and outB may be
// B. If either is refused, both go through the one-matrix body, which
// leaves a refused one's out untouched.
OSTREL_ALWAYS_INLINE void NormalMatrixPairAVX(double* outA, double* outB, const double* A, const double* B, bool& okA,
                                              bool& okB) {
  const __m256d a01 = LoadPair(A, B, 0), b01 = LoadPair(A, B, 4), c01 = LoadPair(A, B, 8);
  const __m256d a12 = LoadPair(A, B, 1), b12 = LoadPair(A, B, 5), c12 = LoadPair(A, B, 9);
  const __m256d t01 = LoadPair(A, B, 12), t12 = LoadPair(A, B, 13);
  // (x2, x0), as the body's unpacklo(x2, x01).
  const __m256d a20 = _mm256_shuffle_pd(a12, a01, 0x5), b20 = _mm256_shuffle_pd(b12, b01, 0x5),
                c20 = _mm256_shuffle_pd(c12, c01, 0x5);

  // C(0..1, j), as the body.
  const __m256d k0 = _mm256_sub_pd(_mm256_mul_pd(b12, c20), _mm256_mul_pd(b20, c12));
  const __m256d k1 = _mm256_sub_pd(_mm256_mul_pd(c12, a20), _mm256_mul_pd(c20, a12));
  const __m256d k2 = _mm256_sub_pd(_mm256_mul_pd(a12, b20), _mm256_mul_pd(a20, b12));
  // (C(2,0), C(2,1)) = (b0*c1 - b1*c0, c0*a1 - c1*a0): the body's two scalar
  // steps side by side.
  const __m256d k2x = _mm256_sub_pd(_mm256_mul_pd(_mm256_unpacklo_pd(b01, c01), _mm256_unpackhi_pd(c01, a01)),
                                    _mm256_mul_pd(_mm256_unpackhi_pd(b01, c01), _mm256_unpacklo_pd(c01, a01)));
  // C(2,2) = a0*b1 - a1*b0 in both lanes.
  const __m256d k22 = _mm256_sub_pd(_mm256_mul_pd(Low(a01), High(b01)), _mm256_mul_pd(High(a01), Low(b01)));

  // det = (a0*C(0,0) + a1*C(1,0)) + a2*C(2,0) in both lanes: addition is
  // commutative, so p1 + p0 has the bits of p0 + p1.
  const __m256d p01 = _mm256_mul_pd(a01, k0);
  const __m256d det = _mm256_add_pd(_mm256_add_pd(p01, Swap(p01)), _mm256_mul_pd(High(a12), Low(k2x)));
  okA = UsableDeterminant(_mm256_castpd256_pd128(det));
  okB = UsableDeterminant(_mm256_extractf128_pd(det, 1));
  if (!(okA & okB)) {
    // The rare path reads A and B again: without the barrier the compiler
    // keeps every loaded half for it and spills them on the common path.
    __asm__ volatile("" ::: "memory");
    okA = NormalMatrixBody(outA, A);
    okB = NormalMatrixBody(outB, B);
    return;
  }

  // Ten divisions of the body's in five.
  const __m256d q0 = _mm256_div_pd(k0, det), q1 = _mm256_div_pd(k1, det), q2 = _mm256_div_pd(k2, det);
  const __m256d r2 = _mm256_div_pd(k2x, det);   // (out(2,0), out(2,1))
  const __m256d r22 = _mm256_div_pd(k22, det);  // out(2,2) in both lanes

  // d_j = (out(0,j)*t_0 + out(1,j)*t_1) + out(2,j)*t_2, as the body.
  const __m256d t0b = Low(t01), t1b = High(t01), t2b = High(t12);
  const __m256d row0 = _mm256_unpacklo_pd(q0, q1), row1 = _mm256_unpackhi_pd(q0, q1);
  const __m256d d01 =
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(row0, t0b), _mm256_mul_pd(row1, t1b)), _mm256_mul_pd(r2, t2b));
  const __m256d p2 = _mm256_mul_pd(q2, t01);
  const __m256d d2 = _mm256_add_pd(_mm256_add_pd(p2, Swap(p2)), _mm256_mul_pd(r22, t2b));
  const __m256d sign = _mm256_set1_pd(-0.0);  // sign flip, so +0 gives -0
  const __m256d negd01 = _mm256_xor_pd(d01, sign), negd2 = _mm256_xor_pd(d2, sign);

  StorePair(outA, outB, 0, q0);
  StorePair(outA, outB, 2, _mm256_unpacklo_pd(r2, negd01));
  StorePair(outA, outB, 4, q1);
  StorePair(outA, outB, 6, _mm256_unpackhi_pd(r2, negd01));
  StorePair(outA, outB, 8, q2);
  StorePair(outA, outB, 10, _mm256_unpacklo_pd(r22, negd2));
  const __m128d zero = _mm_setzero_pd(), zeroOne = _mm_set_pd(1.0, 0.0);
  _mm_storeu_pd(outA + 12, zero);
  _mm_storeu_pd(outA + 14, zeroOne);
  _mm_storeu_pd(outB + 12, zero);
  _mm_storeu_pd(outB + 14, zeroOne);
}

// ---- one matrix per lane (the batch kernels' main loops) ---------------------
//
// The lane-width traits of NormalMatrixLanes.h: four doubles or eight floats
// per register. Only the transposes differ; every other step is the shared
// body. Nine divisions for four (double) or eight (float) matrices, against
// five for two in the pair form above.

struct FourDoubleLanes {
  using Vector = __m256d;
  using Element = double;
  static constexpr int kMatrices = 4;

  // Element r of column offset / 4 of the four matrices, r = 0, 1, 2 (row 3,
  // M's bottom row, is loaded but never used): lane k is matrix k.
  static OSTREL_ALWAYS_INLINE void LoadRows(const double* M, int offset, __m256d& r0, __m256d& r1, __m256d& r2) {
    const __m256d wy01 = LoadPair(M, M + 32, offset), xz01 = LoadPair(M + 16, M + 48, offset);
    const __m256d wy23 = LoadPair(M, M + 32, offset + 2), xz23 = LoadPair(M + 16, M + 48, offset + 2);
    r0 = _mm256_unpacklo_pd(wy01, xz01);  // (W0, X0, Y0, Z0)
    r1 = _mm256_unpackhi_pd(wy01, xz01);
    r2 = _mm256_unpacklo_pd(wy23, xz23);
  }
  // Column offset / 4 = (r0, r1, r2, r3) of the four matrices.
  static OSTREL_ALWAYS_INLINE void StoreColumns(double* out, int offset, __m256d r0, __m256d r1, __m256d r2,
                                                __m256d r3) {
    const __m256d wy01 = _mm256_unpacklo_pd(r0, r1), xz01 = _mm256_unpackhi_pd(r0, r1);
    const __m256d wy23 = _mm256_unpacklo_pd(r2, r3), xz23 = _mm256_unpackhi_pd(r2, r3);
    _mm256_storeu_pd(out + offset, _mm256_permute2f128_pd(wy01, wy23, 0x20));
    _mm256_storeu_pd(out + 16 + offset, _mm256_permute2f128_pd(xz01, xz23, 0x20));
    _mm256_storeu_pd(out + 32 + offset, _mm256_permute2f128_pd(wy01, wy23, 0x31));
    _mm256_storeu_pd(out + 48 + offset, _mm256_permute2f128_pd(xz01, xz23, 0x31));
  }
  static OSTREL_ALWAYS_INLINE void StoreLastColumns(double* out) {
    const __m256d last = _mm256_set_pd(1.0, 0.0, 0.0, 0.0);
    for (int k = 0; k < kMatrices; ++k) _mm256_storeu_pd(out + 16 * k + 12, last);
  }
  // Four answers combined without a branch each.
  static OSTREL_ALWAYS_INLINE bool AllUsable(__m256d det) {
    const __m128d det01 = _mm256_castpd256_pd128(det), det23 = _mm256_extractf128_pd(det, 1);
    const bool u0 = UsableDeterminant(det01), u1 = UsableDeterminant(_mm_unpackhi_pd(det01, det01));
    const bool u2 = UsableDeterminant(det23), u3 = UsableDeterminant(_mm_unpackhi_pd(det23, det23));
    return u0 & u1 & u2 & u3;
  }
};

// Lane l of the low half belongs to matrix l, of the high half to matrix
// 4 + l, so that every transpose stays within the 128-bit halves (AVX has
// no cross-half float shuffle but the insert and the extract).
struct EightFloatLanes {
  using Vector = __m256;
  using Element = float;
  static constexpr int kMatrices = 8;

  // x[offset..offset + 3] of matrix k in the low, of matrix k + 4 in the
  // high half.
  static OSTREL_ALWAYS_INLINE __m256 LoadHalves(const float* M, int k, int offset) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(M + 16 * k + offset)),
                                _mm_loadu_ps(M + 16 * (k + 4) + offset), 1);
  }
  static OSTREL_ALWAYS_INLINE void StoreHalves(float* out, int k, int offset, __m256 x) {
    _mm_storeu_ps(out + 16 * k + offset, _mm256_castps256_ps128(x));
    _mm_storeu_ps(out + 16 * (k + 4) + offset, _mm256_extractf128_ps(x, 1));
  }
  // Within each half: (x0, x1, y0, y1) and (x2, x3, y2, y3).
  static OSTREL_ALWAYS_INLINE __m256 LowPairs(__m256 x, __m256 y) {
    return _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(x), _mm256_castps_pd(y)));
  }
  static OSTREL_ALWAYS_INLINE __m256 HighPairs(__m256 x, __m256 y) {
    return _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(x), _mm256_castps_pd(y)));
  }

  // Rows 0-2 of the column at offset of the eight matrices (row 3, M's
  // bottom row, is loaded but never used).
  static OSTREL_ALWAYS_INLINE void LoadRows(const float* M, int offset, __m256& r0, __m256& r1, __m256& r2) {
    const __m256 w = LoadHalves(M, 0, offset), x = LoadHalves(M, 1, offset);
    const __m256 y = LoadHalves(M, 2, offset), z = LoadHalves(M, 3, offset);
    const __m256 wx01 = _mm256_unpacklo_ps(w, x), yz01 = _mm256_unpacklo_ps(y, z);
    r0 = LowPairs(wx01, yz01);
    r1 = HighPairs(wx01, yz01);
    r2 = LowPairs(_mm256_unpackhi_ps(w, x), _mm256_unpackhi_ps(y, z));
  }
  // The column at offset of the eight matrices from rows r0..r3.
  static OSTREL_ALWAYS_INLINE void StoreColumns(float* out, int offset, __m256 r0, __m256 r1, __m256 r2, __m256 r3) {
    const __m256 wx01 = _mm256_unpacklo_ps(r0, r1), wx23 = _mm256_unpacklo_ps(r2, r3);
    const __m256 yz01 = _mm256_unpackhi_ps(r0, r1), yz23 = _mm256_unpackhi_ps(r2, r3);
    StoreHalves(out, 0, offset, LowPairs(wx01, wx23));
    StoreHalves(out, 1, offset, HighPairs(wx01, wx23));
    StoreHalves(out, 2, offset, LowPairs(yz01, yz23));
    StoreHalves(out, 3, offset, HighPairs(yz01, yz23));
  }
  static OSTREL_ALWAYS_INLINE void StoreLastColumns(float* out) {
    const __m128 last = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < kMatrices; ++k) _mm_storeu_ps(out + 16 * k + 12, last);
  }
  static OSTREL_ALWAYS_INLINE bool AllUsable(__m256 det) {
    return (UsableDeterminants(_mm256_castps256_ps128(det)) & UsableDeterminants(_mm256_extractf128_ps(det, 1))) == 0xF;
  }
};

// The float batch: eights, then the rest one at a time.
OSTREL_ALWAYS_INLINE void NormalMatricesAVX(float* out, const float* M, std::size_t n, bool* invertible) {
  NormalMatricesOneByOne(out, M, NormalMatrixGroups<EightFloatLanes>(out, M, n, invertible), n, invertible);
}

// The double batch: fours, then a pair, then the odd one through the
// one-matrix body. Matrices are 16 doubles apart in both double types.
OSTREL_ALWAYS_INLINE void NormalMatricesAVX(double* out, const double* M, std::size_t n, bool* invertible) {
  std::size_t i = NormalMatrixGroups<FourDoubleLanes>(out, M, n, invertible);
  if (i + 2 <= n) {
    bool okA, okB;
    NormalMatrixPairAVX(out + 16 * i, out + 16 * (i + 1), M + 16 * i, M + 16 * (i + 1), okA, okB);
    Deliver(okA, out + 16 * i, invertible, i);
    Deliver(okB, out + 16 * (i + 1), invertible, i + 1);
    i += 2;
  }
  NormalMatricesOneByOne(out, M, i, n, invertible);
}

}  // namespace

// The one-matrix kernels are the body; the double batch takes fours (one
// matrix per lane), then a pair, then the last one alone; the float batch
// eights, then one at a time.
template <>
bool vTMatrix44<double, false>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

template <>
bool vTMatrix44<double, true>::_ComputeNormalMatrixAVX(vTMatrix44& out, const vTMatrix44& M) {
  return NormalMatrixBody(out.m, M.m);
}

template <>
void vTMatrix44<float, false>::_ComputeNormalMatricesAVX(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                         bool* invertible) {
  if (n != 0) NormalMatricesAVX(out->m, M->m, n, invertible);
}

template <>
void vTMatrix44<float, true>::_ComputeNormalMatricesAVX(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                        bool* invertible) {
  if (n != 0) NormalMatricesAVX(out->m, M->m, n, invertible);
}

template <>
void vTMatrix44<double, false>::_ComputeNormalMatricesAVX(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                          bool* invertible) {
  if (n != 0) NormalMatricesAVX(out->m, M->m, n, invertible);
}

template <>
void vTMatrix44<double, true>::_ComputeNormalMatricesAVX(vTMatrix44* out, const vTMatrix44* M, std::size_t n,
                                                         bool* invertible) {
  if (n != 0) NormalMatricesAVX(out->m, M->m, n, invertible);
}

}  // namespace QTR

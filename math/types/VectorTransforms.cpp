// Points, vectors and normals through matrices, one at a time and over
// arrays. The float array forms run four points at a time in SSE registers,
// one point per lane, each lane computing exactly the scalar sums, so the
// bits are those of the single forms.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>

#include "OstrelMath/Transforms.h"

namespace QTR {
namespace {

// Storage is by columns: element (r, c) sits at m[4 * c + r], so the translation is m[12], m[13],
// m[14]. The bottom row is not read, so a matrix with a projective row gives the point before any
// division by w. With an identity 3x3 block and m[12] = 5, x = 1 becomes 6.
template <typename T, bool A>
inline vTPoint3<T> PointThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  const T* m = M.m;
  return {((m[0] * x + m[4] * y) + m[8] * z) + m[12], ((m[1] * x + m[5] * y) + m[9] * z) + m[13],
          ((m[2] * x + m[6] * y) + m[10] * z) + m[14]};
}

// Leaves m[12] to m[14] out altogether instead of adding a zero, which would turn a result of -0
// into +0. A direction is therefore unchanged by moving the origin.
template <typename T, bool A>
inline vTVector3<T> VectorThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  const T* m = M.m;
  return {(m[0] * x + m[4] * y) + m[8] * z, (m[1] * x + m[5] * y) + m[9] * z, (m[2] * x + m[6] * y) + m[10] * z};
}

// Divides by w without testing it: w == 0 yields infinities or NaN by IEEE rules, and a negative w
// flips the signs. With identity upper rows and a bottom row of (0, 0, 1, 0), the point (2, 4, 2)
// has w = 2 and becomes (1, 2, 1).
template <typename T, bool A>
inline vTPoint3<T> ProjectThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  const T* m = M.m;
  const T w = ((m[3] * x + m[7] * y) + m[11] * z) + m[15];
  const vTPoint3<T> p = PointThrough(M, x, y, z);
  // Three divisions, not one reciprocal and three products: each quotient is rounded once, where 1
  // / w would add a rounding of its own.
  return {p.x / w, p.y / w, p.z / w};
}

// Four consecutive points as x, y, z lanes, and back (three 16-byte blocks:
// x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3).
inline void LoadFour(const float* f, __m128& x, __m128& y, __m128& z) {
  const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
  // _MM_SHUFFLE lists lanes from high to low, and the low two results come from the first operand.
  // This gives x2 x2 x3 x3; the next shuffle takes lanes 0 and 3 of a, then lanes 0 and 2 of this,
  // for x0 x1 x2 x3.
  const __m128 b2c1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
  x = _mm_shuffle_ps(a, b2c1, _MM_SHUFFLE(2, 0, 3, 0));
  const __m128 a1b0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));
  const __m128 b3c2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
  y = _mm_shuffle_ps(a1b0, b3c2, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 a2b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
  const __m128 c0c3 = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0));
  z = _mm_shuffle_ps(a2b1, c0c3, _MM_SHUFFLE(2, 0, 2, 0));
}

// The inverse of LoadFour: each temporary holds two neighbouring output values, doubled, and
// taking lanes 0 and 2 of a pair packs four of them. x0 x0 y0 y0 with z0 z0 x1 x1 becomes x0 y0 z0
// x1. Exactly 12 floats are written, none past the fourth point.
inline void StoreFour(float* f, __m128 x, __m128 y, __m128 z) {
  const __m128 x0y0 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));
  const __m128 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 x2y2 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 2, 2, 2));
  const __m128 z2x3 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));
  const __m128 y3z3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));
  _mm_storeu_ps(f, _mm_shuffle_ps(x0y0, z0x1, _MM_SHUFFLE(2, 0, 2, 0)));
  _mm_storeu_ps(f + 4, _mm_shuffle_ps(y1z1, x2y2, _MM_SHUFFLE(2, 0, 2, 0)));
  _mm_storeu_ps(f + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));
}

// Row r of the 3x3 block times (x, y, z), four points at once:
// (m(r,0)*x + m(r,1)*y) + m(r,2)*z, then + m(r,3) for points.
template <bool Translate>
inline __m128 Row(const float* m, unsigned r, __m128 x, __m128 y, __m128 z) {
  // Multiply and add stay separate, in the scalar order. A fused multiply-add or another grouping
  // would round differently, and a point's result would then depend on whether it fell in a block
  // or in the tail.
  __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[r]), x), _mm_mul_ps(_mm_set1_ps(m[4 + r]), y));
  s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(m[8 + r]), z));
  if (Translate) s = _mm_add_ps(s, _mm_set1_ps(m[12 + r]));
  return s;
}

// In and Out must be three packed floats x, y, z, since a block is addressed as 12 floats from
// &in[i].x. The arrays may be identical or disjoint; with out == in + 1 the first block would
// overwrite in[4] before the second reads it.
template <bool Translate, typename In, typename Out>
inline void ThroughFloat(const float* m, const In* in, Out* out, std::size_t n) {
  std::size_t i = 0;
  // Written as i + 4 <= n because n - 4 would wrap for n below 4. For n = 10, blocks start at 0
  // and 4, and the tail does 8 and 9; for n = 0 nothing is read or written.
  for (; i + 4 <= n; i += 4) {
    __m128 x, y, z;
    LoadFour(&in[i].x, x, y, z);  // all four points read before any is written: out may be in
    const __m128 rx = Row<Translate>(m, 0, x, y, z);
    const __m128 ry = Row<Translate>(m, 1, x, y, z);
    const __m128 rz = Row<Translate>(m, 2, x, y, z);
    StoreFour(&out[i].x, rx, ry, rz);
  }
  for (; i < n; ++i) {
    // Copied to locals first: in place, storing out[i].x would otherwise change the x that the y
    // and z rows still need.
    const float x = in[i].x, y = in[i].y, z = in[i].z;
    if (Translate) {
      out[i].x = ((m[0] * x + m[4] * y) + m[8] * z) + m[12];
      out[i].y = ((m[1] * x + m[5] * y) + m[9] * z) + m[13];
      out[i].z = ((m[2] * x + m[6] * y) + m[10] * z) + m[14];
    } else {
      out[i].x = (m[0] * x + m[4] * y) + m[8] * z;
      out[i].y = (m[1] * x + m[5] * y) + m[9] * z;
      out[i].z = (m[2] * x + m[6] * y) + m[10] * z;
    }
  }
}

template <bool A>
inline void PointsThrough(const vTMatrix44<float, A>& M, const vTPoint3<float>* in, vTPoint3<float>* out,
                          std::size_t n) {
  ThroughFloat<true>(M.m, in, out, n);
}
template <bool A>
inline void PointsThrough(const vTMatrix44<double, A>& M, const vTPoint3<double>* in, vTPoint3<double>* out,
                          std::size_t n) {
  // The three coordinates are passed by value, so the whole result is computed before out[i] is
  // assigned and out may equal in.
  for (std::size_t i = 0; i < n; ++i) out[i] = PointThrough(M, in[i].x, in[i].y, in[i].z);
}
template <bool A>
inline void VectorsThrough(const vTMatrix44<float, A>& M, const vTVector3<float>* in, vTVector3<float>* out,
                           std::size_t n) {
  ThroughFloat<false>(M.m, in, out, n);
}
template <bool A>
inline void VectorsThrough(const vTMatrix44<double, A>& M, const vTVector3<double>* in, vTVector3<double>* out,
                           std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = VectorThrough(M, in[i].x, in[i].y, in[i].z);
}

}  // namespace

template <typename T, bool A>
vTPoint3<T> TransformPoint(const vTMatrix44<T, A>& M, const vTPoint3<T>& p) {
  return PointThrough(M, p.x, p.y, p.z);
}

template <typename T, bool A>
vTVector3<T> TransformVector(const vTMatrix44<T, A>& M, const vTVector3<T>& v) {
  return VectorThrough(M, v.x, v.y, v.z);
}

// N is applied exactly as given, with no inverse or transpose taken here, so the caller supplies
// the matrix meant for normals. For a scale of 2 along x that matrix has 1/2 there. The result is
// not brought back to unit length.
template <typename T, bool A>
vTVector3<T> TransformNormal(const vTMatrix44<T, A>& N, const vTVector3<T>& n) {
  return VectorThrough(N, n.x, n.y, n.z);
}

template <typename T, bool A>
vTPoint3<T> ProjectPoint(const vTMatrix44<T, A>& M, const vTPoint3<T>& p) {
  return ProjectThrough(M, p.x, p.y, p.z);
}

template <typename T, bool A>
void TransformPoints(const vTMatrix44<T, A>& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n) {
  PointsThrough(M, in, out, n);
}

template <typename T, bool A>
void TransformVectors(const vTMatrix44<T, A>& M, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n) {
  VectorsThrough(M, in, out, n);
}

template <typename T, bool A>
void TransformNormals(const vTMatrix44<T, A>& N, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n) {
  VectorsThrough(N, in, out, n);
}

template <typename T, bool A>
void ProjectPoints(const vTMatrix44<T, A>& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n) {
  // Goes point by point for float as well as double, so each element matches ProjectPoint,
  // including its results for w == 0.
  for (std::size_t i = 0; i < n; ++i) out[i] = ProjectThrough(M, in[i].x, in[i].y, in[i].z);
}

// The template bodies are in this source file, so other units can link only to the combinations
// instantiated here. A new function needs a line in the macro, and a new scalar type needs its own
// use of it plus PointsThrough and VectorsThrough overloads.
#define OSTREL_TRANSFORMS(T, A)                                                                             \
  template vTPoint3<T> TransformPoint(const vTMatrix44<T, A>&, const vTPoint3<T>&);                         \
  template vTVector3<T> TransformVector(const vTMatrix44<T, A>&, const vTVector3<T>&);                      \
  template vTVector3<T> TransformNormal(const vTMatrix44<T, A>&, const vTVector3<T>&);                      \
  template vTPoint3<T> ProjectPoint(const vTMatrix44<T, A>&, const vTPoint3<T>&);                           \
  template void TransformPoints(const vTMatrix44<T, A>&, const vTPoint3<T>*, vTPoint3<T>*, std::size_t);    \
  template void TransformVectors(const vTMatrix44<T, A>&, const vTVector3<T>*, vTVector3<T>*, std::size_t); \
  template void TransformNormals(const vTMatrix44<T, A>&, const vTVector3<T>*, vTVector3<T>*, std::size_t); \
  template void ProjectPoints(const vTMatrix44<T, A>&, const vTPoint3<T>*, vTPoint3<T>*, std::size_t);

OSTREL_TRANSFORMS(float, false)
OSTREL_TRANSFORMS(float, true)
OSTREL_TRANSFORMS(double, false)
OSTREL_TRANSFORMS(double, true)

#undef OSTREL_TRANSFORMS

}  // namespace QTR

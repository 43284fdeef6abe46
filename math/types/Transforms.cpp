// Points, vectors and normals through matrices, one at a time and over
// arrays. The float arrays go to the kernel sets' units
// (kernels/units/PointKernels.cpp): TransformPoints through the kernel
// table, TransformVectors and TransformNormals to the load-time set's
// kernel; the same rows in the same order, so the bits of the forms below.
#include "OstrelMath/Transforms.h"

#include <cstddef>

#include "OstrelMath/Ray.h"
#include "kernels/KernelSets.h"

namespace QTR {
namespace {

#if defined(__x86_64__) || defined(_M_X64)
namespace load = kernels::sse2;
#elif defined(__aarch64__)
namespace load = kernels::neon;
#elif defined(__wasm_simd128__)
namespace load = kernels::simd128;
#else
namespace load = kernels::generic;
#endif

// Row r of M applied to (x, y, z, 1) or, without the translation, to
// (x, y, z, 0): ((m(r,0)*x + m(r,1)*y) + m(r,2)*z) [+ m(r,3)], the order the
// point batch body's lanes keep.
template <bool Translate, typename T>
inline T Row(const T* m, int r, T x, T y, T z) {
  const T s = (m[r] * x + m[4 + r] * y) + m[8 + r] * z;
  return Translate ? s + m[12 + r] : s;
}

template <typename T, bool A>
inline vTPoint3<T> PointThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  return {Row<true>(M.m, 0, x, y, z), Row<true>(M.m, 1, x, y, z), Row<true>(M.m, 2, x, y, z)};
}

template <typename T, bool A>
inline vTVector3<T> VectorThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  return {Row<false>(M.m, 0, x, y, z), Row<false>(M.m, 1, x, y, z), Row<false>(M.m, 2, x, y, z)};
}

template <typename T, bool A>
inline vTPoint3<T> ProjectThrough(const vTMatrix44<T, A>& M, T x, T y, T z) {
  const T w = Row<true>(M.m, 3, x, y, z);
  const vTPoint3<T> p = PointThrough(M, x, y, z);
  return {p.x / w, p.y / w, p.z / w};
}

// A coordinate of in[i], read exactly once. Clang 14 for WebAssembly turns
// a load with two uses into a load-and-splat as well, which it executes again
// after out[i].z was stored: in place, it read the new z (an infinity in y
// came out NaN). The value handed through an empty statement (a WebAssembly
// local) is no load any more. Elsewhere a plain read.
template <typename T>
inline T ReadOnce(const T& x) {
  T value = x;
#if defined(__wasm__)
  __asm__("" : "+r"(value));
#endif
  return value;
}

// The pointer is protected; a derived type may name it.
template <typename M>
struct BatchAccess : M {
  using M::_TransformPoints;
};

// Through the kernel table: the bound set's kernel (kernels/units/PointKernels.cpp).
template <bool A>
inline void PointsThrough(const vTMatrix44<float, A>& M, const vTPoint3<float>* in, vTPoint3<float>* out,
                          std::size_t n) {
  BatchAccess<vTMatrix44<float, A>>::_TransformPoints(M, in, out, n);
}
template <bool A>
inline void PointsThrough(const vTMatrix44<double, A>& M, const vTPoint3<double>* in, vTPoint3<double>* out,
                          std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = PointThrough(M, ReadOnce(in[i].x), ReadOnce(in[i].y), ReadOnce(in[i].z));
}
template <bool A>
inline void VectorsThrough(const vTMatrix44<float, A>& M, const vTVector3<float>* in, vTVector3<float>* out,
                           std::size_t n) {
  load::TransformVectors(M, in, out, n);
}
template <bool A>
inline void VectorsThrough(const vTMatrix44<double, A>& M, const vTVector3<double>* in, vTVector3<double>* out,
                           std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = VectorThrough(M, ReadOnce(in[i].x), ReadOnce(in[i].y), ReadOnce(in[i].z));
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
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *in);
  PointsThrough(M, in, out, n);
}

template <typename T, bool A>
void TransformVectors(const vTMatrix44<T, A>& M, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *in);
  VectorsThrough(M, in, out, n);
}

template <typename T, bool A>
void TransformNormals(const vTMatrix44<T, A>& N, const vTVector3<T>* in, vTVector3<T>* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *in);
  VectorsThrough(N, in, out, n);
}

template <typename T, bool A>
void ProjectPoints(const vTMatrix44<T, A>& M, const vTPoint3<T>* in, vTPoint3<T>* out, std::size_t n) {
  detail::AssertInPlaceOrDisjoint(out, in, n * sizeof *in);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = ProjectThrough(M, ReadOnce(in[i].x), ReadOnce(in[i].y), ReadOnce(in[i].z));
}

template <typename T, bool A>
vTRay<T> TransformRay(const vTMatrix44<T, A>& M, const vTRay<T>& ray) {
  return {PointThrough(M, ray.origin.x, ray.origin.y, ray.origin.z),
          VectorThrough(M, ray.direction.x, ray.direction.y, ray.direction.z)};
}

#define OSTREL_TRANSFORMS(T, A)                                                                             \
  template vTPoint3<T> TransformPoint(const vTMatrix44<T, A>&, const vTPoint3<T>&);                         \
  template vTVector3<T> TransformVector(const vTMatrix44<T, A>&, const vTVector3<T>&);                      \
  template vTVector3<T> TransformNormal(const vTMatrix44<T, A>&, const vTVector3<T>&);                      \
  template vTPoint3<T> ProjectPoint(const vTMatrix44<T, A>&, const vTPoint3<T>&);                           \
  template void TransformPoints(const vTMatrix44<T, A>&, const vTPoint3<T>*, vTPoint3<T>*, std::size_t);    \
  template void TransformVectors(const vTMatrix44<T, A>&, const vTVector3<T>*, vTVector3<T>*, std::size_t); \
  template void TransformNormals(const vTMatrix44<T, A>&, const vTVector3<T>*, vTVector3<T>*, std::size_t); \
  template void ProjectPoints(const vTMatrix44<T, A>&, const vTPoint3<T>*, vTPoint3<T>*, std::size_t);      \
  template vTRay<T> TransformRay(const vTMatrix44<T, A>&, const vTRay<T>&);

OSTREL_TRANSFORMS(float, false)
OSTREL_TRANSFORMS(float, true)
OSTREL_TRANSFORMS(double, false)
OSTREL_TRANSFORMS(double, true)

#undef OSTREL_TRANSFORMS

}  // namespace QTR

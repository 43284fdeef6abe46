// Points, vectors and normals through matrices, one at a time and over
// arrays. The float array forms run the point batch body
// (kernels/PointBatchBody.h): TransformPoints through the kernel table,
// whose kernels are in kernels/units/PointKernels.cpp, TransformVectors and
// TransformNormals directly.
#include "OstrelMath/Transforms.h"

#include <cstddef>

#include "OstrelMath/Ray.h"
#include "kernels/PointBatchBody.h"

namespace QTR {
namespace {

using points::Row;
using points::ThroughFloat;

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

// The pointer is protected; a derived type may name it.
template <typename M>
struct BatchAccess : M {
  using M::_TransformPoints;
};

// Through the kernel table: the default kernel (kernels/PointKernels.cpp) or
// the AVX one.
template <bool A>
inline void PointsThrough(const vTMatrix44<float, A>& M, const vTPoint3<float>* in, vTPoint3<float>* out,
                          std::size_t n) {
  BatchAccess<vTMatrix44<float, A>>::_TransformPoints(M, in, out, n);
}
template <bool A>
inline void PointsThrough(const vTMatrix44<double, A>& M, const vTPoint3<double>* in, vTPoint3<double>* out,
                          std::size_t n) {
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
  for (std::size_t i = 0; i < n; ++i) out[i] = ProjectThrough(M, in[i].x, in[i].y, in[i].z);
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

// Plain scalar references of the vector algebra and the vector transforms,
// in the order of operations the headers state, and long double models of
// the builders for the accuracy checks. Build with -ffp-contract=off.
#pragma once

#include <cmath>

namespace ostrel_test {

/// ((m(r,0)x + m(r,1)y) + m(r,2)z) (+ m(r,3) when translate), rows 0-2;
/// m column-major.
template <typename T>
void ThroughMatrix(const T* m, const T* in, T* out, bool translate) {
  for (int r = 0; r < 3; ++r) {
    T sum = m[r] * in[0];
    sum = sum + m[4 + r] * in[1];
    sum = sum + m[8 + r] * in[2];
    if (translate) sum = sum + m[12 + r];
    out[r] = sum;
  }
}

/// The point through the projective m, each of x, y, z divided by w.
template <typename T>
void Project(const T* m, const T* in, T* out) {
  T p[3];
  ThroughMatrix(m, in, p, true);
  T w = m[3] * in[0];
  w = w + m[7] * in[1];
  w = w + m[11] * in[2];
  w = w + m[15];
  for (int r = 0; r < 3; ++r) out[r] = p[r] / w;
}

/// Sum of a[i]*b[i], left to right.
template <typename T>
T DotProduct(const T* a, const T* b, int n) {
  T sum = a[0] * b[0];
  for (int i = 1; i < n; ++i) sum = sum + a[i] * b[i];
  return sum;
}

/// Rodrigues' rotation in long double, for a unit axis u: element (r, c)
/// at index 4c + r of out (3x3 block only).
inline void RotationAboutAxis(const long double* u, long double s, long double c, long double* out) {
  const long double t = 1 - c;
  const long double k[3][3] = {{0, -u[2], u[1]}, {u[2], 0, -u[0]}, {-u[1], u[0], 0}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) out[4 * col + r] = t * u[r] * u[col] + (r == col ? c : 0) + s * k[r][col];
}

}  // namespace ostrel_test

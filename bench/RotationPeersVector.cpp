// glibc's vector functions for RotationBenchmarks.cpp: plain loops of the C
// library's functions, built with -O3 -DNDEBUG -march=native -ffast-math so
// that GCC turns them into calls of libmvec's _ZGV entry points, as a user
// who wants the fastest array trigonometry of the system gets them (check
// with `nm` that the object calls _ZGV...: a loop that stayed scalar would
// be no peer).
#include <cmath>

#include "RotationPeers.h"

namespace rotation_peers_vector {

void LibmvecAtan2Float(float* out, const float* y, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = atan2f(y[i], x[i]);
}
void LibmvecAtan2Double(double* out, const double* y, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = atan2(y[i], x[i]);
}
void LibmvecAsinFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = asinf(x[i]);
}
void LibmvecAsinDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = asin(x[i]);
}
void LibmvecAcosFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = acosf(x[i]);
}
void LibmvecAcosDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = acos(x[i]);
}
void LibmvecSinFloat(float* out, const float* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = sinf(x[i]);
}
void LibmvecSinDouble(double* out, const double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = sin(x[i]);
}

}  // namespace rotation_peers_vector

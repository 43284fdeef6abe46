#include "NormalAccuracy.h"

#include <algorithm>
#include <cmath>

namespace ostrel_demo {
namespace {

using Block = long double[3][3];

// The exact L^-T of the world matrix's 3x3 block L, up to long double
// rounding (2^-11 of double's): cofactors over the determinant. False for a
// singular L.
bool ExactNormalBlock(const Matrix& world, Block& exact, long double& condition) {
  Block l;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) l[r][c] = world(r, c);
  Block cofactor;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cofactor[r][c] = l[r1][c1] * l[r2][c2] - l[r1][c2] * l[r2][c1];
    }
  const long double det = l[0][0] * cofactor[0][0] + l[0][1] * cofactor[0][1] + l[0][2] * cofactor[0][2];
  if (det == 0.0L || !std::isfinite(det)) return false;
  long double normL = 0.0L, normInverse = 0.0L;
  for (int r = 0; r < 3; ++r) {
    long double rowL = 0.0L, rowInverse = 0.0L;
    for (int c = 0; c < 3; ++c) {
      exact[r][c] = cofactor[r][c] / det;
      rowL += std::fabs(l[r][c]);
      rowInverse += std::fabs(cofactor[c][r] / det);  // row r of L^-1 is column r of L^-T
    }
    normL = std::max(normL, rowL);
    normInverse = std::max(normInverse, rowInverse);
  }
  condition = normL * normInverse;
  return true;
}

// Error of the 3x3 block of `computed` over the largest exact element.
long double BlockError(const Matrix& computed, const Block& exact) {
  long double largest = 0.0L, error = 0.0L;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      largest = std::max(largest, std::fabs(exact[r][c]));
      error = std::max(error, std::fabs(computed(r, c) - exact[r][c]));
    }
  return error / largest;
}

// Largest |cos| between face normal k (column k of the normal matrix) and
// the face's tangents j != k (column j of the world matrix).
long double WorstCosine(const Matrix& normal, const Matrix& world) {
  long double worst = 0.0L;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) {
      if (j == k) continue;
      long double dot = 0.0L, nn = 0.0L, tt = 0.0L;
      for (int r = 0; r < 3; ++r) {
        const long double n = normal(r, k), t = world(r, j);
        dot += n * t;
        nn += n * n;
        tt += t * t;
      }
      worst = std::max(worst, std::fabs(dot) / std::sqrt(nn * tt));
    }
  return worst;
}

void Add(NormalMatrixError& into, const Matrix& computed, const Matrix& world, const Block& exact) {
  static const long double kSineOfADegree = std::sin(3.14159265358979323846264338327950288L / 180.0L);
  into.worstBlockError = std::max(into.worstBlockError, static_cast<double>(BlockError(computed, exact)));
  const long double cosine = WorstCosine(computed, world);
  into.worstCosine = std::max(into.worstCosine, static_cast<double>(cosine));
  into.boxesOffByMoreThanADegree += cosine > kSineOfADegree;
}

}  // namespace

NormalAccuracy MeasureNormalAccuracy(const PipelineOutput& run) {
  NormalAccuracy accuracy;
  for (std::size_t i = 0; i < run.normal.size(); ++i) {
    const Matrix& world = run.World(i);
    Block exact;
    long double condition;
    if (!ExactNormalBlock(world, exact, condition)) continue;
    ++accuracy.boxes;
    accuracy.worstCondition = std::max(accuracy.worstCondition, static_cast<double>(condition));
    const long double bound = (2.0L + 8.0L * condition) * 0x1.0p-52L;
    accuracy.worstShareOfBound =
        std::max(accuracy.worstShareOfBound, static_cast<double>(BlockError(run.normal[i], exact) / bound));
    Add(accuracy.normalMatrix, run.normal[i], world, exact);
    Add(accuracy.inverseTranspose, run.inverseTranspose[i], world, exact);
  }
  return accuracy;
}

}  // namespace ostrel_demo

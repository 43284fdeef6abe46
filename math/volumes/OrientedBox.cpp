// Oriented boxes: from points, moved by a matrix, against a frustum, a ray
// and each other. The box's axes are those of the exact rotation of its
// stored quaternion; here they are taken in double (within 2^-49 per entry)
// and every decision is widened by the culling margin, which dominates that
// error and the rounding of the double arithmetic.
#include <algorithm>
#include <cmath>

#include "OstrelMath/Culling.h"
#include "volumes/CullingSupport.h"

namespace QTR {

using namespace culling;

// Expects an orthonormal, right-handed frame. Each branch takes its square root for the component
// of largest magnitude, which is at least 0.5 in a unit quaternion, so the division stays well
// conditioned. A half turn about x has diagonal (1, -1, -1) and trace -1: the trace branch would
// divide by w = 0, while the m00 branch gives x = 1, f = 0.25.
vQuatf culling::QuaternionOfFrame(const double frame[3][3]) {
  // m(r, c) = frame[c][r].
  const double m00 = frame[0][0], m11 = frame[1][1], m22 = frame[2][2];
  const double trace = (m00 + m11) + m22;
  double q[4];  // x, y, z, w
  if (trace >= m00 && trace >= m11 && trace >= m22) {
    const double w = 0.5 * std::sqrt(1.0 + trace), f = 0.25 / w;
    q[0] = (frame[1][2] - frame[2][1]) * f, q[1] = (frame[2][0] - frame[0][2]) * f;
    q[2] = (frame[0][1] - frame[1][0]) * f, q[3] = w;
  } else if (m00 >= m11 && m00 >= m22) {
    const double x = 0.5 * std::sqrt(1.0 + m00 - m11 - m22), f = 0.25 / x;
    q[0] = x, q[1] = (frame[1][0] + frame[0][1]) * f, q[2] = (frame[2][0] + frame[0][2]) * f;
    q[3] = (frame[1][2] - frame[2][1]) * f;
  } else if (m11 >= m22) {
    const double y = 0.5 * std::sqrt(1.0 - m00 + m11 - m22), f = 0.25 / y;
    q[0] = (frame[1][0] + frame[0][1]) * f, q[1] = y, q[2] = (frame[2][1] + frame[1][2]) * f;
    q[3] = (frame[2][0] - frame[0][2]) * f;
  } else {
    const double z = 0.5 * std::sqrt(1.0 - m00 - m11 + m22), f = 0.25 / z;
    q[0] = (frame[2][0] + frame[0][2]) * f, q[1] = (frame[2][1] + frame[1][2]) * f, q[2] = z;
    q[3] = (frame[0][1] - frame[1][0]) * f;
  }
  // Rounding to float turns the axes slightly, so FromPoints and Transform derive them again from
  // this quaternion before measuring extents.
  return vQuatf(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]));
}

namespace {

constexpr double kAxisError = 0x1p-47;  // |exact axis . d - computed| <= kAxisError * |d|_1

// Eigenvectors of a symmetric 3x3 matrix by cyclic Jacobi rotations: the
// columns of frame, made right-handed.
void Principal(double a[3][3], double frame[3][3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // v[column][row]
  // Each rotation clears one off-diagonal pair but can refill the others, hence repeated sweeps.
  // The caller's matrix is overwritten on the way.
  for (int sweep = 0; sweep < 16; ++sweep) {
    const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    // Written as a negation so that an all-zero matrix, as from coincident points, stops here at
    // once with the identity frame.
    if (!(off > 0x1p-60 * (std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2])))) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        // theta is the cotangent of twice the rotation angle, and t the smaller root of t^2 + 2
        // theta t - 1 = 0, so no turn exceeds 45 degrees. With both diagonal entries 2 and a[p][q]
        // = 1, theta = 0 and t = 1, and the diagonal becomes 1 and 3. Zero theta must count as
        // positive, or t would lose its sign factor and nothing would turn.
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {  // a = J^T a J
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[p][k], vkq = v[q][k];
          v[p][k] = c * vkp - s * vkq;
          v[q][k] = s * vkp + c * vkq;
        }
      }
  }
  // v is a product of rotations, so the cross product below only replaces its third column by the
  // same direction, free of accumulated drift.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) frame[i][k] = v[i][k];
  // Right-handed: the third column is the cross product of the first two.
  frame[2][0] = frame[0][1] * frame[1][2] - frame[0][2] * frame[1][1];
  frame[2][1] = frame[0][2] * frame[1][0] - frame[0][0] * frame[1][2];
  frame[2][2] = frame[0][0] * frame[1][1] - frame[0][1] * frame[1][0];
}

// Orthonormalises the columns g[0..2] (largest first), right-handed.
bool Orthonormal(const double g[3][3], double frame[3][3]) {
  int order[3] = {0, 1, 2};
  const double len[3] = {Dot(g[0], g[0]), Dot(g[1], g[1]), Dot(g[2], g[2])};
  // Starting from the longest column keeps the relative error of the first direction small. The
  // output axes may therefore be a permutation of the inputs, which Transform tolerates because it
  // measures every image against every output axis.
  std::sort(order, order + 3, [&](int x, int y) { return len[x] > len[y]; });
  double e0[3], e1[3];
  const double l0 = std::sqrt(len[order[0]]);
  // Fails when the longest column is zero or not finite; Transform then falls back to the identity
  // frame.
  if (!(l0 > 0.0) || !Finite(l0)) return false;
  for (int k = 0; k < 3; ++k) e0[k] = g[order[0]][k] / l0;
  const double* second = g[order[1]];
  double p = Dot(second, e0);
  for (int k = 0; k < 3; ++k) e1[k] = second[k] - p * e0[k];
  double l1 = std::sqrt(Dot(e1, e1));
  // A remainder this small beside the second column is mostly cancellation error, so its direction
  // means nothing.
  if (!(l1 > 1e-9 * std::sqrt(len[order[1]])) || !(l1 > 0.0)) {
    // Degenerate image: any direction orthogonal to e0.
    const double pick[3] = {std::fabs(e0[0]) < 0.6 ? 1.0 : 0.0, std::fabs(e0[0]) < 0.6 ? 0.0 : 1.0, 0.0};
    // pick is the x axis if e0 leans less than 0.6 towards it, otherwise the y axis, where e0 has
    // at most 0.8. The remainder is thus at least 0.6 long and can be normalised.
    p = Dot(pick, e0);
    for (int k = 0; k < 3; ++k) e1[k] = pick[k] - p * e0[k];
    l1 = std::sqrt(Dot(e1, e1));
  }
  for (int k = 0; k < 3; ++k) e1[k] /= l1;
  for (int k = 0; k < 3; ++k) {
    frame[0][k] = e0[k];
    frame[1][k] = e1[k];
  }
  // The third input column affects only the sorting, so a flattening or mirroring matrix still
  // yields a right-handed frame.
  frame[2][0] = e0[1] * e1[2] - e0[2] * e1[1];
  frame[2][1] = e0[2] * e1[0] - e0[0] * e1[2];
  frame[2][2] = e0[0] * e1[1] - e0[1] * e1[0];
  return true;
}

}  // namespace

// Fits the axes to the spread of the points, which gives an enclosing box but not necessarily the
// smallest. On failure, for no points or a non-finite one, out is left untouched.
bool FromPoints(vOrientedBox& out, const vPoint3f* points, std::size_t n) {
  if (n == 0) return false;
  double mean[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    if (!Finite3(points[i])) return false;
    for (unsigned k = 0; k < 3; ++k) mean[k] += points[i][k];
  }
  for (double& m : mean) m /= static_cast<double>(n);
  // Left undivided by n, since scaling a matrix does not change its eigenvectors.
  double covariance[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (std::size_t i = 0; i < n; ++i) {
    double d[3];
    for (unsigned k = 0; k < 3; ++k) d[k] = points[i][k] - mean[k];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) covariance[r][c] += d[r] * d[c];
  }
  double frame[3][3];
  Principal(covariance, frame);
  const vQuatf q = QuaternionOfFrame(frame);
  double axes[3][3];
  AxesOf(q, axes);
  // Centre of the extents along the stored axes, then the half extents
  // measured from the rounded centre with their error bound.
  double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
  for (std::size_t i = 0; i < n; ++i) {
    double d[3];
    for (unsigned k = 0; k < 3; ++k) d[k] = points[i][k] - mean[k];
    for (int a = 0; a < 3; ++a) {
      const double s = Dot(axes[a], d);
      lo[a] = std::min(lo[a], s);
      hi[a] = std::max(hi[a], s);
    }
  }
  double centre[3];
  for (int k = 0; k < 3; ++k) {
    centre[k] = mean[k];
    // The mean need not be the middle: for points at 0, 0 and 3 along an axis the mean is 1, lo =
    // -1 and hi = 2, so the centre moves by 0.5 to 1.5.
    for (int a = 0; a < 3; ++a) centre[k] += axes[a][k] * (0.5 * lo[a] + 0.5 * hi[a]);
  }
  const vPoint3f c(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]));
  double h[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    double d[3];
    for (unsigned k = 0; k < 3; ++k) d[k] = static_cast<double>(points[i][k]) - c[k];
    const double l1 = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
    for (int a = 0; a < 3; ++a) h[a] = std::max(h[a], std::fabs(Dot(axes[a], d)) + kAxisError * l1);
  }
  out.center = c;
  out.halfExtents = vVector3f(Up(h[0]), Up(h[1]), Up(h[2]));
  out.rotation = q;
  return true;
}

// Encloses the image of the box under the upper three rows of M; the bottom row is not read, so a
// projective matrix is not honoured. Shear makes the image a skewed solid, and the result is then
// larger than it.
vOrientedBox Transform(const vOrientedBox& b, const vMatrix44f& M) {
  double axes[3][3];
  AxesOf(b.rotation, axes);
  const double h[3] = {std::fabs(static_cast<double>(b.halfExtents.x)), std::fabs(static_cast<double>(b.halfExtents.y)),
                       std::fabs(static_cast<double>(b.halfExtents.z))};
  double L[3][3], lSum = 0.0;  // L[r][c]
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c) {
      L[r][c] = M(r, c);
      lSum += std::fabs(L[r][c]);
    }
  double images[3][3];  // images[j] = L * axis j
  for (int j = 0; j < 3; ++j)
    for (int r = 0; r < 3; ++r) images[j][r] = Dot(L[r], axes[j]);
  double frame[3][3];
  if (!Orthonormal(images, frame)) {
    frame[0][0] = frame[1][1] = frame[2][2] = 1.0;
    frame[0][1] = frame[0][2] = frame[1][0] = frame[1][2] = frame[2][0] = frame[2][1] = 0.0;
  }
  vOrientedBox out;
  out.rotation = QuaternionOfFrame(frame);
  double axesOut[3][3];
  AxesOf(out.rotation, axesOut);
  double centre[3], centreSize = 0.0;
  for (unsigned r = 0; r < 3; ++r) {
    const double p[3] = {b.center.x, b.center.y, b.center.z};
    centre[r] = Dot(L[r], p) + static_cast<double>(M(r, 3));
    centreSize += AbsDot(L[r], p) + std::fabs(static_cast<double>(M(r, 3)));
  }
  out.center = vPoint3f(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2]));
  // What rounding the centre to float lost. It is added to the extents so that the box about the
  // stored centre still covers the image.
  const double shift[3] = {centre[0] - out.center.x, centre[1] - out.center.y, centre[2] - out.center.z};
  const double error = 0x1p-44 * (lSum * (h[0] + h[1] + h[2]) + centreSize);
  double extent[3];
  for (int i = 0; i < 3; ++i) {
    double e = std::fabs(Dot(axesOut[i], shift));
    // The reach of the image along an output axis is the sum of its projected half edges. For a
    // unit box under x' = x + y, the longest image is (1, 1, 0); along its direction the edges
    // give 0.707 + 1.414, about 2.12, before the margins.
    for (int j = 0; j < 3; ++j) e += h[j] * std::fabs(Dot(axesOut[i], images[j]));
    extent[i] = (e + error) * (1.0 + kMargin);
  }
  out.halfExtents = vVector3f(Up(extent[0]), Up(extent[1]), Up(extent[2]));
  return out;
}

EContainment vFrustum::Classify(const vOrientedBox& box) const {
  std::uint8_t out;
  // Runs the batch kernel on one box, so single and batch calls share the same decision code.
  vCullingKernels::_ClassifyOrientedBoxes(*this, &box, 1, &out);
  return static_cast<EContainment>(out);
}

void ClassifyOrientedBoxes(const vFrustum& frustum, const vOrientedBox* boxes, std::size_t n, std::uint8_t* out) {
  vCullingKernels::_ClassifyOrientedBoxes(frustum, boxes, n, out);
}

// Clips the interval [tMin, tMax] against three slabs in the box's frame. t is in multiples of the
// direction, which need not be unit length, and is written only on a hit.
bool Intersect(const vRayf& ray, const vOrientedBox& b, float tMin, float tMax, float& t) {
  if (!Finite3(ray.origin) || !Finite3(ray.direction) || !Finite3(b.center) || !Finite3(b.halfExtents)) return false;
  double axes[3][3];
  AxesOf(b.rotation, axes);
  double S = 0.0;
  for (unsigned k = 0; k < 3; ++k)
    S = std::max({S, std::fabs(static_cast<double>(ray.origin[k])), std::fabs(static_cast<double>(b.center[k])),
                  std::fabs(static_cast<double>(b.halfExtents[k]))});
  // Scaled by the largest coordinate involved, because the rounding error of the subtraction and
  // projections grows with it.
  const double grow = 0.5 * kMargin * S + kTiny;
  double d[3], dir[3];
  for (unsigned k = 0; k < 3; ++k) {
    d[k] = static_cast<double>(ray.origin[k]) - b.center[k];
    dir[k] = ray.direction[k];
  }
  double enter = tMin, exit = tMax;
  for (int a = 0; a < 3; ++a) {
    const double o = Dot(axes[a], d), v = Dot(axes[a], dir);
    const double h = std::fabs(static_cast<double>(b.halfExtents[static_cast<unsigned>(a)])) + grow;
    // A ray parallel to the slab never crosses its faces: it misses if it starts outside, and
    // otherwise this axis sets no limit. Dividing would give infinities or NaN.
    if (v == 0.0) {
      if (!(std::fabs(o) <= h)) return false;
      continue;
    }
    // A negative v swaps entry and exit, hence the min and max below. Ignoring grow, o = 5, h = 1,
    // v = -1 gives t1 = 6 and t2 = 4, so the ray is inside from 4 to 6.
    const double t1 = (-h - o) / v, t2 = (h - o) / v;
    enter = std::max(enter, std::min(t1, t2));
    exit = std::min(exit, std::max(t1, t2));
  }
  // The negated test also turns a NaN limit into a miss, as it does an empty interval.
  if (!(enter <= exit)) return false;
  t = std::max(tMin, Down(enter));
  return true;
}

// Separating axis test over 15 directions: three face normals of each box and nine edge cross
// products. Only a gap wider than m proves separation, so touching boxes overlap. A NaN centre or
// half extent makes m NaN, every comparison fails, and the answer is true.
bool Overlaps(const vOrientedBox& a, const vOrientedBox& b) {
  double A[3][3], B[3][3];
  AxesOf(a.rotation, A);
  AxesOf(b.rotation, B);
  const double ha[3] = {std::fabs(static_cast<double>(a.halfExtents.x)),
                        std::fabs(static_cast<double>(a.halfExtents.y)),
                        std::fabs(static_cast<double>(a.halfExtents.z))};
  const double hb[3] = {std::fabs(static_cast<double>(b.halfExtents.x)),
                        std::fabs(static_cast<double>(b.halfExtents.y)),
                        std::fabs(static_cast<double>(b.halfExtents.z))};
  const double T[3] = {static_cast<double>(b.center.x) - a.center.x, static_cast<double>(b.center.y) - a.center.y,
                       static_cast<double>(b.center.z) - a.center.z};
  const double m = kMargin * ((std::fabs(T[0]) + std::fabs(T[1]) + std::fabs(T[2])) + (ha[0] + ha[1] + ha[2]) +
                              (hb[0] + hb[1] + hb[2])) +
                   kTiny;
  double R[3][3], AR[3][3], t[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // R holds b's axes in a's frame, and t the centre offset there, so the edge tests below need
      // no further vector products.
      R[i][j] = Dot(A[i], B[j]);
      AR[i][j] = std::fabs(R[i][j]);
    }
    t[i] = Dot(T, A[i]);
  }
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) > ha[i] + (hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2]) + m) return false;
  for (int j = 0; j < 3; ++j)
    if (std::fabs(Dot(T, B[j])) > (ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j]) + hb[j] + m) return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // Axis i of a crossed with axis j of b has no component along i, which leaves two terms. The
      // cross product is not normalised: for nearly parallel edges both sides shrink towards zero,
      // and the unscaled m keeps rounding noise from passing as a gap.
      const double distance = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      const double ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
      const double rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
      if (distance > ra + rb + m) return false;
    }
  }
  return true;
}

bool Overlaps(const vOrientedBox& a, const vBoxVolume& b) {
  vOrientedBox aligned;
  aligned.center = b.center;
  // The dimensions are taken as half extents, with no halving.
  aligned.halfExtents = vVector3f(b.dimensions.x, b.dimensions.y, b.dimensions.z);
  aligned.rotation = vQuatf(0.0f, 0.0f, 0.0f, 1.0f);
  return Overlaps(a, aligned);
}

}  // namespace QTR

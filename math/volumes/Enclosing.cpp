// Enclosing volumes with guaranteed containment: the sphere of a point
// cloud, merged spheres and boxes, and the box of transformed points. The
// construction may be approximate; the final radius or corners are always
// measured from the rounded result with their rounding error bounded, so
// containment holds by exact arithmetic.
#include <algorithm>
#include <cmath>

#include "OstrelMath/Culling.h"
#include "volumes/CullingSupport.h"

namespace QTR {

using namespace culling;

namespace {

struct Ball {
  double c[3];
  double r2;  // squared radius
};

double Distance2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Dot(d, d);
}

bool Outside(const Ball& s, const double* p) { return Distance2(s.c, p) > s.r2 * (1.0 + 0x1p-40) + 1e-300; }

Ball Through2(const double* a, const double* b) {
  Ball s;
  for (int k = 0; k < 3; ++k) s.c[k] = 0.5 * a[k] + 0.5 * b[k];
  s.r2 = std::max(Distance2(s.c, a), Distance2(s.c, b));
  return s;
}

// The smallest ball with a, b, c on its boundary: their circumcircle.
Ball Through3(const double* a, const double* b, const double* c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double w2 = Dot(w, w);
  if (!(w2 > 1e-24 * Dot(u, u) * Dot(v, v))) {  // nearly collinear: the widest pair
    const Ball ab = Through2(a, b), ac = Through2(a, c), bc = Through2(b, c);
    return ab.r2 >= ac.r2 ? (ab.r2 >= bc.r2 ? ab : bc) : (ac.r2 >= bc.r2 ? ac : bc);
  }
  const double uu = Dot(u, u), vv = Dot(v, v);
  const double m[3] = {uu * v[0] - vv * u[0], uu * v[1] - vv * u[1], uu * v[2] - vv * u[2]};
  const double x[3] = {m[1] * w[2] - m[2] * w[1], m[2] * w[0] - m[0] * w[2], m[0] * w[1] - m[1] * w[0]};
  Ball s;
  for (int k = 0; k < 3; ++k) s.c[k] = a[k] + x[k] / (2.0 * w2);
  s.r2 = std::max({Distance2(s.c, a), Distance2(s.c, b), Distance2(s.c, c)});
  return s;
}

// The ball with a, b, c, d on its boundary: their circumsphere.
Ball Through4(const double* a, const double* b, const double* c, const double* d) {
  double r[3][3], rhs[3];
  const double* q[3] = {b, c, d};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) r[i][k] = q[i][k] - a[k];
    rhs[i] = 0.5 * Dot(r[i], r[i]);
  }
  const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  const double scale = std::sqrt(Dot(r[0], r[0]) * Dot(r[1], r[1]) * Dot(r[2], r[2]));
  if (!(std::fabs(det) > 1e-12 * scale)) {  // nearly coplanar: the widest circle
    const Ball s1 = Through3(a, b, c), s2 = Through3(a, b, d), s3 = Through3(a, c, d), s4 = Through3(b, c, d);
    Ball best = s1;
    for (const Ball* s : {&s2, &s3, &s4})
      if (s->r2 > best.r2) best = *s;
    return best;
  }
  double x[3];
  for (int col = 0; col < 3; ++col) {  // Cramer's rule
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) m[i][k] = k == col ? rhs[i] : r[i][k];
    x[col] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
             det;
  }
  Ball s;
  for (int k = 0; k < 3; ++k) s.c[k] = a[k] + x[k];
  s.r2 = std::max({Distance2(s.c, a), Distance2(s.c, b), Distance2(s.c, c), Distance2(s.c, d)});
  return s;
}

// Largest exact distance from the float point c to p, rounded up: the
// double distance is within 2^-50 of it, relatively.
double DistanceUp(const vPoint3f& c, const double* p) {
  const double q[3] = {c.x, c.y, c.z};
  return std::sqrt(Distance2(q, p)) * (1.0 + 0x1p-49);
}

bool NaN(float x) { return x != x; }

}  // namespace

bool EnclosingSphere(vTSphere<float>& out, const vPoint3f* points, std::size_t n) {
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!Finite3(points[i])) return false;
  // A fixed scrambled visiting order: the incremental construction is
  // linear on average only for orders unrelated to the geometry.
  std::size_t stride = static_cast<std::size_t>(static_cast<double>(n) * 0.6180339887) | 1;
  auto gcd = [](std::size_t x, std::size_t y) {
    while (y != 0) {
      const std::size_t r = x % y;
      x = y;
      y = r;
    }
    return x;
  };
  while (gcd(stride, n) != 1) ++stride;
  auto at = [&](std::size_t i, double* p) {
    const vPoint3f& q = points[(i * stride) % n];
    p[0] = q.x;
    p[1] = q.y;
    p[2] = q.z;
  };
  double p[3], q[3], r[3], s[3];
  at(0, p);
  Ball ball{{p[0], p[1], p[2]}, 0.0};
  for (std::size_t i = 1; i < n; ++i) {
    at(i, p);
    if (!Outside(ball, p)) continue;
    ball = Ball{{p[0], p[1], p[2]}, 0.0};
    for (std::size_t j = 0; j < i; ++j) {
      at(j, q);
      if (!Outside(ball, q)) continue;
      ball = Through2(p, q);
      for (std::size_t k = 0; k < j; ++k) {
        at(k, r);
        if (!Outside(ball, r)) continue;
        ball = Through3(p, q, r);
        for (std::size_t l = 0; l < k; ++l) {
          at(l, s);
          if (Outside(ball, s)) ball = Through4(p, q, r, s);
        }
      }
    }
  }
  const vPoint3f centre(static_cast<float>(ball.c[0]), static_cast<float>(ball.c[1]), static_cast<float>(ball.c[2]));
  double radius = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x[3] = {points[i].x, points[i].y, points[i].z};
    radius = std::max(radius, DistanceUp(centre, x));
  }
  out.center = centre;
  out.radius = Up(radius);
  return true;
}

vTSphere<float> Merge(const vTSphere<float>& a, const vTSphere<float>& b) {
  const double ra = std::fabs(static_cast<double>(a.radius)), rb = std::fabs(static_cast<double>(b.radius));
  const double ca[3] = {a.center.x, a.center.y, a.center.z}, cb[3] = {b.center.x, b.center.y, b.center.z};
  if (NaN(a.radius) || NaN(b.radius) || !Finite3(a.center) || !Finite3(b.center))
    return vTSphere<float>(a.center, std::numeric_limits<float>::quiet_NaN());
  const double d = std::sqrt(Distance2(ca, cb));
  double c[3];
  if (d + rb <= ra) {
    for (int k = 0; k < 3; ++k) c[k] = ca[k];
  } else if (d + ra <= rb) {
    for (int k = 0; k < 3; ++k) c[k] = cb[k];
  } else {
    const double R = 0.5 * ((d + ra) + rb);
    const double f = (R - ra) / d;
    for (int k = 0; k < 3; ++k) c[k] = ca[k] + (cb[k] - ca[k]) * f;
  }
  const vPoint3f centre(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  // Every point of a is within |centre - ca| + ra: both bounds rounded up.
  const double radius = std::max(DistanceUp(centre, ca) + ra, DistanceUp(centre, cb) + rb) * (1.0 + 0x1p-52);
  return vTSphere<float>(centre, Up(radius));
}

void vBoxVolume::FromPoints(vBoxVolume& out, const vTMatrix44<float, false>& M, const vTPoint3<float>* points,
                            std::size_t n) {
  vCullingKernels::_BoxOfPoints(out, M, points, n);
}

}  // namespace QTR

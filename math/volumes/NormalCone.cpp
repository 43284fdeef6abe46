// Normal cones of triangle clusters and their back-facing test.
//
// The cone is built in double and checked after rounding: the apex is
// accepted only when, with every rounding error bounded, it lies behind the
// plane of every triangle; the cutoff is the sine of the widest normal's
// angle from the stored (rounded) axis, raised by each normal's own error
// and the culling margin.
#include <algorithm>
#include <cmath>

#include "OstrelMath/Culling.h"
#include "volumes/CullingSupport.h"

namespace QTR {

using namespace culling;

namespace {

struct Triangle {
  double a[3], e1[3], e2[3], normal[3];
  double length;  // |normal|
  double size;    // |e1|_1 * |e2|_1: the scale of the normal's error
};

Triangle Make(const vPoint3f& a, const vPoint3f& b, const vPoint3f& c) {
  Triangle t;
  for (unsigned k = 0; k < 3; ++k) {
    t.a[k] = a[k];
    t.e1[k] = static_cast<double>(b[k]) - a[k];
    t.e2[k] = static_cast<double>(c[k]) - a[k];
  }
  t.normal[0] = t.e1[1] * t.e2[2] - t.e1[2] * t.e2[1];
  t.normal[1] = t.e1[2] * t.e2[0] - t.e1[0] * t.e2[2];
  t.normal[2] = t.e1[0] * t.e2[1] - t.e1[1] * t.e2[0];
  t.length = std::sqrt(Dot(t.normal, t.normal));
  t.size = (std::fabs(t.e1[0]) + std::fabs(t.e1[1]) + std::fabs(t.e1[2])) *
           (std::fabs(t.e2[0]) + std::fabs(t.e2[1]) + std::fabs(t.e2[2]));
  return t;
}

constexpr double kNormalError = 0x1p-48;  // |computed - exact normal| <= kNormalError * size
constexpr double kWidest = 1.0 / 64.0;    // the least cosine accepted: about 89.1 degrees

}  // namespace

bool FromTriangles(vNormalCone& out, const vPoint3f* vertices, const std::uint32_t* indices, std::size_t triangles) {
  double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
  double sum[3] = {0, 0, 0};
  std::size_t used = 0;
  for (std::size_t t = 0; t < triangles; ++t) {
    const vPoint3f* v[3] = {&vertices[indices[3 * t]], &vertices[indices[3 * t + 1]], &vertices[indices[3 * t + 2]]};
    for (const vPoint3f* p : v) {
      if (!Finite3(*p)) return false;
      for (unsigned k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], static_cast<double>((*p)[k]));
        hi[k] = std::max(hi[k], static_cast<double>((*p)[k]));
      }
    }
    const Triangle tri = Make(*v[0], *v[1], *v[2]);
    if (tri.length == 0.0) continue;  // no area: faces nowhere
    for (int k = 0; k < 3; ++k) sum[k] += tri.normal[k] / tri.length;
    ++used;
  }
  const double sumLength = std::sqrt(Dot(sum, sum));
  if (used == 0 || !(sumLength > 0.0) || !Finite(sumLength)) return false;
  const vVector3f axis(static_cast<float>(sum[0] / sumLength), static_cast<float>(sum[1] / sumLength),
                       static_cast<float>(sum[2] / sumLength));
  const double a[3] = {axis.x, axis.y, axis.z};
  const double axisLength = std::sqrt(Dot(a, a));
  // The least cosine between an exact normal and the stored axis, and the
  // apex offset along the axis that puts the apex behind every plane.
  double least = 1.0, back = 0.0;
  double centre[3], extent = 0.0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = 0.5 * lo[k] + 0.5 * hi[k];
    extent += hi[k] - lo[k];
  }
  for (std::size_t t = 0; t < triangles; ++t) {
    const Triangle tri = Make(vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]);
    const double error = kNormalError * tri.size;
    if (tri.length == 0.0 && error == 0.0) continue;
    // A normal known only to within `error` of its length is off by an angle
    // of at most asin(error / length): lower the cosine by that ratio.
    const double along = Dot(tri.normal, a) / axisLength;
    const double cosine = tri.length > error ? along / tri.length - 2.0 * error / (tri.length - error) : -1.0;
    least = std::min(least, cosine - 0x1p-40);
    if (along > 0.0) {
      double toCentre[3];
      for (int k = 0; k < 3; ++k) toCentre[k] = centre[k] - tri.a[k];
      back = std::max(back, Dot(tri.normal, toCentre) / (along * axisLength));
    }
  }
  if (!(least >= kWidest)) return false;
  const double sine = std::sqrt(std::max(0.0, 1.0 - least * least));
  const float cutoff = std::min(Up(sine + kMargin), 1.0f);
  // Move the apex back until, with its rounding and every error bounded, it
  // lies behind every plane; each retry quadruples the slack.
  double slack = kMargin * (std::fabs(back) + extent) + kTiny;
  for (int attempt = 0; attempt < 24; ++attempt, slack *= 4.0) {
    const double offset = back + slack;
    const vPoint3f apex(static_cast<float>(centre[0] - a[0] * offset), static_cast<float>(centre[1] - a[1] * offset),
                        static_cast<float>(centre[2] - a[2] * offset));
    if (!Finite3(apex)) return false;
    bool behind = true;
    for (std::size_t t = 0; t < triangles && behind; ++t) {
      const vPoint3f* v[3] = {&vertices[indices[3 * t]], &vertices[indices[3 * t + 1]], &vertices[indices[3 * t + 2]]};
      const Triangle tri = Make(*v[0], *v[1], *v[2]);
      for (const vPoint3f* p : v) {
        double d[3];
        for (unsigned k = 0; k < 3; ++k) d[k] = static_cast<double>(apex[k]) - (*p)[k];
        const double distance = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
        if (!(Dot(tri.normal, d) + 0x1p-46 * tri.size * distance + kTiny * tri.size < 0.0) &&
            !(tri.length == 0.0 && tri.size == 0.0))
          behind = false;
      }
    }
    if (behind) {
      out.apex = apex;
      out.axis = axis;
      out.cutoff = cutoff;
      return true;
    }
  }
  return false;
}

void ClassifyCones(const vPoint3f& eye, const vNormalCone* cones, std::size_t n, std::uint8_t* backFacing) {
  vCullingKernels::_ClassifyCones(eye, cones, n, backFacing);
}

}  // namespace QTR

// Volumes for the frustum suites and the fuzzer: boxes and spheres that
// touch, straddle or barely miss the planes (where rounding decides), mixed
// with ordinary ones and with the special values.
#pragma once

#include <cstdint>
#include <random>

#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/Frustum.h"
#include "support/VolumeTestFloats.h"

namespace ostrel_test {

class FrustumCases {
 public:
  FrustumCases(const QTR::vFrustum& frustum, std::uint32_t seed) : m_Frustum(frustum), m_Floats(seed), m_Engine(seed) {}

  /// Centre and three extents (a sphere uses the first extent).
  void Next(float* c, float* h) {
    const std::uint32_t kind = m_Engine() % 16;
    if (kind == 0) {  // anything, specials included
      for (int k = 0; k < 3; ++k) {
        c[k] = m_Floats.Any();
        h[k] = m_Floats.Any();
      }
      return;
    }
    if (kind < 4) {  // ordinary, anywhere near the view
      for (int k = 0; k < 3; ++k) {
        c[k] = m_Floats.Uniform(-200.0f, 200.0f);
        h[k] = m_Floats.Uniform(0.0f, 20.0f);
      }
      return;
    }
    // On a plane: the foot of a point, moved along the normal by a tiny or
    // small signed distance, with extents from zero to large.
    const QTR::vTPlane<float>& p = m_Frustum.planes[m_Engine() % 6];
    const float along[3] = {m_Floats.Uniform(-50.0f, 50.0f), m_Floats.Uniform(-50.0f, 50.0f),
                            m_Floats.Uniform(-50.0f, 50.0f)};
    const float dot = along[0] * p.normal.x + along[1] * p.normal.y + along[2] * p.normal.z;
    const float offset = (m_Engine() & 1 ? 1.0f : -1.0f) * std::ldexp(1.0f, -static_cast<int>(m_Engine() % 40));
    const float shift = -(dot + p.d) + offset;
    const float n[3] = {p.normal.x, p.normal.y, p.normal.z};
    for (int k = 0; k < 3; ++k) {
      c[k] = along[k] + shift * n[k];
      const std::uint32_t size = m_Engine() % 4;
      h[k] = size == 0 ? 0.0f : std::ldexp(m_Floats.Uniform(0.0f, 1.0f), static_cast<int>(m_Engine() % 30) - 24);
      if (size == 3) h[k] = -h[k];  // read as its magnitude
    }
  }

  QTR::vBoxVolume Box() {
    float c[3], h[3];
    Next(c, h);
    return QTR::vBoxVolume(QTR::vTPoint3<float>(c[0], c[1], c[2]), QTR::vTPoint3<float>(h[0], h[1], h[2]));
  }

  QTR::vTSphere<float> Sphere() {
    float c[3], h[3];
    Next(c, h);
    return QTR::vTSphere<float>(QTR::vTPoint3<float>(c[0], c[1], c[2]), h[0]);
  }

 private:
  QTR::vFrustum m_Frustum;
  RandomFloats m_Floats;
  std::mt19937 m_Engine;
};

}  // namespace ostrel_test

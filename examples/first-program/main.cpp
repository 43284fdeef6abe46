// The first program of the README, as it stands there: a camera's frustum, an
// object under T*R*S, its normal matrix, its world box and whether the camera
// sees it. CTest runs it and compares its one line with the README's.
#include <OstrelMath/OstrelMath.h>

#include <cstdio>

using namespace QTR;

int main() {
  vStreamedActivation::EnableStreamedVersion();  // AVX kernels if the processor has them: once, at start-up

  // A camera at (0, 2, 10) looking at the origin, and the frustum it sees.
  const vMatrix44f view = vMatrix44f::LookAt(vPoint3f(0, 2, 10), vPoint3f(0, 0, 0), vVector3f(0, 1, 0));
  const vMatrix44f projection = vMatrix44f::Perspective(1.0f, 16.0f / 9.0f, 0.1f, 100.0f, eZeroToOne);
  const vFrustum frustum = vFrustum::FromViewProjection(projection * view, eZeroToOne);

  // An object scaled by (2, 1, 0.5), turned about y, moved to x = 3: world = T * (R * S).
  const vMatrix44f world =
      vMatrix44f::Translation(3, 0, 0) * (vMatrix44f::RotationY(0.5f) * vMatrix44f::Scaling(2, 1, 0.5f));
  vMatrix44f normal;
  if (!vMatrix44f::ComputeNormalMatrix(normal, world)) return 1;  // false: not invertible

  vBoxVolume box = vBoxVolume::FromMinMax(vPoint3f(-1, -1, -1), vPoint3f(1, 1, 1));
  box *= world;                                     // the box around it in the world
  const vVector3f n = normal * vVector3f(1, 0, 0);  // its +x face's normal (TransformNormal), not normalised
  const char* where = frustum.Classify(box) == eOutside ? "culled" : "visible";
  std::printf("%s; +x face normal (%.3f, %.3f, %.3f)\n", where, n.x, n.y, n.z);
}

// Uses the installed OstrelMath as a user would: the module, the kernel
// table, a product, an inverse transpose, a box and the constants. Exits 0
// when every result is the expected one. Built by CMake (find_package) and by
// a plain compiler call with pkg-config.
#include <cstdio>
#include <cstring>

#include "OstrelMath/OstrelMath.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "ostrel-consumer: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  using namespace QTR;
  Expect(HALVORA_TARN_INTERNAL_OstrelMath() == 1, "the marker function does not return 1");

  const vModule::ModuleContext context{"ostrel-consumer", 0};
  Expect(vMathModule::Initialize(context) == S_OK, "Initialize failed");
  Expect(vMathModule::IsInitialized(), "the module is not initialised");
  vStreamedActivation::EnableStreamedVersion();

  // A translation by (1, 2, 3) after a scaling by 2: the product through the
  // kernel table, whichever kernel it holds, then its inverse transpose.
  vTMatrix44<double, true> translate(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
  vTMatrix44<double, true> scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
  vTMatrix44<double, true> world, normal;
  vTMatrix44<double, true>::MultiplyAB(world, translate, scale);
  const vTMatrix44<double, true> expectedWorld(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
  Expect(vTMatrix44<double, true>::BitwiseEqual(world, expectedWorld), "MultiplyAB gave a wrong product");
  vTMatrix44<double, true>::ComputeInverseTransposeTransform(normal, world);
  const vTMatrix44<double, true> expectedNormal(0.5, 0, 0, -0.5, 0, 0.5, 0, -1, 0, 0, 0.5, -1.5, 0, 0, 0, 1);
  Expect(vTMatrix44<double, true>::BitwiseEqual(normal, expectedNormal), "the inverse transpose is wrong");

  // A unit box grown by a point, and its sphere.
  vBoxVolume box(vTPoint3<float>(0, 0, 0), vTPoint3<float>(1, 1, 1));
  box += vTPoint3<float>(3, 0, 0);
  const vTPoint3<float> center = box.getCenter(), half = box.getDimensions();
  Expect(center.x == 1 && center.y == 0 && half.x == 2 && half.y == 1, "box growth is wrong");
  vTSphere<float> sphere;
  box.ComputeSphere(sphere);
  Expect(sphere.radius == 2 && box.GetBVType() == vBoundingVolume::eBox, "the box's sphere is wrong");

  Expect(vTConstants<double>::kPI == 3.141592653589793, "kPI is wrong");
  Expect(std::memcmp(&vConstants::kPI, &vTConstants<float>::kPI, sizeof(float)) == 0, "vConstants::kPI differs");

  Expect(vMathModule::Terminate() == S_OK, "Terminate failed");
  if (failures == 0) std::printf("ostrel-consumer: the installed OstrelMath works\n");
  return failures == 0 ? 0 : 1;
}

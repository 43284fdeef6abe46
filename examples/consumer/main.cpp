// Uses the installed OstrelMath as a user would: the module, the kernel
// table, a product, an inverse transpose, a box and the constants. Exits 0
// when every result is the expected one. Built by CMake (find_package) and by
// a plain compiler call with pkg-config, against shared and static libraries,
// plainly and with -O3 -march=native -ffp-contract=fast.
//
// Its last line is a digest of the bits of every result (and of which kernels
// the table holds); the checks compare it between those builds: a library must
// not change its results with its host's flags or with the way it is linked.
#include <cstdint>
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

// FNV-1a over the bytes of every result.
std::uint64_t digest = 14695981039346656037ull;

template <typename T>
void Digest(const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (unsigned char b : bytes) digest = (digest ^ b) * 1099511628211ull;
}

// Operands with full mantissas, so that every product and sum of the library
// rounds, made from integer bits alone: the consumer's own flags cannot
// change them.
std::uint64_t state = 0x9E3779B97F4A7C15ull;

double Operand() {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  // The sign and mantissa of the state, an exponent in [-4, 3].
  const std::uint64_t bits = (state & 0x800FFFFFFFFFFFFFull) | ((1019ull + ((state >> 52) & 7)) << 52);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A subnormal of T with the state's mantissa bits, from integer bits too.
// Flush-to-zero or denormals-are-zero in the process (a library linked with
// crtfastmath.o sets both at load) changes every product made with it.
template <typename T>
T Subnormal() {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  T value;
  if constexpr (sizeof(T) == sizeof(std::uint32_t)) {
    const std::uint32_t bits = static_cast<std::uint32_t>(state >> 32) & 0x807FFFFFu;
    std::memcpy(&value, &bits, sizeof value);
  } else {
    const std::uint64_t bits = state & 0x800FFFFFFFFFFFFFull;
    std::memcpy(&value, &bits, sizeof value);
  }
  return value;
}

template <typename T, bool Aligned>
void DigestKernels() {
  using M = QTR::vTMatrix44<T, Aligned>;
  M a, b, tiny, product, normal, tinyProduct;
  for (unsigned i = 0; i < 16; ++i) {
    a.m[i] = static_cast<T>(Operand());
    b.m[i] = static_cast<T>(Operand());
    tiny.m[i] = Subnormal<T>();
  }
  M::MultiplyAB(product, a, b);
  M::ComputeInverseTransposeTransform(normal, product);
  M::MultiplyAB(tinyProduct, a, tiny);
  Digest(product.m);
  Digest(normal.m);
  Digest(tinyProduct.m);
}

void DigestVolumes() {
  using namespace QTR;
  vBoxVolume box(vTPoint3<float>(0.1f, -0.3f, 0.7f), vTPoint3<float>(1.1f, 0.3f, 2.9f));
  box += vTPoint3<float>(3.3f, -1.7f, 0.2f);
  vTMatrix44<float, false> rotate;
  for (unsigned i = 0; i < 16; ++i) rotate.m[i] = static_cast<float>(Operand());
  box *= rotate;
  Digest(box.getCenter());
  Digest(box.getDimensions());
  const vTPlane<float> plane(vTVector3<float>(0.3f, -0.6f, 0.7f), 0.45f);
  Digest(box.ClassifyBy(plane));
  vTSphere<float> sphere;
  box.ComputeSphere(sphere);
  vSphereVolume sphereVolume(sphere);
  Digest(sphereVolume.ClassifyBy(plane));
}

}  // namespace

int main() {
  using namespace QTR;
  Expect(HALVORA_TARN_INTERNAL_OstrelMath() == 1, "the marker function does not return 1");
  // A program may compare the table's pointers with the kernels it names
  // (a position-dependent one too): at load they hold the default kernels.
  Expect(vTMatrix44<double, false>::MultiplyAB == &vTMatrix44<double, false>::_MultiplyABDefault &&
             vTMatrix44<float, false>::MultiplyAB == &vTMatrix44<float, false>::_MultiplyABDefault,
         "the product pointers do not compare equal to the default kernels at load");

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

  // The load-time constants, computed by the library's load sequence.
  Expect(vTConstants<float>::kLog2 != 0 && vTConstants<double>::kSqrt3 != 0 && vTVec4<double, true>::kAxisX.x == 1,
         "the load-time constants are not set");
  Digest(vTConstants<float>::kLog2);
  Digest(vTConstants<float>::kInvSqrt3);
  Digest(vTConstants<double>::kLog2);
  Digest(vTConstants<double>::kInvSqrt3);
  Digest(vTVec4<double, true>::kAxisW);

  DigestKernels<float, false>();
  DigestKernels<float, true>();
  DigestKernels<double, false>();
  DigestKernels<double, true>();
  DigestVolumes();
#if defined(__x86_64__)
  const bool avx = vTMatrix44<double, false>::MultiplyAB == &vTMatrix44<double, false>::_MultiplyABAVXEntry;
  const char* kernels = avx ? "AVX" : "default";
#else
  const char* kernels = "NEON";  // the only set on AArch64
#endif

  Expect(vMathModule::Terminate() == S_OK, "Terminate failed");
  if (failures == 0) std::printf("ostrel-consumer: the installed OstrelMath works\n");
  std::printf("ostrel-consumer: results %016llx, %s kernels\n", static_cast<unsigned long long>(digest), kernels);
  return failures == 0 ? 0 : 1;
}

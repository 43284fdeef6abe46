// The bounding-volume interface (slots, types, cloning, assignment) for both
// volumes, and the sphere volume's own operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "AllocationControl.h"
#include "OstrelMath/BoundingVolumes.h"
#include "reference/MatrixReference.h"
#include "reference/VolumeReference.h"
#include "support/VolumeAssertions.h"
#include "support/VolumeTestFloats.h"
#include "support/VtableSlot.h"

namespace ostrel_test {
namespace {

using QTR::vBoundingVolume;
using QTR::vBoxVolume;
using QTR::vSphereVolume;
using QTR::vTPlane;
using QTR::vTPoint3;
using QTR::vTSphere;
using QTR::bits::Bits;
using QTR::bits::FromBits;

// ---- layout ---------------------------------------------------------------

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
// The vtable pointer is 8 bytes on the 64-bit targets, 4 on wasm32.
static_assert(sizeof(vBoundingVolume) == sizeof(void*) && alignof(vBoundingVolume) == alignof(void*),
              "the base holds the vptr only");
// Four floats of four bytes each and no tail padding: 8 + 16 = 24 bytes with 8-byte pointers, 4 +
// 16 = 20 on wasm32.
static_assert(sizeof(vSphereVolume) == sizeof(void*) + 16 && alignof(vSphereVolume) == alignof(void*),
              "vptr, then 16 bytes");
// ValueBytes relies on this: it starts reading at sizeof(void*) and takes that to be the first
// value byte.
static_assert(offsetof(vSphereVolume, sphere) == sizeof(void*), "the sphere follows the vptr");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
static_assert(std::is_abstract<vBoundingVolume>::value, "the interface is abstract");
// The clone tests delete a vBoundingVolume* that points at a derived object, which C++ leaves
// undefined unless this destructor is virtual.
static_assert(std::has_virtual_destructor<vBoundingVolume>::value, "clones are deleted through the base");
static_assert(!std::is_copy_constructible<vBoundingVolume>::value, "only derived classes copy-construct the base");
static_assert(sizeof(vBoundingVolume::EBVType) == 4, "a 32-bit enumeration");
static_assert(vBoundingVolume::eSphere == 0 && vBoundingVolume::eBox == 1, "the kinds' values are ABI");

// ---- helpers ----------------------------------------------------------------

vTSphere<float> MakeSphere(float x, float y, float z, float r) { return vTSphere<float>(vTPoint3<float>(x, y, z), r); }

// ---- the interface: vtable slots -------------------------------------------

TEST(BoundingVolumeInterface, VtableSlotsAreInDeclaredOrder) {
  // The destructor takes the first two entries (complete and deleting).
  EXPECT_TRUE(IsVirtualAtSlot(&vBoundingVolume::GetBVType, 16));
  // The offsets are in bytes and rise by one 8-byte pointer per function: two destructor entries
  // at 0 and 8, GetBVType at 16, then this one at 3 * 8 = 24. Inserting or reordering a virtual
  // function in the interface shifts each later offset.
  EXPECT_TRUE(IsVirtualAtSlot(&vBoundingVolume::ComputeSphere, 24));
  EXPECT_TRUE(IsVirtualAtSlot(&vBoundingVolume::ClassifyBy, 32));
  EXPECT_TRUE(IsVirtualAtSlot(&vBoundingVolume::Clone, 40));
  EXPECT_TRUE(IsVirtualAtSlot(&vBoundingVolume::IsNull, 48));
  // The overrides occupy the base's slots.
  EXPECT_TRUE(IsVirtualAtSlot(&vSphereVolume::GetBVType, 16));
  // An override reuses the entry it replaces, so a call through the base finds it at the same
  // offset. A signature that no longer matched the base's would get a new entry after the
  // inherited ones instead.
  EXPECT_TRUE(IsVirtualAtSlot(&vSphereVolume::IsNull, 48));
  EXPECT_TRUE(IsVirtualAtSlot(&vBoxVolume::ClassifyBy, 32));
  EXPECT_TRUE(IsVirtualAtSlot(&vBoxVolume::Clone, 40));
}

// ---- the interface: kinds, clones, allocation failure -----------------------

struct VolumeKind {
  const char* name;
  std::function<std::unique_ptr<vBoundingVolume>()> make;  // a volume with distinctive values
  // Expected from GetBVType on the volume that make returns and on its clones.
  vBoundingVolume::EBVType type;
  // The callback downcasts without a check, so pass it only a volume from the same row's make, or
  // a clone of one.
  std::function<void(vBoundingVolume&)> change;  // changes the values
};

// One row per concrete volume class, and the clone tests run over each row. A new class also needs
// its size in ValueBytes, which treats whatever is not eSphere as a box.
std::vector<VolumeKind> Kinds() {
  return {
      {"sphere", [] { return std::make_unique<vSphereVolume>(MakeSphere(1.5f, -2.0f, kSignallingNaN, -0.0f)); },
       vBoundingVolume::eSphere,
       [](vBoundingVolume& v) { static_cast<vSphereVolume&>(v).Create(MakeSphere(9.0f, 9.0f, 9.0f, 9.0f)); }},
      {"box",
       [] {
         // The -0 and the signalling NaN are there for the byte comparisons: -0 == 0 would hide a
         // lost sign, and a NaN never equals itself, so comparing floats could not check either.
         return std::make_unique<vBoxVolume>(vTPoint3<float>(1.0f, -0.0f, kSignallingNaN),
                                             vTPoint3<float>(0.25f, 3.0f, -1.0f));
       },
       vBoundingVolume::eBox,
       [](vBoundingVolume& v) { static_cast<vBoxVolume&>(v) += vTPoint3<float>(100.0f, 100.0f, 100.0f); }},
  };
}

// The values of a volume as raw bytes (everything after the vptr).
std::vector<unsigned char> ValueBytes(const vBoundingVolume& v) {
  // The static type here is the base, whose sizeof covers the vptr only, so the full size has to
  // be chosen from the reported kind.
  const std::size_t size = v.GetBVType() == vBoundingVolume::eSphere ? sizeof(vSphereVolume) : sizeof(vBoxVolume);
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  // With 8-byte pointers a sphere gives bytes 8 to 23, its 16 value bytes. The vptr is left out,
  // so the result holds values only and says nothing about the class.
  return std::vector<unsigned char>(p + sizeof(void*), p + size);
}

TEST(BoundingVolumeInterface, TypeThroughBasePointerAndOnClone) {
  for (const VolumeKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::unique_ptr<vBoundingVolume> v = kind.make();
    EXPECT_EQ(v->GetBVType(), kind.type);
    const std::unique_ptr<vBoundingVolume> clone(v->Clone());
    EXPECT_EQ(clone->GetBVType(), kind.type);
    const vBoundingVolume& cloned = *clone;
    const vBoundingVolume& source = *v;
    // typeid on a reference to a polymorphic object gives the dynamic type. This catches a clone
    // that reports the right kind but was built as another class.
    EXPECT_EQ(typeid(cloned), typeid(source));
  }
}

TEST(BoundingVolumeInterface, CloneCopiesBitsAndIsIndependent) {
  for (const VolumeKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::unique_ptr<vBoundingVolume> v = kind.make();
    const std::vector<unsigned char> before = ValueBytes(*v);
    // Held as a raw pointer because the test deletes it by hand between two readings of the
    // counter.
    vBoundingVolume* clone = v->Clone();
    ASSERT_NE(clone, nullptr);
    // Fatal on purpose: if Clone handed back the source itself, the steps below would change and
    // then delete an object that v still owns.
    ASSERT_NE(clone, v.get());
    EXPECT_EQ(ValueBytes(*clone), before);  // a signalling NaN and -0 included

    kind.change(*clone);
    // Proves that the change took effect. Without it, the next check would pass even if nothing
    // had been written.
    EXPECT_NE(ValueBytes(*clone), before);
    EXPECT_EQ(ValueBytes(*v), before);

    // Read directly before the delete, so that the difference of one belongs to that delete alone.
    const std::size_t released = Deallocations();
    delete clone;  // through the base pointer
    EXPECT_EQ(Deallocations(), released + 1);
    EXPECT_EQ(ValueBytes(*v), before);
  }
}

TEST(BoundingVolumeInterface, CloneUnderAllocationFailureThrowsAndLeavesSource) {
  for (const VolumeKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::unique_ptr<vBoundingVolume> v = kind.make();
    const std::vector<unsigned char> before = ValueBytes(*v);
    // Taken after make and ValueBytes, which may allocate themselves, so that only the failing
    // Clone lies between the two readings.
    const std::size_t allocated = SuccessfulAllocations();
    bool threw = false;
    {
      // One allocation is attempted in this scope, the clone's. The block must close before the
      // last step, which needs a Clone that succeeds.
      ScopedAllocationFailure fail(1);
      try {
        // The delete runs only if Clone returns after all; then the volume is freed, threw stays
        // false and the test fails below.
        delete v->Clone();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(SuccessfulAllocations(), allocated);
    EXPECT_EQ(ValueBytes(*v), before);
    EXPECT_EQ(v->GetBVType(), kind.type);
    // Memory is back: cloning works again.
    const std::unique_ptr<vBoundingVolume> clone(v->Clone());
    EXPECT_EQ(ValueBytes(*clone), before);
  }
}

// The program's own new and delete of a volume take and give back the kernel
// library's memory, as the library's clones do: on Windows the DLL deletes
// through the vtable what the program allocated, and vice versa.
TEST(BoundingVolumeInterface, VolumesTheProgramCreatesLiveOnTheKernelHeap) {
  const std::size_t allocated = SuccessfulAllocations();
  const std::size_t released = Deallocations();
  vBoundingVolume* sphere = new vSphereVolume(MakeSphere(1.0f, 2.0f, 3.0f, 4.0f));
  vBoundingVolume* box = new vBoxVolume(vTPoint3<float>(1.0f, 2.0f, 3.0f), vTPoint3<float>(0.5f, 1.0f, 2.0f));
  EXPECT_EQ(SuccessfulAllocations(), allocated + 2);
  delete sphere;
  delete box;
  EXPECT_EQ(Deallocations(), released + 2);
  {
    // Two allocations are attempted while this is alive: the nothrow new and the plain new.
    ScopedAllocationFailure fail(2);
    // A nothrow new that gets no memory yields null and skips the constructor. An operator new
    // declared in a class hides the global forms, so such a class must declare the nothrow and
    // placement forms too for these lines to compile.
    EXPECT_EQ(new (std::nothrow) vSphereVolume(MakeSphere(0.0f, 0.0f, 0.0f, 1.0f)), nullptr);
    bool threw = false;
    try {
      delete new vBoxVolume(vTPoint3<float>(0.0f, 0.0f, 0.0f), vTPoint3<float>(1.0f, 1.0f, 1.0f));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    EXPECT_TRUE(threw);
  }
  // Placement new takes nothing from the heap.
  alignas(vBoxVolume) unsigned char storage[sizeof(vBoxVolume)];
  const auto* placed = new (storage) vBoxVolume(vTPoint3<float>(1.0f, 1.0f, 1.0f), vTPoint3<float>(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(placed->GetBVType(), vBoundingVolume::eBox);
  // The storage is a local array, so the object is ended by an explicit destructor call; a delete
  // would hand stack memory to the heap.
  placed->~vBoxVolume();
  // Still the two volumes from the top: neither the failed news nor the placement new added to
  // either count.
  EXPECT_EQ(SuccessfulAllocations(), allocated + 2);
  EXPECT_EQ(Deallocations(), released + 2);
}

TEST(BoundingVolumeInterface, BaseAssignmentCopiesNothingAndKeepsTheClass) {
  vBoxVolume box(vTPoint3<float>(1.0f, 2.0f, 3.0f), vTPoint3<float>(4.0f, 5.0f, 6.0f));
  vSphereVolume sphere(MakeSphere(7.0f, 8.0f, 9.0f, 10.0f));
  // Differs from sphere in all four values, so a copy of even one component would show in the
  // bytes.
  vSphereVolume otherSphere(MakeSphere(-1.0f, -2.0f, -3.0f, -4.0f));
  const std::vector<unsigned char> boxBefore = ValueBytes(box);
  const std::vector<unsigned char> sphereBefore = ValueBytes(sphere);

  vBoundingVolume& boxAsBase = box;
  // The static type on the left picks the base's operator=, which knows no derived members.
  // Assignment never rewrites the vptr, so the box stays a box.
  vBoundingVolume& result = (boxAsBase = sphere);
  EXPECT_EQ(&result, &boxAsBase);
  EXPECT_EQ(box.GetBVType(), vBoundingVolume::eBox);
  EXPECT_EQ(typeid(boxAsBase), typeid(vBoxVolume));
  EXPECT_EQ(ValueBytes(box), boxBefore);

  // Even between two spheres, the base's assignment copies nothing.
  vBoundingVolume& sphereAsBase = sphere;
  sphereAsBase = otherSphere;
  EXPECT_EQ(ValueBytes(sphere), sphereBefore);
  EXPECT_EQ(typeid(sphereAsBase), typeid(vSphereVolume));
}

// ---- the sphere volume --------------------------------------------------------

TEST(SphereVolume, DefaultIsAllZeros) {
  const vSphereVolume v;
  // Compared by bits, so a default of -0 in any component would fail.
  EXPECT_TRUE(BitsEqual(v.sphere, MakeSphere(0.0f, 0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(v.IsNull());
}

// Every copy moves the four values bit for bit, whatever they are.
TEST(SphereVolume, EveryCopyIsBitExact) {
  const vTSphere<float> spheres[] = {
      MakeSphere(1.0f, 2.0f, 3.0f, 4.0f),
      MakeSphere(-0.0f, kSignallingNaN, FromBits(1u), -5.0f),            // -0, sNaN, subnormal, negative radius
      MakeSphere(kInf, -kInf, 1e30f, FromBits(0xffc12345u)),             // infinities, a NaN with payload
      MakeSphere(FromBits(0x807fffffu), 0.0f, -1e-30f, kSignallingNaN),  // sNaN radius
  };
  for (const vTSphere<float>& s : spheres) {
    const vSphereVolume constructed(s);
    EXPECT_TRUE(BitsEqual(constructed.sphere, s));

    vSphereVolume created;
    created.Create(s);
    EXPECT_TRUE(BitsEqual(created.sphere, s));

    const vSphereVolume copied(constructed);
    EXPECT_TRUE(BitsEqual(copied.sphere, s));

    // Filled with nines first, so a component that the assignment skipped would keep a value that
    // none of the samples contains.
    vSphereVolume assigned(MakeSphere(9.0f, 9.0f, 9.0f, 9.0f));
    vSphereVolume& result = (assigned = constructed);
    EXPECT_EQ(&result, &assigned);
    EXPECT_TRUE(BitsEqual(assigned.sphere, s));

    vTSphere<float> out = MakeSphere(7.0f, 7.0f, 7.0f, 7.0f);
    // The sevens in out serve the same end: ComputeSphere has to overwrite all four values.
    constructed.ComputeSphere(out);
    EXPECT_TRUE(BitsEqual(out, s));

    const std::unique_ptr<vBoundingVolume> clone(constructed.Clone());
    EXPECT_TRUE(BitsEqual(static_cast<const vSphereVolume&>(*clone).sphere, s));
  }
}

TEST(SphereVolume, IsNullOnlyForZeroRadiusWhateverTheCentre) {
  struct Case {
    float radius;
    bool null;
  };
  const Case cases[] = {
      {0.0f, true},  {-0.0f, true},         {1.0f, false}, {-1.0f, false},
      {kNaN, false}, {FromBits(1u), false}, {kInf, false}, {-FromBits(1u), false},
  };
  // Crossed with the eight radii this makes 32 volumes. The NaN and infinite centres would upset a
  // test that mixed the centre into its arithmetic. The subnormal radii must count as non-zero,
  // which fails if the processor treats subnormals as zero.
  const float centres[] = {0.0f, kNaN, kInf, -3.0f};
  for (const Case& c : cases) {
    for (float centre : centres) {
      const vSphereVolume v(MakeSphere(centre, centre, centre, c.radius));
      EXPECT_EQ(v.IsNull(), c.null) << "radius " << c.radius << ", centre " << centre;
    }
  }
}

TEST(SphereVolume, ClassifyByCases) {
  struct Case {
    vTSphere<float> sphere;
    vTPlane<float> plane;
    float expected;
    const char* why;
  };
  // Each expected value is n.c + d + r: the first row gives 2 - 5 + 1 = -2. The rows with 1e8 pin
  // the order of the additions, since floats near 1e8 are 8 apart. Adding the radius before d
  // would give 1e8 + 1 = 1e8, then 0 instead of 1.
  const Case cases[] = {
      {MakeSphere(0, 0, 2, 1), MakePlane(0, 0, 1, -5), -2.0f, "wholly on the far side"},
      {MakeSphere(0, 0, 2, 1), MakePlane(0, 0, 1, -3), 0.0f, "touching from the far side"},
      {MakeSphere(0, 0, 2, 1), MakePlane(0, 0, 1, 0), 3.0f, "on the near side"},
      {MakeSphere(0, 0, 1, 1), MakePlane(0, 0, 2, 0), 3.0f, "the normal's length is not divided out"},
      {MakeSphere(1e8f, -1e8f, 1, 0), MakePlane(1, 1, 1, 0), 1.0f, "x and y products cancel before z is added"},
      {MakeSphere(0, 0, 1e8f, 1), MakePlane(0, 0, 1, -1e8f), 1.0f, "d is added before the radius"},
      {MakeSphere(1e8f, 0, 0, 1), MakePlane(1, 0, 0, -1e8f), 1.0f, "d is added before the radius, on x"},
  };
  for (const Case& c : cases) {
    const vSphereVolume v(c.sphere);
    EXPECT_EQ(Bits(v.ClassifyBy(c.plane)), Bits(c.expected)) << c.why;
    // The reference is held to the same hand-worked values, because the random test below takes
    // its results as the truth.
    EXPECT_EQ(Bits(ReferenceSphereClassify(c.sphere, c.plane)), Bits(c.expected)) << c.why;
  }
}

TEST(SphereVolume, ClassifyByMatchesReferenceOverRandomOperands) {
  RandomFloats random(20261222u);
  for (int i = 0; i < 20000; ++i) {
    // C++ leaves the order of these four draws open, so case i may hold other operands under
    // another compiler. Both sides still receive the same s and p.
    const vTSphere<float> s = MakeSphere(random.Any(), random.Any(), random.Any(), random.Any());
    const vTPlane<float> p = MakePlane(random.Any(), random.Any(), random.Any(), random.Any());
    const float expected = ReferenceSphereClassify(s, p);
    const vSphereVolume v(s);
    const float got = v.ClassifyBy(p);
    // Fatal, so the first mismatch ends the run instead of reporting up to 20000 of them.
    ASSERT_TRUE(SameResult(got, expected)) << "case " << i << ": got " << got << ", expected " << expected;
    // Through the interface too.
    const vBoundingVolume& base = v;
    ASSERT_TRUE(SameResult(base.ClassifyBy(p), expected));
  }
}

}  // namespace
}  // namespace ostrel_test

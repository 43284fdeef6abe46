// Leak checks: every lifecycle path and every clone gives back the blocks it
// takes. Under valgrind (the check checks.leaks) each test also asks
// memcheck for a leak census before and after its loop, so a block that is
// kept but still reachable (a module parked in a static record, say) fails
// as well; outside valgrind the kernel library's heap counts the blocks.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <ostream>

#include "AllocationControl.h"
#include "OstrelKernel/TestSeam.h"
#include "OstrelMath/BoundingVolumes.h"
#include "OstrelMath/MathModule.h"

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define OSTREL_HAVE_MEMCHECK 1
#else
#define OSTREL_HAVE_MEMCHECK 0
#endif

namespace ostrel_test {
namespace {

using namespace QTR;

constexpr std::size_t kCycles = 1000;
const vModule::ModuleContext kContext{"leak test", 0};

bool UnderMemcheck() {
#if OSTREL_HAVE_MEMCHECK
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

// What memcheck finds on the heap right now; all zero outside valgrind.
// "lost" is definitely plus indirectly lost.
struct HeapCensus {
  unsigned long lostBytes = 0, possiblyLostBytes = 0, reachableBytes = 0, suppressedBytes = 0;
  unsigned long lostBlocks = 0, possiblyLostBlocks = 0, reachableBlocks = 0, suppressedBlocks = 0;
};

HeapCensus TakeCensus() {
  HeapCensus c;
#if OSTREL_HAVE_MEMCHECK
  if (RUNNING_ON_VALGRIND) {
    VALGRIND_DO_QUICK_LEAK_CHECK;  // counts only, no loss records
    VALGRIND_COUNT_LEAKS(c.lostBytes, c.possiblyLostBytes, c.reachableBytes, c.suppressedBytes);
    VALGRIND_COUNT_LEAK_BLOCKS(c.lostBlocks, c.possiblyLostBlocks, c.reachableBlocks, c.suppressedBlocks);
  }
#endif
  return c;
}

// Blocks taken from and given back to the kernel library's heap (where
// modules and volumes live) between construction and Stop().
class HeapDelta {
 public:
  HeapDelta() : census_(TakeCensus()), allocations_(SuccessfulAllocations()), deallocations_(Deallocations()) {}
  void Stop() {
    allocated = SuccessfulAllocations() - allocations_;
    released = Deallocations() - deallocations_;
    const HeapCensus now = TakeCensus();
    lostBlocks = long(now.lostBlocks) - long(census_.lostBlocks);
    possiblyLostBlocks = long(now.possiblyLostBlocks) - long(census_.possiblyLostBlocks);
    reachableBlocks = long(now.reachableBlocks) - long(census_.reachableBlocks);
    reachableBytes = long(now.reachableBytes) - long(census_.reachableBytes);
  }
  std::size_t allocated = 0, released = 0;
  long lostBlocks = 0, possiblyLostBlocks = 0, reachableBlocks = 0, reachableBytes = 0;

 private:
  HeapCensus census_;
  std::size_t allocations_, deallocations_;
};

void ExpectNothingKept(const HeapDelta& delta) {
  EXPECT_EQ(delta.released, delta.allocated);
  EXPECT_EQ(delta.lostBlocks, 0);
  EXPECT_EQ(delta.possiblyLostBlocks, 0);
  EXPECT_EQ(delta.reachableBlocks, 0);
}

// ---- lifecycle ---------------------------------------------------------------

// One cycle from Empty back to Empty; returns the number of results that
// were not the expected ones. No gtest macro inside: gtest allocates.
struct LifecycleCycle {
  const char* name;
  int (*run)();
};

int PlainCycle() {
  int wrong = 0;
  wrong += vMathModule::Initialize(kContext) != S_OK;
  wrong += vMathModule::Clean() != S_OK;
  wrong += vMathModule::Terminate() != S_OK;
  return wrong;
}

int CycleWithFailingTerminate() {
  int wrong = 0;
  wrong += vMathModule::Initialize(kContext) != S_OK;
  KernelTestSeam::ForceTerminateResult(E_FAIL);
  wrong += vMathModule::Terminate() != E_FAIL;  // the module stays
  KernelTestSeam::ClearForcedResults();
  wrong += vMathModule::Terminate() != S_OK;
  return wrong;
}

int CycleWithFailingClean() {
  int wrong = 0;
  wrong += vMathModule::Initialize(kContext) != S_OK;
  KernelTestSeam::ForceCleanResult(E_FAIL);
  wrong += vMathModule::Clean() != E_FAIL;
  KernelTestSeam::ClearForcedResults();
  wrong += vMathModule::Terminate() != S_OK;
  return wrong;
}

int CycleWithAllocationFailure() {
  int wrong = 0;
  {
    const ScopedAllocationFailure fail(1);
    wrong += vMathModule::Initialize(kContext) != E_OUTOFMEMORY;
  }
  wrong += vMathModule::Initialize(kContext) != S_OK;
  wrong += vMathModule::Initialize(kContext) != ERROR_ALREADY_INITIALIZED;
  wrong += vMathModule::Terminate() != S_OK;
  return wrong;
}

void PrintTo(const LifecycleCycle& cycle, std::ostream* os) { *os << cycle.name; }

class LeakLifecycleTest : public ::testing::TestWithParam<LifecycleCycle> {};

TEST_P(LeakLifecycleTest, ThousandCyclesGiveBackEveryModule) {
  KernelTestSeam::ClearForcedResults();
  ASSERT_FALSE(vMathModule::IsInitialized());
  HeapDelta delta;
  int wrong = 0;
  for (std::size_t i = 0; i < kCycles; ++i) wrong += GetParam().run();
  delta.Stop();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(vMathModule::IsInitialized());
  EXPECT_GE(delta.allocated, kCycles);  // each cycle made a new module
  ExpectNothingKept(delta);
}

INSTANTIATE_TEST_SUITE_P(Cycles, LeakLifecycleTest,
                         ::testing::Values(LifecycleCycle{"Plain", &PlainCycle},
                                           LifecycleCycle{"FailingTerminate", &CycleWithFailingTerminate},
                                           LifecycleCycle{"FailingClean", &CycleWithFailingClean},
                                           LifecycleCycle{"AllocationFailure", &CycleWithAllocationFailure}),
                         [](const ::testing::TestParamInfo<LifecycleCycle>& info) { return info.param.name; });

// ---- clones ------------------------------------------------------------------

struct VolumeCase {
  const char* name;
  vBoundingVolume* (*make)();  // a heap volume with some values
};

vBoundingVolume* MakeSphere() { return new vSphereVolume(vTSphere<float>({1.0f, -2.0f, 3.0f}, 4.0f)); }
vBoundingVolume* MakeBox() {
  return new vBoxVolume(vTPoint3<float>(1.0f, 2.0f, 3.0f), vTPoint3<float>(0.5f, 1.0f, 2.0f));
}

void PrintTo(const VolumeCase& volume, std::ostream* os) { *os << volume.name; }

class LeakCloneTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(LeakCloneTest, ThousandClonesAreReleasedThroughTheBase) {
  vBoundingVolume* source = GetParam().make();
  const vBoundingVolume::EBVType type = source->GetBVType();
  HeapDelta delta;
  int wrong = 0;
  for (std::size_t i = 0; i < kCycles; ++i) {
    vBoundingVolume* clone = source->Clone();
    vBoundingVolume* cloneOfClone = clone->Clone();
    wrong += clone->GetBVType() != type;
    wrong += cloneOfClone->GetBVType() != type;
    delete clone;  // through the virtual destructor of vBoundingVolume
    delete cloneOfClone;
  }
  delta.Stop();
  delete source;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(delta.allocated, 2 * kCycles);
  ExpectNothingKept(delta);
}

TEST_P(LeakCloneTest, FailedCloneThrowsAndKeepsNothing) {
  vBoundingVolume* source = GetParam().make();
  HeapDelta delta;
  int thrown = 0;
  for (std::size_t i = 0; i < kCycles; ++i) {
    const ScopedAllocationFailure fail(1);
    try {
      delete source->Clone();
    } catch (const std::bad_alloc&) {
      ++thrown;
    }
  }
  delta.Stop();
  delete source;
  EXPECT_EQ(thrown, int(kCycles));
  ExpectNothingKept(delta);
}

INSTANTIATE_TEST_SUITE_P(Volumes, LeakCloneTest,
                         ::testing::Values(VolumeCase{"Sphere", &MakeSphere}, VolumeCase{"Box", &MakeBox}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) { return info.param.name; });

// ---- the Failed state --------------------------------------------------------

// After a failed base _Initialize the module object stays recorded in s_Data
// for the rest of the process: that is the one block the library keeps by
// design. The state is final, so this test runs only in a process of its own
// (ctest runs every test alone; checks.leaks_failed_state runs it apart) and
// skips when other tests share the process. Under memcheck the census says
// exactly which block stays: one, reachable, of sizeof(vMathModule) bytes.
TEST(LeakFailedState, FailedInitializeKeepsExactlyTheModule) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
    GTEST_SKIP() << "leaves the module Failed for the process: run alone, --gtest_filter=LeakFailedState.*";
  ASSERT_FALSE(vMathModule::IsInitialized());
  HeapDelta delta;
  KernelTestSeam::ForceInitializeResult(E_FAIL);
  const vResult failed = vMathModule::Initialize(kContext);
  KernelTestSeam::ClearForcedResults();
  int wrong = 0;
  for (std::size_t i = 0; i < kCycles; ++i) {
    wrong += vMathModule::Initialize(kContext) != E_POINTER;  // allocates nothing
    wrong += vMathModule::Clean() != E_UNEXPECTED;
    wrong += vMathModule::Terminate() != E_UNEXPECTED;
  }
  delta.Stop();

  EXPECT_EQ(failed, E_FAIL);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(vMathModule::IsInitialized());
  EXPECT_EQ(delta.allocated, 1u);
  EXPECT_EQ(delta.released, 0u);
  EXPECT_EQ(delta.lostBlocks, 0);
  EXPECT_EQ(delta.possiblyLostBlocks, 0);
  if (UnderMemcheck()) {
    EXPECT_EQ(delta.reachableBlocks, 1);
    EXPECT_EQ(delta.reachableBytes, long(sizeof(vMathModule)));
  }
}

}  // namespace
}  // namespace ostrel_test

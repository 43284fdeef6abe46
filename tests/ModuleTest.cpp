// vMathModule: the lifecycle as a table of call sequences, the hooks and
// their virtual slots.
//
// The module record is process-wide and the Failed state is final, so every
// row of the table runs in a child process that starts from Empty; the
// parent never touches the record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationControl.h"
#include "OstrelKernel/TestSeam.h"
#include "OstrelMath/MathModule.h"
#include "OstrelMath/Matrix44.h"
#include "OstrelMath/StreamedActivation.h"
#include "kernels/KernelSets.h"
#include "support/KernelSetTest.h"
#include "support/ProcessorFeatures.h"
#include "support/ScopedKernelSet.h"
#include "support/VtableSlot.h"

namespace ostrel_test {
namespace {

using QTR::vMathModule;
using QTR::vModule;
using QTR::vResult;
namespace seam = QTR::KernelTestSeam;

// ---- access to the private record, without help from the library -----------
// An explicit instantiation may name a private member; the friend function
// defined by it hands the address out.
using StaticDataGetter = vModule::StaticData& (*)();
StaticDataGetter StaticDataAccess();
template <StaticDataGetter Getter>
struct ExposeStaticData {
  friend StaticDataGetter StaticDataAccess() { return Getter; }
};
template struct ExposeStaticData<&vMathModule::_GetStaticData>;

vModule::StaticData& Record() { return StaticDataAccess()(); }

// ---- the state machine -------------------------------------------------------

enum class Op {
  kInitialize,
  kInitializeWithoutMemory,  // Initialize while every allocation fails
  kTerminate,
  kClean,
  kLiftForcedResults,    // the base reports its own results again
  kRecordWithoutModule,  // writes "initialised, no module" into the record
};

struct Step {
  Op op;
  vResult expected;    // result of the call (unused for the two setup steps)
  bool reachesBase;    // the base's _Initialize, _Terminate or _OnClean runs
  bool changesRecord;  // pModule or bInitialized differ afterwards
};

struct Row {
  const char* name;
  std::optional<vResult> forceInitialize, forceTerminate, forceClean;
  std::vector<Step> steps;
  bool endInitialized;
  bool endModuleRecorded;
  std::size_t modulesCreated;  // successful allocations during the row
  std::size_t modulesAlive;    // of these, not freed at the end
};

constexpr vResult kBaseFailure = QTR::E_FAIL;
constexpr vResult kOtherBaseFailure = static_cast<vResult>(0x80070057u);  // an invalid-argument code
constexpr vResult kMostNegative = INT32_MIN;
const QTR::vModule::ModuleContext kContext{"module_tests", 0};

const char* OpName(Op op) {
  switch (op) {
    case Op::kInitialize:
      return "Initialize";
    case Op::kInitializeWithoutMemory:
      return "Initialize (no memory)";
    case Op::kTerminate:
      return "Terminate";
    case Op::kClean:
      return "Clean";
    case Op::kLiftForcedResults:
      return "lift forced results";
    case Op::kRecordWithoutModule:
      return "record without module";
  }
  return "?";
}

unsigned BaseCalls(Op op) {
  switch (op) {
    case Op::kInitialize:
    case Op::kInitializeWithoutMemory:
      return seam::InitializeCalls();
    case Op::kTerminate:
      return seam::TerminateCalls();
    case Op::kClean:
      return seam::CleanCalls();
    default:
      return 0;
  }
}

// Runs one row from Empty and exits the process: 0 when every check held.
// Reports on stderr and allocates nothing itself between the counts.
[[noreturn, maybe_unused]] void RunRowAndExit(const Row& row) {
  int failures = 0;
  auto fail = [&failures](const char* what, long long expected, long long actual) {
    std::fprintf(stderr, "%s: expected %lld, got %lld\n", what, expected, actual);
    ++failures;
  };

  if (Record().pModule != nullptr || Record().bInitialized) fail("start state is Empty", 0, 1);
  seam::ClearForcedResults();
  if (row.forceInitialize) seam::ForceInitializeResult(*row.forceInitialize);
  if (row.forceTerminate) seam::ForceTerminateResult(*row.forceTerminate);
  if (row.forceClean) seam::ForceCleanResult(*row.forceClean);

  const std::size_t allocationsBefore = SuccessfulAllocations();
  const std::size_t deallocationsBefore = Deallocations();

  for (std::size_t i = 0; i < row.steps.size(); ++i) {
    const Step& step = row.steps[i];
    const vModule* moduleBefore = Record().pModule;
    const bool initializedBefore = Record().bInitialized;
    const unsigned callsBefore = BaseCalls(step.op);
    vResult result = 0;
    switch (step.op) {
      case Op::kInitialize:
        result = vMathModule::Initialize(kContext);
        break;
      case Op::kInitializeWithoutMemory: {
        ScopedAllocationFailure noMemory;
        result = vMathModule::Initialize(kContext);
        break;
      }
      case Op::kTerminate:
        result = vMathModule::Terminate();
        break;
      case Op::kClean:
        result = vMathModule::Clean();
        break;
      case Op::kLiftForcedResults:
        seam::ClearForcedResults();
        continue;
      case Op::kRecordWithoutModule:
        Record().pModule = nullptr;
        Record().bInitialized = true;
        continue;
    }
    std::fprintf(stderr, "step %zu: %s -> %d\n", i, OpName(step.op), static_cast<int>(result));
    if (result != step.expected) fail("  result", step.expected, result);
    if (BaseCalls(step.op) - callsBefore != (step.reachesBase ? 1u : 0u))
      fail("  base calls", step.reachesBase ? 1 : 0, BaseCalls(step.op) - callsBefore);
    const bool changed = Record().pModule != moduleBefore || Record().bInitialized != initializedBefore;
    if (changed != step.changesRecord) fail("  record changed", step.changesRecord, changed);
    if (vMathModule::IsInitialized() != Record().bInitialized) fail("  IsInitialized is the flag", 1, 0);
  }

  const std::size_t created = SuccessfulAllocations() - allocationsBefore;
  const std::size_t freed = Deallocations() - deallocationsBefore;
  if (vMathModule::IsInitialized() != row.endInitialized)
    fail("end: IsInitialized", row.endInitialized, !row.endInitialized);
  if ((Record().pModule != nullptr) != row.endModuleRecorded)
    fail("end: module recorded", row.endModuleRecorded, !row.endModuleRecorded);
  if (created != row.modulesCreated) fail("end: modules created", row.modulesCreated, created);
  if (created - freed != row.modulesAlive) fail("end: modules alive", row.modulesAlive, created - freed);

  std::fflush(stderr);
  std::_Exit(failures == 0 ? 0 : 1);
}

// clang-format off
const Row kRows[] = {
    {"FreshModuleIsNotInitialized", {}, {}, {},
     {{Op::kClean, QTR::E_UNEXPECTED, false, false},
      {Op::kTerminate, QTR::E_UNEXPECTED, false, false}},
     false, false, 0, 0},
    {"FullLifecycle", {}, {}, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kClean, 0, true, false},
      {Op::kTerminate, 0, true, true},
      {Op::kClean, QTR::E_UNEXPECTED, false, false},
      {Op::kTerminate, QTR::E_UNEXPECTED, false, false}},
     false, false, 1, 0},
    {"SecondInitializeKeepsTheFirstModule", {}, {}, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kInitialize, QTR::ERROR_ALREADY_INITIALIZED, false, false}},
     true, true, 1, 1},
    {"InitializeAfterTerminateCreatesANewModule", {}, {}, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kTerminate, 0, true, true},
      {Op::kInitialize, 0, true, true}},
     true, true, 2, 1},
    {"BaseInitializeFailureIsPassedOnAndFinal", kBaseFailure, {}, {},
     {{Op::kInitialize, kBaseFailure, true, true},
      {Op::kClean, QTR::E_UNEXPECTED, false, false},
      {Op::kTerminate, QTR::E_UNEXPECTED, false, false},
      {Op::kLiftForcedResults, 0, false, false},
      {Op::kInitialize, QTR::E_POINTER, false, false},
      {Op::kClean, QTR::E_UNEXPECTED, false, false},
      {Op::kTerminate, QTR::E_UNEXPECTED, false, false},
      {Op::kInitialize, QTR::E_POINTER, false, false}},
     false, true, 1, 1},
    {"MostNegativeBaseInitializeCodeIsPassedOn", kMostNegative, {}, {},
     {{Op::kInitialize, kMostNegative, true, true},
      {Op::kInitialize, QTR::E_POINTER, false, false}},
     false, true, 1, 1},
    {"PositiveBaseInitializeResultBecomesZero", 1, {}, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kInitialize, QTR::ERROR_ALREADY_INITIALIZED, false, false}},
     true, true, 1, 1},
    {"AllocationFailureThenSuccess", {}, {}, {},
     {{Op::kInitializeWithoutMemory, QTR::E_OUTOFMEMORY, false, false},
      {Op::kClean, QTR::E_UNEXPECTED, false, false},
      {Op::kInitialize, 0, true, true}},
     true, true, 1, 1},
    {"FailedTerminateKeepsTheModuleAndIsRetried", {}, kOtherBaseFailure, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kTerminate, kOtherBaseFailure, true, false},
      {Op::kTerminate, kOtherBaseFailure, true, false},
      {Op::kClean, 0, true, false},
      {Op::kLiftForcedResults, 0, false, false},
      {Op::kTerminate, 0, true, true}},
     false, false, 1, 0},
    {"PositiveBaseTerminateResultBecomesZero", {}, 1, {},
     {{Op::kInitialize, 0, true, true},
      {Op::kTerminate, 0, true, true}},
     false, false, 1, 0},
    {"BaseCleanFailureIsPassedOn", {}, {}, kBaseFailure,
     {{Op::kInitialize, 0, true, true},
      {Op::kClean, kBaseFailure, true, false},
      {Op::kTerminate, 0, true, true}},
     false, false, 1, 0},
    {"PositiveBaseCleanResultBecomesZero", {}, {}, 1247,
     {{Op::kInitialize, 0, true, true},
      {Op::kClean, 0, true, false}},
     true, true, 1, 1},
    {"InitialisedRecordWithoutModuleAnswersEPointer", {}, {}, {},
     {{Op::kRecordWithoutModule, 0, false, false},
      {Op::kClean, QTR::E_POINTER, false, false},
      {Op::kTerminate, QTR::E_POINTER, false, false},
      {Op::kInitialize, QTR::ERROR_ALREADY_INITIALIZED, false, false}},
     true, false, 0, 0},
};
// clang-format on

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class ModuleLifecycle : public ::testing::TestWithParam<Row> {};

TEST_P(ModuleLifecycle, CallSequenceFromEmpty) {
  const Row& row = GetParam();
#if GTEST_HAS_DEATH_TEST
  EXPECT_EXIT(RunRowAndExit(row), ::testing::ExitedWithCode(0), "") << row.name;
#else
  GTEST_SKIP() << "no child processes here (WebAssembly): row " << row.name << " needs a fresh process";
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, ModuleLifecycle, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(ModuleRecord, EmptyInThisProcess) {
  // The parent process never initialises the module.
  EXPECT_EQ(Record().pModule, nullptr);
  EXPECT_FALSE(Record().bInitialized);
  EXPECT_FALSE(vMathModule::IsInitialized());
}

// ---- the hooks ----------------------------------------------------------------

// Reaches the protected constructor and hooks; never recorded in s_Data.
class HookProbe : public vMathModule {
 public:
  HookProbe() = default;
  using vMathModule::_Clean;
  using vMathModule::_CreateDefaultResources;
  using vMathModule::_CreateSingletons;
  using vMathModule::_DestroyDefaultResources;
  using vMathModule::_DestroySingletons;
  using vMathModule::_EnableStreamedImplementation;
  using vMathModule::_LoadStatic;
};

using Hook = vResult (vMathModule::*)();

struct HookSlot {
  const char* name;
  Hook hook;
  std::ptrdiff_t byteOffset;  // in the vtable, after the two destructor entries
};

const HookSlot kHookSlots[] = {
    {"_LoadStatic", &HookProbe::_LoadStatic, 16},
    {"_CreateSingletons", &HookProbe::_CreateSingletons, 24},
    {"_CreateDefaultResources", &HookProbe::_CreateDefaultResources, 32},
    {"_DestroySingletons", &HookProbe::_DestroySingletons, 40},
    {"_DestroyDefaultResources", &HookProbe::_DestroyDefaultResources, 48},
    {"_EnableStreamedImplementation", &HookProbe::_EnableStreamedImplementation, 56},
    {"_Clean", &HookProbe::_Clean, 64},
};

TEST(ModuleHooks, VirtualSlotsFollowTheBaseDeclarationOrder) {
  for (const HookSlot& slot : kHookSlots) EXPECT_TRUE(IsVirtualAtSlot(slot.hook, slot.byteOffset)) << slot.name;
}

TEST(ModuleHooks, EveryHookReturnsZero) {
  HookProbe probe;
  for (const HookSlot& slot : kHookSlots) EXPECT_EQ((probe.*slot.hook)(), 0) << slot.name;
  EXPECT_FALSE(vMathModule::IsInitialized()) << "a hook touched the record";
}

// The hook puts the default kernels behind the unaligned float and double
// products and leaves every other pointer as it is. Pointers only: nothing is
// called, so this holds on a processor without AVX too.
TEST(ModuleHooks, EnableStreamedImplementationRestoresTheDefaultUnalignedProducts) {
  using QTR::kernels::CurrentBindings;
  using QTR::kernels::kDefaultSet;
  HookProbe probe;
  {
    const ScopedKernelSet bound(kDefaultSet);
    EXPECT_EQ(probe._EnableStreamedImplementation(), 0);
    EXPECT_TRUE(SameBindings(CurrentBindings(), kDefaultSet)) << "from the default kernels";
  }
  const ScopedKernelSet bound(SetBoundWithAVX());
  EXPECT_EQ(probe._EnableStreamedImplementation(), 0);
  QTR::kernels::KernelSet expected = SetBoundWithAVX();
  expected.name = "the AVX set with the default unaligned products";
  expected.productF = kDefaultSet.productF;
  expected.productD = kDefaultSet.productD;
  EXPECT_TRUE(SameBindings(CurrentBindings(), expected)) << "from the AVX kernels";

  QTR::vStreamedActivation::DisableStreamedVersion();
  EXPECT_TRUE(SameBindings(CurrentBindings(), kDefaultSet)) << "DisableStreamedVersion after the hook";
}

// A host that switches to AVX before Initialize: the framework's hook, run by
// Initialize, puts the default unaligned products back and leaves every other
// pointer on AVX; switching again after Initialize binds the whole AVX set.
// The processor is told to report AVX, and nothing is called through the
// pointers, so this holds on a processor without AVX too. Initialize changes
// the process-wide record, so the sequence runs in a child process.
[[noreturn, maybe_unused]] void SwitchBeforeInitializeAndExit() {
  using QTR::kernels::CurrentBindings;
  using QTR::kernels::kDefaultSet;
  const QTR::kernels::KernelSet& withAVX = SetBoundWithAVX();
  int failures = 0;
  auto expect = [&failures](const ::testing::AssertionResult& same, const char* when) {
    if (!same) {
      std::fprintf(stderr, "%s: %s\n", when, same.message());
      ++failures;
    }
  };
  seam::ForceCpuFeatures(QTR::kCPUFeatureAVX);
  QTR::vStreamedActivation::EnableStreamedVersion();
  expect(SameBindings(CurrentBindings(), withAVX), "EnableStreamedVersion before Initialize");
  if (vMathModule::Initialize(kContext) != 0) ++failures;
  QTR::kernels::KernelSet expected = withAVX;
  expected.name = "the AVX set with the default unaligned products";
  expected.productF = kDefaultSet.productF;
  expected.productD = kDefaultSet.productD;
  expect(SameBindings(CurrentBindings(), expected), "after Initialize");
  QTR::vStreamedActivation::EnableStreamedVersion();
  expect(SameBindings(CurrentBindings(), withAVX), "EnableStreamedVersion after Initialize");
  std::fflush(stderr);
  std::_Exit(failures == 0 ? 0 : 1);
}

TEST(ModuleHooks, InitializeAfterTheSwitchPutsTheDefaultUnalignedProductsBack) {
#if GTEST_HAS_DEATH_TEST
  EXPECT_EXIT(SwitchBeforeInitializeAndExit(), ::testing::ExitedWithCode(0), "");
#else
  GTEST_SKIP() << "no child processes here (WebAssembly): the switch needs a fresh process";
#endif
}

}  // namespace
}  // namespace ostrel_test

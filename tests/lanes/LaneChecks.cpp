// The lane checks of one backend (LaneChecks.h), compiled with that
// backend's flags and OSTREL_LANE_CHECKS_ENTRY naming the entry point.
#include "lanes/LaneChecks.h"

namespace ostrel_test {
namespace lane_checks {

int OSTREL_LANE_CHECKS_ENTRY(Report report, void* context) { return RunAll(report, context); }

}  // namespace lane_checks
}  // namespace ostrel_test

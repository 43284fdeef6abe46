// Command line of the demo host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Picking.h"

namespace ostrel_demo {

struct DemoOptions {
  std::size_t boxes = 100000;
  std::uint64_t seed = 20240601;
  std::string svgPath = "demo-scene.svg";
  bool help = false;
  bool kernels = false;                                // also print which kernel each pointer of the table holds
  float pickX = kDefaultPickX, pickY = kDefaultPickY;  // the pixel picked
};

constexpr std::size_t kMaxBoxes = 10000000;

/// Fills `options` from argv. On a bad argument returns false and says why in
/// `problem`.
bool ParseOptions(int argc, char** argv, DemoOptions& options, std::string& problem);

/// The one-line usage text (no newline).
const char* UsageLine();

}  // namespace ostrel_demo

#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace ostrel_demo {
namespace {

// Whole-string unsigned decimal; rejects signs, blanks, trailing text and overflow.
bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = parsed;
  return true;
}

}  // namespace

const char* UsageLine() { return "usage: ostrel-demo [--boxes N] [--seed N] [--svg PATH] [--kernels] [--help]"; }

bool ParseOptions(int argc, char** argv, DemoOptions& options, std::string& problem) {
  const auto fail = [&problem](const std::string& why) {
    problem = why;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    std::string value;
    bool hasValue = false;
    const std::size_t equals = name.find('=');
    if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      if (hasValue) return fail("--help takes no value");
      options.help = true;
      continue;
    }
    if (name == "--kernels") {
      if (hasValue) return fail("--kernels takes no value");
      options.kernels = true;
      continue;
    }
    if (name != "--boxes" && name != "--seed" && name != "--svg") {
      return fail("unknown argument '" + std::string(argv[i]) + "'");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return fail(name + " needs a value");
      value = argv[++i];
    }
    std::uint64_t number = 0;
    if (name == "--svg") {
      if (value.empty()) return fail("--svg needs a path");
      options.svgPath = value;
    } else if (!ParseUnsigned(value, number)) {
      return fail(name + " needs a whole number, not '" + value + "'");
    } else if (name == "--boxes") {
      if (number < 1 || number > kMaxBoxes) return fail("--boxes must be from 1 to " + std::to_string(kMaxBoxes));
      options.boxes = static_cast<std::size_t>(number);
    } else {
      options.seed = number;
    }
  }
  return true;
}

}  // namespace ostrel_demo

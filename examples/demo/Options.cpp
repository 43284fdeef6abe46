/*
 * Turns argv into DemoOptions, stopping at the first argument it can't accept. ParseOptions splits
 * each argument into a name and a value and leaves numbers and pixels to two helpers, which accept
 * a text only if it parses to its end. Fields are written as arguments are met: an option not
 * named keeps the caller's value, a repeated one takes its last, and a failed parse can leave
 * earlier ones changed.
 */
#include "Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace ostrel_demo {
namespace {

// Whole-string unsigned decimal; rejects signs, blanks, trailing text and overflow.
bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
  // strtoull itself would skip blanks and take a sign, wrapping "-1" to a huge value, so the first
  // character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  // strtoull sets errno on overflow but doesn't clear it on success; a stale error would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = parsed;
  return true;
}

// "X,Y": two decimal numbers, a pixel of the view: 0 <= X < kViewWidth, 0 <= Y < kViewHeight.
bool ParsePixel(const std::string& text, float& x, float& y) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  double values[2];
  const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int k = 0; k < 2; ++k) {
    // strtod also takes signs, "inf" and "nan". Asking for a digit or dot first is what keeps both
    // values from being negative, as only the upper bounds are tested below.
    if (parts[k].empty() || !(std::isdigit(static_cast<unsigned char>(parts[k][0])) || parts[k][0] == '.'))
      return false;
    char* end = nullptr;
    values[k] = std::strtod(parts[k].c_str(), &end);
    if (*end != '\0') return false;
  }
  if (!(values[0] < kViewWidth && values[1] < kViewHeight)) return false;  // also refuses NaN
  x = static_cast<float>(values[0]);
  y = static_cast<float>(values[1]);
  return true;
}

}  // namespace

const char* UsageLine() {
  return "usage: ostrel-demo [--boxes N] [--seed N] [--svg PATH] [--pick X,Y] [--kernels] [--help]";
}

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
      // The first '=' splits, so --svg=a=b gives the path a=b.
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
    // Tested before a value is fetched, while argv[i] is still this argument.
    if (name != "--boxes" && name != "--seed" && name != "--svg" && name != "--pick") {
      return fail("unknown argument '" + std::string(argv[i]) + "'");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return fail(name + " needs a value");
      // Taken whatever it looks like; stepping i keeps the loop from reading it again as an
      // option.
      value = argv[++i];
    }
    std::uint64_t number = 0;
    if (name == "--pick") {
      if (!ParsePixel(value, options.pickX, options.pickY))
        return fail("--pick needs a pixel X,Y of the " + std::to_string(static_cast<int>(kViewWidth)) + "x" +
                    std::to_string(static_cast<int>(kViewHeight)) + " view, not '" + value + "'");
    } else if (name == "--svg") {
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

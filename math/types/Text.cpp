// Text of the value types: numbers as the shortest decimal that reads back
// (std::to_chars, no locale) or the exact hexadecimal form (written here from
// the bits, so it is the same text everywhere), and the composite forms
// Text.h lists.
#include "OstrelMath/Text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <system_error>

#include "Bits.h"

namespace QTR {
namespace {

// The significand field and the sign of a float or double.
inline std::uint64_t PayloadOf(float x) { return bits::Bits(x) & 0x7fffffu; }
inline std::uint64_t PayloadOf(double x) { return bits::Bits(x) & 0xfffffffffffffULL; }
inline bool SignOf(float x) { return (bits::Bits(x) >> 31) != 0; }
inline bool SignOf(double x) { return (bits::Bits(x) >> 63) != 0; }
// The last parameter has no name because only its type matters: Parse passes T() to pick the
// overload. The payload must be non-zero and fit PayloadMask, since zero gives an infinity and a
// larger value runs into the exponent bits. Payload 0x400000 without a sign gives the bits
// 0x7fc00000.
inline float NaNWith(bool negative, std::uint64_t payload, float) {
  return bits::FromBits((negative ? 0x80000000u : 0u) | 0x7f800000u | static_cast<std::uint32_t>(payload));
}
inline double NaNWith(bool negative, std::uint64_t payload, double) {
  return bits::DoubleFromBits((negative ? 0x8000000000000000ULL : 0u) | 0x7ff0000000000000ULL | payload);
}
// The argument serves only for its type, as in NaNWith. Parse uses the mask both as the largest
// payload it accepts and to tell float from double.
constexpr std::uint64_t PayloadMask(float) { return 0x7fffffu; }
constexpr std::uint64_t PayloadMask(double) { return 0xfffffffffffffULL; }

// Integers by hand: the standard library's integer templates would become
// weak exports of the library.
void AppendInteger(std::string& out, std::uint64_t x, unsigned base) {
  // 64 bits take at most 20 digits in base 10 and 16 in base 16, the two bases used here.
  char digits[24];
  char* last = digits + sizeof digits;
  char* first = last;
  // Digits come out lowest first, so they are written backwards from the end of the buffer. The
  // test stands at the end so that 0 still gives one digit.
  do {
    *--first = "0123456789abcdef"[x % base];
    x /= base;
  } while (x != 0);
  out.append(first, last);
}

// The hexadecimal digits [first, last) as a number; false for none, another
// character, or more than 64 bits.
bool ParseHex(const char* first, const char* last, std::uint64_t& x) {
  // Sixteen digits are exactly 64 bits, so the sum below cannot overflow. Leading zeros count
  // towards the limit.
  if (first == last || last - first > 16) return false;
  std::uint64_t value = 0;
  for (; first != last; ++first) {
    const char c = *first;
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  // Written only once every character has been accepted; a failed call leaves x as it was.
  x = value;
  return true;
}

// The exact hexadecimal form of a finite magnitude, from its bits: 1.hhh for
// a normal number, 0.hhh times the smallest normal power for a subnormal
// one, trailing zero digits dropped ("1.8p+1", "0.000002p-126", "0p+0").
void AppendHexMagnitude(std::string& out, std::uint64_t field, int exponentField, int fieldBits, int bias) {
  // The field is shifted up to fill whole hexadecimal digits: 23 bits take 6 digits and a shift of
  // 1, 52 bits take 13 digits and no shift.
  const int digits = (fieldBits + 3) / 4;
  std::uint64_t fraction = field << (4 * digits - fieldBits);
  int exponent = exponentField - bias;
  // An exponent field of 0 means no implicit leading 1. A subnormal has the exponent of the
  // smallest normal number, 1 - bias (-126 for float), and zero is given exponent 0 by convention.
  if (exponentField == 0) {
    out += '0';
    exponent = field == 0 ? 0 : 1 - bias;
  } else {
    out += '1';
  }
  // For 1.5f the field 0x400000 becomes 0x800000; five zero digits are dropped and ".8" remains.
  // The test for zero is also what makes the inner loop end.
  if (fraction != 0) {
    out += '.';
    int count = digits;
    while ((fraction & 0xf) == 0) {
      fraction >>= 4;
      --count;
    }
    // count went down only for dropped trailing digits, so leading zeros are still written: field
    // 1 of a float becomes 2 after the shift and prints as 000002.
    for (int k = count - 1; k >= 0; --k) out += "0123456789abcdef"[(fraction >> (4 * k)) & 0xf];
  }
  out += 'p';
  out += exponent < 0 ? '-' : '+';
  AppendInteger(out, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 10);
}
// The sign bit is masked away here, so the caller has to write the minus itself.
void AppendHex(std::string& out, float x) {
  const std::uint32_t b = bits::Bits(x);
  AppendHexMagnitude(out, b & 0x7fffffu, static_cast<int>((b >> 23) & 0xff), 23, 127);
}
void AppendHex(std::string& out, double x) {
  const std::uint64_t b = bits::Bits(x);
  AppendHexMagnitude(out, b & 0xfffffffffffffULL, static_cast<int>((b >> 52) & 0x7ff), 52, 1023);
}

// The shortest decimal that reads back: std::to_chars where the standard
// library has its floating-point forms; elsewhere (Emscripten's) the fewest
// significant digits of %g that strtod reads back to the same value.
#if defined(__cpp_lib_to_chars)
template <typename T>
void AppendShortest(std::string& out, T x) {
  // Ample room: the shortest form of a double, such as -2.2250738585072014e-308, takes 24
  // characters.
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  out.append(text, r.ptr);
}
#else
// As std::to_chars does: the fewest significant digits that read back, in
// the shorter of the fixed and the scientific forms (fixed on a tie), each
// correctly rounded.
template <typename T>
void AppendShortest(std::string& out, T x) {
  char scientific[64];
  const int most = std::numeric_limits<T>::max_digits10;
  int digits = 1;
  // max_digits10 (9 for float, 17 for double) is enough for every value to read back, so the last
  // round is accepted without a test and digits never passes most.
  for (; digits <= most; ++digits) {
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(x));
    if (digits == most || static_cast<T>(std::strtod(scientific, nullptr)) == x) break;
  }
  // An infinity prints as "inf" without an exponent, so e is null and the exponent counts as 0.
  const char* e = std::strchr(scientific, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  // The decimals that show the same significant digits in fixed form. 1234.5 has 5 digits and
  // exponent 3, hence 1 decimal; 0.001 has 1 digit and exponent -3, hence 3 decimals.
  const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
  // The largest double has 309 digits before the point and the smallest ones need a little over
  // 320 decimals, so both ends of the range fit.
  char fixed[400];
  std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(x));
  out += std::strlen(fixed) <= std::strlen(scientific) ? fixed : scientific;
}
#endif

// NaN is handled first, then finite values in exact form; everything left, infinities in either
// mode included, goes to AppendShortest, which writes its own sign.
template <typename T>
void AppendNumber(std::string& out, T x, bool exact) {
  // Taken from the sign bit, since x < 0 would miss both -0.0 and a NaN with its sign set.
  const bool negative = SignOf(x);
  if (x != x) {
    if (negative) out += '-';
    out += "nan";
    // Only the exact form keeps the payload, as in "nan(0x400000)"; a plain "nan" reads back as
    // the default quiet NaN.
    if (exact) {
      out += "(0x";
      AppendInteger(out, PayloadOf(x), 16);
      out += ')';
    }
    return;
  }
  // x - x is 0 for finite values only; for an infinity it is NaN, so infinities pass on to the
  // decimal branch.
  if (exact && x - x == 0) {
    // The hexadecimal form, with the 0x that strtod and C++ literals expect.
    if (negative) out += '-';
    out += "0x";
    AppendHex(out, x);
    return;
  }
  AppendShortest(out, x);
}

// Decimal is already exact for an integer, so the flag is ignored. This overload must be declared
// before AppendList: for a built-in argument type, a template sees only the overloads declared
// above it, and the general version has no SignOf for integers.
void AppendNumber(std::string& out, unsigned int x, bool) { AppendInteger(out, x, 10); }

// Takes off the minus, then tries the special words, then a hexadecimal or decimal number that
// must fill the rest of the text. x is assigned only on the paths that return true.
template <typename T>
bool Parse(const std::string& text, T& x) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool negative = false;
  if (first != last && *first == '-') {
    negative = true;
    ++first;
  }
  const std::size_t length = static_cast<std::size_t>(last - first);
  if (length == 3 && std::memcmp(first, "inf", 3) == 0) {
    x = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  if (length >= 3 && std::memcmp(first, "nan", 3) == 0) {
    // The top payload bit, 22 in a float and 51 in a double, marks a NaN as quiet; it is the
    // payload when the text gives none.
    std::uint64_t payload = std::uint64_t(1) << (PayloadMask(T()) == 0x7fffffu ? 22 : 51);  // a quiet NaN
    if (length > 3) {
      // "nan(0x" and ")" take 7 characters together, so from that length on the digit range cannot
      // run backwards. With exactly 7 it is empty, and ParseHex refuses it.
      if (length < 7 || std::memcmp(first + 3, "(0x", 3) != 0 || last[-1] != ')') return false;
      // Payload 0 would make an infinity, and one above the mask would change the exponent or sign
      // bits.
      if (!ParseHex(first + 6, last - 1, payload) || payload == 0 || payload > PayloadMask(T())) return false;
    }
    x = NaNWith(negative, payload, T());
    return true;
  }
  const bool hex = length > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
  // std::from_chars takes hexadecimal digits without their 0x, so the prefix is stepped over here.
  const char* digits = hex ? first + 2 : first;
  // The one permitted minus is already gone. std::from_chars would accept another by itself, so
  // without this test "--1" and "0x-1" would pass. Empty text and a lone "-" end here too.
  if (digits == last || *digits == '-' || *digits == '+') return false;
  T value;
#if defined(__cpp_lib_to_chars)
  const std::from_chars_result r =
      std::from_chars(digits, last, value, hex ? std::chars_format::hex : std::chars_format::general);
  // Refuses values out of range for T and anything left over after the number, such as the x of
  // "1x".
  if (r.ec != std::errc() || r.ptr != last) return false;
#else
  // strtod and strtof read both forms (hexadecimal after its 0x); the text
  // must be a number and nothing else.
  if (!(*digits == '.' || (*digits >= '0' && *digits <= '9') || (hex && std::strchr("abcdefABCDEF", *digits))))
    return false;
  // A zero-terminated copy for the C functions, starting at first so that the 0x is included.
  const std::string copy(first, last);
  char* end = nullptr;
  // A float is read by strtof directly, because reading a double and narrowing it would round
  // twice.
  if constexpr (sizeof(T) == sizeof(float)) {
    value = std::strtof(copy.c_str(), &end);
  } else {
    value = std::strtod(copy.c_str(), &end);
  }
  // value - value is not 0 for an infinity, so text too large for T is refused.
  if (end != copy.c_str() + copy.size() || value - value != 0) return false;
#endif
  // Negating last, rather than reading the minus as part of the number, still gives -0.0 for "-0".
  x = negative ? -value : value;
  return true;
}

// The composite forms, from a few pieces.
template <typename T>
void AppendList(std::string& out, const T* values, unsigned count, bool exact) {
  out += '(';
  for (unsigned i = 0; i < count; ++i) {
    if (i != 0) out += ", ";
    AppendNumber(out, values[i], exact);
  }
  out += ')';
}

// Gathers three separate members into an array, so that no caller relies on how its type is laid
// out in memory.
template <typename T>
void AppendTriple(std::string& out, T x, T y, T z, bool exact) {
  const T values[3] = {x, y, z};
  AppendList(out, values, 3, exact);
}

}  // namespace

// 1.5f gives "1.5", or "0x1.8p+0" when exact; FromString reads either back.
std::string ToString(float x, bool exact) {
  std::string out;
  AppendNumber(out, x, exact);
  return out;
}

std::string ToString(double x, bool exact) {
  std::string out;
  AppendNumber(out, x, exact);
  return out;
}

// The whole text must be the number, without surrounding spaces. On false, x keeps its old value.
bool FromString(const std::string& text, float& x) { return Parse(text, x); }
bool FromString(const std::string& text, double& x) { return Parse(text, x); }

namespace {

// The TextOf overloads hold the form of each type; ToString and operator<< below only forward to
// them.
template <typename T>
std::string TextOf(const vTVec2<T>& v, bool exact) {
  std::string out;
  const T values[2] = {v.x, v.y};
  AppendList(out, values, 2, exact);
  return out;
}

template <typename T>
std::string TextOf(const vTVec3<T>& v, bool exact) {
  std::string out;
  AppendTriple(out, v.x, v.y, v.z, exact);
  return out;
}

template <typename T, bool A>
std::string TextOf(const vTVec4<T, A>& v, bool exact) {
  std::string out;
  const T values[4] = {v.x, v.y, v.z, v.w};
  AppendList(out, values, 4, exact);
  return out;
}

template <typename T>
std::string TextOf(const vTPoint3<T>& p, bool exact) {
  std::string out;
  AppendTriple(out, p.x, p.y, p.z, exact);
  return out;
}

template <typename T>
std::string TextOf(const vTVector3<T>& v, bool exact) {
  std::string out;
  AppendTriple(out, v.x, v.y, v.z, exact);
  return out;
}

// The centre has its own parentheses, as in "((0, 0, 0), 1)".
template <typename T>
std::string TextOf(const vTSphere<T>& s, bool exact) {
  std::string out = "(";
  AppendTriple(out, s.center.x, s.center.y, s.center.z, exact);
  out += ", ";
  AppendNumber(out, s.radius, exact);
  out += ')';
  return out;
}

template <typename T>
std::string TextOf(const vTPlane<T>& p, bool exact) {
  std::string out = "(";
  AppendTriple(out, p.normal.x, p.normal.y, p.normal.z, exact);
  out += ", ";
  AppendNumber(out, p.d, exact);
  out += ')';
  return out;
}

template <typename T>
std::string TextOf(const vTQuaternion<T>& q, bool exact) {
  std::string out;
  const T values[4] = {q.x, q.y, q.z, q.w};
  AppendList(out, values, 4, exact);
  return out;
}

// Elements are read through M(row, column), so the text goes row by row whatever the storage
// order. The parameter A does not affect it.
template <typename T, bool A>
std::string TextOf(const vTMatrix44<T, A>& M, bool exact) {
  std::string out = "[";
  for (unsigned row = 0; row < 4; ++row) {
    if (row != 0) out += ", ";
    const T values[4] = {M(row, 0), M(row, 1), M(row, 2), M(row, 3)};
    AppendList(out, values, 4, exact);
  }
  out += ']';
  return out;
}

template <typename T>
std::string TextOf(const vTRay<T>& ray, bool exact) {
  std::string out = "(";
  AppendTriple(out, ray.origin.x, ray.origin.y, ray.origin.z, exact);
  out += ", ";
  AppendTriple(out, ray.direction.x, ray.direction.y, ray.direction.z, exact);
  out += ')';
  return out;
}

// The index is a plain decimal integer in both modes; exact applies to t, u and v only.
template <typename T>
std::string TextOf(const vTRayHit<T>& hit, bool exact) {
  std::string out = "{index ";
  AppendInteger(out, hit.index, 10);
  out += ", t ";
  AppendNumber(out, hit.t, exact);
  out += ", u ";
  AppendNumber(out, hit.u, exact);
  out += ", v ";
  AppendNumber(out, hit.v, exact);
  out += '}';
  return out;
}

std::string TextOf(const vViewport& viewport, bool exact) {
  std::string out;
  const float values[4] = {viewport.x, viewport.y, viewport.width, viewport.height};
  AppendList(out, values, 4, exact);
  return out;
}

// The word in front tells a box from a ray, whose text is also two triples in parentheses.
std::string TextOf(const vBoxVolume& box, bool exact) {
  std::string out = "box(";
  AppendTriple(out, box.center.x, box.center.y, box.center.z, exact);
  out += ", ";
  AppendTriple(out, box.dimensions.x, box.dimensions.y, box.dimensions.z, exact);
  out += ')';
  return out;
}

// The inner text brings its own parentheses: "sphere((0, 0, 0), 1)".
std::string TextOf(const vSphereVolume& sphere, bool exact) { return "sphere" + TextOf(sphere.sphere, exact); }

std::string TextOf(const vFrustum& frustum, bool exact) {
  std::string out = "frustum[";
  for (unsigned i = 0; i < 6; ++i) {
    if (i != 0) out += ", ";
    out += TextOf(frustum.planes[i], exact);
  }
  return out + "]";
}

// The unnamed flag gives every overload the same call shape, which Write relies on. A value
// outside the enumerators leaves the switch and is shown by number, as in "EContainment(7)".
std::string TextOf(EContainment containment, bool) {
  switch (containment) {
    case eOutside:
      return "eOutside";
    case eIntersecting:
      return "eIntersecting";
    case eInside:
      return "eInside";
  }
  std::string out = "EContainment(";
  AppendInteger(out, static_cast<unsigned>(containment), 10);
  return out + ")";
}

std::string TextOf(EEulerOrder order, bool) {
  // Indexed by the enumerator's value, so the names must stay in the order of the enum's values,
  // and the bound below must match their number.
  static const char* const kNames[] = {"eXYZ", "eXZY", "eYXZ", "eYZX", "eZXY", "eZYX"};
  const unsigned i = static_cast<unsigned>(order);
  if (i < 6) return kNames[i];
  std::string out = "EEulerOrder(";
  AppendInteger(out, i, 10);
  return out + ")";
}

std::string TextOf(EDepthRange range, bool) {
  static const char* const kNames[] = {"eMinusOneToOne", "eZeroToOne", "eOneToZero"};
  // As unsigned, a negative value becomes a large one, so the single comparison below covers both
  // ends.
  const unsigned i = static_cast<unsigned>(range);
  if (i < 3) return kNames[i];
  std::string out = "EDepthRange(";
  AppendInteger(out, i, 10);
  return out + ")";
}

// Streams always get the shortest form, never the exact one. The text is built first and inserted
// as one string, so the stream's precision has no effect and a field width applies to the whole.
// Must follow every TextOf: argument-dependent lookup does not reach into the unnamed namespace,
// so later overloads would not be found.
template <typename T>
std::ostream& Write(std::ostream& out, const T& value) {
  return out << TextOf(value, false);
}

}  // namespace

// The template bodies live in this unit, so other units can link only to the instances that the
// macros at the end create.
template <typename T>
std::string ToString(const vTVec2<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTVec3<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T, bool A>
std::string ToString(const vTVec4<T, A>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTPoint3<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTVector3<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTSphere<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTPlane<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTQuaternion<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T, bool A>
std::string ToString(const vTMatrix44<T, A>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTRay<T>& x, bool exact) {
  return TextOf(x, exact);
}
template <typename T>
std::string ToString(const vTRayHit<T>& x, bool exact) {
  return TextOf(x, exact);
}
// These types are not templates, so they need no entry in the instantiation lists below.
std::string ToString(const vViewport& x, bool exact) { return TextOf(x, exact); }
std::string ToString(const vBoxVolume& x, bool exact) { return TextOf(x, exact); }
std::string ToString(const vSphereVolume& x, bool exact) { return TextOf(x, exact); }
std::string ToString(const vFrustum& x, bool exact) { return TextOf(x, exact); }
std::string ToString(EContainment x, bool exact) { return TextOf(x, exact); }
std::string ToString(EEulerOrder x, bool exact) { return TextOf(x, exact); }
std::string ToString(EDepthRange x, bool exact) { return TextOf(x, exact); }

template <typename T>
std::ostream& operator<<(std::ostream& out, const vTVec2<T>& v) {
  return Write(out, v);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTVec3<T>& v) {
  return Write(out, v);
}
template <typename T, bool A>
std::ostream& operator<<(std::ostream& out, const vTVec4<T, A>& v) {
  return Write(out, v);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTPoint3<T>& p) {
  return Write(out, p);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTVector3<T>& v) {
  return Write(out, v);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTSphere<T>& s) {
  return Write(out, s);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTPlane<T>& p) {
  return Write(out, p);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTQuaternion<T>& q) {
  return Write(out, q);
}
template <typename T, bool A>
std::ostream& operator<<(std::ostream& out, const vTMatrix44<T, A>& M) {
  return Write(out, M);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTRay<T>& ray) {
  return Write(out, ray);
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const vTRayHit<T>& hit) {
  return Write(out, hit);
}
std::ostream& operator<<(std::ostream& out, const vViewport& viewport) { return Write(out, viewport); }
std::ostream& operator<<(std::ostream& out, const vBoxVolume& box) { return Write(out, box); }
std::ostream& operator<<(std::ostream& out, const vSphereVolume& sphere) { return Write(out, sphere); }
std::ostream& operator<<(std::ostream& out, const vFrustum& frustum) { return Write(out, frustum); }
std::ostream& operator<<(std::ostream& out, EContainment containment) { return Write(out, containment); }
std::ostream& operator<<(std::ostream& out, EEulerOrder order) { return Write(out, order); }
std::ostream& operator<<(std::ostream& out, EDepthRange range) { return Write(out, range); }

// Variadic because a type such as vTVec4<T, false> contains a comma, which the preprocessor takes
// as an argument separator; __VA_ARGS__ puts the pieces back together.
#define OSTREL_TEXT_OF(...)                                \
  template std::string ToString(const __VA_ARGS__&, bool); \
  template std::ostream& operator<<(std::ostream&, const __VA_ARGS__&);

// A new templated type needs a line here besides its TextOf, ToString and operator<<. Types with
// the bool parameter are listed once for each of its values.
#define OSTREL_TEXT(T)                 \
  OSTREL_TEXT_OF(vTVec2<T>)            \
  OSTREL_TEXT_OF(vTVec3<T>)            \
  OSTREL_TEXT_OF(vTPoint3<T>)          \
  OSTREL_TEXT_OF(vTVector3<T>)         \
  OSTREL_TEXT_OF(vTSphere<T>)          \
  OSTREL_TEXT_OF(vTPlane<T>)           \
  OSTREL_TEXT_OF(vTQuaternion<T>)      \
  OSTREL_TEXT_OF(vTRay<T>)             \
  OSTREL_TEXT_OF(vTRayHit<T>)          \
  OSTREL_TEXT_OF(vTVec4<T, false>)     \
  OSTREL_TEXT_OF(vTVec4<T, true>)      \
  OSTREL_TEXT_OF(vTMatrix44<T, false>) \
  OSTREL_TEXT_OF(vTMatrix44<T, true>)

// The unsigned vTVec3 stands apart because it is the only integer type instantiated; the full list
// would demand the other types for unsigned int as well.
OSTREL_TEXT(float)
OSTREL_TEXT(double)
OSTREL_TEXT_OF(vTVec3<unsigned int>)

#undef OSTREL_TEXT
#undef OSTREL_TEXT_OF

}  // namespace QTR

// Layout helpers of the public types: their alignments, and the tables that
// index the components of the vector types. Not part of the interface.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace QTR {
namespace detail {

// Alignment of vTVec4<T, Aligned>: four elements for the aligned types (16
// bytes for float, 32 for double), that of T otherwise. Fixed here, never by
// ISA flags, so that every caller sees the same layout.
template <typename T, bool Aligned>
constexpr unsigned kVec4Alignment = Aligned ? 4 * sizeof(T) : alignof(T);

// Alignment of vTMatrix44<T, Aligned>: 64 bytes for aligned double, 16 for
// aligned float, that of T otherwise.
template <typename T, bool Aligned>
constexpr unsigned kMatrixAlignment = !Aligned ? alignof(T) : (std::is_same<T, double>::value ? 64 : 16);

// The components of a vector type as pointers to members, in storage order.
// operator[] indexes these tables: that is defined behaviour and usable in a
// constant expression, where (&x)[i] is neither, and it compiles to one load
// of the member's offset.
template <typename V, typename T>
struct Components2 {
  static constexpr T V::*kMembers[2] = {&V::x, &V::y};
};
template <typename V, typename T>
struct Components3 {
  static constexpr T V::*kMembers[3] = {&V::x, &V::y, &V::z};
};
template <typename V, typename T>
struct Components4 {
  static constexpr T V::*kMembers[4] = {&V::x, &V::y, &V::z, &V::w};
};

// The Debug check of the aligned types: `object` must start at a multiple of
// the alignment of its type (anything else is undefined behaviour that the
// AVX kernels would hide). The address is read back through a volatile:
// optimisers take the type's alignment for granted and would otherwise fold
// the test to true (Clang does at -O2). Compiled with the caller's flags, so
// it costs nothing with NDEBUG.
template <typename Type>
inline bool IsAtTheAlignmentOfItsType(const Type& object) {
  const volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&object);
  return address % alignof(Type) == 0;
}
template <typename Type>
inline void AssertAligned([[maybe_unused]] const Type& object) {
  assert(IsAtTheAlignmentOfItsType(object) &&
         "an object of an aligned OstrelMath type is misaligned (undefined behaviour)");
}

// The Debug checks of the array calls' overlap rules, on byte ranges. Compiled
// with the caller's flags (the library's for the calls compiled inside it),
// so with NDEBUG they cost nothing.
inline bool Disjoint(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  return x + aBytes <= y || y + bBytes <= x;
}
// `out` may be `in` (element i over element i) but must not overlap it otherwise.
inline void AssertInPlaceOrDisjoint([[maybe_unused]] const void* out, [[maybe_unused]] const void* in,
                                    [[maybe_unused]] std::size_t bytes) {
  assert((out == in || Disjoint(out, bytes, in, bytes)) &&
         "the output array of an OstrelMath array call overlaps an input other than element for element");
}
// The two ranges must not overlap at all.
inline void AssertDisjoint([[maybe_unused]] const void* a, [[maybe_unused]] std::size_t aBytes,
                           [[maybe_unused]] const void* b, [[maybe_unused]] std::size_t bBytes) {
  assert(Disjoint(a, aBytes, b, bBytes) && "arrays of an OstrelMath array call overlap where the call forbids it");
}

}  // namespace detail
}  // namespace QTR

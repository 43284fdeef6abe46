/// \file
/// Result codes shared by the kernel library and its modules: vResult, the
/// named codes and the Succeeded / Failed tests.
#pragma once

#include <cstdint>

namespace QTR {

/// A result code: 0 is success, negative values are failures, positive values
/// are successes that carry a remark.
using vResult = std::int32_t;

/// Success.
constexpr vResult S_OK = 0;
/// Initialisation was asked for twice. Positive: a caller that tests only for
/// failure takes it for success.
constexpr vResult ERROR_ALREADY_INITIALIZED = 0x4DF;
/// The call does not fit the current state (for example, not initialised).
constexpr vResult E_UNEXPECTED = static_cast<vResult>(0x8000FFFFu);
/// A pointer held or expected by a record is not what the call needs.
constexpr vResult E_POINTER = static_cast<vResult>(0x80004003u);
/// Memory could not be allocated.
constexpr vResult E_OUTOFMEMORY = static_cast<vResult>(0x8007000Eu);
/// A generic failure.
constexpr vResult E_FAIL = static_cast<vResult>(0x80004005u);

/// True for success codes (zero or positive).
constexpr bool Succeeded(vResult result) { return result >= 0; }
/// True for failure codes (negative).
constexpr bool Failed(vResult result) { return result < 0; }

}  // namespace QTR

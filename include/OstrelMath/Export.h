/// \file
/// The export macro of OstrelMath. The library is built with hidden
/// visibility; only what carries OSTREL_MATH_API leaves it.
///
/// On Windows the macro is dllexport while the DLL itself is built (CMake
/// defines OstrelMath_EXPORTS there) and dllimport for its users; a user of
/// the static library defines OSTREL_MATH_STATIC (the CMake package and the
/// pkg-config file of a static build do). Elsewhere it is default visibility.
/// The macro may stand before or after alignas in a class head (GCC and
/// Clang take the attribute form there, MSVC its __declspec).
#pragma once

#include "OstrelKernel/Export.h"

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(OSTREL_MATH_STATIC)
#define OSTREL_MATH_API
#elif defined(OstrelMath_EXPORTS)
#define OSTREL_MATH_API OSTREL_DLL_EXPORT
#else
#define OSTREL_MATH_API OSTREL_DLL_IMPORT
#endif
// What a class template's export does not reach on Windows: a member's
// explicit specialisation (an entity of its own, which would lose the
// import) and a member template (whose instantiations would not be
// exported). Those carry the export themselves.
#define OSTREL_MATH_MEMBER_API OSTREL_MATH_API
#else
/// Marks a class, function or object that libOstrelMath exports: default
/// visibility on an otherwise hidden library.
#define OSTREL_MATH_API [[gnu::visibility("default")]]
/// Marks a member of an exported class template that the class's export does
/// not reach on Windows (an explicit specialisation of a member, a member
/// template); here the class's visibility covers it.
#define OSTREL_MATH_MEMBER_API
#endif

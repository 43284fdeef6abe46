/// \file
/// The export macro of the kernel library: everything else in it stays hidden.
///
/// On Windows the macro is dllexport while the DLL itself is built (CMake
/// defines OstrelKernel_EXPORTS there) and dllimport for its users; a user of
/// the static library defines OSTREL_KERNEL_STATIC. Elsewhere it is default
/// visibility.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
// MSVC takes only __declspec; GCC and Clang take the attribute form, which
// may stand anywhere among a class head's attributes (beside alignas, too).
#if defined(_MSC_VER) && !defined(__clang__)
#define OSTREL_DLL_EXPORT __declspec(dllexport)
#define OSTREL_DLL_IMPORT __declspec(dllimport)
#else
#define OSTREL_DLL_EXPORT [[gnu::dllexport]]
#define OSTREL_DLL_IMPORT [[gnu::dllimport]]
#endif
#if defined(OSTREL_KERNEL_STATIC)
#define OSTREL_KERNEL_API
#elif defined(OstrelKernel_EXPORTS)
#define OSTREL_KERNEL_API OSTREL_DLL_EXPORT
#else
#define OSTREL_KERNEL_API OSTREL_DLL_IMPORT
#endif
#else
/// Marks what libOstrelKernel exports: default visibility on an otherwise
/// hidden library.
#define OSTREL_KERNEL_API [[gnu::visibility("default")]]
#endif

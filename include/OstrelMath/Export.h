/// \file
/// The export macro of OstrelMath. The library is built with hidden
/// visibility; only what carries OSTREL_MATH_API leaves it.
#pragma once

/// Marks a class, function or object that libOstrelMath exports: default
/// visibility on an otherwise hidden library.
#define OSTREL_MATH_API [[gnu::visibility("default")]]

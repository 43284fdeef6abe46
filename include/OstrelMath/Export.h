// Export macro of OstrelMath. The library is built with hidden visibility;
// only what carries OSTREL_MATH_API leaves it.
#pragma once

#define OSTREL_MATH_API [[gnu::visibility("default")]]

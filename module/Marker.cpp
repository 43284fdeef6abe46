// The marker by which a host recognises the library: found by its unmangled
// name, never called by the library itself.
#include "OstrelMath/MathModule.h"

extern "C" int HALVORA_TARN_INTERNAL_OstrelMath() { return 1; }

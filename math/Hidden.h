// OSTREL_HIDDEN: a function that the library's units share and never
// export. On ELF it binds inside the library (no PLT call); on Windows only
// what carries dllexport leaves a DLL, so the attribute is not needed there
// (and GCC does not take it).
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#define OSTREL_HIDDEN
#else
#define OSTREL_HIDDEN [[gnu::visibility("hidden")]]
#endif

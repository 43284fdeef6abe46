// The one spelling of "always inline" for kernel bodies. A body that more
// than one kernel unit compiles (a default unit and a unit in avx/) is
// declared with it inside an anonymous namespace: internal linkage, so no
// copy is ever emitted as a symbol the linker could merge across units (an
// AVX copy standing in for a baseline one), and always inlined, so the
// instruction audit sees each body only inside the kernel that uses it.
#pragma once

#define OSTREL_ALWAYS_INLINE __attribute__((always_inline)) inline

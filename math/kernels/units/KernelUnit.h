// What every kernel unit includes first. A kernel unit (a file of units/,
// listed once in CMakeLists.txt) is compiled once per kernel set of
// KernelSetList.h, with that set's flags only and OSTREL_KERNEL_SET defined to
// the set's name, and defines its kernels in QTR::kernels::OSTREL_KERNEL_SET,
// one function per EACH line of KernelFamilies.h (KernelSets.h declares
// them): so every instruction of a set's kernels is in a function whose name
// says the set, and the instruction audit attributes it there.
//
// The rules of a unit, because the same source is compiled with other
// flags: its kernels and what it includes have internal linkage and are
// always inlined (the bodies, the lane vocabulary), except the kernels
// themselves; no global data, no dynamic initialiser, no standard-library
// call, no inline or template function with external linkage (a copy with
// another set's instructions could stand in for it). Never include
// KernelSets.h here.
#pragma once

#if !defined(OSTREL_KERNEL_SET)
#error "a kernel unit is compiled once per kernel set, with OSTREL_KERNEL_SET defined (CMakeLists.txt)"
#endif

// The vocabulary first: it silences GCC's warnings in the intrinsics' header
// (lanes/Avx.h).
#include "kernels/lanes/Lanes.h"

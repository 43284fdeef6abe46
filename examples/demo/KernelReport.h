// What the processor offers and which kernel each pointer of the kernel table
// holds.
#pragma once

#include <array>
#include <string>

namespace ostrel_demo {

/// One line about the processor, from the kernel library's GetCPUInfos.
std::string DescribeProcessor();

/// True when GetCPUInfos reports that AVX can run.
bool ProcessorHasAVX();

/// One row per pointer of the kernel table: the matrix type, the pointer and
/// the kernel it holds now.
struct KernelBinding {
  std::string matrixType;
  std::string pointer;
  std::string kernel;  // the kernel's name, or its address when it is none of this type's
  std::string label;   // short form for the table: "default", "AVX entry", "AVX"
};

/// The eight pointers, found by comparing their values with the kernels'
/// addresses.
std::array<KernelBinding, 8> ReadKernelTable();

}  // namespace ostrel_demo

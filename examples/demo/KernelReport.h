// What the processor offers and which kernel each pointer of the kernel table
// holds.
#pragma once

#include <string>
#include <vector>

namespace ostrel_demo {

/// One line about the processor, from the kernel library's GetCPUInfos.
std::string DescribeProcessor();

/// True when GetCPUInfos reports that the processor runs the AVX kernel set.
bool ProcessorHasAVX();

/// One row per pointer of the kernel table: the matrix type, the pointer and
/// the kernel set whose kernel it holds now.
struct KernelBinding {
  std::string matrixType;
  std::string pointer;
  std::string kernel;  // "the AVX set's kernel", or the kernel's address when no set has it
  std::string label;   // short form for the table: the set's name ("default", "AVX") or "unknown"
};

/// Every pointer of the table, in the order of the kernel sets'
/// ForEachBinding, each with the first set (default first) that binds the
/// kernel it holds: a kernel both sets bind reads "default".
std::vector<KernelBinding> ReadKernelTable();

}  // namespace ostrel_demo

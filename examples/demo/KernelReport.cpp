/*
 * Turns the processor's features and the live kernel table into text. DescribeProcessor and
 * ProcessorHasAVX each query the processor afresh, while ReadKernelTable compares each live
 * pointer with the same field of the known kernel sets, so its rows show what the table holds at
 * the time of the call.
 */
#include "KernelReport.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "OstrelKernel/CPUInfos.h"
#include "kernels/KernelSets.h"

namespace ostrel_demo {
namespace {

using QTR::kernels::KernelSet;

// The first kernel set (default first) whose kernel for the pointer of
// `field` is `kernel`, or null when no set has it.
template <typename Field, typename Function>
const KernelSet* SetHolding(Field field, Function kernel) {
  for (const KernelSet* set : QTR::kernels::kKernelSets) {
    // The field is a pointer to member, so one loop serves kernel pointers of different function
    // types.
    if (set->*field == kernel) return set;
  }
  return nullptr;
}

template <typename Function>
std::string Unknown(Function f) {
  char text[48];
  // 20 characters of text, at most 16 hex digits for a 64-bit address and the terminator make 37,
  // which fits in 48.
  std::snprintf(text, sizeof text, "unknown kernel at 0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(f));
  return text;
}

QTR::vCPUInfos ProcessorInfos() {
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  return infos;
}

}  // namespace

std::string DescribeProcessor() {
  const QTR::vCPUInfos infos = ProcessorInfos();
  struct Feature {
    std::uint8_t bit;
    const char* name;
  };
  static const Feature kFeatures[] = {{QTR::kCPUFeatureSSE, "SSE"},      {QTR::kCPUFeatureSSE2, "SSE2"},
                                      {QTR::kCPUFeatureSSE3, "SSE3"},    {QTR::kCPUFeatureSSSE3, "SSSE3"},
                                      {QTR::kCPUFeatureSSE41, "SSE4.1"}, {QTR::kCPUFeatureSSE42, "SSE4.2"},
                                      {QTR::kCPUFeatureAVX, "AVX"},      {QTR::kCPUFeatureAVX2, "AVX2"}};
  std::string features;
  for (const Feature& f : kFeatures) {
    if (infos.uFeatures & f.bit) features += std::string(features.empty() ? "" : " ") + f.name;
  }
  // The extra zeroed byte keeps the copy terminated even when szVendor is full to its last byte.
  char vendor[sizeof infos.szVendor + 1] = {};
  for (std::size_t i = 0; i < sizeof infos.szVendor && infos.szVendor[i] != '\0'; ++i) vendor[i] = infos.szVendor[i];
  return std::string(vendor[0] ? vendor : "unknown vendor") + "; features: " + (features.empty() ? "none" : features) +
         "; AVX usable: " + (ProcessorHasAVX() ? "yes" : "no");
}

bool ProcessorHasAVX() {
#if defined(__x86_64__)
  return QTR::kernels::Runs(QTR::kernels::kAVXSet, ProcessorInfos());
#else
  return false;  // AArch64: no AVX set, NEON only
#endif
}

std::vector<KernelBinding> ReadKernelTable() {
  std::vector<KernelBinding> rows;
  QTR::kernels::ForEachBinding([&](const char* matrixType, const char* pointer, auto field, auto& live) {
    // Starts out as unknown, so a live pointer that no set binds still gets its row, with the
    // address in place of a set's name.
    KernelBinding row{matrixType, pointer, Unknown(live), "unknown"};
    if (const KernelSet* set = SetHolding(field, live)) {
      row.kernel = std::string("the ") + set->name + " set's kernel";
      row.label = set->name;
    }
    rows.push_back(row);
  });
  return rows;
}

}  // namespace ostrel_demo

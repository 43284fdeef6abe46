#include "KernelReport.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "OstrelKernel/CPUInfos.h"
#include "OstrelMath/Matrix44.h"

namespace ostrel_demo {
namespace {

// _ComputeInverseTransposeTransform is protected: a derived type may name it.
template <typename T, bool Aligned>
struct KernelTableView : QTR::vTMatrix44<T, Aligned> {
  using QTR::vTMatrix44<T, Aligned>::_ComputeInverseTransposeTransform;
};

template <typename Function>
std::string Unknown(Function f) {
  char text[48];
  std::snprintf(text, sizeof text, "unknown kernel at 0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(f));
  return text;
}

template <typename T, bool Aligned>
KernelBinding ProductKernel(const char* matrixType) {
  using M = QTR::vTMatrix44<T, Aligned>;
  const typename M::MultiplyFunction f = M::MultiplyAB;
  KernelBinding row{matrixType, "MultiplyAB", Unknown(f), "unknown"};
  if (f == &M::_MultiplyABDefault) row = {matrixType, "MultiplyAB", "_MultiplyABDefault", "default"};
  if constexpr (std::is_same<T, double>::value) {
    if (f == &M::_MultiplyABAVXEntry) row = {matrixType, "MultiplyAB", "_MultiplyABAVXEntry", "AVX entry"};
  }
  return row;
}

template <typename T, bool Aligned>
KernelBinding InverseTransposeKernel(const char* matrixType) {
  using M = QTR::vTMatrix44<T, Aligned>;
  const typename M::InverseTransposeFunction f = KernelTableView<T, Aligned>::_ComputeInverseTransposeTransform;
  KernelBinding row{matrixType, "_ComputeInverseTransposeTransform", Unknown(f), "unknown"};
  if (f == &M::_ComputeInverseTransposeTransformDefault)
    row = {matrixType, "_ComputeInverseTransposeTransform", "_ComputeInverseTransposeTransformDefault", "default"};
  if constexpr (std::is_same<T, double>::value) {
    if (f == &M::_ComputeInverseTransposeTransformAVX)
      row = {matrixType, "_ComputeInverseTransposeTransform", "_ComputeInverseTransposeTransformAVX", "AVX"};
  }
  return row;
}

}  // namespace

std::string DescribeProcessor() {
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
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
  char vendor[sizeof infos.szVendor + 1] = {};
  for (std::size_t i = 0; i < sizeof infos.szVendor && infos.szVendor[i] != '\0'; ++i) vendor[i] = infos.szVendor[i];
  return std::string(vendor[0] ? vendor : "unknown vendor") + "; features: " + (features.empty() ? "none" : features) +
         "; AVX usable: " + ((infos.uFeatures & QTR::kCPUFeatureAVX) ? "yes" : "no");
}

bool ProcessorHasAVX() {
  QTR::vCPUInfos infos;
  QTR::GetCPUInfos(infos);
  return (infos.uFeatures & QTR::kCPUFeatureAVX) != 0;
}

std::array<KernelBinding, 8> ReadKernelTable() {
  return {{
      ProductKernel<float, false>("vTMatrix44<float, false>"),
      InverseTransposeKernel<float, false>("vTMatrix44<float, false>"),
      ProductKernel<float, true>("vTMatrix44<float, true>"),
      InverseTransposeKernel<float, true>("vTMatrix44<float, true>"),
      ProductKernel<double, false>("vTMatrix44<double, false>"),
      InverseTransposeKernel<double, false>("vTMatrix44<double, false>"),
      ProductKernel<double, true>("vTMatrix44<double, true>"),
      InverseTransposeKernel<double, true>("vTMatrix44<double, true>"),
  }};
}

}  // namespace ostrel_demo

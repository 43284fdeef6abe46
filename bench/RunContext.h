// What every benchmark program writes at the head of its output (and into
// the context of its JSON): the processor (vendor, family, model, name, the
// widest vectors it runs), the compiler and the build type and flags of the
// program, so that a quoted figure carries where it was measured. And the
// arguments every program runs with unless told otherwise: the repetitions
// of all benchmarks interleaved at random, so that a passing load on the
// shared machine falls on every row alike.
#pragma once

#include <benchmark/benchmark.h>
#include <cpuid.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef OSTREL_BENCH_BUILD_TYPE
#define OSTREL_BENCH_BUILD_TYPE "unknown"
#endif
#ifndef OSTREL_BENCH_CXX_FLAGS
#define OSTREL_BENCH_CXX_FLAGS ""
#endif

namespace ostrel_bench {

inline std::string Registers(unsigned leaf, unsigned index) {
  unsigned r[4] = {0, 0, 0, 0};
  __get_cpuid_count(leaf, index, &r[0], &r[1], &r[2], &r[3]);
  return std::string(reinterpret_cast<const char*>(r), sizeof r);
}

/// "AuthenticAMD family 25 model 1 (AMD EPYC 7B13), 256-bit vectors (AVX2)".
inline std::string ProcessorDescription() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __get_cpuid(0, &a, &b, &c, &d);
  char vendor[13];
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  __get_cpuid(1, &a, &b, &c, &d);
  unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
  if (family == 0xF) family += (a >> 20) & 0xFF;
  if (family >= 6) model |= ((a >> 16) & 0xF) << 4;
  std::string name;
  for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) name += Registers(leaf, 0);
  name = name.c_str();  // up to the first NUL
  while (!name.empty() && name.back() == ' ') name.pop_back();
  __builtin_cpu_init();
  const char* vectors = __builtin_cpu_supports("avx512f") ? "512-bit vectors (AVX-512)"
                        : __builtin_cpu_supports("avx2")  ? "256-bit vectors (AVX2)"
                        : __builtin_cpu_supports("avx")   ? "256-bit vectors (AVX)"
                                                          : "128-bit vectors (SSE)";
  char text[256];
  std::snprintf(text, sizeof text, "%s family %u model %u (%s), %s", vendor, family, model, name.c_str(), vectors);
  return text;
}

inline std::string CompilerDescription() {
#if defined(__clang__)
  return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
  return std::string("GCC ") + __VERSION__;
#else
  return "unknown compiler";
#endif
}

/// Puts the run's processor, compiler and build into the output's context.
inline void RecordRunContext() {
  benchmark::AddCustomContext("ostrel_processor", ProcessorDescription());
  benchmark::AddCustomContext("ostrel_compiler", CompilerDescription());
  benchmark::AddCustomContext("ostrel_build_type", OSTREL_BENCH_BUILD_TYPE);
  benchmark::AddCustomContext("ostrel_build_flags", OSTREL_BENCH_CXX_FLAGS);
}

/// argv with --benchmark_enable_random_interleaving=true put first: a later
/// flag of the caller's (=false) still wins. Keeps the strings of argv.
inline std::vector<char*> WithInterleaving(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args;
  args.push_back(argv[0]);
  args.push_back(interleave);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return args;
}

/// benchmark::Initialize with the run's context and the interleaving
/// default; returns false (after saying so) on an unknown argument.
inline bool Initialize(int argc, char** argv) {
  std::vector<char*> args = WithInterleaving(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  RecordRunContext();
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace ostrel_bench

#include "audio/CpuDispatch.h"

namespace zr::cpu {
namespace {

bool processorHasX86_64_v3() {
#if defined(ZR_X86_64_V3_KERNELS) && (defined(__x86_64__) || defined(_M_X64))
  __builtin_cpu_init();
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
  return __builtin_cpu_supports("x86-64-v3");
#else
  // Older compilers know the level only by its parts; these are the ones a
  // compiler uses for arithmetic kernels.
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#endif
#else
  return false;
#endif
}

}  // namespace

bool canRun(KernelPath path) {
  static const bool hasV3 = processorHasX86_64_v3();
  return path == KernelPath::baseline || hasV3;
}

KernelPath machinePath() { return canRun(KernelPath::x86_64_v3) ? KernelPath::x86_64_v3 : KernelPath::baseline; }

const char* pathName(KernelPath path) { return path == KernelPath::x86_64_v3 ? "x86-64-v3" : "baseline"; }

}  // namespace zr::cpu

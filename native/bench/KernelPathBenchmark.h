#pragma once
// Benchmarks of kernels compiled per CPU path take the path as their first
// argument (0: baseline, 1: x86-64-v3).

#include <benchmark/benchmark.h>

#include "audio/CpuDispatch.h"

namespace zr::bench {

// The path named by the benchmark's first argument, or false (and the
// benchmark skipped) when this machine cannot run it.
inline bool choosePath(benchmark::State& state, cpu::KernelPath& path) {
  path = cpu::kAllKernelPaths[state.range(0)];
  if (cpu::canRun(path)) {
    state.SetLabel(cpu::pathName(path));
    return true;
  }
  state.SkipWithError("this machine cannot run this path");
  return false;
}

}  // namespace zr::bench

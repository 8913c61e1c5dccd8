#pragma once
// Runs a test once per CPU path a kernel is compiled for; a path this machine
// cannot run is skipped (and says so).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "audio/CpuDispatch.h"

namespace zr::cpu {
inline void PrintTo(KernelPath path, std::ostream* os) { *os << pathName(path); }
}  // namespace zr::cpu

namespace zr::test {

class KernelPathTest : public ::testing::TestWithParam<cpu::KernelPath> {
 protected:
  void SetUp() override {
    if (!cpu::canRun(path())) GTEST_SKIP() << "this machine cannot run the " << cpu::pathName(path()) << " path";
  }
  cpu::KernelPath path() const { return GetParam(); }
};

inline std::string kernelPathTestName(const ::testing::TestParamInfo<cpu::KernelPath>& info) {
  return info.param == cpu::KernelPath::x86_64_v3 ? "X86_64_v3" : "Baseline";
}

}  // namespace zr::test

#define ZR_INSTANTIATE_FOR_KERNEL_PATHS(Suite) \
  INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(::zr::cpu::kAllKernelPaths), ::zr::test::kernelPathTestName)

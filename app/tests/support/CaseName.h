#pragma once
// Names a parameterised test case after its `what` member.

#include <gtest/gtest.h>

#include <string>

namespace zr::test {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.what;
  }
};

}  // namespace zr::test

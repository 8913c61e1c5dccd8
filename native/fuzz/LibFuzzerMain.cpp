// The libFuzzer entry of one target, chosen when the executable is built
// (ZR_FUZZ_TARGET names it).

#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zr::fuzz::FuzzTarget* target = [] {
    const auto* found = zr::fuzz::findFuzzTarget(ZR_FUZZ_TARGET);
    if (found == nullptr) {
      std::fprintf(stderr, "no fuzz target named %s\n", ZR_FUZZ_TARGET);
      std::abort();
    }
    return found;
  }();
  target->run({data, size});
  return 0;
}

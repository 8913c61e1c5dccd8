// A whole clone capture at 48 kHz, as the clone import runs it on the capture
// thread: the 71 s test signal rendered through the standard WaveNet (fast
// tanh, as the capture renders), the test signal resampled and written, the
// clone engine, the block. Target: under 5 s on one core.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <functional>

#include "audio/CaptureTestSignal.h"
#include "audio/CloneBlock.h"
#include "audio/CpuDispatch.h"
#include "audio/NamCapture.h"

namespace {

class QuietControl final : public zr::CaptureControl {
public:
  bool stopped() const override { return false; }
  void progress(int, int) override {}
  bool deliverUnlessStopped(const std::function<void()>& deliver) override {
    deliver();
    return true;
  }
};

void BM_WholeCapture48k(benchmark::State& state) {
  // The capture's working files and the log go to a folder of the run's own.
  const juce::File cache = juce::File::createTempFile("capture-bench");
  cache.createDirectory();
  setenv("XDG_CACHE_HOME", cache.getFullPathName().toRawUTF8(), 1);
  const juce::TemporaryFile signal(".wav"), rendering(".wav");
  zr::writeCaptureTestSignal(signal.getFile());
  const juce::String model = juce::String(ZR_NAM_FIXTURES) + "/wavenet_a1_standard.nam";
  std::array<std::uint8_t, zr::kCloneBlockSize> block{};
  QuietControl control;
  state.SetLabel(zr::cpu::pathName(zr::cpu::machinePath()));
  for (auto _ : state) {
    zr::namConverterCloData(signal.getFile().getFullPathName(), rendering.getFile().getFullPathName(), model,
                            block.data(), control);
    benchmark::DoNotOptimize(block.data());
  }
  cache.deleteRecursively();
}
BENCHMARK(BM_WholeCapture48k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
